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

    // An empty body keeps the previous text, unless the request that failed
    // got no answer at all (see SetLastErrorFromTransportFailure). Otherwise
    // the last error becomes the JSON text of the body's "message" (a string
    // keeps its quotes), or "" when the body is not JSON or "message" is
    // null or missing.
    void SetLastErrorFromResponse(const std::string& response);
    // When the latest request of this thread got no answer (refused
    // connection, name not found, TLS failure, deadline), the last error
    // becomes the line naming that failure and its host; otherwise it stays.
    void SetLastErrorFromTransportFailure();
    std::string GetLastError() const;
    void SetLastError(const std::string& text);

    std::string strLastError;
    COracleCloudParser* pParser;
};

}  // namespace OracleCloudSDKWrapper
