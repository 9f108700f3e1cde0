#include "transport/internal/ConnectionSteps.h"

#include "host/NQPlatformInfo.h"
#include "host/internal/Settings.h"
#include "internal/TransportFailure.h"

namespace OracleCloudSDKWrapper {
namespace internal {
namespace connection {

void RecordOutcome(SRequestOutcome& outcome, ERequestOutcome value, int64_t httpStatus) {
    outcome.eOutcome = value;
    // A status passed with any other outcome is dropped, so a non-zero nHttpStatus appears only
    // beside REQUEST_OUTCOME_HTTP_STATUS.
    outcome.nHttpStatus = value == REQUEST_OUTCOME_HTTP_STATUS ? httpStatus : 0;
}

bool BeginRequest(NQLibCurl& client, SRequestOutcome* outcome, const OtDebug& log, const char* func, bool connected) {
    client.NQLibCurlForgetLastResponse();
    SetThreadTransportFailure(std::string());
    if (outcome) RecordOutcome(*outcome, REQUEST_OUTCOME_NOT_SENT);
    if (connected) return true;
    log.Debug(func, "Error:Connect module has to be called before making any queries.");
    return false;
}

bool CheckRequestPath(const Refusals& refusals, const std::string& path) {
    // Null means the path is accepted; otherwise the text completes the refusal message.
    const char* refusal = NQLibCurl::UrlRefusal(path);
    if (!refusal) return true;
    return refusals.Refuse(std::string("Refused request path ") + refusal);
}

bool AppendHeader(NQLibCurl& client, const OtDebug& log, const char* func, _http_hdr_type_ kind,
                  const std::string& text, const char* errorText) {
    if (client.NQLibCurlAppendHeader(kind, text)) return true;
    // Going through "%s" keeps a percent sign in errorText from being read as a format.
    log.Error(func, "%s", errorText);
    return false;
}

bool Exchange(NQLibCurl& client, SRequestOutcome* outcome, COracleCloudErrorHandler* lastError, HTTP_REQ_TYPE type,
              const std::string& url, const std::string& body, bool clientLogsErrors) {
    const bool ok =
        client.NQLibCurlSendHttpReqLog(type, url, body.data(), body.size(), false, clientLogsErrors, nullptr);
    // A failure says why, also where no error body can.
    const std::string& failure = client.GetLastTransportFailure();
    SetThreadTransportFailure(failure);
    if (!failure.empty() && lastError) lastError->SetLastError(failure);
    if (!outcome) return ok;
    const int64_t status = client.GetHttpErrorCode();
    if (status != 0)
        RecordOutcome(*outcome, REQUEST_OUTCOME_HTTP_STATUS, status);
    else
        RecordOutcome(*outcome, client.LastRequestReachedNetwork() ? REQUEST_OUTCOME_TRANSPORT_FAILURE
                                                                   : REQUEST_OUTCOME_NOT_SENT);
    return ok;
}

void ReadResponse(NQLibCurl& client, std::string& response) { client.TakeHttpResponse(response); }

// shownBody is printed as given; the password check is in TextForLog, which the caller applies
// beforehand.
void LogApiFailure(const OtDebug& log, const char* func, HTTP_REQ_TYPE type, const std::string& url,
                   const std::string& shownBody) {
    log.Error(func, "Error: API failed. operation [%d]. URL[%s]. Request [%s]", static_cast<int>(type),
              NQLibCurl::UrlForLog(url).c_str(), shownBody.c_str());
}

void LogResponseUnless(const OtDebug& log, const char* func, bool atLevel0, const std::string& url,
                       const std::string& response, std::initializer_list<const char*> unloggedPaths) {
    const int level = atLevel0 ? 0 : 2;
    // The searches below walk the whole body: only worth it for a line that is kept.
    if (!ocsdk::log::Enabled(level)) return;
    // This is a plain substring search over the whole URL, query included, and one match drops the
    // entire line.
    for (const char* path : unloggedPaths)
        if (url.find(path) != std::string::npos) return;
    // Initial instance credentials, platform-service passwords and the like.
    if (ocsdk::log::MentionsPassword(response)) return;
    log.DebugLvl(func, level, "Response from [%s]:\n%s ", NQLibCurl::UrlForLog(url).c_str(), response.c_str());
}

bool ReadLogAllCurlErrors() {
    NQPlatformInfo config;
    return settings::Read(config, settings::kLogAllCurlErrors) != 0;
}

// Starting from an empty query, "a=1" gives "?a=1" and then "b=2" gives "?a=1&b=2". The argument
// is not escaped here, so it must arrive encoded.
void AppendQueryArgument(std::string& query, const std::string& argument) {
    query += query.empty() ? "?" : "&";
    query += argument;
}

std::string ResponseHeader(const NQLibCurl& client, const char* name) {
    return name ? client.GetHttpResponseHeader(name) : std::string();
}

std::vector<std::string> ResponseHeaders(const NQLibCurl& client, const char* name) {
    return name ? client.GetHttpResponseHeaders(name) : std::vector<std::string>();
}

// The whole text is withheld, not just the password part.
std::string TextForLog(const std::string& text) { return ocsdk::log::MentionsPassword(text) ? std::string() : text; }

}  // namespace connection
}  // namespace internal
}  // namespace OracleCloudSDKWrapper
