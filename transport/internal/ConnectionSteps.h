#pragma once

// The steps of one exchange that every connection takes, whichever
// generation or Classic stack it belongs to: written once over the HTTP
// client and the log, so that a connection without the base class (the
// legacy Classic one) takes them alike.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/NQLibCurl.h"
#include "host/OtDebug.h"
#include "internal/RequestText.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {
namespace internal {
namespace connection {

void RecordOutcome(SRequestOutcome& outcome, ERequestOutcome value, int64_t httpStatus = 0);

// Forgets the client's last answer and this thread's last transport
// failure, and marks the request as not sent until the exchange says
// otherwise (outcome may be null); false, with the Debug line under func,
// before connect.
bool BeginRequest(NQLibCurl& client, SRequestOutcome* outcome, const OtDebug& log, const char* func, bool connected);
// Refuses a path or URL that would not reach the service as given (see
// NQLibCurl::UrlRefusal).
bool CheckRequestPath(const Refusals& refusals, const std::string& path);
// Appends one header entry; logs errorText when the client refuses it (it
// refuses values holding CR, LF or NUL).
bool AppendHeader(NQLibCurl& client, const OtDebug& log, const char* func, _http_hdr_type_ kind,
                  const std::string& text, const char* errorText);
// One exchange through the client; records its outcome when one is kept.
// When nothing answered, the client's line naming the failure and the host
// becomes this thread's transport failure and the last error of lastError
// (may be null).
bool Exchange(NQLibCurl& client, SRequestOutcome* outcome, COracleCloudErrorHandler* lastError, HTTP_REQ_TYPE type,
              const std::string& url, const std::string& body, bool clientLogsErrors);
// The body the client holds for the last answer, or empty; handed over,
// not copied.
void ReadResponse(NQLibCurl& client, std::string& response);
// "Error: API failed. operation [%d]. URL[%s]. Request [%s]".
void LogApiFailure(const OtDebug& log, const char* func, HTTP_REQ_TYPE type, const std::string& url,
                   const std::string& shownBody);
// "Response from [%s]:\n%s " at level 2 (0 with atLevel0), unless the URL
// holds one of the unlogged paths or the response mentions a password.
void LogResponseUnless(const OtDebug& log, const char* func, bool atLevel0, const std::string& url,
                       const std::string& response, std::initializer_list<const char*> unloggedPaths);
// "OracleCloudLogAllCurlError", read at every connect.
bool ReadLogAllCurlErrors();
// "?" before the first argument, "&" before every later one.
void AppendQueryArgument(std::string& query, const std::string& argument);
// The client's header line of the last answer for name; empty for a null
// name or when no such header came.
std::string ResponseHeader(const NQLibCurl& client, const char* name);
// Every header line of the last answer named name, in order; none for a
// null name.
std::vector<std::string> ResponseHeaders(const NQLibCurl& client, const char* name);
// A request or response text that mentions a password in any letter case
// is shown as "".
std::string TextForLog(const std::string& text);

}  // namespace connection
}  // namespace internal
}  // namespace OracleCloudSDKWrapper
