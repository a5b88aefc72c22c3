/*
 * Tests the asynchronous result object as a late-bound host sees it through IDispatch. It reads
 * IsCompleted and Result while pending, after a worker thread stores a value or an exception, and
 * while the worker is still writing. Start builds the usual shape of background work: the host and
 * a worker thread each hold a reference, and the worker completes the result through its
 * implementation object and then releases. Other tests check that completion after the host let go
 * leaves the module lock count unchanged, and that booleans follow the level set by HostLevelFor.
 * They also check that the typed completions from MakeAsyncResult store objects, texts, booleans
 * and errors.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "addin/details/host_level.h"
#include "addin/support/async_result.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "support/late_bound_host.h"
#include "tests/addin/component_test_module.h"
#include "tests/addin/host_level_for.h"

namespace {

// What a creator of background work does: one reference to the host, one to
// the worker, which completes the result and drops its reference.
struct Started {
  // The host's late-bound view of the result, which keeps the result alive after the worker
  // releases its own reference.
  ztest::LateBoundObject host;
  // std::thread terminates the process if destroyed while joinable, so every test using Start
  // joins it before Started goes out of scope.
  std::thread worker;
};

template <class Complete>
Started Start(Complete complete) {
  // One reference is owned here, the host view adds its own, and the copy captured by the lambda
  // adds the worker's; this local is released when Start returns.
  ATL::CComPtr<IAsyncResult> result = CAsyncResult::Create();
  Started started{ztest::LateBoundObject(ATL::CComQIPtr<IDispatch>(result)), {}};
  // The lambda captures result by value, so the worker holds its own reference, and mutable lets
  // it call Release on that copy.
  started.worker = std::thread([result, complete]() mutable {
    // OwnObject reaches the CAsyncResult behind the interface, so complete can call SetResult or
    // SetException on the implementation.
    complete(*OwnObject<CAsyncResult>(result));
    // Dropping the worker's reference inside the thread models a worker that lets go as soon as it
    // has completed.
    result.Release();
  });
  return started;
}

TEST(AsyncResult, PendingReadsEmpty) {
  ztest::LateBoundObject result(ATL::CComQIPtr<IDispatch>(CAsyncResult::Create()));
  // A fresh result reports IsCompleted as 0 and Result as VT_EMPTY, and neither read is an error.
  ztest::CallResult completed = result.Get(u"IsCompleted");
  ASSERT_TRUE(completed.ok()) << completed;
  EXPECT_EQ(completed.Long(), 0);
  ztest::CallResult value = result.Get(u"Result");
  ASSERT_TRUE(value.ok()) << value;
  EXPECT_EQ(value.vt(), VT_EMPTY);
}

TEST(AsyncResult, ValueFromAWorkerThread) {
  Started started = Start([](CAsyncResult& result) { result.SetResult(ATL::CComVariant(u"готово")); });
  started.worker.join();
  // -1 is VARIANT_TRUE, the default host level's form of true; CompletedFlagFollowsTheHostLevel
  // shows the other form.
  EXPECT_EQ(started.host.Get(u"IsCompleted").Long(), -1);
  ztest::CallResult first = started.host.Get(u"Result");
  ztest::CallResult second = started.host.Get(u"Result");
  ASSERT_EQ(first.vt(), VT_BSTR);
  EXPECT_EQ(first.Text(), u"готово");
  EXPECT_EQ(second.Text(), u"готово");
  // Each read hands out a new BSTR, so distinct pointers with equal text show that the stored
  // value is copied on every read.
  EXPECT_NE(first.value.bstrVal, second.value.bstrVal);  // two independent copies
}

TEST(AsyncResult, ErrorIsReportedAtEveryRead) {
  Started started = Start([](CAsyncResult& result) {
    result.SetException(std::make_exception_ptr(
        core::utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_READ_ONLY)));
  });
  started.worker.join();
  // A result completed with an error still counts as completed.
  EXPECT_NE(started.host.Get(u"IsCompleted").Long(), 0);
  for (int read = 0; read < 2; ++read) {
    ztest::CallResult value = started.host.Get(u"Result");
    // The stored error comes back on each of the two reads, with the same source and description
    // in the error info.
    EXPECT_EQ(value.error(), static_cast<HRESULT>(0x800406B2)) << value;
    EXPECT_EQ(value.source, u"AsyncResult.Result");
    EXPECT_EQ(value.description, u"Объект доступен только для чтения");
  }
  // The stored error comes before the check of the out-parameter.
  ATL::CComQIPtr<IAsyncResult> direct(started.host.get());
  EXPECT_EQ(direct->get_Result(nullptr), static_cast<HRESULT>(0x800406B2));
}

TEST(AsyncResult, CompletesAfterTheHostLetGo) {
  // The lock count is taken before the object exists. Equality after the join shows the object's
  // module lock went away when the worker dropped the last reference.
  const LONG locks = ATL::_pAtlModule->GetLockCount();
  std::thread worker;
  {
    // The scope plays the host: its reference goes at the closing brace while the worker is still
    // sleeping.
    ATL::CComPtr<IAsyncResult> result = CAsyncResult::Create();
    ATL::CComPtr<IAsyncResult> workerReference = result;
    worker = std::thread([workerReference]() mutable {
      // The sleep gives the host's release time to happen first, so the worker completes an object
      // that only it still holds.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      OwnObject<CAsyncResult>(workerReference)->SetResult(ATL::CComVariant(true));
      workerReference.Release();
    });
  }
  worker.join();
  EXPECT_EQ(ATL::_pAtlModule->GetLockCount(), locks);
}

TEST(AsyncResult, ReadersNeverSeeHalfAValue) {
  Started started = Start([](CAsyncResult& result) {
    // Repeated writes of the same long text race the reads below. A reader may see VT_EMPTY before
    // the first write, but any text it sees must be whole.
    for (int i = 0; i < 200; ++i) result.SetResult(ATL::CComVariant(u"значение, которое копируют целиком"));
  });
  for (int i = 0; i < 200; ++i) {
    ztest::CallResult value = started.host.Get(u"Result");
    ASSERT_TRUE(value.ok());
    if (value.vt() != VT_EMPTY) {
      EXPECT_EQ(value.Text(), u"значение, которое копируют целиком");
    }
  }
  started.worker.join();
}

TEST(AsyncResult, CompletedFlagFollowsTheHostLevel) {
  // HostLevelFor(1) switches the form of true for this scope, so IsCompleted reads 1 here instead
  // of -1.
  const ztest::HostLevelFor level(1);
  Started started = Start([](CAsyncResult& result) { result.SetResult(ATL::CComVariant(true)); });
  started.worker.join();
  EXPECT_EQ(started.host.Get(u"IsCompleted").Long(), 1);
  // The stored VT_BOOL keeps VARIANT_TRUE, which is -1, even at host level 1.
  EXPECT_EQ(started.host.Get(u"Result").value.boolVal, -1);  // a boolean inside a VARIANT stays -1
}

// The three completions shared by the background members: each stores its
// kind of value, or the error when one is given, and the host's result lives
// on after the host dropped it until the completion has run.
TEST(AsyncResult, CompletionsByKindOfValue) {
  const ztest::HostLevelFor level(1);
  // Each call yields a completer and the host-side result, and each completer is moved into a
  // typed completion below.
  auto [objectCompleter, objectResult] = MakeAsyncResult();
  auto [textCompleter, textResult] = MakeAsyncResult();
  auto [boolCompleter, boolResult] = MakeAsyncResult();
  auto [failCompleter, failResult] = MakeAsyncResult();
  DispatchCompletion object = CompleteWithObject(std::move(objectCompleter));
  TextCompletion text = CompleteWithText(std::move(textCompleter));
  BoolCompletion flag = CompleteWithBool(std::move(boolCompleter));
  BoolCompletion failed = CompleteWithBool(std::move(failCompleter));
  ztest::LateBoundObject objectHost{ATL::CComQIPtr<IDispatch>(objectResult)};
  ztest::LateBoundObject textHost{ATL::CComQIPtr<IDispatch>(textResult)};
  ztest::LateBoundObject boolHost{ATL::CComQIPtr<IDispatch>(boolResult)};
  ztest::LateBoundObject failHost{ATL::CComQIPtr<IDispatch>(failResult)};
  // Only objectResult's own reference is dropped before completion, so the object completion runs
  // on a result kept alive by its host view alone.
  objectResult.Release();
  // The completions are copied into a separate thread and invoked there, the way background
  // members call them off the host's thread.
  std::thread([object, text, flag, failed] {
    // A null object completes the result with an empty value, which reads back as VT_EMPTY.
    object(ATL::CComPtr<IDispatch>(), nullptr);
    text("текст", nullptr);
    flag(true, nullptr);
    // An exception_ptr passed as the second argument wins over the value true, so this result
    // reads as the error.
    failed(true, std::make_exception_ptr(
                     core::utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_READ_ONLY)));
  }).join();
  EXPECT_EQ(objectHost.Get(u"Result").vt(), VT_EMPTY);
  // Reads 1 rather than -1 because HostLevelFor(1) is in force.
  EXPECT_EQ(objectHost.Get(u"IsCompleted").Long(), 1);
  EXPECT_EQ(textHost.Get(u"Result").Text(), u"текст");
  ztest::CallResult value = boolHost.Get(u"Result");
  ASSERT_EQ(value.vt(), VT_BOOL);
  EXPECT_EQ(value.value.boolVal, -1);
  EXPECT_EQ(failHost.Get(u"Result").error(), static_cast<HRESULT>(0x800406B2));
}

}  // namespace
