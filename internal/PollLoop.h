#pragma once

// The one polling loop of every wait of both cloud generations: sleep the
// interval first, then poll, until the poll says the wait is over or more
// than the timeout has passed. Sleeps and the clock go through the host
// layer, so tests run waits on the virtual clock.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/Export.h"
#include "host/JTString.h"
#include "host/OtDebug.h"
#include "interfaces/OracleCloudErrorHandler.h"
#include "parsing/OracleCloudParser.h"
#include "records/OracleCloudRecords.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {
namespace internal {

enum class PollStep { kReached, kFailed, kPending };

struct PollTiming {
    uint32_t intervalSeconds;
    uint32_t timeoutSeconds;
};

// Runs: [beforeSleep] sleep poll; kReached answers true, kFailed false; after
// kPending, more than timeoutSeconds since the start (compared in 64 bits)
// calls onTimeout and answers false, else the loop goes on.
OCSDK_EXPORT bool PollUntil(const PollTiming& timing, const std::function<PollStep()>& poll,
                            const std::function<void()>& onTimeout,
                            const std::function<void()>& beforeSleep = std::function<void()>());

// Which member of a polled record holds its state and which one names it.
template <typename T>
struct StateTraits;

#define OCSDK_STATE_TRAITS(T, stateMember, nameMember)                      \
    template <>                                                             \
    struct StateTraits<T> {                                                 \
        static std::string& State(T& r) { return r.stateMember; }           \
        static const std::string& Name(const T& r) { return r.nameMember; } \
    }
OCSDK_STATE_TRAITS(SVMInfoLib, strLifecycleState, strName);
OCSDK_STATE_TRAITS(SDiskInfoLib, strStatus, strName);
OCSDK_STATE_TRAITS(SStorageAttachmentInfoLib, strState, strName);
OCSDK_STATE_TRAITS(SOracleDBInstanceInfoLib, strStatus, strName);
OCSDK_STATE_TRAITS(SVnicAttachmentInfoLib, strLifecycleState, strDisplayName);
OCSDK_STATE_TRAITS(SOrchestrationInfoLib, strStatus, strName);
OCSDK_STATE_TRAITS(SRebootInstanceReqInfoLib, strState, strName);
#undef OCSDK_STATE_TRAITS

// How a generation's end-state wait reads a poll.
struct EndStateRules {
    // States that end the wait with false.
    std::vector<std::string> failStates;
    // Error line for a fail state; printf-style, given the polled record's
    // name and then its state.
    const char* failMessage;
    // Whether "Current  status" is logged before the verdict (on every poll)
    // or only for a poll that neither reached the end nor failed.
    bool statusLineOnEveryPoll;
    // Whether states are compared without regard to case: the Classic
    // services write one state in several cases ("Error", "error").
    bool ignoreCase = false;
};

// What a wait needs from its caller. Connection is any type with the
// get(path, response, directoryListing, logErrors) of the connections.
template <class Connection>
struct BasicWaitContext {
    const OtDebug& log;
    const char* func;
    Connection& connection;
    COracleCloudParser& parser;
    PollTiming timing;
    // Takes the reason of a poll that got no answer at all.
    COracleCloudErrorHandler* lastError = nullptr;
};
using WaitContext = BasicWaitContext<COracleCloudBaseConnection>;

// Polls path until the record's state is endState. Only the reached state is
// copied into the caller's record. A failed GET or parse ends the wait with
// false and no line of its own; a GET that got no answer gives its reason to
// the context's last error.
template <typename T, class Connection>
bool WaitForEndState(const BasicWaitContext<Connection>& ctx, const std::string& path, T& record,
                     const std::string& endState, const EndStateRules& rules) {
    std::string lastName;
    auto poll = [&]() {
        std::string response;
        if (!ctx.connection.get(path, response, false, true)) {
            if (ctx.lastError) ctx.lastError->SetLastErrorFromTransportFailure();
            return PollStep::kFailed;
        }
        T current;
        if (!ctx.parser.ParseObject(response, current)) return PollStep::kFailed;
        const std::string& state = StateTraits<T>::State(current);
        lastName = StateTraits<T>::Name(current);
        if (rules.statusLineOnEveryPoll)
            ctx.log.Debug(ctx.func, "Current  status : [%s], waiting for status to change", state.c_str());
        auto same = [&](const std::string& a, const std::string& b) {
            return rules.ignoreCase ? JTString::EqualsNoCase(a, b) : a == b;
        };
        if (same(state, endState)) {
            StateTraits<T>::State(record) = endState;
            return PollStep::kReached;
        }
        for (const std::string& fail : rules.failStates) {
            if (same(state, fail)) {
                ctx.log.Error(ctx.func, rules.failMessage, lastName.c_str(), state.c_str());
                return PollStep::kFailed;
            }
        }
        if (!rules.statusLineOnEveryPoll)
            ctx.log.Debug(ctx.func, "Current  status : [%s], waiting for status to change", state.c_str());
        return PollStep::kPending;
    };
    auto timeout = [&]() {
        ctx.log.Error(ctx.func, "Timeout waiting for status end state for  [%s]", lastName.c_str());
    };
    return PollUntil(ctx.timing, poll, timeout);
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
