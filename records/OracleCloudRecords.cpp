/*
 * Defines the record orderings: three compare short names through NameLess, the fourth compares
 * shapes by numbers.
 */
#include "records/OracleCloudRecords.h"

#include <strings.h>

namespace OracleCloudSDKWrapper {

namespace {

// Strictly less, as std::sort requires: "Web1" and "web1" are equivalent, neither comes first. The
// comparison stops at an embedded null character.
bool NameLess(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

}  // namespace

bool SKeyPairInfoLib::SKeyPairInfoLibCompare(const SKeyPairInfoLib& a, const SKeyPairInfoLib& b) {
    return NameLess(a.strName, b.strName);
}

bool SSecurityGroupInfoLib::SSecurityGroupInfoLibCompare(const SSecurityGroupInfoLib& a,
                                                         const SSecurityGroupInfoLib& b) {
    return NameLess(a.strName, b.strName);
}

bool SNetworkInfoLib::SNetworkInfoLibCompare(const SNetworkInfoLib& a, const SNetworkInfoLib& b) {
    return NameLess(a.strName, b.strName);
}

bool SInstanceShapeInfoLib::SInstanceShapeInfoLibComapre(const SInstanceShapeInfoLib& a,
                                                         const SInstanceShapeInfoLib& b) {
    // Memory decides only between equal CPU counts: 2 CPUs with 15360 MB precede 4 with 7680.
    if (a.nCpus != b.nCpus) return a.nCpus < b.nCpus;
    return a.nRamInMB < b.nRamInMB;
}

}  // namespace OracleCloudSDKWrapper
