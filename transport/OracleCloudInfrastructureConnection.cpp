/*
 * Sends requests to the cloud infrastructure services, signing each one with the user's RSA key
 * instead of logging in. connect checks and stores the key's identity, region and passphrase
 * without contacting the service. For each request, sendReq calls _sendReqFull, which computes the
 * URL, builds and signs the header lines, gives them to the HTTP client and runs the exchange;
 * sendReq repeats all of this with growing pauses after certain answers. Signing and sending share
 * vecHeaderLines and strAuthorizationHeader, so getAuthorizationToken has to run before
 * setCurlHeaders.
 */
#include "transport/OracleCloudInfrastructureConnection.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "host/Clock.h"
#include "host/JTString.h"
#include "host/NQPlatformInfo.h"
#include "host/NqcCrypto.h"
#include "internal/RequestText.h"
#include "host/internal/Settings.h"

namespace OracleCloudSDKWrapper {

namespace {

namespace settings = internal::settings;
// Used when the user text given to connect has no fourth field or an empty one.
const char* const kDefaultRegion = "us-phoenix-1";
const char* const kDefaultEndpointDomain = internal::settings::kOciEndpointDomain.defaultValue;
const char* const kHttpsScheme = "https://";
const char* const kPassPhraseError =
    "Failed to decrypt the private key. Please check if the private key passphrase provided is correct.";

// Pairs a service type with the first label of its host name. The prefix includes the trailing
// dot, because getEndPoint appends the region directly.
struct ServiceHost {
    EOracleServiceType type;
    const char* prefix;
};
// A service type without a row here has no endpoint: getEndPoint returns an empty string for it.
const ServiceHost kServiceHosts[] = {
    {ORACLE_SERVICE_IAAS, "iaas."},
    {ORACLE_SERVICE_DATABASE, "database."},
    {ORACLE_SERVICE_AUDIT, "audit."},
    {ORACLE_SERVICE_IDENTITY, "identity."},
    {ORACLE_SERVICE_OBJECT_STORAGE, "objectstorage."},
    {ORACLE_SERVICE_QUERY, "query."},
};

// Compares lower-case names, so the method must be lowered first, as _sendReqFull does. The
// methods listed here get the body's length, type and digest signed.
bool isBodyMethod(const std::string& method) { return method == "put" || method == "post" || method == "patch"; }

// Compares ASCII ranges directly, so the result does not depend on the locale and a negative char
// is simply refused.
bool isAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Admits no ":", "/" or "@", so a configured domain cannot bring a port, a path or user-info into
// the URLs built from it.
bool isHostName(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return isAlnum(c) || c == '-' || c == '.'; });
}

bool isOcidChar(char c) { return isAlnum(c) || c == '.' || c == '-' || c == '_'; }
bool isFingerprintChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':';
}

// The error line of a header line the client refuses.
std::string headerError(const std::string& name) {
    // Accept and Connection have wordings of their own; other names are inserted as they are, so
    // "Date" gives "Failed to set CURL Date header".
    if (name == "Accept") return "Failed to set CURL Accept header";
    if (name == "Connection") return "Failed to set CURL Keep-Alive header";
    return "Failed to set CURL " + name + " header";
}

// "https://host/p?q" -> host and "/p?q", the target the server receives.
bool splitHttpsUrl(const std::string& url, std::string& host, std::string& target) {
    // On false, host and target stay untouched. _sendReqFull relies on this: it presets the target
    // with the plain path and ignores the result.
    if (!JTString::StartsWith(url, kHttpsScheme, true)) return false;
    size_t start = std::char_traits<char>::length(kHttpsScheme);
    // The host ends at the first "/", "?" or "#", so a port or user-info in the URL counts as part
    // of the host.
    size_t end = url.find_first_of("/?#", start);
    host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    target = end == std::string::npos ? std::string() : url.substr(end);
    if (target.empty() || target[0] != '/') target = "/" + target;
    return true;
}

}  // namespace

