// The Classic "size" text of volumes and snapshots, through the Classic
// parser's templates. Decimal digits give their value (the largest 64-bit
// value when there are too many); an empty text, and a "-" before digits,
// leaves the member as it was; any other text fails the parse without an
// exception, and a list keeps the records converted before the failing one.

#include <limits>
#include <vector>

#include "FuzzSupport.h"
#include "json/json_spirit.h"
#include "parsing/OracleCloudParser.h"

using namespace OracleCloudSDKWrapper;

namespace {

const uint64_t kEarlier = 7;

// False for a text that is not a size; kept for one that leaves the member.
bool ExpectedSize(const std::string& text, uint64_t& value, bool& kept) {
    const uint64_t kMax = std::numeric_limits<uint64_t>::max();
    const bool negative = !text.empty() && text[0] == '-';
    if (negative && text.size() == 1) return false;
    value = 0;
    for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    kept = text.empty() || negative;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::CaptureLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static COracleCloudParser parser;
    const std::string sizeText = fuzz::Text(data, size);
    const std::string member = json_spirit::write(json_spirit::mValue(sizeText));
    const std::string object = "{\"name\":\"/Compute-d/u/v\",\"size\":" + member + "}";
    const std::string list = "{\"result\":[{\"size\":\"1\"}," + object + "]}";
    // A text that is not UTF-8 never reaches the conversion.
    json_spirit::mValue probe;
    const bool readable = json_spirit::read(object, probe);
    uint64_t want = 0;
    bool kept = false;
    const bool valid = readable && ExpectedSize(sizeText, want, kept);
    try {
        SDiskInfoLib disk;
        disk.ullSizeInBytes = kEarlier;
        FUZZ_CHECK(parser.ParseObject(object, disk) == valid);
        FUZZ_CHECK(disk.ullSizeInBytes == (valid && !kept ? want : kEarlier));

        SSnapshotInfoLib snapshot;
        snapshot.ullSize = kEarlier;
        FUZZ_CHECK(parser.ParseObject(object, snapshot) == valid);
        FUZZ_CHECK(snapshot.ullSize == (valid && !kept ? want : kEarlier));

        std::vector<SDiskInfoLib> disks;
        FUZZ_CHECK(parser.ParseList(list, "result", disks) == valid);
        FUZZ_CHECK(disks.size() == (valid ? 2u : readable ? 1u : 0u));
        if (!disks.empty()) FUZZ_CHECK(disks[0].ullSizeInBytes == 1);
        if (valid) FUZZ_CHECK(disks[1].ullSizeInBytes == (kept ? 0 : want));
    } catch (...) {
        FUZZ_CHECK(!"a size text let an exception through");
    }
    return 0;
}
