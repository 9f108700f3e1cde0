#pragma once

#include <string>
#include <unordered_map>

#include "host/Export.h"

namespace OracleCloudSDKWrapper {

// Identifier-to-URI cache for callers. The first URI stored for a key wins;
// entries are never replaced or removed. Not thread-safe.
class OCSDK_EXPORT COracleCloudGuidCache {
public:
    void AddURItoCache(const std::string& strKey, const std::string& strURI);
    // Leaves strURI untouched when the key is unknown.
    bool GetURIFromCache(const std::string& strKey, std::string& strURI) const;

    std::unordered_map<std::string, std::string> mapURICache;
};

}  // namespace OracleCloudSDKWrapper
