#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/Export.h"

enum _http_req_type_ {
    HTTP_REQ_GET = 0,
    HTTP_REQ_POST = 1,
    HTTP_REQ_PUT = 2,
    HTTP_REQ_DELETE = 3,
    HTTP_REQ_PATCH = 5,
};
typedef _http_req_type_ HTTP_REQ_TYPE;

enum _http_hdr_type_ {
    HTTP_HDR_LINE = 0,         // a complete header line "Name: value"
    HTTP_HDR_CREDENTIALS = 1,  // "user:password", sent as HTTP Basic authentication
};

typedef size_t (*NQLibCurlWriteCallback)(char* data, size_t size, size_t count, void* user);

// HTTP client over one reused libcurl easy handle, so that connections stay
// alive between requests. TLS peer and host verification are always on.
class OCSDK_EXPORT NQLibCurl {
public:
    NQLibCurl();
    ~NQLibCurl();
    NQLibCurl(const NQLibCurl&) = delete;
    NQLibCurl& operator=(const NQLibCurl&) = delete;

    // contentTypeLine is the Content-Type header line of every request body.
    // Re-reads the "Hostbay" transport settings at every call; live connections
    // and the options set below survive it. keepAlive false forbids reusing a
    // connection; the handle is always reused; writeCallback, when given, also
    // receives every chunk of a response body.
    bool NQLibCurlInit(const std::string& contentTypeLine, bool keepAlive, bool reuseHandle,
                       NQLibCurlWriteCallback writeCallback = nullptr);

    bool NQLibCurlSetAdditionalOptionsIntValue(CURLoption option, long value);
    bool NQLibCurlSetAdditionalOptionsStringValue(CURLoption option, const std::string& value);
    // Forgets an option set by the two calls above: libcurl's default applies
    // again from the next transfer on. True also when it was never set.
    bool NQLibCurlClearAdditionalOption(CURLoption option);

    void toggleTrace(bool on);

    void NQLibCurlFreeHttpHeaderList();
    bool NQLibCurlAppendHeader(_http_hdr_type_ kind, const std::string& text);

    // One blocking exchange; true only for a 2xx status. An empty header value
    // ("X-Name: ") goes out as an empty header. The exchange is abandoned
    // after "nOracleCloudTransferTimeout" seconds, and when the response body
    // grows beyond "nOracleCloudMaxResponseMB".
    bool NQLibCurlSendHttpReqLog(HTTP_REQ_TYPE type, const std::string& url, const char* body, size_t bodyLength,
                                 bool reserved, bool logErrors, const char* logText = nullptr);

    // Body of the last response, or nullptr when there was none.
    const char* GetHttpResponse(size_t& length, bool reserved = false) const;
    // Hands the body of the last response to out without copying it (out is
    // emptied when there was none); out's former buffer takes the next body.
    // GetHttpResponse then answers nullptr.
    void TakeHttpResponse(std::string& out);
    // First raw header line of the last response whose start matches name
    // without regard to case; empty when there is none.
    std::string GetHttpResponseHeader(const std::string& name) const;
    // Every raw header line of the last response named name (the text before
    // its colon, without regard to case), in the order received: a header
    // that may come more than once, as Set-Cookie does.
    std::vector<std::string> GetHttpResponseHeaders(const std::string& name) const;
    // The steps behind them, on plain texts. A header line as libcurl hands
    // it over (line end included) joins lines; a status line starts them
    // again (it follows an interim 1xx answer) and the blank line that ends
    // the block is not kept.
    static void AddResponseHeaderLine(std::vector<std::string>& lines, const std::string& line);
    static std::string FindResponseHeader(const std::vector<std::string>& lines, const std::string& name);
    static std::vector<std::string> FindResponseHeaders(const std::vector<std::string>& lines, const std::string& name);
    // HTTP status of the last exchange, 0 after a transport failure.
    int64_t GetHttpErrorCode() const;
    // Why the last exchange got no answer, one line naming the failure (as
    // libcurl tells it, or the deadline or size limit that ended it) and the
    // host: "No answer from [https://host:port]: <reason>". Empty when it was
    // answered or never reached libcurl. No user-info, path or query of the
    // URL is in it.
    const std::string& GetLastTransportFailure() const;
    // False when the last request was refused before libcurl ran it.
    bool LastRequestReachedNetwork() const;
    // Forgets the last response (status, body, headers), as a request refused
    // before it reached the network leaves them: a request that its caller
    // refuses must not answer with the status of an earlier one.
    void NQLibCurlForgetLastResponse();

    // "GET", "POST", "PUT", "DELETE", "PATCH", or "unknown".
    static const char* GetHttpReqTypeString(int type);

    // Longest URL sent.
    static constexpr size_t kMaxUrlLength = 8192;
    // Why a URL (or a request path) is never sent: empty, longer than
    // kMaxUrlLength, holding blanks, control characters or a "#" fragment;
    // nullptr when it may be sent.
    static const char* UrlRefusal(const std::string& url);
    // The URL with its user-info replaced by "***", for log lines.
    static std::string UrlForLog(const std::string& url);
    // Scheme, host and port of the URL, without user-info, path or query.
    static std::string UrlOrigin(const std::string& url);

    // Percent-encodes every byte but the RFC 3986 unreserved characters.
    bool NQLibCurlUrlEscape(const std::string& text, std::string& escaped);

private:
    struct Impl;
    Impl* m_impl;
};
