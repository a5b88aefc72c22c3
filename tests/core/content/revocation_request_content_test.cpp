// The content of a revocation offer as the service's generation request.

#include <gtest/gtest.h>

#include <string>

#include "core/content/revocation_request_content_representation.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

using core::zendra::content::representation::RevocationRequestContentRepresentation;
namespace invoicing = Zendra::Api::Proto::Invoicing;

// Each call converts into a fresh message, so one conversion's fields cannot reach the next
// assertion.
invoicing::RevocationRequestInfo Converted(const RevocationRequestContentRepresentation& content) {
  invoicing::RevocationRequestInfo message;
  content.ToProto(message);
  return message;
}

TEST(RevocationRequestContent, OnlyAFilledCommentAndANonEmptySignerAreWritten) {
  // A new content already holds a signer and an official, yet it serializes to nothing until a
  // comment or a name is set.
  const auto content = RevocationRequestContentRepresentation::Create();
  ASSERT_TRUE(content->Signer);
  ASSERT_TRUE(content->Signer->Official);
  EXPECT_EQ("", Converted(*content).SerializePartialAsString());

  content->Comment = "отзыв";
  // Clearing after assigning shows that an empty comment is omitted, while a single space still
  // counts as filled.
  content->Comment.clear();
  EXPECT_FALSE(Converted(*content).has_comment());
  content->Comment = " ";
  EXPECT_EQ(" ", Converted(*content).comment());

  // A surname alone is enough for the signer to be written, without a certificate or an INN.
  content->Signer->Official->FullName->SetSurname("Иванов");
  const auto message = Converted(*content);
  ASSERT_TRUE(message.has_signer());
  EXPECT_FALSE(message.signer().has_signercertificate());
  EXPECT_EQ("Иванов", message.signer().signerdetails().surname());
  EXPECT_FALSE(message.signer().signerdetails().has_inn());
}

}  // namespace
