#include "transport/OracleCloudInfrastructureConnection.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "host/Clock.h"
#include "host/JTString.h"
#include "host/NQPlatformInfo.h"
#include "host/NqcCrypto.h"

namespace OracleCloudSDKWrapper {

namespace {

const char* const kSection = "Hostbay";
const char* const kDefaultRegion = "us-phoenix-1";
const char* const kDefaultEndpointDomain = "oraclecloud.com";
const char* const kHttpsScheme = "https://";
const char* const kPassPhraseError =
    "Failed to decrypt the private key. Please check if the private key passphrase provided is correct.";

struct ServiceHost {
    EOracleServiceType type;
    const char* prefix;
};
const ServiceHost kServiceHosts[] = {
    {ORACLE_SERVICE_IAAS, "iaas."},       {ORACLE_SERVICE_DATABASE, "database."},
    {ORACLE_SERVICE_AUDIT, "audit."},     {ORACLE_SERVICE_IDENTITY, "identity."},
    {ORACLE_SERVICE_OBJECT_STORAGE, "objectstorage."}, {ORACLE_SERVICE_QUERY, "query."},
};

bool isBodyRequest(HTTP_REQ_TYPE type) {
    return type == HTTP_REQ_POST || type == HTTP_REQ_PUT || type == HTTP_REQ_PATCH;
}

bool isAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool isHostName(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return isAlnum(c) || c == '-' || c == '.'; });
}

// "https://host/p?q#f" -> host and "/p?q", the target the server receives.
bool splitHttpsUrl(const std::string& url, std::string& host, std::string& target) {
    if (!JTString::StartsWith(url, kHttpsScheme, true)) return false;
    size_t start = std::char_traits<char>::length(kHttpsScheme);
    size_t end = url.find_first_of("/?#", start);
    host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    target = end == std::string::npos ? std::string() : url.substr(end);
    target = target.substr(0, target.find('#'));
    if (target.empty() || target[0] != '/') target = "/" + target;
    return true;
}

}  // namespace

COracleCloudInfrastructureConnection::COracleCloudInfrastructureConnection(COracleCloudParser* parser)
    : COracleCloudBaseConnection(parser),
      nRetryInitialIntervalInSeconds(2),
      fRetryIntervalMultiplier(2.0f),
      nMaximumRequestRetryCount(6),
      strEndpointDomain(kDefaultEndpointDomain),
      bExchangeSent(false) {
    NQPlatformInfo config;
    if (config.getNumber(kSection, "nOCIRequestRetryInitialIntervalInSeconds", &nRetryInitialIntervalInSeconds))
        oDebug.Debug(__PRETTY_FUNCTION__, "Using request retry initial interval from registry: [%u]",
                     nRetryInitialIntervalInSeconds);

    std::string multiplierText;
    if (config.getStringTrim(kSection, "sOCIRequestRetryIntervalMultiplier", multiplierText)) {
        try {
            float multiplier = std::stof(multiplierText);
            if (multiplier >= 1.0f && multiplier <= 2.0f) {
                fRetryIntervalMultiplier = multiplier;
                oDebug.Debug(__PRETTY_FUNCTION__, "Using request retry interval multiplier from registry: [%.3f]",
                             static_cast<double>(multiplier));
            } else {
                oDebug.Debug(__PRETTY_FUNCTION__,
                             "Request retry interval from registry[%.3f] is not within allowable limit. Using "
                             "default multiplier",
                             static_cast<double>(multiplier));
            }
        } catch (const std::exception& e) {
            oDebug.Debug(__PRETTY_FUNCTION__,
                         "Exception while reading request retry interval multiplier from registry. Will use default "
                         "multiplier. String from registry:[%s], exception:[%s]",
                         multiplierText.c_str(), e.what());
        }
    }

    if (config.getNumber(kSection, "nOCIMaximumRequestRetryCount", &nMaximumRequestRetryCount))
        oDebug.Debug(__PRETTY_FUNCTION__, "Using maximum request retry count from registry: [%u]",
                     nMaximumRequestRetryCount);

    // No setting may make one request wait for hours.
    if (nRetryInitialIntervalInSeconds > kMaxRetryPauseSeconds) {
        oDebug.Debug(__PRETTY_FUNCTION__, "Request retry initial interval [%u] is above [%u] seconds. Using [%u]",
                     nRetryInitialIntervalInSeconds, kMaxRetryPauseSeconds, kMaxRetryPauseSeconds);
        nRetryInitialIntervalInSeconds = kMaxRetryPauseSeconds;
    }
    if (nMaximumRequestRetryCount > kMaxRetryCount) {
        oDebug.Debug(__PRETTY_FUNCTION__, "Maximum request retry count [%u] is above [%u]. Using [%u]",
                     nMaximumRequestRetryCount, kMaxRetryCount, kMaxRetryCount);
        nMaximumRequestRetryCount = kMaxRetryCount;
    }

    std::string domain;
    if (config.getStringTrim(kSection, "sOCIEndpointDomain", domain)) {
        if (isHostName(domain))
            strEndpointDomain = domain;
        else
            oDebug.Error(__PRETTY_FUNCTION__, "Ignoring endpoint domain that is not a host name. Using [%s]",
                         kDefaultEndpointDomain);
    }
}

