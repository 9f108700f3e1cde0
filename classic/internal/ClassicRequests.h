#pragma once

// The request routines and waits of the Classic operations, written once for
// both Classic stacks: the current operations class and the legacy one call
// them with their own connection, parser, log and last-error holder.

#include <cstdint>
#include <string>

#include "interfaces/OracleCloudErrorHandler.h"
#include "internal/PollLoop.h"
#include "internal/RequestText.h"
#include "parsing/OracleCloudParser.h"

namespace OracleCloudSDKWrapper {
namespace internal {
namespace classic {

// Where the two stacks differ: the legacy end-state wait stops early on
// "error" only (in any case) and keeps polling through "terminal_error";
// the legacy launch-plan instance and orchestration deploy differ as noted
// there.
enum class Stack { kCurrent, kLegacy };
const EndStateRules& EndStateRulesOf(Stack stack);

// The wait timeout and poll interval of the Classic operations: the
// configured values, or 900 s and 5 s.
void ReadWaitSettings(uint32_t& timeoutSeconds, uint32_t& intervalSeconds);

// What one call of a Classic routine works with. Connection is the calling
// stack's connection type (get, post, put, getUser, getIdentityDomain and
// getLastHTTPErrorCode as the Classic connections have them).
template <class Connection>
struct Call {
    Connection& connection;
    COracleCloudParser& parser;
    COracleCloudErrorHandler& lastError;
    const OtDebug& log;
    const char* func;
    PollTiming timing;
    Stack stack;

    // A refusal of ours: Error line under func and the last error.
    internal::Refusals refusals() const { return internal::Refusals{log, func, &lastError}; }
};

// A refused request keeps the service's message as the last error.
template <class C>
bool Post(const Call<C>& call, const std::string& path, const std::string& text, std::string& reply) {
    if (call.connection.post(path, text, reply)) return true;
    call.lastError.SetLastErrorFromResponse(reply);
    return false;
}

template <class C>
bool Put(const Call<C>& call, const std::string& path, const std::string& text, std::string& reply) {
    if (call.connection.put(path, text, reply)) return true;
    call.lastError.SetLastErrorFromResponse(reply);
    return false;
}

// As Post and Put, with the reply read into record; a reply that does not
// parse answers false and leaves the last error alone.
template <typename T, class C>
bool PostAndParse(const Call<C>& call, const std::string& path, const std::string& text, T& record) {
    std::string reply;
    return Post(call, path, text, reply) && call.parser.ParseObject(reply, record);
}

template <typename T, class C>
bool PutAndParse(const Call<C>& call, const std::string& path, const std::string& text, T& record) {
    std::string reply;
    return Put(call, path, text, reply) && call.parser.ParseObject(reply, record);
}

// Polls path until the record's state is endState; "Current  status" on
// every poll.
template <typename T, class C>
bool WaitForEndState(const Call<C>& call, const std::string& path, T& record, const std::string& endState) {
    const BasicWaitContext<C> ctx{call.log, call.func, call.connection, call.parser, call.timing, &call.lastError};
    return internal::WaitForEndState(ctx, path, record, endState, EndStateRulesOf(call.stack));
}

// Polls path until a GET answers HTTP 404. Any other answer, success
// included, keeps the wait going.
template <class C>
bool WaitForLinkTo404(const Call<C>& call, const std::string& path) {
    auto poll = [&]() {
        std::string reply;
        if (!call.connection.get(path, reply, false, false) && call.connection.getLastHTTPErrorCode() == 404)
            return PollStep::kReached;
        return PollStep::kPending;
    };
    auto timeout = [&]() { call.log.Error(call.func, "Timeout waiting for [%s] to get deleted", path.c_str()); };
    auto beforeSleep = [&]() { call.log.Debug(call.func, "waiting for [%s] to get deleted", path.c_str()); };
    return PollUntil(call.timing, poll, timeout, beforeSleep);
}

}  // namespace classic
}  // namespace internal
}  // namespace OracleCloudSDKWrapper

