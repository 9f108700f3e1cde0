#pragma once

// Lifecycles of the fake Classic tenancy, advanced by reads: each GET that
// shows an object first moves it to its next upcoming state, so a client that
// polls sees every step and a wait that polls too few times fails.
//
//   ScheduleLifecycle(obj.upcoming, obj.state, {"Initializing", "Online"}, polls);
//   ...                                      // on every read of obj:
//   if (!AdvanceLifecycle(obj.state, obj.upcoming)) obj.gone = true;  // now 404

#include <deque>
#include <string>
#include <vector>

namespace fakecloud {
namespace classic_support {

// An upcoming state that removes the object when it is reached.
constexpr const char kGone[] = "<gone>";

// Replaces the upcoming states: from current, each step is reached after
// pollsPerStep reads (below 1 counts as 1); the reads in between still show
// the state before the step.
void ScheduleLifecycle(std::deque<std::string>& upcoming, const std::string& current,
                       const std::vector<std::string>& steps, int pollsPerStep);

// One read: state takes the next upcoming state, if any. False when that is
// kGone; state then keeps its last value.
bool AdvanceLifecycle(std::string& state, std::deque<std::string>& upcoming);

}  // namespace classic_support
}  // namespace fakecloud
