#pragma once

// The lifecycle waits of the OCI operations over the shared polling loop.
// The record types the operations use are instantiated in
// OracleCloudInfrastructureOperations.cpp.

#include <string>
#include <vector>

#include "internal/PollLoop.h"
#include "oci/OracleCloudInfrastructureOperations.h"
#include "parsing/OracleCloudParser.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

template <typename T>
bool COracleCloudInfrastructureOperations::WaitForObjectToReachEndState(const std::string& path, T& record,
                                                                        const std::string& endState,
                                                                        const std::string& invalidState) {
    // "Current  status" is logged only for a poll that neither ends nor fails the wait.
    internal::EndStateRules rules{
        {}, "Resource [%s] went into invalid state[%s], while waiting for status to reach end state", false};
    if (!invalidState.empty()) rules.failStates.push_back(invalidState);
    const internal::WaitContext ctx{
        oDebug, __PRETTY_FUNCTION__, *pConnection, *pParser, {nOperationWaitTime, nOperationTimeout}, this};
    return internal::WaitForEndState(ctx, path, record, endState, rules);
}

template <typename T>
bool COracleCloudInfrastructureOperations::WaitForAllItemsToBeDeleted(std::vector<std::string> paths,
                                                                      const std::string& deletedState) {
    if (paths.empty()) return true;
    const char* func = __PRETTY_FUNCTION__;
    auto poll = [&]() {
        for (auto it = paths.begin(); it != paths.end();) {
            std::string response;
            bool gone = false;
            if (!pConnection->get(*it, response, false, true)) {
                // A missing resource is gone, whatever the body of the 404 holds.
                if (pConnection->getLastHTTPErrorCode() != 404) {
                    oDebug.Debug(func, "Connection Error");
                    SetLastErrorFromTransportFailure();
                    return internal::PollStep::kFailed;
                }
                gone = true;
            } else {
                T current;
                if (!pParser->ParseObject(response, current)) {
                    oDebug.Error(func, "Error parsing the response JSON");
                    return internal::PollStep::kFailed;
                }
                gone = internal::StateTraits<T>::State(current) == deletedState;
            }
            it = gone ? paths.erase(it) : it + 1;
        }
        if (!paths.empty()) return internal::PollStep::kPending;
        oDebug.Debug(func, "All items deleted");
        return internal::PollStep::kReached;
    };
    auto timeout = [&]() { oDebug.Error(func, "Timeout waiting for all items to be deleted"); };
    auto beforeSleep = [&]() {
        oDebug.Debug(func, "Waiting for %d item(s) to be deleted", static_cast<int>(paths.size()));
    };
    return internal::PollUntil({nOperationWaitTime, nOperationTimeout}, poll, timeout, beforeSleep);
}

}  // namespace OracleCloudSDKWrapper
