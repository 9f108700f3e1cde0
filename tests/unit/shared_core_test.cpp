// The pieces both cloud generations share: name rules and the path builder,
// the polling loop, and the settings table against the README.

#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "internal/PollLoop.h"
#include "internal/RequestText.h"
#include "host/internal/Settings.h"
#include "interfaces/OracleCloudErrorHandler.h"
#include "parsing/OracleCloudParser.h"
#include "support/ScriptedConnection.h"
#include "support/TestSupport.h"

using namespace OracleCloudSDKWrapper;
using namespace OracleCloudSDKWrapper::internal;

namespace {

// Each row gives the expected verdict of three rules. A segment takes no slash, and a full classic
// name must begin with one. A ".." is refused when it is a whole path part, but not inside a
// longer part such as ".hidden..name".
TEST(NameRulesTest, Table) {
    struct Row {
        std::string value;
        bool segment, classicName, classicFull;
    };
    // The row with a NUL passes its length, 3, because a plain literal would end after "a" and
    // test a different name.
    const Row rows[] = {
        {"ocid1.instance.oc1.phx.abc", true, true, false},
        {"/Compute-dom/user/vm1/1234-abcd", false, true, true},
        {"Compute-dom/user@example.com/vol:1", false, true, false},
        {"a/../b", false, false, false},
        {"/Compute-dom/..", false, false, false},
        {"..", false, false, false},
        {".", false, true, false},
        {"/x/.hidden..name", false, true, true},
        {"a?b", false, false, false},
        {"a#b", false, false, false},
        {"a%2Fb", false, false, false},
        {"a\\b", false, false, false},
        {"a b", false, false, false},
        {"a\tb", false, false, false},
        {std::string("a\0b", 3), false, false, false},
        {"a\x7f", false, false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.segment, IsSafeName(r.value, NameRule::kSegment)) << r.value;
        EXPECT_EQ(r.classicName, IsSafeName(r.value, NameRule::kClassicName)) << r.value;
        EXPECT_EQ(r.classicFull, IsSafeName(r.value, NameRule::kClassicFullName)) << r.value;
    }
}

TEST(PathBuilderTest, BuildsOrRefusesWithLastError) {
    ocsdk_test::LogCapture log;
    OtDebug debug;
    COracleCloudErrorHandler holder;
    const Refusals refusals{debug, "Op", &holder};

    // A marker value: success has to replace it entirely, not append to it, and a refusal has to
    // leave it as it is.
    std::string path = "untouched";
    EXPECT_TRUE(BuildPath(refusals, "/20160918/instances/", "ocid1.i", NameRule::kSegment, path, "?action=STOP"));
    EXPECT_EQ("/20160918/instances/ocid1.i?action=STOP", path);
    EXPECT_TRUE(holder.GetLastError().empty());

    struct Bad {
        std::string name;
        NameRule rule;
    };
    // The rule decides as much as the value: "Compute-d/u/v" fails here only for lack of a leading
    // slash. The last name consists of allowed characters and is one longer than the limit, so its
    // length alone is the reason.
    const Bad bad[] = {{"", NameRule::kSegment},
                       {"", NameRule::kClassicFullName},
                       {"a/b", NameRule::kSegment},
                       {"Compute-d/u/v", NameRule::kClassicFullName},
                       {"/Compute-d/../v", NameRule::kClassicName},
                       {std::string(kMaxNameLength + 1, 'a'), NameRule::kSegment}};
    for (const Bad& b : bad) {
        // All three are reset in each round, so the path, the error and the log line checked below
        // can only come from this refusal.
        path = "untouched";
        holder.SetLastError("");
        log.Clear();
        EXPECT_FALSE(BuildPath(refusals, "storage/volume", b.name, b.rule, path)) << b.name.size();
        EXPECT_EQ("untouched", path);
        EXPECT_FALSE(holder.GetLastError().empty());
        // Stops the test unless there is exactly one line, since the next checks index it. The
        // text has to stay below 1024 characters even for the overlong name.
        ASSERT_EQ(1u, log.Lines().size());
        EXPECT_EQ(0, log.Lines()[0].level);
        EXPECT_LT(log.Lines()[0].text.size(), 1024u);
    }
    // A refused value never breaks the log line.
    log.Clear();
    // One bad entry refuses the whole list, even though "ok" comes first.
    EXPECT_FALSE(CheckNames(refusals, NameRule::kSegment, {"ok", "x\r\nInjected: 1"}));
    EXPECT_EQ(std::string::npos, log.Text().find("\r\nInjected"));
}

TEST(PathBuilderTest, EncodedSegmentTakesAnyNameButDotSegments) {
    OtDebug debug;
    COracleCloudErrorHandler holder;
    const Refusals refusals{debug, "Op", &holder};
    std::string path;
    // This rule encodes where the others refuse. With its slashes turned into %2F, the ".." is no
    // longer a path part of its own, and the percent sign becomes %25, so decoding gives back the
    // original name.
    EXPECT_TRUE(BuildPath(refusals, "/o/", "a/../b?c#d e%", NameRule::kEncodedSegment, path));
    EXPECT_EQ("/o/a%2F..%2Fb%3Fc%23d%20e%25", path);
    EXPECT_TRUE(BuildPath(refusals, "/o/", "...", NameRule::kEncodedSegment, path));
    EXPECT_EQ("/o/...", path);
    // Percent-encoding leaves dots as they are, so "." and ".." would still act as path parts and
    // have to be refused.
    for (const char* bad : {"", ".", ".."}) {
        path = "untouched";
        EXPECT_FALSE(BuildPath(refusals, "/o/", bad, NameRule::kEncodedSegment, path)) << bad;
        EXPECT_EQ("untouched", path);
    }
}

TEST(QueryValueTest, ClassicKeepsNameSeparators) {
    // The slash, "@" and ":" stay because they belong to classic names, while characters that
    // would end or split a query value are encoded. The plain QueryValue below encodes the slash
    // and colon as well.
    EXPECT_EQ("/Compute-a/jane.doe@example.com/vol_1:2", ClassicQueryValue("/Compute-a/jane.doe@example.com/vol_1:2"));
    EXPECT_EQ("a%20b%26c%3Dd%23%3F", ClassicQueryValue("a b&c=d#?"));
    EXPECT_EQ("Uocm%3APHX-AD-1%2F", QueryValue("Uocm:PHX-AD-1/"));
}

// Interval and timeout are in seconds; polls is how often the step should be asked, and timedOut
// whether the timeout callback should run.
struct PollCase {
    uint32_t interval, timeout;
    std::vector<PollStep> steps;  // the last keeps answering
    bool result;
    size_t polls;
    bool timedOut;
};

TEST(PollLoopTest, SleepsFirstAndEndsByStepOrTimeout) {
    // With a timeout of 10 the polls fall at 5, 10 and 15 s, and only 15 is more than 10. A failed
    // step ends the loop without the timeout callback. In the last row, 4000000000 as a signed
    // 32-bit number would be -294967296, below any elapsed time.
    const PollCase cases[] = {
        {5, 900, {PollStep::kReached}, true, 1, false},
        {5, 900, {PollStep::kPending, PollStep::kPending, PollStep::kReached}, true, 3, false},
        {5, 900, {PollStep::kPending, PollStep::kFailed}, false, 2, false},
        // Strictly more than the timeout: 0 ends after the second poll... of a
        // clock that moved; 10 s at 5 s a poll ends after the third.
        {5, 10, {PollStep::kPending}, false, 3, true},
        {5, 0, {PollStep::kPending}, false, 1, true},
        // Timeouts above INT32_MAX must not wrap into an instant give-up.
        {1000000, 4000000000u, {PollStep::kPending, PollStep::kPending, PollStep::kReached}, true, 3, false},
    };
    for (const PollCase& c : cases) {
        // Must be in place before polling starts: with real sleeps the last row would take more
        // than a month.
        ocsdk_test::VirtualClock clock;
        size_t polls = 0;
        bool timedOut = false;
        // The counter rises on each call while the index stops at the last step, so a single
        // kPending can answer three polls.
        const bool result = PollUntil(
            {c.interval, c.timeout}, [&] { return c.steps[std::min(polls++, c.steps.size() - 1)]; },
            [&] { timedOut = true; });
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.polls, polls);
        EXPECT_EQ(c.timedOut, timedOut);
        // One sleep for each poll, the first included, and none after the end: three polls at 5 s
        // give {5000, 5000, 5000}.
        EXPECT_EQ(std::vector<uint64_t>(polls, uint64_t(c.interval) * 1000u), clock.SleepsMs());
    }
}

