/*
 * Keeps the text of the latest failure, taken from an error body, from the thread's transport
 * failure or directly from the caller. An empty body leads to the transport path.
 */
#include "interfaces/OracleCloudErrorHandler.h"

#include "internal/TransportFailure.h"
#include "parsing/OracleCloudParser.h"

namespace OracleCloudSDKWrapper {

COracleCloudErrorHandler::COracleCloudErrorHandler(COracleCloudParser* parser) : pParser(parser) {}

COracleCloudErrorHandler::~COracleCloudErrorHandler() { pParser = nullptr; }

void COracleCloudErrorHandler::SetLastErrorFromResponse(const std::string& response) {
    if (response.empty()) {
        SetLastErrorFromTransportFailure();
        return;
    }
    // Without a parser the body reads like one that is not JSON.
    SMessageInfoLib message;
    if (pParser) pParser->ParseObject(response, message);
    // Assigned even when no message was found, so an older error does not survive a non-empty
    // response.
    strLastError = message.strMessage;
}

std::string COracleCloudErrorHandler::GetLastError() const { return strLastError; }

void COracleCloudErrorHandler::SetLastError(const std::string& text) { strLastError = text; }

void COracleCloudErrorHandler::SetLastErrorFromTransportFailure() {
    // An empty line means there is no transport failure to report, and the previous text stays.
    const std::string& line = internal::ThreadTransportFailure();
    if (!line.empty()) strLastError = line;
}

}  // namespace OracleCloudSDKWrapper
