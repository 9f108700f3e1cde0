/*
 * Queues the states an object is to show, one entry per read, and takes one off on each read, so a
 * state changes after a set number of polls.
 */
#include "fakecloud/FakeClassicLifecycle.h"

namespace fakecloud {
namespace classic_support {

void ScheduleLifecycle(std::deque<std::string>& upcoming, const std::string& current,
                       const std::vector<std::string>& steps, int pollsPerStep) {
    upcoming.clear();
    std::string previous = current;
    for (const auto& step : steps) {
        // With 3 polls, going from A to B queues A, A, B.
        for (int i = 1; i < pollsPerStep; ++i) upcoming.push_back(previous);
        upcoming.push_back(step);
        previous = step;
    }
}

bool AdvanceLifecycle(std::string& state, std::deque<std::string>& upcoming) {
    if (upcoming.empty()) return true;
    std::string next = std::move(upcoming.front());
    upcoming.pop_front();
    if (next == kGone) return false;
    state = std::move(next);
    return true;
}

}  // namespace classic_support
}  // namespace fakecloud
