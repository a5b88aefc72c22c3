// The attachment factory: binds the host's type names and title format
// versions to attachment kinds and their document classes.

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/names/document_type_names.h"
#include "core/posting/attachment/metadata_seller_attachments.h"
#include "core/posting/attachment/model_seller_title_attachments.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "objects/outgoing/document_to_send.h"
#include "objects/outgoing/content_objects.h"
#include "objects/outgoing/file_documents_to_send.h"
#include "objects/outgoing/format_versions.h"
#include "objects/outgoing/legacy_document_to_send.h"
#include "objects/outgoing/title_documents_to_send.h"

namespace {

using Box = std::shared_ptr<core::zendra::api::BoxContext>;
using Bytes = std::vector<std::byte>;
using namespace core::zendra::posting::attachment;

// A title kind over the given bytes (read into its model or not), or over a
// new empty model without bytes. An empty version is the kind's default.
template <class Kind>
std::shared_ptr<Kind> MakeTitle(const Box& box, bool readContent, const std::optional<Bytes>& content,
                                std::string_view version) {
  // With bytes, the kind gets them, an empty string, `readContent` and the version. Without bytes,
  // it gets only the box and the version, so `readContent` has no effect when `content` is empty.
  return content ? std::make_shared<Kind>(box, *content, std::string(), readContent, version)
                 : std::make_shared<Kind>(box, version);
}

// Always uses an empty version, which is the kind's default. The attachment is passed to
// `CX::Wrap`, and both are returned together so the caller holds the attachment and the object
// made over it.
template <class Kind, class CX>
CreatedDocumentToSend MakeTitleKind(const Box& box, bool readContent, const std::optional<Bytes>& content) {
  auto attachment = MakeTitle<Kind>(box, readContent, content, {});
  ATL::CComPtr<IDocumentToSend> object(CX::Wrap(attachment));
  return {std::move(attachment), std::move(object)};
}

using TitleKindMaker = CreatedDocumentToSend (*)(const Box&, bool, const std::optional<Bytes>&);

// One row of the legacy title table: the type number `CreateForLegacyType` looks for, and the
// maker that builds it.
struct TitleKind {
  std::int32_t value;
  TitleKindMaker make;
};

// The kinds whose title the host can fill through a content object.
constexpr TitleKind kTitleKinds[] = {
    {1, MakeTitleKind<InvoiceSellerAttachment, CInvoiceToSend>},
    {13, MakeTitleKind<InvoiceRevisionSellerAttachment, CInvoiceRevisionToSend>},
    {14, MakeTitleKind<InvoiceCorrectionSellerAttachment, CInvoiceCorrectionToSend>},
    {15, MakeTitleKind<InvoiceCorrectionRevisionSellerAttachment, CInvoiceCorrectionRevisionToSend>},
    {19, MakeTitleKind<XmlTorg12SellerAttachment, CXmlTorg12ToSend>},
    {20, MakeTitleKind<XmlAcceptanceCertificateSellerAttachment, CXmlActToSend>},
    {41, MakeTitleKind<UniversalTransferDocumentSellerAttachment, CUtdToSend>},
    {45, MakeTitleKind<UniversalTransferDocumentRevisionSellerAttachment, CUtdToSend>},
    {46, MakeTitleKind<UniversalCorrectionDocumentSellerAttachment, CUcdToSend>},
    {47, MakeTitleKind<UniversalCorrectionDocumentRevisionSellerAttachment, CUcdToSend>},
    {48, MakeTitleKind<TovTorgSellerAttachment, CTovTorgToSend>},
    {50, MakeTitleKind<RezruSellerAttachment, CXmlAct552ToSend>},
    {1003, MakeTitleKind<XmlTorg12UtdSellerAttachment, CUtdToSend>},
    {1004, MakeTitleKind<XmlAcceptanceCertificateUtdSellerAttachment, CUtdToSend>},
    {1005, MakeTitleKind<InvoiceUtdSellerAttachment, CUtdToSend>},
    {1006, MakeTitleKind<InvoiceUcdSellerAttachment, CUcdToSend>},
};

// A title kind made for a format version, handed out as a legacy document
// with the content object of class `contentClass` over its model.
template <class Kind>
CreatedDocumentToSend MakeVersionKind(const Box& box, bool readContent, const std::optional<Bytes>& content,
                                      std::string_view version, std::string_view contentClass) {
  // The version is passed through, so the model is made for the same format version the host
  // named.
  auto attachment = MakeTitle<Kind>(box, readContent, content, version);
  ATL::CComVariant model = objects::outgoing::WrapContent(contentClass, attachment->GetRepresentation());
  // `VariantCopy` gives `moved` a reference of its own to the content object, separate from the
  // one `model` releases when it leaves scope.
  VARIANT moved;
  VariantInit(&moved);
  VariantCopy(&moved, &model);
  ATL::CComPtr<IDocumentToSend> object(CLegacyDocumentToSend::Wrap(moved, attachment));
  return {std::move(attachment), std::move(object)};
}

using VersionKindMaker = CreatedDocumentToSend (*)(const Box&, bool, const std::optional<Bytes>&, std::string_view,
                                                   std::string_view);

// The format versions, in the order they are tried.
using objects::outgoing::format_versions::kAct;
using objects::outgoing::format_versions::kInvoice;
using objects::outgoing::format_versions::kInvoiceCorrection;
using objects::outgoing::format_versions::kRezru;
using objects::outgoing::format_versions::kTorg12;
using objects::outgoing::format_versions::kTovTorg;
using objects::outgoing::format_versions::kUcd;
using objects::outgoing::format_versions::kUtd;

// `versions` holds the format-version names for one kind; a type name must equal one of them
// exactly. `contentClass` names the content object wrapped over the model.
struct VersionKind {
  std::span<const std::string_view> versions;
  VersionKindMaker make;
  std::string_view contentClass;
};

// Searched front to back, and the first row whose versions hold the name wins. A name listed under
// two kinds would go to the earlier row.
constexpr VersionKind kVersionKinds[] = {
    {kAct, MakeVersionKind<XmlAcceptanceCertificateSellerAttachment>, "CActSellerContent"},
    {kRezru, MakeVersionKind<RezruSellerAttachment>, "CAct552SellerContent"},
    {kInvoice, MakeVersionKind<InvoiceSellerAttachment>, "CInvoiceContent"},
    {kInvoiceCorrection, MakeVersionKind<InvoiceCorrectionSellerAttachment>, "CInvoiceCorrectionContent"},
    {kTorg12, MakeVersionKind<XmlTorg12SellerAttachment>, "CTorg12SellerContent"},
    {kTovTorg, MakeVersionKind<TovTorgSellerAttachment>, "CTovTorgSellerContent"},
    {kUcd, MakeVersionKind<UniversalCorrectionDocumentSellerAttachment>, "CUcdSellerContent"},
    {kUtd, MakeVersionKind<UniversalTransferDocumentSellerAttachment>, "CUtdSellerContent"},
};

// File kinds always need bytes. They are built from the box, the bytes and an empty string, with
// no version and no `readContent`.
template <class Kind, class CX>
CreatedDocumentToSend MakeFileKind(const Box& box, const Bytes& content) {
  auto attachment = std::make_shared<Kind>(box, content, std::string());
  ATL::CComPtr<IDocumentToSend> object(CX::Wrap(attachment));
  return {std::move(attachment), std::move(object)};
}

// The bytes go into an `OldUniversalSellerTitleAttachment`. It is handed out as a legacy document
// whose content is an empty VARIANT, so it carries no model for the host to fill.
CreatedDocumentToSend MakeDocumentOfAnyType(const Box& box, const Bytes& content) {
  auto attachment = std::make_shared<OldUniversalSellerTitleAttachment>(box, content, std::string());
  VARIANT empty;
  VariantInit(&empty);
  ATL::CComPtr<IDocumentToSend> object(CLegacyDocumentToSend::Wrap(empty, attachment));
  return {std::move(attachment), std::move(object)};
}

using FileKindMaker = CreatedDocumentToSend (*)(const Box&, const Bytes&);

// One row of the file table: the legacy type number and the maker that needs bytes.
struct FileKind {
  std::int32_t value;
  FileKindMaker make;
};

// The kinds posted as the given file, with their header values as metadata.
constexpr FileKind kFileKinds[] = {
    {0, MakeFileKind<NonformalizedSellerAttachment, CNonformalizedDocumentToSend>},
    {12, MakeFileKind<Torg12SellerAttachment, CTorg12ToSend>},
    {16, MakeFileKind<AccetanceCertificateSellerAttachment, CActToSend>},
    {18, MakeFileKind<ProformaInvoiceSellerAttachment, CProformaInvoiceToSend>},
    {30, MakeFileKind<PriceListAgreementSellerAttachment, CPriceListAgreementToSend>},
    {34, MakeFileKind<CertificateRegistrySellerAttachment, CCertificateRegistryToSend>},
    {35, MakeFileKind<ReconciliationActSellerAttachment, CReconciliationActToSend>},
    {36, MakeFileKind<ContractSellerAttachment, CContractToSend>},
    {38, MakeFileKind<ServiceDetailsSellerAttachment, CServiceDetailsToSend>},
    {68, MakeDocumentOfAnyType},
};

}  // namespace