COracleCloudInfrastructureConnection::~COracleCloudInfrastructureConnection() {
    NqcCleanse(oSignerInfo.strPassPhrase);
    NqcCleanse(strAuthorizationHeader);
}

bool COracleCloudInfrastructureConnection::IsValidRegion(const std::string& region) {
    return !region.empty() && std::all_of(region.begin(), region.end(), [](char c) { return isAlnum(c) || c == '-'; });
}

bool COracleCloudInfrastructureConnection::connect(const std::string& tenancy, const std::string& userText,
                                                   const std::string& passPhrase, EOracleServiceType serviceType) {
    if (!pHttpClient->NQLibCurlInit("content-type: application/json", true, true, nullptr)) {
        oDebug.Debug(__PRETTY_FUNCTION__, "Failed to Initialize Curl Library");
        return false;
    }
    if (!pHttpClient->NQLibCurlSetAdditionalOptionsIntValue(CURLOPT_NOSIGNAL, 1))
        oDebug.Debug(__PRETTY_FUNCTION__, "Not able to set curl option CURLOPT_NOSIGNAL - processing further");

    if (!strProxyHost.empty()) {
        if (!pHttpClient->NQLibCurlSetAdditionalOptionsIntValue(CURLOPT_PROXYTYPE, CURLPROXY_HTTP)) {
            oDebug.Debug(__PRETTY_FUNCTION__,
                         "Not able to set curl option CURLOPT_PROXYTYPE - skipping setting of proxy details");
        } else if (!pHttpClient->NQLibCurlSetAdditionalOptionsStringValue(CURLOPT_PROXY, strProxyHost)) {
            oDebug.Debug(__PRETTY_FUNCTION__,
                         "Not able to set curl option CURLOPT_PROXY - skipping setting of proxy username password");
        } else {
            std::string credentials = strProxyUser + ":" + strProxyPassword;
            if (!pHttpClient->NQLibCurlSetAdditionalOptionsStringValue(CURLOPT_PROXYUSERPWD, credentials))
                oDebug.Debug(__PRETTY_FUNCTION__,
                             "Not able to set curl option CURLOPT_PROXYUSERPWD - processing further");
            NqcCleanse(credentials);
        }
    }

    NQPlatformInfo config;
    uint32_t logAllCurlErrors = 0;
    config.getNumber(kSection, "OracleCloudLogAllCurlError", &logAllCurlErrors);
    bLogAllCurlErrors = logAllCurlErrors != 0;
    pHttpClient->toggleTrace(bLogAllCurlErrors);

    std::vector<std::string> fields = CWzString::Tokenize(userText, "|");
    if (fields.size() < 3) {
        oDebug.Debug(__PRETTY_FUNCTION__, "Failed to Initialize User Identifiers ");
        return false;
    }
    std::string region = fields.size() >= 4 && !fields[3].empty() ? fields[3] : kDefaultRegion;
    if (!IsValidRegion(region)) {
        oDebug.Error(__PRETTY_FUNCTION__, "Refused region holding characters other than letters, digits and hyphens");
        return false;
    }

    oSignerInfo.strUserId = fields[0];
    oSignerInfo.strFingerprint = fields[1];
    oSignerInfo.strPrivateKeyFile = OCIConnectionUtils::GetFullKeyFilePath(fields[2]);
    oSignerInfo.strRegion = region;
    oSignerInfo.strTenancyId = tenancy;
    NqcCleanse(oSignerInfo.strPassPhrase);
    oSignerInfo.strPassPhrase = passPhrase;

    nServiceType = serviceType;
    bConnected = true;
    oDebug.Debug(__PRETTY_FUNCTION__, "Received service type [%d] for OCID[%s]", static_cast<int>(serviceType),
                 oSignerInfo.strUserId.c_str());
    return true;
}

std::string COracleCloudInfrastructureConnection::getIdentityDomain() const { return oSignerInfo.strTenancyId; }

void COracleCloudInfrastructureConnection::setRegion(const std::string& region) {
    // The region becomes part of the host that signed requests go to.
    if (!IsValidRegion(region)) {
        oDebug.Error(__PRETTY_FUNCTION__,
                     "Refused region holding characters other than letters, digits and hyphens. Keeping [%s]",
                     oSignerInfo.strRegion.c_str());
        return;
    }
    oSignerInfo.strRegion = region;
}