// The request routines and waits of a Classic operations class over the
// routines above, and their instances for the records both stacks send and
// poll. MakeCall builds the Call inside each member function.
#define OCSDK_DEFINE_CLASSIC_ROUTINES(Class, MakeCall)                                                                 \
    bool Class::PutObjectToLink(const std::string& path, const std::string& text) {                                    \
        std::string reply;                                                                                             \
        return ::OracleCloudSDKWrapper::internal::classic::Put(MakeCall, path, text, reply);                           \
    }                                                                                                                  \
    bool Class::PostObjectToLink(const std::string& path, const std::string& text) {                                   \
        std::string reply;                                                                                             \
        return ::OracleCloudSDKWrapper::internal::classic::Post(MakeCall, path, text, reply);                          \
    }                                                                                                                  \
    bool Class::PostObjectToLinkAndGetResult(const std::string& path, const std::string& text, std::string& reply) {   \
        return ::OracleCloudSDKWrapper::internal::classic::Post(MakeCall, path, text, reply);                          \
    }                                                                                                                  \
    template <typename T>                                                                                              \
    bool Class::PostObjectToLinkAndGetResult(const std::string& path, const std::string& text, T& record) {            \
        return ::OracleCloudSDKWrapper::internal::classic::PostAndParse(MakeCall, path, text, record);                 \
    }                                                                                                                  \
    template <typename T>                                                                                              \
    bool Class::PutObjectToLinkAndGetResult(const std::string& path, const std::string& text, T& record) {             \
        return ::OracleCloudSDKWrapper::internal::classic::PutAndParse(MakeCall, path, text, record);                  \
    }                                                                                                                  \
    template <typename T>                                                                                              \
    bool Class::WaitForObjectToReachEndState(const std::string& path, T& record, const std::string& endState) {        \
        return ::OracleCloudSDKWrapper::internal::classic::WaitForEndState(MakeCall, path, record, endState);          \
    }                                                                                                                  \
    bool Class::WaitForLinkTo404(const std::string& path) {                                                            \
        return ::OracleCloudSDKWrapper::internal::classic::WaitForLinkTo404(MakeCall, path);                           \
    }                                                                                                                  \
    template bool Class::PostObjectToLinkAndGetResult(const std::string&, const std::string&, SSnapshotInfoLib&);      \
    template bool Class::PostObjectToLinkAndGetResult(const std::string&, const std::string&, SDiskInfoLib&);          \
    template bool Class::PostObjectToLinkAndGetResult(const std::string&, const std::string&,                          \
                                                      SStorageAttachmentInfoLib&);                                     \
    template bool Class::PostObjectToLinkAndGetResult(const std::string&, const std::string&, SOrchestrationInfoLib&); \
    template bool Class::PostObjectToLinkAndGetResult(const std::string&, const std::string&,                          \
                                                      SRebootInstanceReqInfoLib&);                                     \
    template bool Class::PutObjectToLinkAndGetResult(const std::string&, const std::string&, SDiskInfoLib&);           \
    template bool Class::WaitForObjectToReachEndState(const std::string&, SVMInfoLib&, const std::string&);            \
    template bool Class::WaitForObjectToReachEndState(const std::string&, SDiskInfoLib&, const std::string&);          \
    template bool Class::WaitForObjectToReachEndState(const std::string&, SStorageAttachmentInfoLib&,                  \
                                                      const std::string&);                                             \
    template bool Class::WaitForObjectToReachEndState(const std::string&, SOrchestrationInfoLib&, const std::string&); \
    template bool Class::WaitForObjectToReachEndState(const std::string&, SRebootInstanceReqInfoLib&,                  \
                                                      const std::string&);                                             \
    template bool Class::WaitForObjectToReachEndState(const std::string&, SOracleDBInstanceInfoLib&,                   \
                                                      const std::string&);
