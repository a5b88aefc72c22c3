// The task frame's start of an asynchronous member, read as the host reads
// the result: late-bound, polling IsCompleted, then Result.

#include "objects/tasks/task_frame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/late_bound_host.h"

namespace {

using namespace std::chrono_literals;
using ztest::CallResult;
using ztest::LateBoundObject;

// The error code a Result read fails with when either the work or the wrapping threw.
constexpr HRESULT kComError = static_cast<HRESULT>(0x800405E8u);

TEST(TaskFrame, TheResultCompletesWithTheWrappedValueOrTheErrorOfWorkOrWrapping) {
  struct Case {
    const char* name;
    bool workThrows;
    bool wrapThrows;
    std::u16string value;  // or the error's description
  };
  for (const auto& c : {Case{"value", false, false, u"made, wrapped"}, Case{"work throws", true, false, u"work failed"},
                        Case{"wrapping throws", false, true, u"wrapping failed"},
                        Case{"both", true, true, u"work failed"}}) {
    SCOPED_TRACE(c.name);
    // The caller's thread id is captured so that a wrap run on that thread throws and fails the
    // case, which requires the wrapping to run elsewhere.
    const auto caller = std::this_thread::get_id();
    const LateBoundObject result(tasks::RunAsyncMember(
        CompleteWithText,
        [c] {
          if (c.workThrows) throw std::runtime_error("work failed");
          return std::string("made");
        },
        [c, caller](const std::string& made) {
          if (c.wrapThrows) throw std::runtime_error("wrapping failed");
          if (std::this_thread::get_id() == caller) throw std::runtime_error("wrapped on the caller's thread");
          return made + ", wrapped";
        }).p);
    // Polls IsCompleted every 2 ms for up to 30 s; a timeout fails nothing by itself, and the
    // Result read below shows it.
    for (auto until = std::chrono::steady_clock::now() + 30s;
         result.Get(u"IsCompleted").Long() == 0 && std::chrono::steady_clock::now() < until;)
      std::this_thread::sleep_for(2ms);
    const CallResult read = result.Get(u"Result");
    if (c.workThrows || c.wrapThrows) {
      EXPECT_EQ(read.error(), kComError) << read;
      EXPECT_EQ(read.description, c.value);
      EXPECT_EQ(read.source, u"AsyncResult.Result");
    } else {
      // Success gives a BSTR holding the work's value after the wrapping.
      ASSERT_EQ(read.vt(), VT_BSTR) << read;
      EXPECT_EQ(read.Text(), c.value);
    }
  }
}

}  // namespace
