#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "fakecloud/FakeServer.h"
#include "support/TestSecrets.h"

namespace fakecloud {

// The Classic cloud's session and credential checks over FakeServer.
//
// Compute Classic: "POST /authenticate/" must carry the Compute media type
// and a JSON object whose "user" and "password" members (in any order and
// spacing, as the service reads them) are the account's; it answers 204 with
// two cookies, each a Set-Cookie line with attributes, as the service may: a
// route cookie first, then the session cookie. Every other Compute request
// must carry the session cookie in its Cookie header (else 401 with the
// service's invalid-token body) and a Compute Accept line.
//
// Platform services ("/paas/service/dbcs/api/v1.1/instances/<domain>...",
// "/paas/api/v1.1/instancemgmt/<domain>/..."): every request must carry the
// user's Basic credentials and "X-ID-TENANT-NAME" with the identity domain,
// and its path the identity-domain segment (404 without it, 403 for another
// domain). Accept and Content-Type are "application/json", with at most a
// "charset=utf-8" parameter; a database service creation may also be sent as
// "application/vnd.com.oracle.oracloud.provisioning.Service+json" (406 and
// 415 otherwise).
//
// Handlers added with RouteCompute and RoutePaaS, and the two service
// handlers (ServeCompute, ServePaaS: what no route takes), run only after
// these checks pass; nothing else is answered but 404 with the service's
// error body. One-off answers can still be queued with Enqueue, before any
// check.
struct ClassicAccount {
    std::string identityDomain = "usoracle12345";
    // Compute names hold this user; the platform services know the account
    // by paasUser, which no path holds and no log line may.
    std::string user = "jane.doe@example.com";
    std::string paasUser = ocsdk_test::secrets::kPaasUser;
    std::string password = ocsdk_test::secrets::kClassicPassword;
};

class FakeClassicCloud : public FakeServer {
public:
    using Account = ClassicAccount;

    static const char kComputeHost[];
    static const char kPaasHost[];
    static const char kExpiredTokenBody[];

    explicit FakeClassicCloud(const TestCA& ca, Account account = Account());

    const Account& account() const { return m_account; }
    // Host names to route to this server.
    static std::vector<std::string> HostNames();
    static std::string ComputeEndpoint() { return std::string("https://") + kComputeHost; }
    static std::string PaasEndpoint() { return std::string("https://") + kPaasHost; }
    // "/Compute-<domain>/<user>" and "<domain>/<paasUser>".
    std::string ComputeUser() const;
    std::string PaasUser() const;
    // The login body of the account as the library writes it, byte for
    // byte; any JSON of the same members is accepted as well.
    std::string ExpectedLoginBody() const;
    // The route cookie's name=value pair, sent with every login answer
    // before the session cookie.
    static const char kRouteCookie[];

    // "nimbula=<token>" of the latest live session; empty when there is none.
    // As on the service, every login opens a session of its own and earlier
    // ones stay live.
    std::string SessionCookie() const;
    int Logins() const;
    // The next Compute request that is not a login is answered 401 with the
    // invalid-token body, and its session ends.
    void ExpireSessionOnce() { ExpireSessionAfter(0); }
    // The same after `after` more such requests have passed, for `times`
    // requests in a row (each ends the session of a fresh login), so that a
    // session can end in the middle of a walk.
    void ExpireSessionAfter(int after, int times = 1);

    void RouteCompute(const std::string& method, const std::string& pathPrefix, Handler handler);
    void RoutePaaS(const std::string& method, const std::string& pathPrefix, Handler handler);
    // What answers the checked requests that no route takes; an empty
    // handler answers 404.
    void ServeCompute(Handler handler);
    void ServePaaS(Handler handler);

    // The services' error body: {"message": <message>}.
    static Reply ClassicError(int status, const std::string& message);

private:
    Reply login(const RecordedRequest& request);
    // Status 0 when the request may go on, else the refusal.
    Reply checkCompute(const RecordedRequest& request);
    Reply checkPaaS(const RecordedRequest& request) const;
    Reply serve(const RecordedRequest& request, const Captures& captures);

    Account m_account;
    mutable std::mutex m_stateMutex;
    std::set<std::string> m_tokens;  // of the live sessions
    std::string m_latestToken;       // empty when that one has ended
    int m_logins = 0;
    int m_tokenSerial = 0;
    int m_expireAfter = 0;  // requests to let pass before the next expiry
    int m_expireTimes = 0;  // expiries still to come
    Handler m_computeHandler, m_paasHandler;
};

}  // namespace fakecloud
