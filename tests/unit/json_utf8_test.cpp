#include <gtest/gtest.h>

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <string>
#include <vector>

#include "json/json_spirit.h"
#include "parsing/OracleCloudInfrastructureParser.h"

using namespace json_spirit;

namespace {

// RapidJSON's own per-string validation over a length-bounded stream: what
// read() must accept byte for byte.
bool ValidatingReaderAccepts(const std::string& text) {
    rapidjson::BaseReaderHandler<> handler;
    rapidjson::MemoryStream ms(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> is(ms);
    rapidjson::Reader reader;
    const unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
    return !reader.Parse<kFlags>(is, handler).IsError();
}

void ExpectSameAnswer(const std::string& text) {
    mValue v;
    const bool accepted = read(text, v);
    ASSERT_EQ(accepted, ValidatingReaderAccepts(text)) << ::testing::PrintToString(text);
    // Listings read the text on their own, without the value model.
    static OracleCloudSDKWrapper::COracleCloudInfrastructureParser parser;
    std::vector<OracleCloudSDKWrapper::SVMInfoLib> listed;
    ASSERT_EQ(static_cast<OracleCloudSDKWrapper::COracleCloudParser&>(parser).ParseList(text, listed),
              accepted && v.type() == array_type)
        << ::testing::PrintToString(text);
}

}  // namespace

// Every lead byte with every second byte, and the longer forms with the
// boundary values of their later bytes, inside a string at each offset of
// an 8-byte word, and outside strings.
TEST(JsonUtf8Test, AcceptsExactlyWhatPerStringValidationAccepts) {
    const unsigned char tails[] = {0x00, 0x22, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    std::vector<std::string> sequences;
    for (int a = 0x01; a <= 0xFF; ++a) {
        for (int b = 0x00; b <= 0xFF; ++b) sequences.push_back({char(a), char(b)});
        if (a < 0xE0 || a > 0xF4) continue;
        for (unsigned char b : tails)
            for (unsigned char c : tails) {
                sequences.push_back({char(a), char(b), char(c)});
                if (a < 0xF0) continue;
                for (unsigned char d : tails) sequences.push_back({char(a), char(b), char(c), char(d)});
            }
    }
    for (const std::string& seq : sequences) {
        // A NUL is refused before any parsing; the reference would read it as the end.
        if (seq.find('\0') != std::string::npos) continue;
        for (size_t pad : {0, 5, 8}) ExpectSameAnswer("[\"" + std::string(pad, 'x') + seq + "\"]");
        ExpectSameAnswer("[\"" + seq);
        ExpectSameAnswer("[1," + seq + "]");
        ExpectSameAnswer("{\"k\":1}" + seq);
    }
}

// Every control byte is refused unescaped inside a string, wherever it
// stands in a long one (where a reader may scan many bytes at a time).
TEST(JsonUtf8Test, ControlBytesAreRefusedAnywhereInLongStrings) {
    for (int c = 0x01; c < 0x20; ++c) {
        for (size_t at : {0, 1, 15, 16, 17, 31, 47, 63, 64, 100}) {
            std::string inner(120, 'x');
            inner[at] = static_cast<char>(c);
            ExpectSameAnswer("[\"" + inner + "\"]");
            ExpectSameAnswer("\"" + inner + "\"");
            ExpectSameAnswer("{\"" + inner + "\": 1}");
        }
    }
}

// A whole byte order mark is skipped; a part of one is not JSON.
TEST(JsonUtf8Test, OnlyAWholeByteOrderMarkIsSkipped) {
    const struct {
        std::string text;
        bool ok;
    } cases[] = {
        {"\xEF\xBB\xBF{}", true},
        {"\xEF\xBB\xBF \"\xC3\xA9\"", true},
        {"\xEF{}", false},
        {"\xBB{}", false},
        {"\xBF{}", false},
        {"\xEF\xBB{}", false},
        {"\xBB\xBF[1]", false},
        {"\xEF\xBF\"\xC3\xA9\"", false},
        {"\xEF\xBB\xBF\xEF\xBB\xBF{}", false},
        {"\xBF\xEF{}", false},
        {" \xEF\xBB\xBF{}", false},
        {"\xEF\xBB\xBF", false},
        {"\xEF\xBB\xBF\"\xC3\"", false},
    };
    for (const auto& c : cases) {
        mValue v("stale");
        EXPECT_EQ(read(c.text, v), c.ok) << ::testing::PrintToString(c.text);
        EXPECT_EQ(v == mValue("stale"), !c.ok) << ::testing::PrintToString(c.text);
    }
}
