#include "oci/internal/OracleCloudInfrastructureQueryEngine.h"

#include "host/JTString.h"

namespace OracleCloudSDKWrapper {

namespace internal {

bool SetRegionOrRefuse(COracleCloudBaseConnection& connection, const std::string& region, const Refusals& refusals) {
    connection.setRegion(region);
    // Reading the region back is the only test, so a name the connection stores in another form
    // counts as refused too.
    if (connection.getRegion() == region) return true;
    return refusals.Refuse("Refusing region [" + ForLog(region) + "]: the connection does not take it");
}

bool CheckRegion(COracleCloudBaseConnection& connection, const std::string& region, const Refusals& refusals) {
    const std::string current = connection.getRegion();
    if (region.empty() || region == current) return true;
    if (!SetRegionOrRefuse(connection, region, refusals)) return false;
    if (!current.empty()) connection.setRegion(current);
    return true;
}

CScopedRegionOverride::CScopedRegionOverride(COracleCloudBaseConnection* connection, const std::string& region,
                                             const Refusals& refusals)
    : pConnection(connection), oLog(refusals.log), pFunc(refusals.func), bSwitched(false), bOk(true) {
    if (region.empty() || region == pConnection->getRegion()) return;
    // Saved before the switch, because afterwards the connection no longer holds it.
    strSaved = pConnection->getRegion();
    if (!SetRegionOrRefuse(*pConnection, region, refusals)) {
        bOk = false;
        return;
    }
    bSwitched = true;
    oLog.DebugLvl(pFunc, 2, "Region set to: %s", pConnection->getRegion().c_str());
}

CScopedRegionOverride::~CScopedRegionOverride() {
    if (!bSwitched || strSaved.empty()) return;
    pConnection->setRegion(strSaved);
    oLog.DebugLvl(pFunc, 2, "Region reset to: %s", pConnection->getRegion().c_str());
}

}  // namespace internal

std::string COracleCloudInfrastructureQueries::_GetNextPageTokenFromHeader(const std::string& header) {
    // Splits at the first colon only, so a token may hold colons itself: "opc-next-page: a:b"
    // gives "a:b". The empty token returned without a colon ends the listing loop.
    const size_t colon = header.find(':');
    if (header.empty() || colon == std::string::npos) return std::string();
    oDebug.DebugLvl(__PRETTY_FUNCTION__, 2, "nextPageHeader: [%s]", header.c_str());
    std::string token = header.substr(colon + 1);
    JTString::Trim(token, "\n\r ");
    oDebug.DebugLvl(__PRETTY_FUNCTION__, 2, "nextPageToken: [%s]", token.c_str());
    return token;
}

std::string COracleCloudInfrastructureQueries::_GetPageUrl(const std::string& url, const std::string& pageToken) {
    std::string pageUrl = url;
    if (nPageLimit != 0) {
        pageUrl += pageUrl.find('?') != std::string::npos ? "&" : "?";
        pageUrl += "limit=" + std::to_string(nPageLimit);
    }
    if (!pageToken.empty()) {
        const std::string escaped = pConnection->urlEncode(pageToken);
        // Looks at pageUrl rather than url, since the limit may just have added the "?": "/x" with
        // limit 50 and token t becomes "/x?limit=50&page=t".
        pageUrl += pageUrl.find('?') != std::string::npos ? "&" : "?";
        pageUrl += "page=" + escaped;
    }
    return pageUrl;
}

bool COracleCloudInfrastructureQueries::_connectAndRunQuery(const std::string& url, const EOracleServiceType& service,
                                                            const std::string& region, std::string& response) {
    pConnection->setService(service);
    internal::CScopedRegionOverride regionScope(pConnection, region, {oDebug, __PRETTY_FUNCTION__, this});
    if (!regionScope.Ok()) return false;
    if (pConnection->get(url, response, false, true)) return true;
    // A request the service never answered (refused, signing, transport)
    // leaves the reason with the connection; so does an answer without a body.
    if (!pConnection->getLastRequestOutcome().Answered() || response.empty())
        SetLastError(pConnection->GetLastError());
    else
        SetLastErrorFromResponse(response);
    return false;
}

}  // namespace OracleCloudSDKWrapper
