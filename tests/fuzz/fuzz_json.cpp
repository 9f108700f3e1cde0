// The JSON reader: a failed read leaves its output alone; what is read,
// written with the library's writer, reads back equal (reals bit for bit,
// integers in the same 64-bit form; a real beyond the range of double is
// written as null) and writes the same text again; and the reader accepts
// exactly what RapidJSON's validating DOM reader accepts, but for the rules
// the library adds on purpose (see ExpectedRefusal).

#include <rapidjson/document.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "json/json_spirit.h"

using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;

namespace {

// The reader's nesting bound (json_spirit::read).
const size_t kMaxDepth = 512;

bool SameReal(double a, double b) {
    uint64_t x, y;
    memcpy(&x, &a, sizeof x);
    memcpy(&y, &b, sizeof y);
    return x == y;
}

// back is what written reads as, for original: equal, except that a real
// beyond the range of double comes back as null.
bool SameAfterRoundTrip(const mValue& original, const mValue& back) {
    std::vector<std::pair<const mValue*, const mValue*>> todo{{&original, &back}};
    while (!todo.empty()) {
        const mValue& a = *todo.back().first;
        const mValue& b = *todo.back().second;
        todo.pop_back();
        if (a.type() == json_spirit::real_type && !std::isfinite(a.get_real())) {
            if (!b.is_null()) return false;
            continue;
        }
        if (a.type() != b.type() || a.is_uint64() != b.is_uint64()) return false;
        switch (a.type()) {
        case json_spirit::obj_type: {
            const mObject& ao = a.get_obj();
            const mObject& bo = b.get_obj();
            if (ao.size() != bo.size()) return false;
            for (auto ai = ao.begin(), bi = bo.begin(); ai != ao.end(); ++ai, ++bi) {
                if (ai->first != bi->first) return false;
                todo.emplace_back(&ai->second, &bi->second);
            }
            break;
        }
        case json_spirit::array_type: {
            const mArray& aa = a.get_array();
            const mArray& ba = b.get_array();
            if (aa.size() != ba.size()) return false;
            for (size_t i = 0; i < aa.size(); ++i) todo.emplace_back(&aa[i], &ba[i]);
            break;
        }
        case json_spirit::real_type:
            if (!SameReal(a.get_real(), b.get_real())) return false;
            break;
        default:
            if (a != b) return false;
        }
    }
    return true;
}

typedef rapidjson::Document::ValueType RefValue;

// The bytes of an unpaired surrogate escape as RapidJSON decodes it.
bool HoldsSurrogate(const char* s, size_t len) {
    for (size_t i = 0; i + 1 < len; ++i)
        if (static_cast<unsigned char>(s[i]) == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return true;
    return false;
}

// Whether what RapidJSON built nests deeper than the reader allows, or holds
// a string or key decoded from an unpaired surrogate escape.
void Inspect(const RefValue& root, bool& tooDeep, bool& surrogate) {
    tooDeep = surrogate = false;
    std::vector<std::pair<const RefValue*, size_t>> todo{{&root, 0}};
    while (!todo.empty()) {
        const RefValue& v = *todo.back().first;
        const size_t depth = todo.back().second;
        todo.pop_back();
        if (v.IsString()) surrogate = surrogate || HoldsSurrogate(v.GetString(), v.GetStringLength());
        if (v.IsObject() || v.IsArray()) tooDeep = tooDeep || depth + 1 > kMaxDepth;
        if (v.IsObject()) {
            for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
                surrogate = surrogate || HoldsSurrogate(m->name.GetString(), m->name.GetStringLength());
                todo.emplace_back(&m->value, depth + 1);
            }
        } else if (v.IsArray()) {
            for (auto e = v.Begin(); e != v.End(); ++e) todo.emplace_back(&*e, depth + 1);
        }
    }
}

// RapidJSON's normal-precision conversion adds the exponent and the count
// of fraction digits in an int: a negative exponent of ten or more digits
// overflows it (undefined behaviour inside RapidJSON, not the library, which
// only takes the text of numbers), so such texts go without the reference.
bool HasHugeNegativeExponent(const std::string& text) {
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        if ((text[i] != 'e' && text[i] != 'E') || text[i + 1] != '-') continue;
        size_t j = i + 2;
        while (j < text.size() && text[j] == '0') ++j;
        size_t digits = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++digits;
        if (digits >= 10) return true;
    }
    return false;
}

// Rules of the library that RapidJSON lacks, decided on the text alone: a
// NUL byte anywhere (RapidJSON's stream ends at one) and a part of a byte
// order mark (RapidJSON's UTF-8 memory stream skips each of its three bytes
// that is there, in order).
bool RefusedOnItsBytes(const std::string& text) {
    if (text.find('\0') != std::string::npos) return true;
    const char kMark[] = "\xEF\xBB\xBF";
    size_t skipped = 0;
    for (size_t k = 0; k < 3; ++k)
        if (skipped < text.size() && text[skipped] == kMark[k]) ++skipped;
    return skipped == 1 || skipped == 2;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::CaptureLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    mValue value("stale");
    const bool ok = json_spirit::read(text, value);
    if (ok) {
        const std::string written = json_spirit::write(value);
        mValue back;
        FUZZ_CHECK(json_spirit::read(written, back));
        FUZZ_CHECK(SameAfterRoundTrip(value, back));
        FUZZ_CHECK(json_spirit::write(back) == written);
    } else {
        FUZZ_CHECK(value == mValue("stale"));
    }

    if (RefusedOnItsBytes(text)) {
        FUZZ_CHECK(!ok);
        return 0;
    }
    if (HasHugeNegativeExponent(text)) return 0;
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(text.data(), text.size());
    const bool referenceOk = !doc.HasParseError();
    if (ok == referenceOk) return 0;
    // RapidJSON refuses a number beyond the range of double, which the
    // library reads as infinity, and says nothing of the text after it.
    if (doc.GetParseError() == rapidjson::kParseErrorNumberTooBig) return 0;
    // The only other differences: RapidJSON takes a lone low surrogate
    // escape and any depth; the library refuses both.
    FUZZ_CHECK(referenceOk);
    bool tooDeep = false, surrogate = false;
    Inspect(doc, tooDeep, surrogate);
    FUZZ_CHECK(tooDeep || surrogate);
    return 0;
}
