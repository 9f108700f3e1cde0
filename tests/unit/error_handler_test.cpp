/*
 * Checks how the last-error holder turns a failed request into one text, with the real parser
 * reading the bodies. A test seeds an old text where it matters, feeds a body and compares
 * GetLastError. A non-empty body replaces the text, even by an empty one when no message can be
 * read, while an empty body keeps it unless a transport failure is recorded for the calling
 * thread. That record lives outside the holder, so it outlasts a holder.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "interfaces/OracleCloudErrorHandler.h"
#include "internal/TransportFailure.h"
#include "parsing/OracleCloudParser.h"
#include "support/TestSupport.h"

using namespace OracleCloudSDKWrapper;

TEST(ErrorHandlerTest, LastErrorFromErrorBodies) {
    // The wanted text is the message value written as JSON: a string keeps its quotes and escapes,
    // 42 stays 42 and an object loses its spaces. HTML, a top-level array, a missing message and a
    // null one give an empty text.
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
    COracleCloudErrorHandler holder(nullptr);
    holder.SetLastError("previous");
    holder.SetLastErrorFromResponse("");
    EXPECT_EQ(holder.GetLastError(), "previous");
    // This body gives "m" with its quotes when a parser is present; with a null parser the old
    // text is dropped and nothing replaces it.
    holder.SetLastErrorFromResponse(R"({"message": "m"})");
    EXPECT_EQ(holder.GetLastError(), "");
}

// A failed request whose empty body says nothing: when nothing answered, the
// reason the connection's exchange left for this thread becomes the last
// error; after an answer without a body the text stays. Bodies read as ever.
TEST(ErrorHandlerTest, EmptyBodyOfAnUnansweredRequestTakesItsReason) {
    const std::string reason = "No answer from [https://compute.example.com]: Connection refused";
    struct Case {
        const char* name;
        std::string threadFailure;
        std::string body;
        std::string want;
    } cases[] = {
        {"no answer, empty body", reason, "", reason},
        {"answered, empty body", "", "", "previous"},
        {"an error body is read as ever", reason, R"({"message": "Volume not found"})", R"("Volume not found")"},
    };
    COracleCloudParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        internal::SetThreadTransportFailure(c.threadFailure);
        COracleCloudErrorHandler holder(&parser);
        holder.SetLastError("previous");
        holder.SetLastErrorFromResponse(c.body);
        EXPECT_EQ(holder.GetLastError(), c.want);
        holder.SetLastError("previous");
        holder.SetLastErrorFromTransportFailure();
        // Reading the body above did not use up the recorded failure, so the reason is still there
        // for this direct call.
        EXPECT_EQ(holder.GetLastError(), c.threadFailure.empty() ? "previous" : reason);
    }
    // Another thread's failure is not this one's.
    internal::SetThreadTransportFailure(std::string());
    // The join ends the other thread's write before the check, so the empty result comes from
    // separate storage and not from timing.
    std::thread([&] { internal::SetThreadTransportFailure(reason); }).join();
    COracleCloudErrorHandler holder(&parser);
    holder.SetLastErrorFromResponse("");
    EXPECT_EQ(holder.GetLastError(), "");
}
