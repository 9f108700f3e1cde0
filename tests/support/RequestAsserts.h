#pragma once

// Compact checks of what a scripted connection was sent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json_spirit.h"
#include "support/ScriptedConnection.h"

namespace ocsdk_test {

// Bodies compared as parsed JSON: member order and spacing do not matter,
// kinds (string, number, boolean) do.
inline ::testing::AssertionResult SameJson(const std::string& expected, const std::string& actual) {
    json_spirit::mValue e, a;
    if (!json_spirit::read(expected, e)) return ::testing::AssertionFailure() << "bad expected JSON " << expected;
    if (!json_spirit::read(actual, a)) return ::testing::AssertionFailure() << "not JSON: [" << actual << "]";
    if (e == a) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << "\n  actual " << actual;
}

// "GET path" for each request, in order.
inline std::vector<std::string> MethodsAndPaths(const ScriptedConnection& conn) {
    std::vector<std::string> out;
    for (const RecordedRequest& r : conn.Requests())
        out.push_back(std::string(NQLibCurl::GetHttpReqTypeString(r.method)) + " " + r.path);
    return out;
}

}  // namespace ocsdk_test
