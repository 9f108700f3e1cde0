// What of the legacy Classic stack needs no service: the wait settings of the
// operations, and the legacy connection before and at connect.
#include <gtest/gtest.h>

#include <string>

#include "legacy/OracleCloudConnection.h"
#include "legacy/OracleCloudOperations.h"
#include "parsing/OracleCloudParser.h"
#include "support/TestSupport.h"

using namespace OracleCloudSDKWrapper;
using namespace ocsdk_test;

namespace {

// Makes the two wait settings of the base class public and inherits its constructors, so the tests
// can read the fields directly without running an operation.
class TestOps : public COracleCloudOperations {
public:
    using COracleCloudOperations::COracleCloudOperations;
    using COracleCloudOperations::nOperationTimeout;
    using COracleCloudOperations::nOperationWaitTime;
};

// With neither setting configured, a new object starts with 900 and 5. SetOperationTimeout changes
// the timeout of that object alone and leaves the wait time as it was.
TEST(LegacyOperations, WaitSettingsAreReadAtConstruction) {
    ScopedConfig config;
    COracleCloudParser parser;
    COracleCloudConnection connection;
    {
        TestOps ops(&connection, &parser);
        EXPECT_EQ(ops.nOperationTimeout, 900u);
        EXPECT_EQ(ops.nOperationWaitTime, 5u);
        ops.SetOperationTimeout(60);
        EXPECT_EQ(ops.nOperationTimeout, 60u);
        EXPECT_EQ(ops.nOperationWaitTime, 5u);
    }
    // Has to come before the second object is built, since the values are taken in the
    // constructor. A configured 0 is kept as 0 and does not fall back to 900.
    config.Set("Hostbay", "nOracleCloudOperationTimeout", "0").Set("Hostbay", "nOracleCloudOperationWaitTime", "7");
    TestOps ops(&connection, &parser);
    EXPECT_EQ(ops.nOperationTimeout, 0u);
    EXPECT_EQ(ops.nOperationWaitTime, 7u);
}

TEST(LegacyConnection, NothingIsSentBeforeConnect) {
    COracleCloudConnection connection;
    LogCapture log;
    // The marker shows that a refused call leaves the caller's response untouched.
    std::string response = "kept";
    EXPECT_FALSE(connection.get("instance/", response));
    EXPECT_EQ(response, "kept");
    EXPECT_TRUE(log.Contains("Error:Connect module has to be called before making any queries.")) << log.Text();
    EXPECT_FALSE(connection.checkConnection());
    EXPECT_EQ(connection.getService(), static_cast<EOracleServiceType>(0));
    EXPECT_EQ(connection.getLastHTTPErrorCode(), 0);
    EXPECT_EQ(connection.getHttpResponseHeader(), "");
    std::string query;
    // The separator depends on the string so far: an empty query gets "?", and one that already
    // has an argument gets "&". This works without a connection.
    connection.appendQueryStringArgument(query, "a=1");
    connection.appendQueryStringArgument(query, "b=2");
    EXPECT_EQ(query, "?a=1&b=2");
}

TEST(LegacyConnection, OnlyComputeAndTheDatabaseServiceAreClassic) {
    ScopedConfig config;
    for (int type : {3, 7, 8, 9, 10}) {
        SCOPED_TRACE(type);
        // A new connection for each type, so the service and user checked below cannot come from
        // an earlier round.
        COracleCloudConnection connection;
        LogCapture log;
        std::string response = "kept";
        EXPECT_FALSE(connection.connect("https://dbaas.example.com", "dom/user", "pw", response,
                                        static_cast<EOracleServiceType>(type)));
        EXPECT_TRUE(log.Contains("Received unsupported service type [" + std::to_string(type) + "]")) << log.Text();
        EXPECT_EQ(response, "kept");
        // The server and the type are kept all the same; no identity is.
        EXPECT_EQ(connection.getService(), static_cast<EOracleServiceType>(type));
        EXPECT_EQ(connection.getUser(), "");
    }
    // The domain is what stands before the last slash, so "a/b/user" gives "a/b", and a name
    // without a slash gives an empty domain.
    struct Case {
        std::string user, domain;
    } cases[] = {{"dom/user", "dom"}, {"a/b/user", "a/b"}, {"user", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        COracleCloudConnection connection;
        std::string response = "kept";
        ASSERT_TRUE(
            connection.connect("https://dbaas.example.com", c.user, "pw", response, ORACLE_SERVICE_DATABASE_PAAS));
        EXPECT_EQ(response, "kept");
        EXPECT_EQ(connection.getIdentityDomain(), c.domain);
        // The user name is kept whole, with its domain part still in front.
        EXPECT_EQ(connection.getUser(), c.user);
        EXPECT_EQ(connection.getPwd(), "pw");
    }
}

}  // namespace
