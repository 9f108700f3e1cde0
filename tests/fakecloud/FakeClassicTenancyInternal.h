#pragma once

// What the sources of the fake Classic tenancy share: the request being
// served, the replies of the services, and name and text routines. Not for
// tests.

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <vector>

#include "fakecloud/FakeBodyCheck.h"
#include "fakecloud/FakeClassicTenancy.h"
#include "fakecloud/FakeOciTenancy.h"

namespace fakecloud {

// One request as a route sees it; the state is locked for the call.
struct FakeClassicTenancy::Call {
    const RecordedRequest& request;
    ClassicTenancyState& state;
    const ClassicLifecycleOptions& options;
    const ClassicAccount& account;
    uint64_t& serial;
    Captures captures;  // of a platform-service route's pattern

    // A fresh identifier in the service's form, "3f1c...-...".
    std::string NextUuid();
    // A fresh decimal number, for job identifiers.
    std::string NextNumber();
};

namespace classic_internal {

using Call = FakeClassicTenancy::Call;

// A request matched to its operation, or the answer when nothing matched.
struct Resolved {
    std::string operation;  // empty: answer `reply`
    std::function<Reply(Call&)> run;
    Reply reply;
};

Resolved ResolveCompute(Call& call);
Resolved ResolvePaaS(Call& call);

// The request body checked against fields; false with the service's 400
// when it does not fit them.
bool ReadBody(const Call& call, const std::vector<BodyField>& fields, rapidjson::Document& doc, Reply& refused);

// ---- replies ----

inline Reply ClassicError(int status, const std::string& message) { return FakeClassicTenancy::Error(status, message); }
inline Reply BadRequest(const std::string& why) { return ClassicError(400, why); }
inline Reply NotFoundReply(const std::string& what) { return ClassicError(404, what + " does not exist"); }
inline Reply Conflict(const std::string& why) { return ClassicError(409, why); }
inline Reply MethodNotAllowed() { return ClassicError(405, "Method not allowed"); }
inline Reply NotAcceptable() { return ClassicError(406, "Not acceptable"); }
Reply NoContent();
// 202 with the job's absolute URL as "Location".
Reply Accepted(const std::string& location, const std::string& body);

// "https://<host>" of the Compute or platform-service endpoint.
std::string ComputeUrl(const std::string& path);
std::string PaasUrl(const std::string& path);

// The current time as the services write it, "2023-06-01T10:00:00Z".
std::string Timestamp();

// Starts an object's lifecycle: state now, then each step after pollsPerStep reads.
void Start(ClassicLifecycle& object, const std::string& state, const std::vector<std::string>& steps, int pollsPerStep);
// A deletion: deletePolls more reads show `state`, the next answers 404.
void StartDeletion(ClassicLifecycle& object, const std::string& state, int deletePolls);
// One read; false when the object is gone (now, or before).
bool Read(ClassicLifecycle& object);
bool IsDeleting(const ClassicLifecycle& object);

// One query argument pair by pair, decoded; false on a malformed escape.
bool ParseQuery(const std::string& query, std::vector<std::pair<std::string, std::string>>& args);

std::vector<std::string> SplitPath(const std::string& path);  // "/a/b/" -> {"a", "b"}

std::string Serialize(const rapidjson::Value& value);

}  // namespace classic_internal
}  // namespace fakecloud
