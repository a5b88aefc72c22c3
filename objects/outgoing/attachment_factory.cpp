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

#include "addin/details/errors/com_exception.h"
#include "core/names/document_type_names.h"
#include "core/posting/attachment/metadata_seller_attachments.h"
#include "foundation/errors/errors.h"
#include "objects/outgoing/document_to_send.h"
#include "objects/outgoing/file_documents_to_send.h"
#include "objects/outgoing/legacy_document_to_send.h"

namespace {

using Box = std::shared_ptr<core::zendra::api::BoxContext>;
using Bytes = std::vector<std::byte>;
using namespace core::zendra::posting::attachment;

// The kinds whose title the host fills through a content object. Their
// content model comes with the formalized titles; until then they fail
// loudly, naming what was asked.
constexpr std::array<std::int32_t, 16> kTitleKinds = {1,  13, 14, 15, 19,   20,   41,   45,
                                                      46, 47, 48, 50, 1003, 1004, 1005, 1006};

// The format versions, in the order they are tried.
constexpr std::string_view kAct[] = {"act_05_01_01", "act_05_01_02"};
constexpr std::string_view kRezru[] = {"rezru_05_01_01", "rezru_05_01_02", "rezru_05_02_01"};
constexpr std::string_view kInvoice[] = {"invoice_05_01_01", "invoice_05_01_03", "invoice_05_02_01",
                                         "invoice_05_02_02"};
constexpr std::string_view kInvoiceCorrection[] = {"invoicecor_05_01_03", "invoicecor_05_02_01", "invoicecor_05_02_02"};
constexpr std::string_view kTorg12[] = {"torg12_05_01_01", "torg12_05_01_02"};
constexpr std::string_view kTovTorg[] = {"tovtorg_05_01_02", "tovtorg_05_01_03", "tovtorg_05_01_04",
                                         "tovtorg_05_02_01"};
constexpr std::string_view kUcd[] = {"ucd_05_01_01", "ucd_05_01_02", "ucd_05_01_03", "ucd_05_02_01"};
constexpr std::string_view kUtd[] = {"utd_05_01_02", "utd_05_01_01", "utd_05_01_04", "utd_05_01_05", "utd_05_02_01"};
constexpr std::span<const std::string_view> kFormatVersions[] = {kAct,    kRezru,   kInvoice, kInvoiceCorrection,
                                                                 kTorg12, kTovTorg, kUcd,     kUtd};

// E_NOTIMPL whose description names the kind asked for.
[[noreturn]] void ThrowNotYet(std::string_view kind) {
  addin::details::errors::ComException error(E_NOTIMPL, addin::errors::E_NOT_IMPLEMETED);
  error.message = core::utils::exception::Exception(addin::errors::E_NOT_IMPLEMETED, kind).message;
  throw error;
}

template <class Kind, class CX>
CreatedDocumentToSend MakeFileKind(const Box& box, const Bytes& content) {
  auto attachment = std::make_shared<Kind>(box, content, std::string());
  ATL::CComPtr<IDocumentToSend> object(CX::Wrap(attachment));
  return {std::move(attachment), std::move(object)};
}

CreatedDocumentToSend MakeDocumentOfAnyType(const Box& box, const Bytes& content) {
  auto attachment = std::make_shared<OldUniversalSellerTitleAttachment>(box, content, std::string());
  VARIANT empty;
  VariantInit(&empty);
  ATL::CComPtr<IDocumentToSend> object(CLegacyDocumentToSend::Wrap(empty, attachment));
  return {std::move(attachment), std::move(object)};
}

using FileKindMaker = CreatedDocumentToSend (*)(const Box&, const Bytes&);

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

std::optional<std::int32_t> CDocumentToSend::FindLegacyDocumentType(std::string_view typeName) {
  // Byte for byte: unlike the host's other names, "invoice" is not "Invoice".
  for (const auto& [value, name] : EnumNames<DocumentToSendType>().Rows())
    if (name == typeName) return value;
  return std::nullopt;
}

std::optional<CreatedDocumentToSend> CDocumentToSend::CreateForLegacyType(const Box& box, std::int32_t value, bool,
                                                                          const std::optional<Bytes>& content) {
  if (std::find(kTitleKinds.begin(), kTitleKinds.end(), value) != kTitleKinds.end())
    ThrowNotYet(EnumToString<DocumentToSendType>(value));
  const auto kind = std::find_if(std::begin(kFileKinds), std::end(kFileKinds),
                                 [value](const FileKind& row) { return row.value == value; });
  if (kind == std::end(kFileKinds) || !content) return std::nullopt;
  return kind->make(box, *content);
}

std::optional<CreatedDocumentToSend> CDocumentToSend::CreateForFormatVersion(const Box&, const std::string& typeName,
                                                                             bool, const std::optional<Bytes>&) {
  for (const auto& versions : kFormatVersions)
    if (std::find(versions.begin(), versions.end(), typeName) != versions.end()) ThrowNotYet(typeName);
  return std::nullopt;
}

CreatedDocumentToSend CDocumentToSend::CreateDocumentToSend(const Box& box, const std::string& typeName,
                                                            bool readContent, const std::optional<Bytes>& content) {
  const std::optional<std::int32_t> legacyType = FindLegacyDocumentType(typeName);
  std::optional<CreatedDocumentToSend> created = legacyType
                                                     ? CreateForLegacyType(box, *legacyType, readContent, content)
                                                     : CreateForFormatVersion(box, typeName, readContent, content);
  if (!created) throw core::utils::exception::Exception(addin::errors::E_UNSUPPORTED_DOCUMENT_TYPE);
  return std::move(*created);
}