std::string COracleCloudInfrastructureConnection::getRegion() const { return oSignerInfo.strRegion; }

int64_t COracleCloudInfrastructureConnection::getLastHTTPErrorCode() const {
    return bExchangeSent ? COracleCloudBaseConnection::getLastHTTPErrorCode() : 0;
}

bool COracleCloudInfrastructureConnection::isRetryableHTTPError(int64_t httpCode) const {
    return httpCode == 429 || httpCode == 500;
}

std::string COracleCloudInfrastructureConnection::getEndPoint() const {
    for (const auto& s : kServiceHosts)
        if (s.type == nServiceType) return s.prefix + oSignerInfo.strRegion + "." + strEndpointDomain;
    return std::string();
}

bool COracleCloudInfrastructureConnection::computeUrl(const std::string& path, std::string& url) {
    const std::string host = getEndPoint();
    std::string urlHost, target;
    if (splitHttpsUrl(path, urlHost, target)) {
        // A full URL may only name the host that the request is signed for.
        if (host.empty() || !JTString::EqualsNoCase(urlHost, host)) {
            oDebug.Error(__PRETTY_FUNCTION__, "Refused URL of a host other than the service host [%s]",
                         host.c_str());
            return false;
        }
        url = path;
        return true;
    }
    // Anything but a "/" path would let the text extend or replace the host.
    if (path.empty() || path[0] != '/') {
        oDebug.Error(__PRETTY_FUNCTION__, "Refused request path that does not begin with \"/\"");
        return false;
    }
    url = kHttpsScheme + host + path;
    oDebug.DebugLvl(__PRETTY_FUNCTION__, 2, "Computed URL [%s]", url.c_str());
    return true;
}

bool COracleCloudInfrastructureConnection::appendHeaderLine(const std::string& line, const char* errorText) {
    // A line break or NUL would start a header of the caller's choosing.
    bool ok = !JTString::HasLineBreakOrNul(line) &&
              pHttpClient->NQLibCurlAppendHeader(HTTP_HDR_LINE, line);
    if (!ok) oDebug.Error(__PRETTY_FUNCTION__, "%s", errorText);
    return ok;
}

bool COracleCloudInfrastructureConnection::setCurlHeaders(HTTP_REQ_TYPE type, const std::string& /*path*/,
                                                          const std::string& body) {
    pHttpClient->NQLibCurlFreeHttpHeaderList();
    if (!appendHeaderLine("Accept: application/json", "Failed to set CURL Accept header") ||
        !appendHeaderLine("Date: " + strDate, "Failed to set CURL Date header") ||
        !appendHeaderLine("Host: " + getEndPoint(), "Failed to set CURL Host header"))
        return false;
    if (isBodyRequest(type) &&
        (!appendHeaderLine("Content-Length: " + std::to_string(body.size()), "Failed to set CURL Content-Length header") ||
         !appendHeaderLine(strContentSha256Header, "Failed to set CURL x-content-sha256 header")))
        return false;
    return appendHeaderLine("Connection: Keep-Alive", "Failed to set CURL Keep-Alive header") &&
           appendHeaderLine(strAuthorizationHeader, "Failed to set CURL Accept authentication header");
}

std::string COracleCloudInfrastructureConnection::buildRequestTarget(const std::string& method,
                                                                     const std::string& path) {
    std::string target = method + " " + path;
    oDebug.DebugLvl(__PRETTY_FUNCTION__, 3, "Computed URL [%s]", target.c_str());
    return target;
}

bool COracleCloudInfrastructureConnection::getAuthorizationToken(const std::string& method, const std::string& path,
                                                                 const std::string& body) {
    const std::string keyId =
        oSignerInfo.strTenancyId + "/" + oSignerInfo.strUserId + "/" + oSignerInfo.strFingerprint;
    std::string headerList = "date (request-target) host";
    strDate = OCIConnectionUtils::GetCurrentGMTTimeString();
    const std::string host = getEndPoint();
    strRequestTarget = buildRequestTarget(method, path);
    std::string signingString = "date: " + strDate + "\n(request-target): " + strRequestTarget + "\nhost: " + host;

    if (method == "put" || method == "post" || method == "patch") {
        std::string digest;
        OCIConnectionUtils::DigestWithSHA256(body, digest);
        strContentSha256Header = "x-content-sha256: " + OCIConnectionUtils::Base64URLEncode(digest);
        signingString += "\ncontent-length: " + std::to_string(body.size()) +
                         "\ncontent-type: application/json\n" + strContentSha256Header;
        headerList += " content-length content-type x-content-sha256";
    }
    oDebug.DebugLvl(__PRETTY_FUNCTION__, 7, "Signing String: %s", signingString.c_str());

    bool keyError = false;
    std::string signature;
    if (!OCIConnectionUtils::SignWithRSA_SHA256(oSignerInfo.strPrivateKeyFile, signingString,
                                                oSignerInfo.strPassPhrase, keyError, signature)) {
        if (keyError) SetLastError(kPassPhraseError);
        oDebug.DebugLvl(__PRETTY_FUNCTION__, 3, "Failed to get signature for signing string[%s]",
                        signingString.c_str());
        return false;
    }
    NqcCleanse(strAuthorizationHeader);
    strAuthorizationHeader = JTString::Format(
        "authorization: Signature version=\"1\",algorithm=\"rsa-sha256\",headers=\"%s\",keyId=\"%s\",signature=\"%s\"",
        headerList.c_str(), keyId.c_str(), OCIConnectionUtils::Base64URLEncode(signature).c_str());
    return true;
}

