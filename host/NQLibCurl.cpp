#include "host/NQLibCurl.h"

#include <curl/options.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "host/JTString.h"
#include "host/NqcCrypto.h"
#include "host/NQPlatformInfo.h"
#include "host/OtDebug.h"
#include "host/internal/Settings.h"

namespace settings = OracleCloudSDKWrapper::internal::settings;

namespace {

const int kTraceLevel = 4;

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// "https://user:secret@host/p" -> "https://***@host/p", for log lines.
std::string urlForLog(const std::string& url) {
    size_t scheme = url.find("://");
    size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    size_t end = url.find_first_of("/?#", start);
    size_t at = url.rfind('@', end == std::string::npos ? url.size() : end);
    if (at == std::string::npos || at < start) return url;
    return url.substr(0, start) + "***" + url.substr(at);
}

std::string headerName(const std::string& line) {
    size_t colon = line.find_first_of(":;");
    std::string name = line.substr(0, colon);
    JTString::Trim(name, " \t");
    return name;
}

// Header lines whose values are secrets keep only their name in traces.
std::string redactHeaderLine(const std::string& line) {
    static const char* const kSecret[] = {"authorization", "proxy-authorization", "cookie", "set-cookie"};
    size_t colon = line.find(':');
    if (colon == std::string::npos) return line;
    std::string name = headerName(line);
    bool secret = JTString::StartsWith(name, "x-auth", true);
    for (const char* s : kSecret) secret = secret || JTString::EqualsNoCase(name, s);
    return secret ? line.substr(0, colon + 1) + " ***" : line;
}

// libcurl's informational lines name the user of Basic authentication
// ("Server auth using Basic with user 'jdoe'"); the name is a credential.
std::string redactTraceText(const std::string& line) {
    static const char kUser[] = " with user '";
    size_t start = line.find(kUser);
    if (start == std::string::npos) return line;
    start += sizeof(kUser) - 1;
    size_t end = line.rfind('\'');
    return line.substr(0, start) + "***" + (end != std::string::npos && end >= start ? line.substr(end) : "'");
}

// libcurl drops a "Name:" line without a value (that form removes one of its
// own headers); "Name;" sends the header with an empty value.
std::string emptyValueForm(const std::string& line) {
    size_t colon = line.find(':');
    if (colon == std::string::npos || line.find_first_not_of(" \t", colon + 1) != std::string::npos) return line;
    std::string name = line.substr(0, colon);
    JTString::Trim(name, " \t");
    return name + ";";
}

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// Appends every text; empty when one cannot be added.
Slist makeSlist(const std::vector<std::string>& lines) {
    curl_slist* list = nullptr;
    for (const auto& l : lines) {
        curl_slist* next = curl_slist_append(list, l.c_str());
        if (!next) {
            curl_slist_free_all(list);
            return nullptr;
        }
        list = next;
    }
    return Slist(list);
}

// Options that would switch off a guarantee of this client, with the only value accepted.
struct LockedOption {
    CURLoption option;
    long value;
};
const LockedOption kLockedOptions[] = {
    {CURLOPT_SSL_VERIFYPEER, 1L},       {CURLOPT_SSL_VERIFYHOST, 2L}, {CURLOPT_PROXY_SSL_VERIFYPEER, 1L},
    {CURLOPT_PROXY_SSL_VERIFYHOST, 2L}, {CURLOPT_NOSIGNAL, 1L},       {CURLOPT_FOLLOWLOCATION, 0L},
};
const CURLoption kLockedStringOptions[] = {CURLOPT_PROTOCOLS_STR, CURLOPT_REDIR_PROTOCOLS_STR};

const char* optionName(CURLoption option) {
    const curl_easyoption* o = curl_easy_option_by_id(option);
    return o ? o->name : "unknown";
}

}  // namespace

struct NQLibCurl::Impl {
    struct ExtraOption {
        CURLoption option;
        bool isString;
        long number;
        std::string text;
    };

