#pragma once

// OCI queries over one scripted connection, with the configuration cleared
// around each test.

#include <gtest/gtest.h>

#include <memory>

#include "oci/OracleCloudInfrastructureQueries.h"
#include "parsing/OracleCloudInfrastructureParser.h"
#include "support/ScriptedConnection.h"
#include "support/TestSupport.h"

namespace ocsdk_test {

class OciQueriesFixture : public ::testing::Test {
protected:
    using Queries = OracleCloudSDKWrapper::COracleCloudInfrastructureQueries;

    // New queries over the connection: they read the configuration when made.
    void Make() { queries.reset(new Queries(&conn, &parser)); }

    ScopedConfig config;
    OracleCloudSDKWrapper::COracleCloudInfrastructureParser parser;
    ScriptedConnection conn{&parser};
    std::unique_ptr<Queries> queries{new Queries(&conn, &parser)};
};

}  // namespace ocsdk_test