bool COracleCloudInfrastructureConnection::_sendReqFull(HTTP_REQ_TYPE type, const std::string& path,
                                                        const std::string& body, std::string& response,
                                                        bool /*directoryListing*/, bool /*logErrors*/) {
    bExchangeSent = false;
    if (!bConnected) {
        oDebug.Debug(__PRETTY_FUNCTION__, "Error:Connect module has to be called before making any queries.");
        return false;
    }
    std::string url;
    if (!computeUrl(path, url)) return false;
    // Object contents are the caller's data and stay out of the log.
    auto bodyForLog = [&]() {
        return getService() == ORACLE_SERVICE_OBJECT_STORAGE ? std::string() : textForLog(body);
    };
    if (ocsdk::log::Enabled(4))
        oDebug.DebugLvl(__PRETTY_FUNCTION__, 4, "Request:: type: [%d]. URL: [%s]. Request: [%s]",
                        static_cast<int>(type), url.c_str(), bodyForLog().c_str());

    std::string method = NQLibCurl::GetHttpReqTypeString(type);
    JTString::ToLower(method);
    if (method == "unknown") {
        oDebug.Debug(__PRETTY_FUNCTION__, "Error:failed to get method type for request[%d].", static_cast<int>(type));
        return false;
    }

    // A full URL is signed over the target that the server receives.
    std::string urlHost, signedPath = path;
    splitHttpsUrl(path, urlHost, signedPath);
    if (!getAuthorizationToken(method, signedPath, body)) {
        oDebug.DebugLvl(__PRETTY_FUNCTION__, 2, "Failed to generate authorization header for request[%d][%s]",
                        static_cast<int>(type), path.c_str());
        return false;
    }
    if (!setCurlHeaders(type, path, body)) return false;

    bExchangeSent = true;
    bool ok = pHttpClient->NQLibCurlSendHttpReqLog(type, url, body.data(), body.size(), false, true, nullptr);
    if (!ok)
        oDebug.Error(__PRETTY_FUNCTION__, "Error: API failed. operation [%d]. URL[%s]. Request [%s]",
                     static_cast<int>(type), url.c_str(), bodyForLog().c_str());
    recvResp(response);
    LogResponse(url, response);
    return ok;
}

bool COracleCloudInfrastructureConnection::sendReq(HTTP_REQ_TYPE type, const std::string& path,
                                                   const std::string& body, std::string& response,
                                                   bool directoryListing, bool logErrors) {
    float pause = static_cast<float>(nRetryInitialIntervalInSeconds);
    for (uint32_t attempt = 1;; ++attempt) {
        response.clear();
        if (_sendReqFull(type, path, body, response, directoryListing, logErrors)) return true;
        // Only a real answer of 429 or 500 is retried; a request that was
        // never sent reads as 0.
        if (!isRetryableHTTPError(getLastHTTPErrorCode())) return false;
        if (attempt > nMaximumRequestRetryCount) return false;
        uint32_t seconds = static_cast<uint32_t>(std::min(pause, static_cast<float>(kMaxRetryPauseSeconds)));
        oDebug.Debug(__PRETTY_FUNCTION__, "Encountered a retryable error. Will retry the request after [%d] seconds.",
                     static_cast<int>(seconds));
        WZSLEEP_InTeRnAl(static_cast<uint64_t>(seconds) * 1000, __FILE__, __LINE__);
        pause *= fRetryIntervalMultiplier;
    }
}

void COracleCloudInfrastructureConnection::LogResponse(const std::string& url, const std::string& response) {
    const int level = bLogResponsesAtLevel0 ? 0 : 2;
    // The search below walks the whole body: only worth it for a line that is kept.
    if (!ocsdk::log::Enabled(level)) return;
    // Initial instance credentials and the like stay out of the log.
    if (ocsdk::log::MentionsPassword(response)) return;
    oDebug.DebugLvl(__PRETTY_FUNCTION__, level, "Response from [%s]:\n%s ", url.c_str(), response.c_str());
}

}  // namespace OracleCloudSDKWrapper