    OtDebug log;
    CURL* handle = nullptr;
    bool ready = false;
    bool trace = false;
    bool keepAlive = true;
    NQLibCurlWriteCallback writeCallback = nullptr;
    std::string contentTypeLine;
    std::vector<ExtraOption> extraOptions;
    Slist connectTo;
    uint32_t transferTimeoutSeconds = settings::kTransferTimeout.defaultValue;
    uint32_t maxResponseMB = settings::kMaxResponseMB.defaultValue;

    // Next request.
    std::vector<std::string> headerLines;
    bool hasCredentials = false;
    std::string user, password;
    Slist requestHeaders;
    std::string requestBody;

    // Last response.
    long status = 0;
    bool hasBody = false;
    std::string body;
    std::vector<std::string> responseHeaders;
    char errorText[CURL_ERROR_SIZE] = {0};
    bool bodyTooLarge = false;
    bool attempted = false;  // the last request reached libcurl
    std::chrono::steady_clock::time_point deadline;
    bool deadlinePassed = false;
    std::string transportFailure;

    ~Impl() {
        for (auto& o : extraOptions) NqcCleanse(o.text);
        NqcCleanse(password);
        NqcCleanse(requestBody);
        if (handle) curl_easy_cleanup(handle);
    }

    void clearCredentials() {
        hasCredentials = false;
        NqcCleanse(user);
        NqcCleanse(password);
    }

    void resetResponse() {
        status = 0;
        hasBody = false;
        body.clear();
        responseHeaders.clear();
        errorText[0] = 0;
        bodyTooLarge = false;
        deadlinePassed = false;
        transportFailure.clear();
    }

