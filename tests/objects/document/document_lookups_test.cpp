// The name lookups of the document members: byte-for-byte names, and the
// error that names an unknown one.

#include "objects/document/document_lookups.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "foundation/core/utils/exception/exception.h"

namespace {

// Checks the three Find lookups, which give an index or nullopt, and the two FromString forms,
// which throw a core Exception with id kUnsupportedEnumValue for a name they do not know. Matching
// is exact, so case and a trailing space both make a name unknown.
constexpr int kUnsupportedEnumValue = 1016;

TEST(DocumentLookups, NamesCompareByteForByte) {
  EXPECT_EQ(FindTitleIndex("Seller"), 0);
  EXPECT_EQ(FindTitleIndex("Unknown"), 2);
  EXPECT_EQ(FindTitleIndex("seller"), std::nullopt);
  EXPECT_EQ(FindReplyType("RevocationRequest"), 0);
  EXPECT_EQ(FindReplyType("RejectDocument"), 5);
  EXPECT_EQ(FindReplyType("acceptDocument"), std::nullopt);
  EXPECT_EQ(FindCommentType("RecipientAttachmentComment"), 3);
  EXPECT_EQ(FindCommentType("AttachmentComment "), std::nullopt);
  EXPECT_EQ(TitleIndexFromString("Buyer"), 1);
  EXPECT_EQ(ReplyTypeFromString("AcceptDocument"), 4);

  // The details are the name as given, in UTF-16.
  const std::pair<const char*, std::u16string> unknown[] = {{"buyer", u"buyer"}, {"Продавец", u"Продавец"}};
  // Each unknown name goes through both throwing lookups, and each must throw.
  for (const auto& [name, shown] : unknown) {
    for (const auto lookup : {&TitleIndexFromString, &ReplyTypeFromString}) {
      try {
        lookup(name);
        ADD_FAILURE() << "no error for " << name;
      } catch (const core::utils::exception::Exception& error) {
        EXPECT_EQ(error.GetId(), kUnsupportedEnumValue);
        // The last shown.size() + 1 characters must be a newline and the name: six for "buyer";
        // "Продавец" is 8 UTF-16 units, though 16 bytes in the UTF-8 passed in.
        EXPECT_EQ(error.message.substr(error.message.size() - shown.size() - 1), u"\n" + shown);
      }
    }
  }
}

}  // namespace
