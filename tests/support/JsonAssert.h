#pragma once

// Request bodies compared as parsed JSON: member order and spacing do not
// matter, kinds (string, number, boolean) do.

#include <gtest/gtest.h>

#include <string>

#include "json/json_spirit.h"

namespace ocsdk_test {

inline ::testing::AssertionResult SameJson(const std::string& expected, const std::string& actual) {
    json_spirit::mValue e, a;
    if (!json_spirit::read(expected, e)) return ::testing::AssertionFailure() << "bad expected JSON " << expected;
    if (!json_spirit::read(actual, a)) return ::testing::AssertionFailure() << "not JSON: [" << actual << "]";
    if (e == a) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << "\n  actual " << actual;
}

}  // namespace ocsdk_test
