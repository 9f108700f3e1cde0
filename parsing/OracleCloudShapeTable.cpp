// CPU count and memory of an OCI shape, derived from its name: the shape
// listing of the service carries nothing but the name.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "internal/Clamp.h"
#include "parsing/OracleCloudInfrastructureParser.h"

using OracleCloudSDKWrapper::internal::ClampCast;

namespace {

struct SShapeMemoryRule {
    const char* szNamePart;  // matched anywhere in the shape name
    int32_t nGBPerCpu;       // used when not 0
    int32_t nFixedGB;
};

// The first rule whose text occurs in the name decides.
const SShapeMemoryRule kShapeMemoryRules[] = {
    {"VM.Standard1.", 7, 0}, {"VM.Standard2.", 15, 0}, {"VM.DenseIO", 15, 0}, {"BM.Standard1.36", 0, 256},
    {"2.52", 0, 768},        {"IO1.36", 0, 512},       {"BM.GPU2.2", 0, 192},
};

// atoi semantics (leading blanks, sign, leading digits) without its
// undefined result for digit runs beyond the int range: strtol saturates at
// the long range, the clamp then at the int32 range.
int32_t LeadingInt(const char* text) { return ClampCast<int32_t>(std::strtol(text, nullptr, 10)); }

}  // namespace

int32_t getNumCPUFromOCIShape(const std::string& shape) {
    std::string::size_type dot = shape.rfind('.');
    if (dot == std::string::npos) return 0;
    return LeadingInt(shape.c_str() + dot + 1);
}

int32_t getMemoryInGBsFromOCIShape(const std::string& shape) {
    for (const SShapeMemoryRule& rule : kShapeMemoryRules) {
        if (shape.find(rule.szNamePart) == std::string::npos) continue;
        if (rule.nGBPerCpu == 0) return rule.nFixedGB;
        return ClampCast<int32_t>(static_cast<int64_t>(getNumCPUFromOCIShape(shape)) * rule.nGBPerCpu);
    }
    return 0;
}
