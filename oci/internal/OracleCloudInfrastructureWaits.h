#pragma once

// The lifecycle waits of the OCI operations. Included by the library's own
// sources only; the record types used by the operations are instantiated
// in OracleCloudInfrastructureOperations.cpp.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "host/Clock.h"
#include "oci/OracleCloudInfrastructureOperations.h"
#include "parsing/OracleCloudParser.h"
#include "transport/OracleCloudBaseConnection.h"

namespace OracleCloudSDKWrapper {

namespace oci_wait {

// Which member of a polled record holds its lifecycle state and which one
// names it in log lines.
template <typename T>
struct WaitTraits;

template <>
struct WaitTraits<SVMInfoLib> {
    static constexpr std::string SVMInfoLib::*state = &SVMInfoLib::strLifecycleState;
    static constexpr std::string SVMInfoLib::*name = &SVMInfoLib::strName;
};

template <>
struct WaitTraits<SDiskInfoLib> {
    static constexpr std::string SDiskInfoLib::*state = &SDiskInfoLib::strStatus;
    static constexpr std::string SDiskInfoLib::*name = &SDiskInfoLib::strName;
};

template <>
struct WaitTraits<SStorageAttachmentInfoLib> {
    static constexpr std::string SStorageAttachmentInfoLib::*state = &SStorageAttachmentInfoLib::strState;
    static constexpr std::string SStorageAttachmentInfoLib::*name = &SStorageAttachmentInfoLib::strName;
};

template <>
struct WaitTraits<SOracleDBInstanceInfoLib> {
    static constexpr std::string SOracleDBInstanceInfoLib::*state = &SOracleDBInstanceInfoLib::strStatus;
    static constexpr std::string SOracleDBInstanceInfoLib::*name = &SOracleDBInstanceInfoLib::strName;
};

template <>
struct WaitTraits<SVnicAttachmentInfoLib> {
    static constexpr std::string SVnicAttachmentInfoLib::*state = &SVnicAttachmentInfoLib::strLifecycleState;
    static constexpr std::string SVnicAttachmentInfoLib::*name = &SVnicAttachmentInfoLib::strDisplayName;
};

// Whole seconds since start, signed, in 64 bits.
inline int64_t SecondsSince(time_t start) {
    return static_cast<int64_t>(ocsdk::clock::Now()) - static_cast<int64_t>(start);
}

inline uint64_t SleepMs(uint32_t seconds) { return static_cast<uint64_t>(seconds) * 1000u; }

}  // namespace oci_wait

template <typename T>
bool COracleCloudInfrastructureOperations::WaitForObjectToReachEndState(const std::string& path, T& record,
                                                                        const std::string& endState,
                                                                        const std::string& invalidState) {
    using Traits = oci_wait::WaitTraits<T>;
    const time_t start = ocsdk::clock::Now();
    for (;;) {
        // Every poll follows a full interval, the first one included.
        WZSLEEP_InTeRnAl(oci_wait::SleepMs(nOperationWaitTime), __FILE__, __LINE__);
        std::string response;
        if (!pConnection->get(path, response, false, true)) return false;
        T current;
        if (!pParser->ParseObject(response, current)) return false;
        const std::string& state = current.*Traits::state;
        if (state == endState) {
            record.*Traits::state = endState;
            return true;
        }
        if (!invalidState.empty() && state == invalidState) {
            oDebug.Error(__PRETTY_FUNCTION__,
                         "Resource [%s] went into invalid state[%s], while waiting for status to reach end state",
                         (current.*Traits::name).c_str(), state.c_str());
            return false;
        }
        oDebug.Debug(__PRETTY_FUNCTION__, "Current  status : [%s], waiting for status to change", state.c_str());
        if (oci_wait::SecondsSince(start) > static_cast<int64_t>(nOperationTimeout)) {
            oDebug.Error(__PRETTY_FUNCTION__, "Timeout waiting for status end state for  [%s]",
                         (current.*Traits::name).c_str());
            return false;
        }
    }
}

template <typename T>
bool COracleCloudInfrastructureOperations::WaitForAllItemsToBeDeleted(std::vector<std::string> paths,
                                                                      const std::string& deletedState) {
    using Traits = oci_wait::WaitTraits<T>;
    if (paths.empty()) return true;
    const time_t start = ocsdk::clock::Now();
    for (;;) {
        if (oci_wait::SecondsSince(start) > static_cast<int64_t>(nOperationTimeout)) {
            oDebug.Error(__PRETTY_FUNCTION__, "Timeout waiting for all items to be deleted");
            return false;
        }
        oDebug.Debug(__PRETTY_FUNCTION__, "Waiting for %d item(s) to be deleted", static_cast<int>(paths.size()));
        WZSLEEP_InTeRnAl(oci_wait::SleepMs(nOperationWaitTime), __FILE__, __LINE__);
        for (auto it = paths.begin(); it != paths.end();) {
            std::string response;
            bool gone = false;
            if (!pConnection->get(*it, response, false, true)) {
                // A missing resource is gone, whatever the body of the 404 holds.
                if (pConnection->getLastHTTPErrorCode() != 404) {
                    oDebug.Debug(__PRETTY_FUNCTION__, "Connection Error");
                    return false;
                }
                gone = true;
            } else {
                T current;
                if (!pParser->ParseObject(response, current)) {
                    oDebug.Error(__PRETTY_FUNCTION__, "Error parsing the response JSON");
                    return false;
                }
                gone = current.*Traits::state == deletedState;
            }
            it = gone ? paths.erase(it) : it + 1;
        }
        if (paths.empty()) {
            oDebug.Debug(__PRETTY_FUNCTION__, "All items deleted");
            return true;
        }
    }
}

}  // namespace OracleCloudSDKWrapper
