#pragma once

// The recipient's (buyer's) title of a formalized document of the box: the
// second title of the document's type, filled by the host through a form or
// loaded as ready bytes, then signed and added to the document's message.

#include <cstddef>
#include <memory>
#include <vector>

#include "core/posting/attachment/patch_attachment.h"
#include "core/posting/attachment/title_attachment.h"
#include "core/posting/attachment/with_content_representation.h"

namespace core::zendra::content::representation::xsd {
class XmlRepresentation;
}
namespace core::zendra::document {
class Document;
}

namespace core::zendra::posting::attachment {

class BuyerTitleAttachment : public TitleAttachment, public PatchAttachment {
 public:
  // The type record of the document's second title, its test flag and
  // workflow id; std::out_of_range when the type has no second title.
  BuyerTitleAttachment(std::shared_ptr<api::BoxContext> context, const document::Document& document);
  ~BuyerTitleAttachment() override;

  // Appends a RecipientTitles element. The receipt wish and the content are
  // settled first, so a title that cannot be posted leaves no element.
  void ToProto(Zendra::Api::Proto::Events::MessagePatchToPost* patch) override;

  // What the workflow makes of the host's NeedReceipt: its title receipt
  // behaviour for the recipient is 1 (never), 2 (the host's wish) or 3
  // (always); any other value raises E_UNSUPPORTED_PARAMETER.
  bool GetNeedReceiptToPost() const;
};

class UniversalBuyerTitleAttachment
    : public BuyerTitleAttachment,
      public WithContentRepresentation<content::representation::xsd::XmlRepresentation> {
 public:
  // The form is a new one built from the title's schema, or none when the
  // title has no schema (the host then loads the bytes).
  UniversalBuyerTitleAttachment(std::shared_ptr<api::BoxContext> context, const document::Document& document);
  ~UniversalBuyerTitleAttachment() override;

  // With a form, replaces the content by the service's XML of it; without
  // one, leaves the content as it is.
  void GenerateContent() override;
  // The service's XML of the form, stored nowhere; empty without a form.
  void GenerateContent(std::vector<std::byte>& out) override;

 private:
  std::vector<std::byte> Generate() const;
};

}  // namespace core::zendra::posting::attachment