TEST(PollLoopTest, EndStateWaitCopiesOnlyTheState) {
    ocsdk_test::VirtualClock clock;
    ocsdk_test::LogCapture log;
    COracleCloudParser parser;
    ocsdk_test::ScriptedConnection conn(&parser);
    // The replies are used in turn, so the wait sees one pending state and then the wanted one;
    // the request count below confirms both.
    conn.OnGet("storage/volume/v", ocsdk_test::ScriptedReply::Ok(R"({"name":"/d/u/v","status":"Initializing"})"))
        .OnGet("storage/volume/v", ocsdk_test::ScriptedReply::Ok(R"({"name":"/d/u/v","status":"Online","size":"9"})"));
    OtDebug debug;
    SDiskInfoLib disk;
    // The second reply also carries another name and a size. This value, and the size left at 0,
    // show that neither was copied.
    disk.strName = "mine";
    const EndStateRules classic{
        {"error", "terminal_error"}, "Error waiting for status to reach end state for [%s]", true};
    EXPECT_TRUE(
        WaitForEndState(WaitContext{debug, "Op", conn, parser, {5, 900}}, "storage/volume/v", disk, "Online", classic));
    EXPECT_EQ("Online", disk.strStatus);
    EXPECT_EQ("mine", disk.strName);
    EXPECT_EQ(0u, disk.ullSizeInBytes);
    EXPECT_EQ(2u, conn.Requests().size());
    EXPECT_TRUE(log.Contains("Current  status : [Online]"));

    // The disk still holds "Online" from the first wait, so the failure also shows that an old
    // state is not taken for the wanted one.
    conn.Replace(HTTP_REQ_GET, "storage/volume/v",
                 ocsdk_test::ScriptedReply::Ok(R"({"name":"/d/u/v","status":"terminal_error"})"));
    log.Clear();
    EXPECT_FALSE(
        WaitForEndState(WaitContext{debug, "Op", conn, parser, {5, 900}}, "storage/volume/v", disk, "Online", classic));
    EXPECT_TRUE(log.Contains("Error waiting for status to reach end state for [")) << log.Text();
}

