// The HTTP client's response-header lookup over a raw header block. The
// first line of the input is the name looked up; the rest is the block,
// handed over line by line as libcurl does (each line with its line end).
// The answer is the first kept line (after the last status line, blank
// lines left out) that starts with the name in any letter case, unchanged,
// or empty; an empty name finds nothing.

#include <cctype>
#include <vector>

#include "FuzzSupport.h"
#include "host/NQLibCurl.h"

namespace {

bool StartsWithNoCase(const std::string& line, const std::string& name) {
    if (line.size() < name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string name, block;
    fuzz::SplitFirstLine(fuzz::Text(data, size), name, block);

    std::vector<std::string> lines, expectedLines;
    size_t start = 0;
    while (start < block.size()) {
        const size_t lf = block.find('\n', start);
        const size_t end = lf == std::string::npos ? block.size() : lf + 1;
        const std::string line = block.substr(start, end - start);
        NQLibCurl::AddResponseHeaderLine(lines, line);
        if (line.compare(0, 5, "HTTP/") == 0)
            expectedLines.clear();
        else if (line != "\r\n" && line != "\n")
            expectedLines.push_back(line);
        start = end;
    }
    FUZZ_CHECK(lines == expectedLines);

    std::string expected;
    if (!name.empty())
        for (const std::string& line : lines)
            if (StartsWithNoCase(line, name)) {
                expected = line;
                break;
            }
    FUZZ_CHECK(NQLibCurl::FindResponseHeader(lines, name) == expected);
    return 0;
}