// A linear pass over the enum's rows, returning the first row whose name matches. An unknown name
// gives nullopt, which `CreateDocumentToSend` then treats as a format version name.
std::optional<std::int32_t> CDocumentToSend::FindLegacyDocumentType(std::string_view typeName) {
  // Byte for byte: unlike the host's other names, "invoice" is not "Invoice".
  for (const auto& [value, name] : EnumNames<DocumentToSendType>().Rows())
    if (name == typeName) return value;
  return std::nullopt;
}

// Title kinds are checked first and succeed with or without bytes. A number found only among file
// kinds needs bytes. For example, 12 with no content returns nullopt, and `CreateDocumentToSend`
// turns that into `E_UNSUPPORTED_DOCUMENT_TYPE`.
std::optional<CreatedDocumentToSend> CDocumentToSend::CreateForLegacyType(const Box& box, std::int32_t value,
                                                                          bool readContent,
                                                                          const std::optional<Bytes>& content) {
  const auto title = std::find_if(std::begin(kTitleKinds), std::end(kTitleKinds),
                                  [value](const TitleKind& row) { return row.value == value; });
  if (title != std::end(kTitleKinds)) return title->make(box, readContent, content);
  const auto kind = std::find_if(std::begin(kFileKinds), std::end(kFileKinds),
                                 [value](const FileKind& row) { return row.value == value; });
  // A number in neither table and a file kind without bytes end the same way.
  if (kind == std::end(kFileKinds) || !content) return std::nullopt;
  return kind->make(box, *content);
}

