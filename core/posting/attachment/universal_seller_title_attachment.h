#pragma once

// A seller title of a type the catalogue describes by an XSD: posted under
// the type the host named by its triple, either as bytes the host gave or as
// the service's XML of the representation the host filled.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/posting/attachment/title_attachment.h"
#include "core/posting/attachment/with_content_representation.h"

namespace core::zendra::content::representation::xsd {
class XmlRepresentation;
}

namespace core::zendra::posting::attachment {

class UniversalSellerTitleAttachment
    : public SellerTitleAttachment,
      public WithContentRepresentation<content::representation::xsd::XmlRepresentation> {
 public:
  // The given bytes, posted unchanged; no representation.
  UniversalSellerTitleAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                 std::string fileName, document::description::FlatDocumentTypeInfo type);
  // The representation of the type's first title, for the host to fill; a
  // title without one raises E_EMPTY_CONTENT_REPRESENTATION.
  UniversalSellerTitleAttachment(std::shared_ptr<api::BoxContext> context,
                                 document::description::FlatDocumentTypeInfo type);
  ~UniversalSellerTitleAttachment() override;

  void GenerateContent() override;
  void GenerateContent(std::vector<std::byte>& out) override;
  std::string_view GetType() const override { return "Document"; }
  void ToProto(Zendra::Api::Proto::Events::DocumentAttachment& out) override;

  // Writes the representation's XML as the whole file at `path` (UTF-8);
  // without a representation raises E_EMPTY_CONTENT_REPRESENTATION and
  // touches no file.
  void SaveUserData(std::string_view path) const;

  const document::description::FlatDocumentTypeInfo& GetTypeInfo() const { return typeInfo; }

 private:
  std::vector<std::byte> Generate() const;

  document::description::FlatDocumentTypeInfo typeInfo;
};

}  // namespace core::zendra::posting::attachment
