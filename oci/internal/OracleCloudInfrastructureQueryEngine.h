#pragma once

// Request engine of the OCI queries: the region override and the member
// templates of COracleCloudInfrastructureQueries.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/JTString.h"
#include "host/OtDebug.h"
#include "internal/ListingBounds.h"
#include "internal/PollLoop.h"
#include "internal/RecordChunks.h"
#include "internal/RequestText.h"
#include "json/NqJson.h"
#include "json/json_spirit.h"
#include "oci/OracleCloudInfrastructureQueries.h"
#include "oci/internal/OciPaths.h"
#include "parsing/OracleCloudParser.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {
namespace internal {

// Sets region on the connection. A region the connection does not take is
// refused (Error line, last error): the call must then send nothing, or it
// would answer from another region.
bool SetRegionOrRefuse(COracleCloudBaseConnection& connection, const std::string& region, const Refusals& refusals);

// Whether the connection takes region, the connection's region left as it
// was (unless it had none): for a call that sends a request in the current
// region before the first one in its own.
bool CheckRegion(COracleCloudBaseConnection& connection, const std::string& region, const Refusals& refusals);

// Sets a call's region on the connection and sets the previous one again
// when the scope ends. An empty region, or the current one, changes nothing;
// when the connection had no region, the new one stays after the call.
class CScopedRegionOverride {
public:
    CScopedRegionOverride(COracleCloudBaseConnection* connection, const std::string& region, const Refusals& refusals);
    ~CScopedRegionOverride();
    CScopedRegionOverride(const CScopedRegionOverride&) = delete;
    CScopedRegionOverride& operator=(const CScopedRegionOverride&) = delete;

    // False when the connection refused the region.
    bool Ok() const { return bOk; }

private:
    COracleCloudBaseConnection* pConnection;
    const OtDebug& oLog;
    const char* pFunc;
    std::string strSaved;
    bool bSwitched;
    bool bOk;
};

// The page filter that keeps every record.
struct KeepEvery {
    template <typename T>
    bool operator()(const T&) const {
        return true;
    }
};

// A listing longer than this is taken for a service that pages for ever.
constexpr size_t kMaxListingPages = kMaxListingRequests;

}  // namespace internal

template <typename T>
bool COracleCloudInfrastructureQueries::_GetSingleObject(const std::string& url, const EOracleServiceType& service,
                                                         const std::string& region, T& out) {
    std::string response;
    return _connectAndRunQuery(url, service, region, response) && pParser->ParseObject(response, out);
}

template <typename T, typename Fetch, typename Parse, typename Keep>
bool COracleCloudInfrastructureQueries::_ReadAllPages(const char* func, const std::string& url, std::vector<T>& list,
                                                      Fetch fetch, Parse parse, Keep keep) {
    const internal::Refusals refusals{oDebug, func, this};
    bool result = true;
    std::string token;
    size_t pages = 0;
    // Every token sent in this listing: one sent before would fetch a page
    // already read, and then the pages after it, for ever.
    std::unordered_set<std::string> sent;
    // Emptied for every page but kept across pages, so that their buffers are reused.
    std::string response;
    std::vector<T> page;
    // The pages read are handed to the caller's list in one insertion, also
    // when a later page fails.
    internal::RecordChunks<T> collected;
    do {
        // Every page URL is built from the base URL, never from the previous page's.
        const std::string pageUrl = _GetPageUrl(url, token);
        response.clear();
        if (!fetch(pageUrl, response)) {
            SetLastErrorFromResponse(response);
            result = false;
            break;
        }
        // A page that cannot be parsed leaves none of its records behind.
        page.clear();
        if (!parse(response, page)) {
            oDebug.Error(func, "Failed to parse query result");
            result = false;
            break;
        }
        oDebug.DebugLvl(func, 2, "partial list size: [%d]", static_cast<int>(page.size()));
        collected.Append(page, keep);
        std::string next = _GetNextPageTokenFromHeader(pConnection->getHttpResponseHeader("opc-next-page"));
        if (!next.empty() && !sent.insert(next).second) {
            collected.MoveInto(list);
            return refusals.Refuse("The service sent a page token of this listing again: stopping the listing");
        }
        if (!next.empty() && ++pages >= internal::kMaxListingPages) {
            collected.MoveInto(list);
            return refusals.Refuse(JTString::Format("Stopping a listing after %zu pages", internal::kMaxListingPages));
        }
        token.swap(next);
    } while (!token.empty());
    collected.MoveInto(list);
    return result;
}