    uint64_t maxResponseBytes() const { return static_cast<uint64_t>(maxResponseMB) * 1024 * 1024; }
    // Most reserved ahead for a body when no limit is set.
    static constexpr uint64_t kUnlimitedReserve = uint64_t(256) << 20;
    static constexpr size_t kReadPadding = 64;

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        Impl* self = static_cast<Impl*>(user);
        size_t n = size * count;
        // Abandoned rather than buffered whole: returning less ends the transfer.
        if (self->maxResponseMB != 0 && self->body.size() + n > self->maxResponseBytes()) {
            self->bodyTooLarge = true;
            return 0;
        }
        self->body.append(data, n);
        if (self->writeCallback) self->writeCallback(data, size, count, nullptr);
        return n;
    }

    // libcurl calls this at least about once a second, also while nothing
    // arrives; ending the transfer here keeps the reason exact.
    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        Impl* self = static_cast<Impl*>(user);
        if (self->transferTimeoutSeconds == 0 || std::chrono::steady_clock::now() < self->deadline) return 0;
        self->deadlinePassed = true;
        return 1;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        Impl* self = static_cast<Impl*>(user);
        size_t n = size * count;
        std::string line(data, n);
        self->reserveForBody(line);
        AddResponseHeaderLine(self->responseHeaders, line);
        return n;
    }

    // Room for the whole body at once when its length is announced and
    // within the limit; the buffer is kept from one response to the next.
    void reserveForBody(const std::string& line) {
        static const char kName[] = "content-length:";
        if (!JTString::StartsWith(line, kName, true)) return;
        const uint64_t length = std::strtoull(line.c_str() + sizeof kName - 1, nullptr, 10);
        const uint64_t limit = maxResponseMB != 0 ? maxResponseBytes() : kUnlimitedReserve;
        if (length == 0 || length > limit) return;
        try {
            // With room after it, so that a JSON reader that needs readable
            // bytes past the end of its input (simdjson) reads it in place.
            body.reserve(static_cast<size_t>(length) + kReadPadding);
        } catch (...) {
            // Grows as it arrives instead.
        }
    }

    static int onTrace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
        const char* prefix = nullptr;
        switch (type) {
        case CURLINFO_TEXT:
            prefix = "* ";
            break;
        case CURLINFO_HEADER_IN:
            prefix = "< ";
            break;
        case CURLINFO_HEADER_OUT:
            prefix = "> ";
            break;
        default:
            return 0;  // bodies and TLS records stay out of the log
        }
        Impl* self = static_cast<Impl*>(user);
        std::vector<std::string> lines;
        JTString::Split(std::string(data, size), "\n", lines);
        for (auto& l : lines) {
            JTString::Trim(l, "\r\n");
            if (l.empty()) continue;
            std::string shown = type == CURLINFO_TEXT ? redactTraceText(l) : redactHeaderLine(l);
            self->log.DebugLvl(__FUNCTION__, kTraceLevel, "%s%s", prefix, shown.c_str());
        }
        return 0;
    }

    bool setLong(CURLoption option, long value) { return curl_easy_setopt(handle, option, value) == CURLE_OK; }
    bool setString(CURLoption option, const char* value) { return curl_easy_setopt(handle, option, value) == CURLE_OK; }

    // One entry per option: every connect sets the proxy options again.
    void keepOption(const ExtraOption& o) {
        for (auto& e : extraOptions) {
            if (e.option == o.option) {
                NqcCleanse(e.text);
                e = o;
                return;
            }
        }
        extraOptions.push_back(o);
    }

    bool applyExtra(const ExtraOption& o) {
        return o.isString ? setString(o.option, o.text.c_str()) : setLong(o.option, o.number);
    }

    // Everything that holds for every transfer; the handle keeps its live
    // connections across curl_easy_reset, so this may run at every init.
    bool applyBase() {
        NQPlatformInfo config;
        const uint32_t connectTimeout = settings::Read(config, settings::kConnectTimeout);
        const uint32_t lowSpeedTime = settings::Read(config, settings::kLowSpeedTime);
        transferTimeoutSeconds = settings::Read(config, settings::kTransferTimeout);
        maxResponseMB = settings::Read(config, settings::kMaxResponseMB);
        std::string caFile, connectToText;
        config.getStringTrim(settings::kCAFile.section, settings::kCAFile.key, caFile);
        config.getStringTrim(settings::kConnectTo.section, settings::kConnectTo.key, connectToText);

        curl_easy_reset(handle);
        bool ok = setLong(CURLOPT_NOSIGNAL, 1L) && setLong(CURLOPT_SSL_VERIFYPEER, 1L) &&
                  setLong(CURLOPT_SSL_VERIFYHOST, 2L) && setLong(CURLOPT_PROXY_SSL_VERIFYPEER, 1L) &&
                  setLong(CURLOPT_PROXY_SSL_VERIFYHOST, 2L) && setString(CURLOPT_PROTOCOLS_STR, "https") &&
                  setString(CURLOPT_REDIR_PROTOCOLS_STR, "https") && setLong(CURLOPT_FOLLOWLOCATION, 0L) &&
                  setLong(CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1) && setLong(CURLOPT_PATH_AS_IS, 1L) &&
                  setLong(CURLOPT_HEADEROPT, CURLHEADER_SEPARATE) && setLong(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) &&
                  setLong(CURLOPT_TCP_KEEPALIVE, 1L) && setLong(CURLOPT_FORBID_REUSE, keepAlive ? 0L : 1L) &&
                  setLong(CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout)) &&
                  setLong(CURLOPT_LOW_SPEED_LIMIT, 1L) &&
                  setLong(CURLOPT_LOW_SPEED_TIME, static_cast<long>(lowSpeedTime)) && setLong(CURLOPT_NOPROGRESS, 0L) &&
                  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress) == CURLE_OK &&
                  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this) == CURLE_OK &&
                  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxResponseBytes())) ==
                      CURLE_OK &&
                  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK &&
                  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Impl::onBody) == CURLE_OK &&
                  curl_easy_setopt(handle, CURLOPT_WRITEDATA, this) == CURLE_OK &&
                  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Impl::onHeader) == CURLE_OK &&
                  curl_easy_setopt(handle, CURLOPT_HEADERDATA, this) == CURLE_OK &&
                  curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &Impl::onTrace) == CURLE_OK &&
                  curl_easy_setopt(handle, CURLOPT_DEBUGDATA, this) == CURLE_OK &&
                  setLong(CURLOPT_VERBOSE, trace ? 1L : 0L);
        if (!ok) {
            log.Error(__FUNCTION__, "Failed to set the base transfer options");
            return false;
        }
        if (!caFile.empty()) {
            // Trust this bundle alone, not the system's as well.
            if (!setString(CURLOPT_CAINFO, caFile.c_str()) || !setString(CURLOPT_CAPATH, nullptr)) {
                log.Error(__FUNCTION__, "Failed to set CA file [%s]", caFile.c_str());
                return false;
            }
        }
        std::vector<std::string> entries;
        for (auto& e : CWzString::Tokenize(connectToText, ",")) {
            JTString::Trim(e, " \t");
            if (!e.empty()) entries.push_back(e);
        }
        Slist list = makeSlist(entries);
        if (!entries.empty() && (!list || curl_easy_setopt(handle, CURLOPT_CONNECT_TO, list.get()) != CURLE_OK)) {
            log.Error(__FUNCTION__, "Failed to set connect-to entries [%s]", connectToText.c_str());
            return false;
        }
        connectTo = std::move(list);
        for (const auto& o : extraOptions)
            if (!applyExtra(o)) log.Error(__FUNCTION__, "Failed to re-apply option [%s]", optionName(o.option));
        return true;
    }

    bool setMethod(HTTP_REQ_TYPE type, const char* data, size_t length) {
        const char* custom = nullptr;
        bool withBody = true;
        switch (type) {
        case HTTP_REQ_GET:
            withBody = false;
            break;
        case HTTP_REQ_POST:
            break;
        case HTTP_REQ_PUT:
            custom = "PUT";
            break;
        case HTTP_REQ_PATCH:
            custom = "PATCH";
            break;
        case HTTP_REQ_DELETE:
            custom = "DELETE";
            withBody = length > 0;
            break;
        default:
            return false;
        }
        NqcCleanse(requestBody);
        if (withBody && data) requestBody.assign(data, length);
        bool ok = setString(CURLOPT_CUSTOMREQUEST, custom);
        if (withBody)
            ok = ok && setLong(CURLOPT_POST, 1L) &&
                 curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(requestBody.size())) ==
                     CURLE_OK &&
                 curl_easy_setopt(handle, CURLOPT_POSTFIELDS, requestBody.data()) == CURLE_OK;
        else
            ok = ok && setLong(CURLOPT_HTTPGET, 1L);
        return ok && buildHeaders(withBody);
    }

    bool buildHeaders(bool withBody) {
        std::vector<std::string> lines;
        for (const auto& l : headerLines) lines.push_back(emptyValueForm(l));
        if (withBody) {
            bool callerType = false;
            for (const auto& l : headerLines)
                callerType = callerType || JTString::EqualsNoCase(headerName(l), "Content-Type");
            // An empty line still keeps libcurl's form-encoded default off the request.
            if (!callerType) lines.push_back(contentTypeLine.empty() ? "Content-Type:" : contentTypeLine);
        }
        lines.push_back("Expect:");
        Slist list = makeSlist(lines);
        if (!list || curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list.get()) != CURLE_OK) return false;
        requestHeaders = std::move(list);
        return true;
    }

    bool setCredentials() {
        if (!hasCredentials)
            return setString(CURLOPT_USERNAME, nullptr) && setString(CURLOPT_PASSWORD, nullptr) &&
                   setLong(CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        return setString(CURLOPT_USERNAME, user.c_str()) && setString(CURLOPT_PASSWORD, password.c_str()) &&
               setLong(CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    }
};

NQLibCurl::NQLibCurl() : m_impl(new Impl()) {
    globalInit();
    m_impl->handle = curl_easy_init();
}

NQLibCurl::~NQLibCurl() { delete m_impl; }

bool NQLibCurl::NQLibCurlInit(const std::string& contentTypeLine, bool keepAlive, bool /*reuseHandle*/,
                              NQLibCurlWriteCallback writeCallback) {
    Impl& d = *m_impl;
    d.ready = false;
    if (!d.handle) {
        d.log.Error(__FUNCTION__, "Failed to create the libcurl handle");
        return false;
    }
    if (JTString::HasLineBreakOrNul(contentTypeLine)) {
        d.log.Error(__FUNCTION__, "Refused content-type line holding a line break");
        return false;
    }
    d.contentTypeLine = contentTypeLine;
    d.keepAlive = keepAlive;
    d.writeCallback = writeCallback;
    d.ready = d.applyBase();
    return d.ready;
}

bool NQLibCurl::NQLibCurlSetAdditionalOptionsIntValue(CURLoption option, long value) {
    Impl& d = *m_impl;
    const curl_easyoption* info = curl_easy_option_by_id(option);
    if (!d.handle || !info || (info->type != CURLOT_LONG && info->type != CURLOT_VALUES)) {
        d.log.Error(__FUNCTION__, "Option [%s] does not take a number", info ? info->name : "unknown");
        return false;
    }
    if (option == CURLOPT_VERBOSE) {
        toggleTrace(value != 0);
        return true;
    }
    for (const auto& l : kLockedOptions) {
        if (l.option != option) continue;
        if (l.value == value) return true;
        d.log.Error(__FUNCTION__, "Option [%s] cannot be changed to [%ld]", info->name, value);
        return false;
    }
    Impl::ExtraOption o{option, false, value, std::string()};
    if (!d.applyExtra(o)) {
        d.log.Error(__FUNCTION__, "Failed to set option [%s] to [%ld]", info->name, value);
        return false;
    }
    d.keepOption(o);
    d.log.DebugLvl(__FUNCTION__, kTraceLevel, "Set option [%s] to [%ld]", info->name, value);
    return true;
}

bool NQLibCurl::NQLibCurlSetAdditionalOptionsStringValue(CURLoption option, const std::string& value) {
    Impl& d = *m_impl;
    const curl_easyoption* info = curl_easy_option_by_id(option);
    if (!d.handle || !info || info->type != CURLOT_STRING) {
        d.log.Error(__FUNCTION__, "Option [%s] does not take a text", info ? info->name : "unknown");
        return false;
    }
    for (CURLoption locked : kLockedStringOptions) {
        if (locked == option) {
            d.log.Error(__FUNCTION__, "Option [%s] cannot be changed", info->name);
            return false;
        }
    }
    // Values may be credentials (proxy user and password): only the name is logged.
    Impl::ExtraOption o{option, true, 0, value};
    if (!d.applyExtra(o)) {
        d.log.Error(__FUNCTION__, "Failed to set option [%s]", info->name);
        return false;
    }
    d.keepOption(o);
    d.log.DebugLvl(__FUNCTION__, kTraceLevel, "Set option [%s]", info->name);
    return true;
}

void NQLibCurl::toggleTrace(bool on) {
    m_impl->trace = on;
    if (m_impl->handle) m_impl->setLong(CURLOPT_VERBOSE, on ? 1L : 0L);
}

void NQLibCurl::NQLibCurlFreeHttpHeaderList() {
    m_impl->headerLines.clear();
    m_impl->clearCredentials();
}

bool NQLibCurl::NQLibCurlAppendHeader(_http_hdr_type_ kind, const std::string& text) {
    Impl& d = *m_impl;
    if (JTString::HasLineBreakOrNul(text)) {
        // The text may be a secret: only its kind is logged.
        d.log.Error(__FUNCTION__, "Refused header entry of kind [%d] holding CR, LF or NUL", static_cast<int>(kind));
        return false;
    }
    switch (kind) {
    case HTTP_HDR_LINE:
        if (text.empty()) return false;
        d.headerLines.push_back(text);
        return true;
    case HTTP_HDR_CREDENTIALS: {
        size_t colon = text.find(':');
        d.clearCredentials();
        d.user = text.substr(0, colon);
        d.password = colon == std::string::npos ? std::string() : text.substr(colon + 1);
        d.hasCredentials = true;
        return true;
    }
    }
    d.log.Error(__FUNCTION__, "Unknown header entry kind [%d]", static_cast<int>(kind));
    return false;
}

bool NQLibCurl::NQLibCurlSendHttpReqLog(HTTP_REQ_TYPE type, const std::string& url, const char* body, size_t bodyLength,
                                        bool /*reserved*/, bool logErrors, const char* logText) {
    Impl& d = *m_impl;
    d.resetResponse();
    d.attempted = false;
    const char* method = GetHttpReqTypeString(type);
    const char* label = logText ? logText : "";
    if (!d.ready) {
        d.log.Error(__FUNCTION__, "%sHTTP client used before NQLibCurlInit", label);
        return false;
    }
    // The URL itself stays out of this line: it may be huge or hold line breaks.
    if (const char* refusal = UrlRefusal(url)) {
        d.log.Error(__FUNCTION__, "%sRefused URL %s for method [%s]", label, refusal, method);
        return false;
    }
    std::string shownUrl = urlForLog(url);
    if (!body) bodyLength = 0;
    if (!d.setString(CURLOPT_URL, url.c_str()) || !d.setMethod(type, body, bodyLength) || !d.setCredentials()) {
        d.log.Error(__FUNCTION__, "%sFailed to prepare request. method [%s]. URL[%s]", label, method, shownUrl.c_str());
        return false;
    }

    d.attempted = true;
    d.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(d.transferTimeoutSeconds);
    CURLcode rc = curl_easy_perform(d.handle);
    if (rc != CURLE_OK) {
        std::string error = d.errorText[0] ? d.errorText : curl_easy_strerror(rc);
        if (d.deadlinePassed)
            error = JTString::Format("Transfer not finished within [%u] seconds (%s)", d.transferTimeoutSeconds,
                                     settings::kTransferTimeout.key);
        else if (d.bodyTooLarge || rc == CURLE_FILESIZE_EXCEEDED)
            error = JTString::Format("Response body larger than [%u] MB abandoned (%s)", d.maxResponseMB,
                                     settings::kMaxResponseMB.key);
        d.resetResponse();
        // One line, whatever the text holds.
        for (char& c : error)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
        d.transportFailure = "No answer from [" + UrlOrigin(url) + "]: " + error;
        if (logErrors)
            d.log.Error(__FUNCTION__, "%sHTTP request failed. method [%s]. URL[%s]. status [0]. error [%s]", label,
                        method, shownUrl.c_str(), error.c_str());
        else
            d.log.DebugLvl(__FUNCTION__, 2, "%sHTTP request failed. method [%s]. URL[%s]. error [%s]", label, method,
                           shownUrl.c_str(), error.c_str());
        return false;
    }
    curl_easy_getinfo(d.handle, CURLINFO_RESPONSE_CODE, &d.status);
    d.hasBody = true;
    bool ok = d.status >= 200 && d.status < 300;
    if (!ok && logErrors)
        d.log.Error(__FUNCTION__, "%sHTTP request failed. method [%s]. URL[%s]. status [%ld]", label, method,
                    shownUrl.c_str(), d.status);
    return ok;
}

bool NQLibCurl::LastRequestReachedNetwork() const { return m_impl->attempted; }

void NQLibCurl::NQLibCurlForgetLastResponse() {
    m_impl->resetResponse();
    m_impl->attempted = false;
}

static_assert(NQLibCurl::kMaxUrlLength == 8192, "the refusal text below names the limit");

const char* NQLibCurl::UrlRefusal(const std::string& url) {
    if (url.empty()) return "that is empty";
    if (url.size() > kMaxUrlLength) return "longer than 8192 bytes";
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "holding blanks or control characters";
    // A fragment is never sent, so a request signed over it could not be verified.
    if (url.find('#') != std::string::npos) return "holding \"#\"";
    return nullptr;
}

std::string NQLibCurl::UrlForLog(const std::string& url) { return urlForLog(url); }

std::string NQLibCurl::UrlOrigin(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t end = std::min(url.find_first_of("/?#", start), url.size());
    const size_t at = url.rfind('@', end);
    const size_t host = at == std::string::npos || at < start ? start : at + 1;
    return url.substr(0, start) + url.substr(host, end - host);
}

bool NQLibCurl::NQLibCurlClearAdditionalOption(CURLoption option) {
    Impl& d = *m_impl;
    bool kept = false;
    for (auto it = d.extraOptions.begin(); it != d.extraOptions.end(); ++it) {
        if (it->option != option) continue;
        NqcCleanse(it->text);
        d.extraOptions.erase(it);
        kept = true;
        break;
    }
    // Back to libcurl's defaults, with every other setting applied again.
    if (kept && d.handle) d.ready = d.applyBase();
    return !kept || d.ready;
}

void NQLibCurl::TakeHttpResponse(std::string& out) {
    Impl& d = *m_impl;
    out.clear();
    if (!d.hasBody) return;
    out.swap(d.body);
    d.hasBody = false;
}

const char* NQLibCurl::GetHttpResponse(size_t& length, bool /*reserved*/) const {
    length = m_impl->hasBody ? m_impl->body.size() : 0;
    return m_impl->hasBody ? m_impl->body.c_str() : nullptr;
}

std::string NQLibCurl::GetHttpResponseHeader(const std::string& name) const {
    return FindResponseHeader(m_impl->responseHeaders, name);
}

void NQLibCurl::AddResponseHeaderLine(std::vector<std::string>& lines, const std::string& line) {
    if (line.compare(0, 5, "HTTP/") == 0)
        lines.clear();
    else if (line != "\r\n" && line != "\n")
        lines.push_back(line);
}

std::string NQLibCurl::FindResponseHeader(const std::vector<std::string>& lines, const std::string& name) {
    if (name.empty()) return std::string();
    for (const auto& line : lines)
        if (JTString::StartsWith(line, name, true)) return line;
    return std::string();
}

std::vector<std::string> NQLibCurl::GetHttpResponseHeaders(const std::string& name) const {
    return FindResponseHeaders(m_impl->responseHeaders, name);
}

std::vector<std::string> NQLibCurl::FindResponseHeaders(const std::vector<std::string>& lines,
                                                        const std::string& name) {
    std::vector<std::string> found;
    if (name.empty()) return found;
    for (const auto& line : lines) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string lineName = line.substr(0, colon);
        JTString::Trim(lineName, " \t");
        if (JTString::EqualsNoCase(lineName, name)) found.push_back(line);
    }
    return found;
}

int64_t NQLibCurl::GetHttpErrorCode() const { return m_impl->status; }

const std::string& NQLibCurl::GetLastTransportFailure() const { return m_impl->transportFailure; }

const char* NQLibCurl::GetHttpReqTypeString(int type) {
    switch (type) {
    case HTTP_REQ_GET:
        return "GET";
    case HTTP_REQ_POST:
        return "POST";
    case HTTP_REQ_PUT:
        return "PUT";
    case HTTP_REQ_DELETE:
        return "DELETE";
    case HTTP_REQ_PATCH:
        return "PATCH";
    default:
        return "unknown";
    }
}

bool NQLibCurl::NQLibCurlUrlEscape(const std::string& text, std::string& escaped) {
    escaped = JTString::PercentEncode(text);
    return !escaped.empty();
}
