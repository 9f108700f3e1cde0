/*
 * Stores and finds URIs in one hash map by exact, case-sensitive key.
 */
#include "records/OracleCloudGuidCache.h"

namespace OracleCloudSDKWrapper {

void COracleCloudGuidCache::AddURItoCache(const std::string& strKey, const std::string& strURI) {
    // emplace does nothing for a present key; operator[] with assignment would overwrite it.
    mapURICache.emplace(strKey, strURI);
}

bool COracleCloudGuidCache::GetURIFromCache(const std::string& strKey, std::string& strURI) const {
    auto it = mapURICache.find(strKey);
    if (it == mapURICache.end()) return false;
    strURI = it->second;
    return true;
}

}  // namespace OracleCloudSDKWrapper
