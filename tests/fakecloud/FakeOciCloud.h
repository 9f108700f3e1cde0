#pragma once

#include <deque>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "fakecloud/FakeServer.h"
#include "fakecloud/OciSignatureVerifier.h"

namespace fakecloud {

// The OCI cloud as a client sees it: the service hosts of a few regions, and
// every request refused with 401 NotAuthenticated unless its HTTP signature
// holds for a registered key, exactly as the service checks it. Routes and
// queued answers are reached only by verified requests.
class FakeOciCloud : public FakeServer {
public:
    static constexpr const char* kDomain = "oraclecloud.com";

    // The regions the test CA's certificate covers.
    static std::vector<std::string> DefaultRegions();
    // "iaas.", "identity.", "database.", "objectstorage." and "query." hosts of a region.
    static std::vector<std::string> ServiceHosts(const std::string& region);

    explicit FakeOciCloud(const TestCA& ca, const std::vector<std::string>& regions = DefaultRegions());

    // Every service host of every region served.
    std::vector<std::string> HostNames() const;

    // keyId is "tenancy/user/fingerprint"; publicPem a "PUBLIC KEY" PEM.
    void RegisterKey(const std::string& keyId, const std::string& publicPem);

    // As FakeServer's, for verified requests only.
    void Route(const std::string& method, const std::string& pathPrefix, Handler handler);
    void Route(const std::string& method, const std::regex& pathPattern, Handler handler);
    void Enqueue(Reply reply, const std::string& method = "*", const std::string& pathPrefix = "");
    // One queued answer per status, OCI error bodies for the failures.
    void EnqueueStatuses(const std::vector<int>& statuses, const std::string& method = "*",
                         const std::string& pathPrefix = "");

    // Why each refused request was refused, in order.
    std::vector<std::string> Rejections() const;
    size_t VerifiedCount() const;

    // {"code": ..., "message": ...} with the given status.
    static Reply OciError(int status, const std::string& code, const std::string& message);
    // A listing page; nextPage, when not empty, goes out as "opc-next-page".
    static Reply Page(int status, std::string body, const std::string& nextPage);

private:
    struct Queued {
        std::string method, prefix;
        Reply reply;
    };

    Handler guarded(Handler handler);
    Reply gate(const RecordedRequest& request, const Captures& captures, const Handler& handler);
    // Empty when the request may be served, else the reason to refuse it.
    std::string check(const RecordedRequest& request);

    std::set<std::string> m_hosts;
    mutable std::mutex m_mutex;
    PublicKeyMap m_keys;
    std::deque<Queued> m_queue;
    std::vector<std::string> m_rejections;
    size_t m_verified = 0;
};

}  // namespace fakecloud