// The type name itself is the version given to the maker. It is compared exactly against each
// row's list, in table order.
std::optional<CreatedDocumentToSend> CDocumentToSend::CreateForFormatVersion(const Box& box,
                                                                             const std::string& typeName,
                                                                             bool readContent,
                                                                             const std::optional<Bytes>& content) {
  for (const auto& kind : kVersionKinds)
    if (std::find(kind.versions.begin(), kind.versions.end(), typeName) != kind.versions.end())
      return kind.make(box, readContent, content, typeName, kind.contentClass);
  return std::nullopt;
}

// The name is tried as a legacy type name first. Only a name that is not one is looked up as a
// format version. A legacy name whose creation fails never falls back to the format versions.
CreatedDocumentToSend CDocumentToSend::CreateDocumentToSend(const Box& box, const std::string& typeName,
                                                            bool readContent, const std::optional<Bytes>& content) {
  const std::optional<std::int32_t> legacyType = FindLegacyDocumentType(typeName);
  std::optional<CreatedDocumentToSend> created = legacyType
                                                     ? CreateForLegacyType(box, *legacyType, readContent, content)
                                                     : CreateForFormatVersion(box, typeName, readContent, content);
  // Both lookups report failure as nullopt, so this is the one place an unsupported type or
  // missing bytes becomes an error.
  if (!created) throw core::utils::exception::Exception(addin::errors::E_UNSUPPORTED_DOCUMENT_TYPE);
  // Moves the attachment pointer and the object out of the optional, so no extra references are
  // taken.
  return std::move(*created);
}
