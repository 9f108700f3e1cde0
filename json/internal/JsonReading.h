#pragma once

// The one reading of a JSON text under the library's rules, for the value
// model (json_spirit::read) and for the parsed documents that listings are
// converted from: exactly one value, well-formed UTF-8, no lone surrogate
// escapes, at most kMaxJsonDepth levels, numbers read exactly from their text.
// A sink receives the values as typed events; any event may answer false to
// stop the reading, which then fails.
//
// Sink: Null(), Bool(bool), Int(int64_t), Uint(uint64_t), Real(double),
// String(const char*, size_t), Key(const char*, size_t), StartObject(),
// EndObject(), StartArray(), EndArray(), each answering bool, and Reset(),
// which forgets every event so far (a text may be read twice, see ReadJson).
// Int carries every integer text with a sign, Uint every other one that fits
// 64 bits.

// The reader's SSE2 string scan is not used: it lets the control bytes 0x1A
// to 0x1F through unescaped, which the rules refuse.
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace OracleCloudSDKWrapper {
namespace internal {

// Nesting deeper than this is refused rather than built.
constexpr size_t kMaxJsonDepth = 512;

// Well-formed UTF-8 as RFC 3629 has it (no overlong forms, no surrogates,
// nothing above U+10FFFF): the same bytes the reader's own validation takes.
bool IsUtf8(const unsigned char* p, size_t n);

// The reader decodes an unpaired low surrogate escape (\udc00) to the bytes
// ED B0 80, which are not UTF-8. Raw input is validated, so the only such
// bytes in a decoded text come from escapes.
bool HasLoneSurrogate(const char* s, size_t len);

// Replaces, in a JSON text, every number of at least three characters (four
// with a sign) by a number of the same length that the reader takes ("0.0",
// "-0.00"): the reader refuses numbers beyond the range of double before any
// handler sees them, which the rules read as infinity. Only what a
// well-formed text holds outside strings is replaced, so the text is
// well-formed after exactly when it was before, but for those numbers.
void StandInLongNumbers(std::string& text);

// Kind and value of a number text: 'i' int64, 'u' uint64, 'r' double; 0 when
// the text is not a number. Integers keep 64 bits where they fit, wider ones
// become reals; reals beyond the range of double become infinite or zero.
struct JsonNumber {
    char kind = 0;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
};
JsonNumber ReadJsonNumber(const char* s, size_t len);

namespace json_reading {

// The reader's events, checked and typed, to the sink.
template <typename Sink>
class Checked {
public:
    // escapes: whether the text holds a \u escape at all; without one no
    // decoded text can hold a lone surrogate. Numbers are read from
    // original, at the offset they have in the text being read from base:
    // the two differ only where numbers were stood in for.
    Checked(Sink& sink, bool escapes, const char* original, const char* base)
        : m_sink(sink), m_escapes(escapes), m_original(original), m_base(base) {}

    bool Null() { return m_sink.Null(); }
    bool Bool(bool b) { return m_sink.Bool(b); }
    // Numbers arrive as text only (see Read); the reader's own conversions
    // are never asked for.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(int64_t) { return false; }
    bool Uint64(uint64_t) { return false; }
    bool Double(double) { return false; }
    bool RawNumber(const char* s, rapidjson::SizeType len, bool) {
        const JsonNumber n = ReadJsonNumber(m_original + (s - m_base), len);
        switch (n.kind) {
        case 'i':
            return m_sink.Int(n.i);
        case 'u':
            return m_sink.Uint(n.u);
        case 'r':
            return m_sink.Real(n.d);
        default:
            return false;
        }
    }
    bool String(const char* s, rapidjson::SizeType len, bool) {
        return !(m_escapes && HasLoneSurrogate(s, len)) && m_sink.String(s, len);
    }
    bool Key(const char* s, rapidjson::SizeType len, bool) {
        return !(m_escapes && HasLoneSurrogate(s, len)) && m_sink.Key(s, len);
    }
    bool StartObject() { return Open() && m_sink.StartObject(); }
    bool EndObject(rapidjson::SizeType) { return Close() && m_sink.EndObject(); }
    bool StartArray() { return Open() && m_sink.StartArray(); }
    bool EndArray(rapidjson::SizeType) { return Close() && m_sink.EndArray(); }

private:
    bool Open() { return m_depth < kMaxJsonDepth && ++m_depth; }
    bool Close() {
        --m_depth;
        return true;
    }

    Sink& m_sink;
    bool m_escapes;
    const char* m_original;
    const char* m_base;
    size_t m_depth = 0;
};

// Where the value starts in the text (after a whole UTF-8 byte order mark),
// or npos for a text that cannot be JSON under the rules.
inline size_t Start(const std::string& text) {
    // The reader takes a NUL byte as the end of input; no JSON text holds one.
    if (text.find('\0') != std::string::npos) return std::string::npos;
    // A whole UTF-8 byte order mark is skipped; any part of one is not JSON
    // and fails the checks below.
    const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // Outside strings any byte above 0x7F is a syntax error anyway, so checking
    // the whole text once is the reader's per-string validation, only cheaper.
    if (!IsUtf8(reinterpret_cast<const unsigned char*>(text.data()) + start, text.size() - start))
        return std::string::npos;
    return start;
}

// Numbers come as their text: the reader's full-precision conversion is
// broken (wrong values, wild reads on tiny exponents) and its normal one is
// not exact.
constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

}  // namespace json_reading

// Reads text into the sink; false for anything that is not exactly one
// well-formed, UTF-8 valid JSON value of bounded depth. Strings are decoded in
// place: buffer receives a copy of the text, and the texts that the
// sink is handed point into it, each followed by a NUL byte, for as long as
// buffer is neither changed nor destroyed. A text that holds a number beyond
// the reader's range is read a second time, after Reset, with its numbers
// stood in for; their values still come from the text.
template <typename Sink>
bool ReadJson(const std::string& text, std::string& buffer, Sink& sink) {
    const size_t start = json_reading::Start(text);
    if (start == std::string::npos) return false;
    const bool escapes = text.find("\\u", start) != std::string::npos;
    for (int pass = 0;; ++pass) {
        // The buffer's own NUL byte after the text ends the input for the reader.
        buffer.assign(text, start, std::string::npos);
        if (pass == 1) StandInLongNumbers(buffer);
        // Decoding in place keeps every value where it stands in the text.
        json_reading::Checked<Sink> checked(sink, escapes, text.data() + start, buffer.data());
        rapidjson::InsituStringStream is(&buffer[0]);
        rapidjson::Reader reader;
        const rapidjson::ParseResult result =
            reader.Parse<json_reading::kFlags | rapidjson::kParseInsituFlag>(is, checked);
        if (!result.IsError()) return true;
        if (pass == 1 || result.Code() != rapidjson::kParseErrorNumberTooBig) return false;
        sink.Reset();
    }
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