template <typename T>
bool COracleCloudInfrastructureQueries::_GetPaginatedList(const std::string& url, const EOracleServiceType& service,
                                                          const std::string& region, std::vector<T>& list) {
    return _GetPaginatedList(url, service, region, list, internal::KeepEvery());
}

template <typename T, typename Keep>
bool COracleCloudInfrastructureQueries::_GetPaginatedList(const std::string& url, const EOracleServiceType& service,
                                                          const std::string& region, std::vector<T>& list, Keep keep) {
    internal::CScopedRegionOverride regionScope(pConnection, region, {oDebug, __PRETTY_FUNCTION__, this});
    if (!regionScope.Ok()) return false;
    pConnection->setService(service);
    return _ReadAllPages(
        __PRETTY_FUNCTION__, url, list,
        [this](const std::string& pageUrl, std::string& response) {
            return pConnection->get(pageUrl, response, false, true);
        },
        [this](const std::string& response, std::vector<T>& page) { return pParser->ParseList(response, page); }, keep);
}

template <typename T>
bool COracleCloudInfrastructureQueries::_ExecuteSearchServiceQuery(const std::string& query, const std::string& region,
                                                                   std::vector<T>& list) {
    oDebug.DebugLvl(__PRETTY_FUNCTION__, 2, "Query: [%s]", query.c_str());
    internal::CScopedRegionOverride regionScope(pConnection, region, {oDebug, __PRETTY_FUNCTION__, this});
    if (!regionScope.Ok()) return false;
    pConnection->setService(ORACLE_SERVICE_QUERY);
    json_spirit::mObject request;
    request["type"] = "Structured";
    request["query"] = query;
    const std::string body = NqJson::Serialize(request);
    return _ReadAllPages(
        __PRETTY_FUNCTION__, internal::kOciSearch, list,
        [this, &body](const std::string& pageUrl, std::string& response) {
            return pConnection->post(pageUrl, body, response);
        },
        [this](const std::string& response, std::vector<T>& page) { return pParser->ParseQueryResult(response, page); },
        internal::KeepEvery());
}

template <typename T>
bool COracleCloudInfrastructureQueries::_CheckIfResourceExists(const std::string& url, bool& exists,
                                                               EOracleServiceType service, const std::string& region) {
    if (service != 0) pConnection->setService(service);
    // Deliberately not restored: callers rely on the region staying set.
    if (!region.empty() && !internal::SetRegionOrRefuse(*pConnection, region, {oDebug, __PRETTY_FUNCTION__, this}))
        return false;
    std::string response;
    if (!pConnection->get(url, response, false, true)) {
        const int64_t status = pConnection->getLastHTTPErrorCode();
        if (status == 404 || status == 400) {
            exists = false;
            return true;
        }
        oDebug.Debug(__PRETTY_FUNCTION__, "Connection Error");
        return false;
    }
    T record;
    if (!pParser->ParseObject(response, record)) {
        oDebug.Error(__PRETTY_FUNCTION__, "Error parsing the response JSON");
        return false;
    }
    exists = internal::StateTraits<T>::State(record) != "TERMINATED";
    return true;
}

template <template <typename, typename...> class Container, typename T, typename... Rest>
void COracleCloudInfrastructureQueries::_FilterDeletedItems(Container<T, Rest...>& list,
                                                            const std::string& deletedState) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&deletedState](const T& item) { return item.strLifecycleState == deletedState; }),
               list.end());
}

// Walks the whole list: the item that comes out is the last one not in the
// deleted state.
template <template <typename, typename...> class Container, typename T, typename... Rest>
bool COracleCloudInfrastructureQueries::_GetFirstNonDeletedItemFromList(const Container<T, Rest...>& list, T& item,
                                                                        const std::string& deletedState) {
    bool found = false;
    for (const T& candidate : list) {
        if (candidate.strState != deletedState) {
            item = candidate;
            found = true;
        }
    }
    return found;
}

}  // namespace OracleCloudSDKWrapper
