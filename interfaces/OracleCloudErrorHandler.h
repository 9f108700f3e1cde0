#pragma once

// Last-error holder carried by the connections, queries and operations: the
// text of the most recent failure, usually the "message" of an error body.

#include <string>

#include "host/Export.h"

namespace OracleCloudSDKWrapper {

class COracleCloudParser;

class OCSDK_EXPORT COracleCloudErrorHandler {
public:
    // The parser reads error bodies; it is not owned.
    explicit COracleCloudErrorHandler(COracleCloudParser* parser = nullptr);
    ~COracleCloudErrorHandler();

    // An empty body keeps the previous text. Otherwise the last error becomes
    // the JSON text of the body's "message" (a string keeps its quotes), or
    // "" when the body is not JSON or "message" is null or missing.
    void SetLastErrorFromResponse(const std::string& response);
    std::string GetLastError() const;
    void SetLastError(const std::string& text);

    std::string strLastError;
    COracleCloudParser* pParser;
};

}  // namespace OracleCloudSDKWrapper
