#pragma once

// A resource's lifecycle in the fake clouds, advanced by its reads: each read
// of the resource (a GET of it) first moves it to its next upcoming state, so
// a client that polls sees every step, pollsPerStep reads per step, and a
// wait that polls too few times or reads the wrong member fails.
//
// A resource keeps its current state and a queue of upcoming ones:
//
//   ScheduleLifecycle(r.upcoming, r.state, {"STARTING", "RUNNING"}, polls);
//   ...                                      // on every GET of r:
//   if (!AdvanceLifecycle(r.state, r.upcoming)) { r.gone = true; return 404; }
//
// Failures are other schedules of the same change: a creation the cloud
// accepts and then fails ends in the failure state instead of the working
// one ({"PROVISIONING", "FAULTY"}); a deletion ends in kLifecycleGone, after
// which the resource answers as absent.

#include <deque>
#include <string>
#include <vector>

namespace fakecloud {

// An upcoming state that removes the resource when it is reached.
constexpr const char kLifecycleGone[] = "<gone>";

// Replaces the upcoming states: from current, each step is reached after
// pollsPerStep reads (below 1 counts as 1); the reads in between still show
// the state before the step.
void ScheduleLifecycle(std::deque<std::string>& upcoming, const std::string& current,
                       const std::vector<std::string>& steps, int pollsPerStep);

// One read: state takes the next upcoming state, if any. False when that is
// kLifecycleGone; state then keeps its last value.
bool AdvanceLifecycle(std::string& state, std::deque<std::string>& upcoming);

}  // namespace fakecloud
