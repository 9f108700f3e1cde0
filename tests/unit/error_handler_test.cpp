/*
 * Feeds response bodies and plain texts to COracleCloudErrorHandler and compares what GetLastError
 * returns afterwards. A JSON object yields its message value written back as JSON, so a string
 * keeps its quotes and escapes. Other non-empty bodies clear the text, and an empty body leaves it
 * alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "interfaces/OracleCloudErrorHandler.h"
#include "parsing/OracleCloudParser.h"
#include "support/TestSupport.h"

using namespace OracleCloudSDKWrapper;

TEST(ErrorHandlerTest, LastErrorFromErrorBodies) {
    struct Case {
        const char* body;
        const char* want;
    } cases[] = {
        {"", "previous"},
        {"<html><body>502 Bad Gateway</body></html>", ""},
        {R"([{"message": "in an array"}])", ""},
        {R"({"code": "NotAuthorized"})", ""},
        {R"({"message": null})", ""},
        {R"({"message": "Volume not found"})", R"("Volume not found")"},
        {R"({"code": "LimitExceeded", "message": "Too \"many\""})", R"("Too \"many\"")"},
        {R"({"message": 42})", "42"},
        {R"({"message": {"detail": "x"}})", R"({"detail":"x"})"},
    };
    COracleCloudParser parser;
    for (const auto& c : cases) {
        COracleCloudErrorHandler holder(&parser);
        EXPECT_EQ(holder.GetLastError(), "");
        // Seeding a text tells the two outcomes apart: the empty body must keep "previous", while
        // a body without a usable message must clear it.
        holder.SetLastError("previous");
        holder.SetLastErrorFromResponse(c.body);
        EXPECT_EQ(holder.GetLastError(), c.want) << c.body;
    }
}

TEST(ErrorHandlerTest, EachFailureReplacesTheText) {
    COracleCloudParser parser;
    COracleCloudErrorHandler holder(&parser);
    holder.SetLastErrorFromResponse(R"({"message": "first"})");
    holder.SetLastErrorFromResponse(R"({"message": "second"})");
    EXPECT_EQ(holder.GetLastError(), R"("second")");
    holder.SetLastError("key pass phrase is wrong");
    EXPECT_EQ(holder.GetLastError(), "key pass phrase is wrong");
    holder.SetLastError("");
    EXPECT_EQ(holder.GetLastError(), "");
}

TEST(ErrorHandlerTest, WithoutAParserABodyReadsAsNotJson) {
    // A null parser is accepted: an empty body still keeps the text, and a body that would
    // otherwise give "m" clears it.
    COracleCloudErrorHandler holder(nullptr);
    holder.SetLastError("previous");
    holder.SetLastErrorFromResponse("");
    EXPECT_EQ(holder.GetLastError(), "previous");
    holder.SetLastErrorFromResponse(R"({"message": "m"})");
    EXPECT_EQ(holder.GetLastError(), "");
}
