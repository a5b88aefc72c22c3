#pragma once

// Built into every test program that links the foundation (the tests' build
// adds a source that includes it), since any of them can start background
// workers. A worker may still be destroying what it captured (documents,
// certificates) and its thread's own state (OpenSSL's error queue) after the
// test has read its result. Ending the process under it would tear OpenSSL
// and the statics down beneath it, and the leak check would report its
// half-freed objects; so the program waits for its workers before it exits.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "foundation/core/utils/detached_worker.h"

namespace ztest {

class WorkersEnd : public testing::Environment {
 public:
  void TearDown() override {
    if (!core::utils::WaitForDetached(std::chrono::seconds(30)))
      std::fprintf(stderr, "a background worker is still running at the end\n");
  }
};

inline testing::Environment* const workersEnd = testing::AddGlobalTestEnvironment(new WorkersEnd);

}  // namespace ztest
