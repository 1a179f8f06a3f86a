#pragma once
// How long a test waits at most for a signal or a condition. Every bound a test
// sets is what a quiet machine needs with room to spare; it is scaled here for
// the machine the test runs on: several times longer under the sanitizers and
// longer with the machine's load, or by FENNARO_TEST_PATIENCE (a factor) when
// set. A wait ends as soon as its condition holds, so a long bound costs
// nothing on a green run; a short one only turns a busy machine's run red.

#include <functional>

namespace fennaro::testing {

// The factor every bound is multiplied by (at least 1).
double patience();
// boundMs scaled by patience().
int patientMs(int boundMs);
// Runs the event loop until done() holds or patientMs(boundMs) passed; whether done() holds.
// Between checks the test sleeps until an event comes (at most a few milliseconds), so that a
// waiting test leaves the processor to the programs it waits on.
bool patientWait(const std::function<bool()>& done, int boundMs = 5000);
// Runs the events that are due; with none due, sleeps until one comes or ms passed. The step of
// every loop that waits for a condition: a loop of plain processEvents() calls spins a core.
void restForEvents(int ms = 5);

} // namespace fennaro::testing