// Starts from the built-in retry settings and endpoint domain, then lets configured values replace
// them within limits. The limits are applied here once, so the retry loop can rely on them.
COracleCloudInfrastructureConnection::COracleCloudInfrastructureConnection(COracleCloudParser* parser)
    : COracleCloudBaseConnection(parser),
      nRetryInitialIntervalInSeconds(settings::kOciRetryInitialInterval.defaultValue),
      fRetryIntervalMultiplier(2.0f),
      nMaximumRequestRetryCount(settings::kOciMaximumRetryCount.defaultValue),
      strEndpointDomain(kDefaultEndpointDomain),
      pSigningKeys(new NqcRSAKeyCache()) {
    NQPlatformInfo config;
    if (config.getNumber(settings::kSection, settings::kOciRetryInitialInterval.key, &nRetryInitialIntervalInSeconds))
        oDebug.Debug(__PRETTY_FUNCTION__, "Using request retry initial interval from registry: [%u]",
                     nRetryInitialIntervalInSeconds);

    std::string multiplierText;
    if (config.getStringTrim(settings::kOciRetryMultiplier.section, settings::kOciRetryMultiplier.key,
                             multiplierText)) {
        // std::stof throws when the text does not begin with a number or the number does not fit a
        // float. The catch below keeps such a setting from making the constructor fail.
        try {
            float multiplier = std::stof(multiplierText);
            // Below 1.0 the pauses would shrink from one retry to the next; at 1.0 they stay equal
            // and at 2.0 they double. A NaN fails both comparisons and so also leaves the default
            // in place.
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

    if (config.getNumber(settings::kSection, settings::kOciMaximumRetryCount.key, &nMaximumRequestRetryCount))
        oDebug.Debug(__PRETTY_FUNCTION__, "Using maximum request retry count from registry: [%u]",
                     nMaximumRequestRetryCount);

    // No setting may make one request wait for hours.
    if (nRetryInitialIntervalInSeconds > kMaxRetryPauseSeconds) {
        oDebug.Debug(__PRETTY_FUNCTION__, "Request retry initial interval [%u] is above [%u] seconds. Using [%u]",
                     nRetryInitialIntervalInSeconds, kMaxRetryPauseSeconds, kMaxRetryPauseSeconds);
        nRetryInitialIntervalInSeconds = kMaxRetryPauseSeconds;
    }
    // Together with the limit on a single pause in sendReq, this bounds the total pause of one
    // request to kMaxRetryCount times kMaxRetryPauseSeconds.
    if (nMaximumRequestRetryCount > kMaxRetryCount) {
        oDebug.Debug(__PRETTY_FUNCTION__, "Maximum request retry count [%u] is above [%u]. Using [%u]",
                     nMaximumRequestRetryCount, kMaxRetryCount, kMaxRetryCount);
        nMaximumRequestRetryCount = kMaxRetryCount;
    }

    std::string domain;
    if (config.getStringTrim(settings::kOciEndpointDomain.section, settings::kOciEndpointDomain.key, domain)) {
        // A refused value leaves the default from the initializer list in force, and the log line
        // names that default rather than the refused text.
        if (isHostName(domain))
            strEndpointDomain = domain;
        else
            oDebug.Error(__PRETTY_FUNCTION__, "Ignoring endpoint domain that is not a host name. Using [%s]",
                         kDefaultEndpointDomain);
    }
}

// Wipes the passphrase and the last signed authorization line before their memory is released.
COracleCloudInfrastructureConnection::~COracleCloudInfrastructureConnection() {
    NqcCleanse(oSignerInfo.strPassPhrase);
    NqcCleanse(strAuthorizationHeader);
}

// Unlike isHostName this admits no dot, so a region remains a single label of the host name and
// cannot add further ones.
bool COracleCloudInfrastructureConnection::IsValidRegion(const std::string& region) {
    return !region.empty() && std::all_of(region.begin(), region.end(), [](char c) { return isAlnum(c) || c == '-'; });
}

// Prepares the client and stores the signing identity; no request is sent, so a wrong key or
// passphrase shows up only when the first request is signed. userText holds user, fingerprint, key
// file and optionally region, separated by "|". For example, "u|ab:cd|k.pem" leaves the region at
// us-phoenix-1.
bool COracleCloudInfrastructureConnection::connect(const std::string& tenancy, const std::string& userText,
                                                   const std::string& passPhrase, EOracleServiceType serviceType) {
    if (!pHttpClient->NQLibCurlInit("content-type: application/json", true, true, nullptr)) {
        oDebug.Debug(__PRETTY_FUNCTION__, "Failed to Initialize Curl Library");
        return false;
    }
    if (!pHttpClient->NQLibCurlSetAdditionalOptionsIntValue(CURLOPT_NOSIGNAL, 1))
        oDebug.Debug(__PRETTY_FUNCTION__, "Not able to set curl option CURLOPT_NOSIGNAL - processing further");

    if (!strProxyHost.empty()) {
        // Proxy options build on one another: the address is set only after the type, and the
        // credentials only after the address. A failure skips the rest but does not fail connect.
        if (!pHttpClient->NQLibCurlSetAdditionalOptionsIntValue(CURLOPT_PROXYTYPE, CURLPROXY_HTTP)) {
            oDebug.Debug(__PRETTY_FUNCTION__,
                         "Not able to set curl option CURLOPT_PROXYTYPE - skipping setting of proxy details");
        } else if (!pHttpClient->NQLibCurlSetAdditionalOptionsStringValue(CURLOPT_PROXY, strProxyHost)) {
            oDebug.Debug(__PRETTY_FUNCTION__,
                         "Not able to set curl option CURLOPT_PROXY - skipping setting of proxy username password");
        } else {
            // libcurl expects user and password in one string joined by ":". The joined copy is a
            // further place holding the password, so it is wiped right after use.
            std::string credentials = strProxyUser + ":" + strProxyPassword;
            if (!pHttpClient->NQLibCurlSetAdditionalOptionsStringValue(CURLOPT_PROXYUSERPWD, credentials))
                oDebug.Debug(__PRETTY_FUNCTION__,
                             "Not able to set curl option CURLOPT_PROXYUSERPWD - processing further");
            NqcCleanse(credentials);
        }
    } else {
        // A proxy of an earlier connect must not outlive SetWebProxy("", "", "").
        for (CURLoption option : {CURLOPT_PROXYTYPE, CURLOPT_PROXY, CURLOPT_PROXYUSERPWD})
            if (!pHttpClient->NQLibCurlClearAdditionalOption(option))
                oDebug.Error(__PRETTY_FUNCTION__, "Failed to remove the proxy settings of an earlier connect");
    }

    pHttpClient->toggleTrace(readLogAllCurlErrors());

    std::vector<std::string> fields = CWzString::Tokenize(userText, "|");
    // User, fingerprint and key file are required. The checks from here on come before the first
    // write to oSignerInfo, so a refused connect leaves the earlier identity, service type and
    // bConnected as they were.
    if (fields.size() < 3) {
        oDebug.Debug(__PRETTY_FUNCTION__, "Failed to Initialize User Identifiers ");
        return false;
    }
    std::string region = fields.size() >= 4 && !fields[3].empty() ? fields[3] : kDefaultRegion;
    if (!IsValidRegion(region)) {
        oDebug.Error(__PRETTY_FUNCTION__, "Refused region holding characters other than letters, digits and hyphens");
        return false;
    }
    // The key file path is not checked here because it does not become part of the key id sent to
    // the service.
    if (!checkKeyIdParts(tenancy, fields[0], fields[1])) return false;

    oSignerInfo.strUserId = fields[0];
    oSignerInfo.strFingerprint = fields[1];
    oSignerInfo.strPrivateKeyFile = OCIConnectionUtils::GetFullKeyFilePath(fields[2]);
    oSignerInfo.strRegion = region;
    oSignerInfo.strTenancyId = tenancy;
    // Assignment may move the string to a larger buffer and release the old one with its text, so
    // the previous passphrase is wiped first.
    NqcCleanse(oSignerInfo.strPassPhrase);
    oSignerInfo.strPassPhrase = passPhrase;

    nServiceType = serviceType;
    bConnected = true;
    oDebug.Debug(__PRETTY_FUNCTION__, "Received service type [%d] for OCID[%s]", static_cast<int>(serviceType),
                 oSignerInfo.strUserId.c_str());
    return true;
}

// The three values are joined with "/" into the keyId, which stands between double quotes in the
// authorization header. Neither alphabet holds "/", a quote or a line break, so a value cannot end
// the quoted text early or shift the boundaries between the parts. An empty value passes both
// tests.
bool COracleCloudInfrastructureConnection::checkKeyIdParts(const std::string& tenancy, const std::string& user,
                                                           const std::string& fingerprint) {
    const char* const kOcidAlphabet = "letters, digits, \".\", \"-\" and \"_\"";
    // The entries hold references to the arguments, so the table is valid only during this call.
    const struct {
        const char* what;
        const std::string& value;
        bool (*allowed)(char);
        const char* alphabet;
    } parts[] = {
        {"tenancy", tenancy, isOcidChar, kOcidAlphabet},
        {"user", user, isOcidChar, kOcidAlphabet},
        {"fingerprint", fingerprint, isFingerprintChar, "hexadecimal digits and \":\""},
    };
    const internal::Refusals refusals{oDebug, __PRETTY_FUNCTION__, this};
    for (const auto& p : parts) {
        if (p.value.size() > internal::kMaxNameLength)
            return refusals.Refuse(JTString::Format("Refused the %s of the signing key: longer than %zu bytes", p.what,
                                                    internal::kMaxNameLength));
        if (!std::all_of(p.value.begin(), p.value.end(), p.allowed))
            return refusals.Refuse(
                JTString::Format("Refused the %s of the signing key: it may hold only %s", p.what, p.alphabet));
    }
    return true;
}

// The tenancy takes the role of the identity domain here.
std::string COracleCloudInfrastructureConnection::getIdentityDomain() const { return oSignerInfo.strTenancyId; }

// An accepted region applies from the next request on, since getEndPoint reads it anew whenever a
// URL or Host header is built.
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

// 429 means too many requests and 500 an internal server error. Other statuses, 503 among them,
// end the request at once.
bool COracleCloudInfrastructureConnection::isRetryableHTTPError(int64_t httpCode) const {
    return httpCode == 429 || httpCode == 500;
}

// Joins prefix, region and domain: for ORACLE_SERVICE_IAAS in us-phoenix-1 the result is
// "iaas.us-phoenix-1." followed by strEndpointDomain. The URL and the signed Host header both take
// the host from here, which keeps them in agreement.
std::string COracleCloudInfrastructureConnection::getEndPoint() const {
    for (const auto& s : kServiceHosts)
        if (s.type == nServiceType) return s.prefix + oSignerInfo.strRegion + "." + strEndpointDomain;
    return std::string();
}

// Accepts either a path beginning with "/" or a full https URL, such as a link taken from an
// earlier answer. url is written only on success.
bool COracleCloudInfrastructureConnection::computeUrl(const std::string& path, std::string& url) {
    const std::string host = getEndPoint();
    std::string urlHost, target;
    if (splitHttpsUrl(path, urlHost, target)) {
        // A full URL may only name the host that the request is signed for.
        if (host.empty() || !JTString::EqualsNoCase(urlHost, host)) {
            oDebug.Error(__PRETTY_FUNCTION__, "Refused URL of a host other than the service host [%s]", host.c_str());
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
    oDebug.DebugLvl(__PRETTY_FUNCTION__, 2, "Computed URL [%s]", urlForLog(url).c_str());
    return true;
}

// Sends the same lines that getAuthorizationToken signed, so a value cannot differ between
// signature and request. The parameters are unused because the lines already reflect them.
bool COracleCloudInfrastructureConnection::setCurlHeaders(HTTP_REQ_TYPE /*type*/, const std::string& /*path*/,
                                                          const std::string& /*body*/) {
    // Without this, the headers of the previous request, with their old date and signature, would
    // go out again beside the new ones.
    pHttpClient->NQLibCurlFreeHttpHeaderList();
    // Lines with bSent unset, such as "(request-target)", exist only for the signature and are
    // passed over.
    for (const SHeaderLine& h : vecHeaderLines)
        if (h.bSent && !appendHeader(__PRETTY_FUNCTION__, HTTP_HDR_LINE, h.strName + ": " + h.strValue,
                                     headerError(h.strName).c_str()))
            return false;
    // strAuthorizationHeader already begins with its name and colon, so it is added as it stands.
    return appendHeader(__PRETTY_FUNCTION__, HTTP_HDR_LINE, strAuthorizationHeader,
                        "Failed to set CURL Accept authentication header");
}

// Gives the value of the "(request-target)" line, for example "get /p?q=1". The method has to be
// lower-case, as the signature scheme requires.
std::string COracleCloudInfrastructureConnection::buildRequestTarget(const std::string& method,
                                                                     const std::string& path) {
    std::string target = method + " " + path;
    oDebug.DebugLvl(__PRETTY_FUNCTION__, 3, "Computed URL [%s]", target.c_str());
    return target;
}

// Builds the header lines of one request, derives the signing string from them and leaves the
// finished header in strAuthorizationHeader. On failure that member keeps its earlier value, so
// the caller must stop, as _sendReqFull does.
bool COracleCloudInfrastructureConnection::getAuthorizationToken(const std::string& method, const std::string& path,
                                                                 const std::string& body) {
    const std::string keyId = oSignerInfo.strTenancyId + "/" + oSignerInfo.strUserId + "/" + oSignerInfo.strFingerprint;
    // The time is read once and kept, so the signed date and the sent Date header are the same
    // text.
    strDate = OCIConnectionUtils::GetCurrentGMTTimeString();
    strRequestTarget = buildRequestTarget(method, path);
    // The two flags say whether a line is sent and whether it is signed. "(request-target)" is
    // signed but is no real header, while Accept is sent without being signed. The order of the
    // signed entries is the order of the signing string.
    vecHeaderLines = {
        {"Accept", "application/json", true, false},
        {"Date", strDate, true, true},
        {"(request-target)", strRequestTarget, false, true},
        {"Host", getEndPoint(), true, true},
    };
    if (isBodyMethod(method)) {
        // A failed digest leaves it empty; the service then refuses the request.
        std::string digest;
        OCIConnectionUtils::DigestWithSHA256(body, digest);
        const std::string sha256 = OCIConnectionUtils::Base64URLEncode(digest);
        strContentSha256Header = "x-content-sha256: " + sha256;
        // Counts bytes, not characters: the body "{}" gives 2.
        vecHeaderLines.push_back({"Content-Length", std::to_string(body.size()), true, true});
        vecHeaderLines.push_back({"Content-Type", "application/json", true, true});
        vecHeaderLines.push_back({"x-content-sha256", sha256, true, true});
    }
    vecHeaderLines.push_back({"Connection", "Keep-Alive", true, false});

    // The signed lines are joined by line feeds, with none at the end. For a GET of /p the string
    // is "date: D", "(request-target): get /p" and "host: H" on three lines, and headerList is
    // "date (request-target) host". Both grow in the same loop so that their order cannot drift
    // apart.
    std::string signingString, headerList;
    for (const SHeaderLine& h : vecHeaderLines) {
        if (!h.bSigned) continue;
        std::string name = h.strName;
        JTString::ToLower(name);
        // headerList is empty only before the first signed line, so the separators go between
        // entries and not in front.
        if (!headerList.empty()) {
            signingString += "\n";
            headerList += " ";
        }
        // Names are lowered for the signature only; setCurlHeaders sends them as spelled in the
        // table. The value is signed unchanged.
        signingString += name + ": " + h.strValue;
        headerList += name;
    }
    oDebug.DebugLvl(__PRETTY_FUNCTION__, 7, "Signing String: %s", signingString.c_str());

    bool keyError = false;
    std::string signature;
    if (!OCIConnectionUtils::SignWithRSA_SHA256(oSignerInfo.strPrivateKeyFile, signingString, oSignerInfo.strPassPhrase,
                                                keyError, signature, *pSigningKeys)) {
        // The passphrase message becomes the last error only when the signer reports a key error;
        // other signing failures leave the last error to whatever was set before.
        if (keyError) SetLastError(kPassPhraseError);
        oDebug.DebugLvl(__PRETTY_FUNCTION__, 3, "Failed to get signature for signing string[%s]",
                        signingString.c_str());
        return false;
    }
    NqcCleanse(strAuthorizationHeader);
    // The headers field tells the service which lines were signed and in what order, so it can
    // rebuild the same signing string. keyId names the key to verify with.
    strAuthorizationHeader = JTString::Format(
        "authorization: Signature version=\"1\",algorithm=\"rsa-sha256\",headers=\"%s\",keyId=\"%s\",signature=\"%s\"",
        headerList.c_str(), keyId.c_str(), OCIConnectionUtils::Base64URLEncode(signature).c_str());
    return true;
}

// Runs one signed exchange. The steps before exchange return early on failure, which leaves the
// outcome as not sent, so sendReq does not repeat them. directoryListing and logErrors have no
// effect here.
bool COracleCloudInfrastructureConnection::_sendReqFull(HTTP_REQ_TYPE type, const std::string& path,
                                                        const std::string& body, std::string& response,
                                                        bool /*directoryListing*/, bool /*logErrors*/) {
    // beginRequest has to come first: it replaces the outcome of the previous request, which
    // sendReq would otherwise read after an early return.
    if (!beginRequest(__PRETTY_FUNCTION__) || !checkRequestPath(__PRETTY_FUNCTION__, path)) return false;
    std::string url;
    if (!computeUrl(path, url)) return false;
    // Object contents are the caller's data and stay out of the log.
    auto bodyForLog = [&]() {
        return getService() == ORACLE_SERVICE_OBJECT_STORAGE ? std::string() : textForLog(body);
    };
    // Asking for the level first avoids masking the URL and copying the body when the line would
    // not be logged.
    if (ocsdk::log::Enabled(4))
        oDebug.DebugLvl(__PRETTY_FUNCTION__, 4, "Request:: type: [%d]. URL: [%s]. Request: [%s]",
                        static_cast<int>(type), urlForLog(url).c_str(), bodyForLog().c_str());

    std::string method = NQLibCurl::GetHttpReqTypeString(type);
    // The signing string and isBodyMethod both need the lower-case name.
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
                        static_cast<int>(type), urlForLog(path).c_str());
        return false;
    }
    // Must follow the signing step, which fills the lines that are sent here.
    if (!setCurlHeaders(type, path, body)) return false;

    const bool ok = exchange(type, url, body, true);
    if (!ok) logApiFailure(__PRETTY_FUNCTION__, type, url, bodyForLog());
    // Runs after a failure too, so the caller receives the body of an error answer, which usually
    // explains the refusal.
    recvResp(response);
    LogResponse(url, response);
    return ok;
}

// Repeats the whole exchange rather than just resending it, so every attempt carries a new date
// and signature. After the last failure, response and the recorded outcome are those of the final
// attempt.
bool COracleCloudInfrastructureConnection::sendReq(HTTP_REQ_TYPE type, const std::string& path, const std::string& body,
                                                   std::string& response, bool directoryListing, bool logErrors) {
    // Kept as a float so that fractions carry over between rounds: 3 seconds with a multiplier of
    // 1.5 gives 3, 4.5 and 6.75, slept as 3, 4 and 6 while below the limit.
    float pause = static_cast<float>(nRetryInitialIntervalInSeconds);
    for (uint32_t attempt = 1;; ++attempt) {
        // Keeps the error body of a failed attempt from surviving into the next one.
        response.clear();
        if (_sendReqFull(type, path, body, response, directoryListing, logErrors)) return true;
        // Only an answer of 429 or 500 is retried, never a request that
        // was not sent or got no answer.
        const SRequestOutcome& outcome = getLastRequestOutcome();
        if (!outcome.Answered() || !isRetryableHTTPError(outcome.nHttpStatus)) return false;
        // The count covers retries, not attempts: with 2, the first and second failures are
        // followed by a pause and the third returns false, making three exchanges. With 0 nothing
        // is repeated.
        if (attempt > nMaximumRequestRetryCount) return false;
        // The limit is applied before the conversion, because converting a float too large for
        // uint32_t is undefined.
        uint32_t seconds = static_cast<uint32_t>(std::min(pause, static_cast<float>(kMaxRetryPauseSeconds)));
        oDebug.Debug(__PRETTY_FUNCTION__, "Encountered a retryable error. Will retry the request after [%d] seconds.",
                     static_cast<int>(seconds));
        // Widening to 64 bits before multiplying keeps the product from overflowing.
        WZSLEEP_InTeRnAl(static_cast<uint64_t>(seconds) * 1000, __FILE__, __LINE__);
        pause *= fRetryIntervalMultiplier;
    }
}

void COracleCloudInfrastructureConnection::LogResponse(const std::string& url, const std::string& response) {
    // The empty list exempts no path, so only a response mentioning a password is kept out of the
    // log.
    logResponseUnless(__PRETTY_FUNCTION__, url, response, {});
}

}  // namespace OracleCloudSDKWrapper
