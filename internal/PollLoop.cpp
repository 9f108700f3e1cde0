/*
 * Runs a wait on the calling thread, leaving it to the poll callback to judge each reply and to
 * the clock to end a wait that stays pending.
 */
#include "internal/PollLoop.h"

#include <ctime>

#include "host/Clock.h"

namespace OracleCloudSDKWrapper {
namespace internal {

bool PollUntil(const PollTiming& timing, const std::function<PollStep()>& poll, const std::function<void()>& onTimeout,
               const std::function<void()>& beforeSleep) {
    const int64_t start = static_cast<int64_t>(ocsdk::clock::Now());
    for (;;) {
        if (beforeSleep) beforeSleep();
        WZSLEEP_InTeRnAl(static_cast<uint64_t>(timing.intervalSeconds) * 1000u, __FILE__, __LINE__);
        switch (poll()) {
        case PollStep::kReached:
            return true;
        case PollStep::kFailed:
            return false;
        case PollStep::kPending:
            break;
        }
        // Tested only after a pending poll, so even a zero timeout gets one poll. The comparison
        // is strict: at exactly 60 of 60 seconds the loop sleeps and polls once more.
        if (static_cast<int64_t>(ocsdk::clock::Now()) - start > static_cast<int64_t>(timing.timeoutSeconds)) {
            if (onTimeout) onTimeout();
            return false;
        }
    }
}

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
