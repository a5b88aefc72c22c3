#include "foundation/core/utils/fs/path_length.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/liberror/system_exception.h"

namespace {

using core::utils::fs::CheckPathLength;
using core::utils::fs::kMaxPathLength;

TEST(PathLength, UpToTheLimitAPathPassesAndTheTextEndsAtItsFirstNul) {
  EXPECT_NO_THROW(CheckPathLength(nullptr));
  EXPECT_NO_THROW(CheckPathLength(u""));
  const std::u16string atLimit(kMaxPathLength, u'a');
  EXPECT_NO_THROW(CheckPathLength(atLimit.c_str()));
  const std::u16string cut = atLimit + std::u16string(1, u'\0') + std::u16string(kMaxPathLength, u'b');
  EXPECT_NO_THROW(CheckPathLength(cut.c_str()));
}

// The path below has no terminator: reading past the unit that decides would
// be a heap overflow, which the address sanitizer stops.
TEST(PathLength, OneUnitMoreIsRefusedWithTheSystemsErrorWithoutReadingFurther) {
  const std::vector<char16_t> over(kMaxPathLength + 1, u'a');
  try {
    CheckPathLength(over.data());
    FAIL() << "not refused";
  } catch (const liberror::SystemException& e) {
    EXPECT_EQ(e.code, 206);  // ERROR_FILENAME_EXCED_RANGE
    EXPECT_EQ(e.context, "");
    EXPECT_STREQ(e.what(), "WIN32[0x000000CE] The filename or extension is too long.");
  }
}

}  // namespace
