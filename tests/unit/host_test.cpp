/*
 * Checks the host support layer: string and path helpers, response header and URL handling, file
 * reading, configuration, clock and logging. The string, header and URL tests compare pure
 * results, several of them through tables of inputs and wanted outputs. The configuration and log
 * sink tests pass their input through process-wide environment variables, so each sets a variable,
 * makes its checks and clears it again. Helper objects such as TempDir, ScopedConfig, LogCapture
 * and VirtualClock live for one scope, and the code under test has to run while they exist.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "host/Clock.h"
#include "host/JTString.h"
#include "host/NQLibCurl.h"
#include "host/NQPlatformInfo.h"
#include "host/OtDebug.h"
#include "host/internal/Settings.h"
#include "support/TestSupport.h"

using namespace ocsdk_test;

TEST(JTStringTest, FormatGrowsPastAnyBuffer) {
    // The whole 5002-character result is compared, so text cut off at a fixed buffer size fails
    // here.
    std::string big(5000, 'x');
    EXPECT_EQ(JTString::Format("[%s]", big.c_str()), "[" + big + "]");
    EXPECT_EQ(JTString::Format("%d-%s", 7, "a"), "7-a");
}

TEST(JTStringTest, SplitKeepsEmptyPieces) {
    // One separator more means one piece more, even at either end: "a||b|" has three bars and
    // gives four pieces, two of them empty. Empty text is the exception and gives no piece at all.
    // A separator of several characters is matched as a unit.
    struct Case {
        std::string text, sep;
        std::vector<std::string> want;
    } cases[] = {
        {"/Compute-acme/jdoe/web1", "/", {"", "Compute-acme", "jdoe", "web1"}},
        {"a||b|", "|", {"a", "", "b", ""}},
        {"abc", "/", {"abc"}},
        {"", "/", {}},
        {"a::b", "::", {"a", "b"}},
    };
    for (const auto& c : cases) {
        // The leftover entry shows that Split replaces what the vector held instead of adding to
        // it.
        std::vector<std::string> got{"stale"};
        JTString::Split(c.text, c.sep, got, 0);
        EXPECT_EQ(got, c.want) << c.text;
        // Tokenize must agree with Split for text that is not empty; its result for empty text is
        // not fixed here.
        if (!c.text.empty()) {
            EXPECT_EQ(CWzString::Tokenize(c.text, c.sep), c.want);
        }
    }
}

TEST(JTStringTest, TrimFindAndCase) {
    std::string s = "\r\n  token \n";
    // The last argument is a set of characters, not a sequence: they are stripped from both ends
    // in whatever order they occur. Text made only of such characters becomes empty.
    JTString::Trim(s, "\n\r ");
    EXPECT_EQ(s, "token");
    std::string all = " \n";
    JTString::Trim(all, "\n\r ");
    EXPECT_EQ(all, "");
    // For FindString, true means that case is ignored.
    EXPECT_TRUE(JTString::FindString("Windows Server 2019", "windows", true));
    EXPECT_FALSE(JTString::FindString("Windows Server 2019", "windows", false));
    EXPECT_TRUE(JTString::FindString("VM.Standard.E4.FLEX", ".Flex", true));
    std::string m = "GET";
    JTString::ToLower(m);
    EXPECT_EQ(m, "get");
    EXPECT_TRUE(JTString::EqualsNoCase("Alpha", "aLPHA"));
    // Only the sign of the result is relied on, not its size.
    EXPECT_LT(JTString::CompareNoCase("Alpha", "beta"), 0);
}

// Texts from outside may hold NUL bytes; a comparison must not end at one.
TEST(JTStringTest, CaseFreeComparisonsSeeEveryByte) {
    // The explicit length is needed because building from the literal alone would stop at the NUL.
    // Apart from case, the two strings differ only in the byte after it, so a comparison ending
    // there would call them equal.
    const std::string a("Set\0a", 5), b("set\0b", 5);
    EXPECT_FALSE(JTString::EqualsNoCase(a, b));
    EXPECT_TRUE(JTString::EqualsNoCase(a, std::string("SET\0A", 5)));
    EXPECT_FALSE(JTString::StartsWith(a, b, true));
    EXPECT_TRUE(JTString::StartsWith(a, std::string("sET\0", 4), true));
    EXPECT_FALSE(JTString::StartsWith("Set-Cookie: x", "set-cookie:", false));
    EXPECT_TRUE(JTString::StartsWith("Set-Cookie: x", "set-cookie:", true));
}

// Header lines as libcurl hands them over: the block of the final answer
// only, without its blank line; the first line whose start is the name wins.
TEST(NQLibCurlTest, ResponseHeaderLookup) {
    std::vector<std::string> lines;
    for (const char* line : {"HTTP/1.1 100 Continue\r\n", "X-Early: 1\r\n", "\r\n", "HTTP/1.1 200 OK\r\n",
                             "Opc-Next-Page: p2\r\n", "opc-next-page: p3\r\n", "\r\n"})
        NQLibCurl::AddResponseHeaderLine(lines, line);
    // Each status line starts a new block, which is why X-Early from the 100 answer is gone. The
    // status lines themselves are not stored either, and the kept lines retain their line ends.
    EXPECT_EQ(lines, (std::vector<std::string>{"Opc-Next-Page: p2\r\n", "opc-next-page: p3\r\n"}));
    EXPECT_EQ(NQLibCurl::FindResponseHeader(lines, "opc-next-page"), "Opc-Next-Page: p2\r\n");
    EXPECT_EQ(NQLibCurl::FindResponseHeader(lines, "x-early"), "");
    // Each line begins with the empty string, so an empty name needs its own rule: it finds
    // nothing.
    EXPECT_EQ(NQLibCurl::FindResponseHeader(lines, ""), "");
    // A NUL in the name is compared like any other byte.
    NQLibCurl::AddResponseHeaderLine(lines, std::string("A\0-\r\n", 5));
    EXPECT_EQ(NQLibCurl::FindResponseHeader(lines, std::string("a\0\0", 3)), "");
    // This lookup tests only the start of a line and asks for no colon after the name: here the
    // byte that follows is a hyphen. FindResponseHeaders is stricter.
    EXPECT_EQ(NQLibCurl::FindResponseHeader(lines, std::string("a\0", 2)), std::string("A\0-\r\n", 5));
}

// What a transport failure names of its URL: scheme, host and port only.
TEST(NQLibCurlTest, UrlOriginKeepsNoUserInfoPathOrQuery) {
    const struct {
        const char* url;
        const char* origin;
    } cases[] = {
        {"https://iaas.us-phoenix-1.oraclecloud.com/20160918/instances?compartmentId=c&page=p",
         "https://iaas.us-phoenix-1.oraclecloud.com"},
        {"https://jdoe:pw@127.0.0.1:8443/paas/x", "https://127.0.0.1:8443"},
        {"https://h.example.com?q=a@b", "https://h.example.com"},
        {"https://h.example.com#f", "https://h.example.com"},
        {"HTTPS://u@h.example.com", "HTTPS://h.example.com"},
        {"h.example.com/a", "h.example.com"},
    };
    for (const auto& c : cases) EXPECT_EQ(NQLibCurl::UrlOrigin(c.url), c.origin) << c.url;
}

// A header that comes more than once, as Set-Cookie does, is read whole:
// every line of that name, in order, and no line of a longer name.
TEST(NQLibCurlTest, EveryLineOfARepeatedHeader) {
    std::vector<std::string> lines;
    for (const char* line : {"HTTP/1.1 204 No Content\r\n", "Set-Cookie: lb=r7; Path=/\r\n", "Set-Cookie2: x=1\r\n",
                             "X-Set-Cookie: y=2\r\n", "set-cookie: nimbula=t1\r\n", "Set-Cookie : z=3\r\n", "\r\n"})
        NQLibCurl::AddResponseHeaderLine(lines, line);
    // The name must be followed by the colon, with blanks allowed before it: "Set-Cookie : z=3"
    // counts while "Set-Cookie2: x=1" does not. Case is ignored in matching, but the lines come
    // back as they were received.
    EXPECT_EQ(NQLibCurl::FindResponseHeaders(lines, "Set-Cookie"),
              (std::vector<std::string>{"Set-Cookie: lb=r7; Path=/\r\n", "set-cookie: nimbula=t1\r\n",
                                        "Set-Cookie : z=3\r\n"}));
    EXPECT_TRUE(NQLibCurl::FindResponseHeaders(lines, "Cookie").empty());
    EXPECT_TRUE(NQLibCurl::FindResponseHeaders(lines, "").empty());
}

TEST(JTPathTest, AppendJoinsWithOneSlash) {
    EXPECT_EQ(JTPath::Append("/opt/base", "certificates"), "/opt/base/certificates");
    EXPECT_EQ(JTPath::Append("/opt/base/", "certificates"), "/opt/base/certificates");
    // An empty base yields a relative name; a slash put in front would turn it into a path from
    // the root.
    EXPECT_EQ(JTPath::Append("", "certificates"), "certificates");
}

TEST(CWzFileTest, ReadWholeFileIsBinarySafeAndReportsMissing) {
    TempDir dir;
    // Six bytes with a NUL and a CR LF pair: reading as a C string would stop after the first, and
    // translating line ends would change the length.
    std::string content("a\0b\r\nc", 6);
    std::string path = dir.Write("f.bin", content);
    std::string got;
    EXPECT_FALSE(CWzFile::ReadWholeFile(path, got).IsError());
    EXPECT_EQ(got, content);
    CWzError err = CWzFile::ReadWholeFile(dir.File("missing"), got);
    EXPECT_TRUE(err.IsError());
    // The error text has to name the file, so that a log line made from it can be acted on.
    EXPECT_NE(err.AsString().find("missing"), std::string::npos);
}

TEST(NQPlatformInfoTest, ReadsIniFileAndOverrides) {
    TempDir dir;
    std::string ini =
        dir.Write("cfg.ini",
                  "; comment\n[Hostbay]\nnOCIPageLimit = 100\nsOCIRequestRetryIntervalMultiplier =  1.5  \n"
                  "nBig=4294967296\nnBad=12x\n[Base]\ndBASEHOME=/opt/host/\n");
    setenv("OCSDK_CONFIG", ini.c_str(), 1);
    ScopedConfig cfg;
    {
        NQPlatformInfo info;
        uint32_t v = 7;
        EXPECT_NE(info.getNumber("Hostbay", "nOCIPageLimit", &v), 0);
        EXPECT_EQ(v, 100u);
        // The 32-bit reader keeps the low 32 bits.
        uint32_t big = 9;
        // 4294967296 is 2 to the power of 32, so its low half is 0. The call still reports success
        // and overwrites the preset 9, unlike a rejected value.
        EXPECT_NE(info.getNumber("Hostbay", "nBig", &big), 0);
        EXPECT_EQ(big, 0u);
        // Absent or non-numeric keys leave the preset default.
        uint32_t def = 900;
        EXPECT_EQ(info.getNumber("Hostbay", "nOracleCloudOperationTimeout", &def), 0);
        EXPECT_EQ(info.getNumber("Hostbay", "nBad", &def), 0);
        EXPECT_EQ(def, 900u);
        std::string s;
        EXPECT_NE(info.getStringTrim("Hostbay", "sOCIRequestRetryIntervalMultiplier", s), 0);
        EXPECT_EQ(s, "1.5");
        // The trailing slash of the configured directory is dropped.
        EXPECT_NE(info.getDirectory("Base", "dBASEHOME", s), 0);
        EXPECT_EQ(s, "/opt/host");
        EXPECT_EQ(info.getDirectory("Base", "dMissing", s), 0);
        // A missing directory key clears the output, which still held "/opt/host" from the call
        // before. getNumber behaves differently and leaves its output alone, so callers can preset
        // a default only there.
        EXPECT_EQ(s, "");
    }
    // The file still says 100; a value set through ScopedConfig takes precedence over it.
    cfg.Set("Hostbay", "nOCIPageLimit", "5");
    {
        NQPlatformInfo info;
        uint32_t v = 0;
        info.getNumber("Hostbay", "nOCIPageLimit", &v);
        EXPECT_EQ(v, 5u);
    }
    unsetenv("OCSDK_CONFIG");
    {
        NQPlatformInfo info;
        uint32_t v = 1;
        // With the variable gone, a new object no longer finds keys that only the file supplied.
        EXPECT_EQ(info.getNumber("Hostbay", "nBig", &v), 0);
        EXPECT_EQ(v, 1u);
    }
}

// A file that is named but cannot be read is reported at every look, so that
// a typo does not send the requests to the public hosts in silence.
TEST(NQPlatformInfoTest, UnreadableNamedFileIsAnErrorEveryTime) {
    TempDir dir;
    const std::string readable = dir.Write("ok.ini", "[Hostbay]\nnOCIPageLimit=100\n");
    // An empty path is treated like no file being named: nothing is logged and the preset stays. A
    // directory is an error with a reason of its own.
    struct Case {
        std::string path;
        const char* reason;  // nullptr: read without a line
    } cases[] = {
        {dir.File("missing.ini"), "(No such file or directory)"},
        {dir.Path(), "(read error, or not a file)"},
        {readable, nullptr},
        {"", nullptr},
    };
    ScopedConfig cfg;
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.path + "]");
        setenv("OCSDK_CONFIG", c.path.c_str(), 1);
        // Made anew for each case, so the line count below covers just the two looks of that case.
        LogCapture log;
        for (int look = 1; look <= 2; ++look) {
            NQPlatformInfo info;
            uint32_t v = 7;
            EXPECT_EQ(info.getNumber("Hostbay", "nOCIPageLimit", &v) != 0, c.path == readable);
            EXPECT_EQ(v, c.path == readable ? 100u : 7u);
        }
        if (!c.reason) {
            EXPECT_TRUE(log.Lines().empty()) << log.Text();
            continue;
        }
        // Two looks, two lines: the failure must not be remembered and then passed over on the
        // second object.
        ASSERT_EQ(log.Lines().size(), 2u) << log.Text();
        for (const auto& line : log.Lines()) {
            EXPECT_EQ(line.level, 0);
            EXPECT_EQ(line.text, "Cannot read the configuration file [" + c.path + "] named by OCSDK_CONFIG " +
                                     c.reason + "; its settings keep their built-in defaults");
        }
    }
    unsetenv("OCSDK_CONFIG");
}

// Configuration numbers are unsigned decimal; anything else is reported and
// the key keeps its default.
TEST(NQPlatformInfoTest, NumbersAreDecimalOnly) {
    // Leading zeros do not switch to octal: "010" is ten, and "08" is valid. Blanks around the
    // number are ignored, but not inside it. 18446744073709551615 is the largest 64-bit value, and
    // one more is refused rather than wrapped to 0.
    struct Case {
        std::string text;
        bool read;
        uint64_t value;
    } cases[] = {
        {"10", true, 10},
        {"010", true, 10},
        {"08", true, 8},
        {"0", true, 0},
        {"  42\t", true, 42},
        {"18446744073709551615", true, UINT64_MAX},
        {"18446744073709551616", false, 0},
        {"0x10", false, 0},
        {"-1", false, 0},
        {"+5", false, 0},
        {"12x", false, 0},
        {"1 2", false, 0},
        {"1e3", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.text + "]");
        ScopedConfig cfg;
        cfg.Set("Hostbay", "nOCIOperationWaitTime", c.text);
        LogCapture log(0);
        NQPlatformInfo info;
        uint64_t v = 77;
        EXPECT_EQ(info.getNumber("Hostbay", "nOCIOperationWaitTime", &v) != 0, c.read);
        EXPECT_EQ(v, c.read ? c.value : 77u);
        EXPECT_EQ(log.Lines().size(), c.read ? 0u : 1u) << log.Text();
        if (!c.read) {
            // The message shows the value without trailing blanks. For "12x" the last other
            // character is at index 2, giving length 3; for empty text the search returns npos,
            // and adding 1 wraps to length 0.
            EXPECT_TRUE(
                log.Contains("Ignoring configuration value [" + c.text.substr(0, c.text.find_last_not_of(" \t") + 1) +
                             "] of [nOCIOperationWaitTime] in section [Hostbay]: not an unsigned decimal number"))
                << log.Text();
            // The setting keeps its default.
            NQPlatformInfo again;
            // A refused text must lead to the built-in 30, not to a zero or a partly parsed number
            // such as 12 from "12x".
            EXPECT_EQ(OracleCloudSDKWrapper::internal::settings::Read(
                          again, OracleCloudSDKWrapper::internal::settings::kOciOperationWaitTime),
                      30u);
        }
    }
}

// The suites run with a zone far from UTC set; this fails when that zone is
// not in force (say, no zone data), which would let local-time faults pass.
TEST(ClockTest, SuiteRunsFarFromUtc) {
    if (!std::getenv("TZ")) GTEST_SKIP() << "run outside ctest, no zone set";
    // Subtracting the remainder, 80000, gives midnight UTC at 1699920000, and twelve hours more
    // give noon. The UTC hour is therefore 12, and a zone several hours away must show another.
    time_t noon = 1700000000 - 1700000000 % 86400 + 12 * 3600;
    std::tm local{}, utc{};
    ASSERT_TRUE(localtime_r(&noon, &local));
    ASSERT_TRUE(gmtime_r(&noon, &utc));
    EXPECT_NE(local.tm_hour, utc.tm_hour) << "TZ=" << std::getenv("TZ") << " reads as UTC";
}

TEST(ClockTest, VirtualSleepAdvancesWithoutBlocking) {
    VirtualClock clock(1000);
    WZSLEEP_InTeRnAl(30 * 60 * 1000, __FILE__, __LINE__);
    WZSLEEP_InTeRnAl(500, __FILE__, __LINE__);
    WZSLEEP_InTeRnAl(500, __FILE__, __LINE__);
    // 1800 seconds plus two sleeps of 500 ms make 2801. Milliseconds have to add up across calls:
    // rounding each sleep down to whole seconds would lose the last one.
    EXPECT_EQ(ocsdk::clock::Now(), 1000 + 30 * 60 + 1);
    EXPECT_EQ(clock.SleepsMs(), (std::vector<uint64_t>{1800000, 500, 500}));
}

TEST(OtDebugTest, LevelsFilterAndCaptureCarriesFunction) {
    // Captures up to level 2, so the level 7 line is left out and three of the four calls remain,
    // in call order.
    LogCapture cap(2);
    OtDebug dbg;
    dbg.Error(__PRETTY_FUNCTION__, "Cannot find volume [%s]", "v1");
    dbg.Debug("f()", "progress %d", 1);
    dbg.DebugLvl("f()", 2, "url [%s]", "u");
    dbg.DebugLvl("f()", 7, "signing detail");
    auto lines = cap.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, 0);
    EXPECT_EQ(lines[0].text, "Cannot find volume [v1]");
    // GoogleTest builds the name of the test's class from the suite name, which is why it appears
    // in the function text.
    EXPECT_NE(lines[0].func.find("OtDebugTest"), std::string::npos);
    EXPECT_EQ(lines[2].level, 2);
}

TEST(OtDebugTest, FileSinkFromEnvironment) {
    TempDir dir;
    std::string path = dir.File("log.txt");
    setenv("OCSDK_LOG", path.c_str(), 1);
    setenv("OCSDK_LOG_LEVEL", "1", 1);
    // The variables take effect through this call, so both must be set before it.
    ocsdk::log::ReloadFromEnvironment();
    OtEvent ev;
    ev.Error("fn()", "boom %s", "x");
    ev.Debug("fn()", "dbg");
    // Level 3 lies above the configured 1, so this line must not reach the file, while the error
    // and debug lines do.
    ev.DebugLvl("fn()", 3, "hidden");
    unsetenv("OCSDK_LOG");
    unsetenv("OCSDK_LOG_LEVEL");
    // Loading again after clearing the variables keeps this test's log settings from carrying over
    // into later tests.
    ocsdk::log::ReloadFromEnvironment();
    std::string content;
    ASSERT_FALSE(CWzFile::ReadWholeFile(path, content).IsError());
    EXPECT_NE(content.find("ERROR fn(): boom x"), std::string::npos);
    EXPECT_NE(content.find("DEBUG fn(): dbg"), std::string::npos);
    EXPECT_EQ(content.find("hidden"), std::string::npos);
}
