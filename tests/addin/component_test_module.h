#pragma once

// The module of a test program that uses the component's classes in process:
// IDispatch of every class goes through the component's own type library.
// Include it in one source of the program.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "addin/typelib/addin_zendra_api.h"
#include "foundation/core/utils/detached_worker.h"
#include "platform/atl/atlbase.h"

namespace ztest {

class CComponentTestModule : public ATL::CAtlDllModuleT<CComponentTestModule> {
 public:
  DECLARE_LIBID(LIBID_AddInZendraAPILib)
  HRESULT LoadModuleTypeLib(ITypeLib** pptlib) override { return AddInZendraAPILib_LoadTypeLib(pptlib); }
};

inline CComponentTestModule componentTestModule;

// A background operation's worker may still be destroying what it captured
// (documents, certificates) after the test has read its result. Ending the
// process under it would tear OpenSSL and the statics down beneath it, and
// the leak check would report its half-freed objects; so the program waits
// for its workers before it exits.
class WorkersEnd : public testing::Environment {
 public:
  void TearDown() override {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (core::utils::RunningDetached() != 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (core::utils::RunningDetached() != 0) std::fprintf(stderr, "a background worker is still running at the end\n");
  }
};

inline testing::Environment* const workersEnd = testing::AddGlobalTestEnvironment(new WorkersEnd);

}  // namespace ztest