// The README's settings table lists exactly the keys the library reads, with
// their defaults.
TEST(SettingsTest, ReadmeTableMatches) {
    std::ifstream in(std::string(OCSDK_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, std::string> readme;
    // Matches rows of three cells and captures the first, with the keys, and the third, with the
    // defaults. The bars need exactly one blank on their inner sides.
    const std::regex row(R"(^\| ([^|]+) \| [^|]+ \| ([^|]+) \|$)");
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        // Heading and separator rows have no backtick in the first cell and are dropped here.
        if (!std::regex_match(line, m, row) || m[1].str().find('`') == std::string::npos) continue;
        std::vector<std::string> keys, defaults;
        std::regex tick("`([^`]+)`");
        // One row may document several keys, each in its own backticks.
        for (auto it = std::sregex_iterator(m[1].first, m[1].second, tick); it != std::sregex_iterator(); ++it)
            keys.push_back((*it)[1]);
        // Kept in a named string because the iterator below points into it; a temporary would be
        // gone by then.
        std::string d = m[2].str();
        std::regex plain("[^,]+");
        for (auto it = std::sregex_iterator(d.begin(), d.end(), plain); it != std::sregex_iterator(); ++it) {
            std::string v = it->str();
            v.erase(0, v.find_first_not_of(" `"));
            v.erase(v.find_last_not_of(" `") + 1);
            defaults.push_back(v);
        }
        // If the pieces do not pair up with the keys, the whole cell counts for each key: two keys
        // with the cell "5" both get "5", and a single default that contains a comma stays in one
        // piece.
        if (defaults.size() != keys.size()) defaults.assign(keys.size(), d);
        for (size_t i = 0; i < keys.size(); ++i) readme[keys[i]] = defaults[i];
    }
    int count = 0;
    // Sets count as well as returning the first entry, so count may be used only after this call.
    const settings::Entry* all = settings::All(count);
    std::map<std::string, std::string> library;
    // A null text marks a numeric setting, which is written in decimal to compare with the README.
    for (int i = 0; i < count; ++i) library[all[i].key] = all[i].text ? all[i].text : std::to_string(all[i].number);
    EXPECT_EQ(library, readme);
}

TEST(SettingsTest, NumberReadKeepsDefaultWhenAbsent) {
    ocsdk_test::ScopedConfig config;
    NQPlatformInfo store;
    EXPECT_EQ(900u, settings::Read(store, settings::kClassicOperationTimeout));
    // A stored "0" is a value, not an absence: the read has to give 0 and not fall back to 900.
    config.Set("Hostbay", "nOracleCloudOperationTimeout", "0");
    // A second object, so that the result does not depend on whether the first one keeps what it
    // has read.
    NQPlatformInfo again;
    EXPECT_EQ(0u, settings::Read(again, settings::kClassicOperationTimeout));
}

}  // namespace
