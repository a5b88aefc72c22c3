#pragma once

// What every stage of a chain does with a failure of the stages after it: it
// writes an ERROR line and goes on, so that one bad event or one lost batch
// never stops the topic.

#include <exception>

#include "foundation/liblog/logger.h"

namespace rozozir::sinks::details {

// Runs `work`; any exception becomes an ERROR line with its text under
// `function`. Returns whether `work` finished.
template <typename Work>
bool Guarded(const char* function, Work&& work) noexcept {
  try {
    work();
    return true;
  } catch (const std::exception& error) {
    LIBLOG(liblog::kError, function) << error.what();
  } catch (...) {
    LIBLOG(liblog::kError, function) << "Unhandled exception.";
  }
  return false;
}

}  // namespace rozozir::sinks::details
