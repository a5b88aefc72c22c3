#pragma once

// For a test whose check needs the process's once-made state still unmade: a
// setting read on first use, the metrics client made once, a module's first
// Init. Such state lives once per process by design and has no reset, so the
// test runs alone in a new process of the same program:
//
//   TEST(Suite, Name) {
//     if (ztest::RanInFreshProcess()) return;
//     ... the test ...
//   }
//
// In the test program that the suite runs, RanInFreshProcess starts the same
// program with a filter for this test alone, waits for it, fails the test
// with the child's output unless it passed, and returns true. In that child it
// returns false, and the test runs there.

namespace ztest {

bool RanInFreshProcess();

}  // namespace ztest
