/*
 * Builds the seller-title attachments that hold a content model. Each constructor either starts
 * from an empty model or, when asked to read, turns the given bytes into a model. GenerateContent
 * turns that model back into XML: it creates a protobuf message in an arena, sets the seller's box
 * from the context's box and the buyer's from buyerBoxId, and lets the model fill the rest. It
 * then hands the message to the BoxContext generator for its family. The macro-built kinds only
 * fix the SellerTitleKind passed to their family, while the last four kinds pair their own model
 * with their own parse and generate calls.
 */
#include "core/posting/attachment/model_seller_title_attachments.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/content/message_arena.h"
#include "core/content/old/act552_seller_title.h"
#include "core/content/old/act_seller_title.h"
#include "core/content/old/invoice.h"
#include "core/content/old/invoice_correction.h"
#include "core/content/old/torg12_seller_title.h"
#include "core/content/old/tov_torg_seller_title.h"
#include "core/content/old/ucd_seller_title.h"
#include "core/content/old/utd_seller_title.h"
#include "core/domain/box/box.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::posting::attachment {

namespace old = content::old;

namespace {

// The seller's box id is the id text of the box the context holds, and it is the seller box id in
// each generated message of this file.
const std::string& BoxIdOf(const api::BoxContext& context) { return context.GetBox()->GetBoxId().Text(); }

// The seller's and the buyer's organization are created and given the boxes
// before the model writes the message: a box id the model holds wins.
template <typename Message>
void FillBoxesFirst(Message& message, const api::BoxContext& context, const std::string& buyerBoxId) {
  message.mutable_seller()->set_boxid(BoxIdOf(context));
  message.mutable_buyer()->set_boxid(buyerBoxId);
}

// Turns a model that a factory returns as a unique_ptr into the shared_ptr the base constructor
// takes. Ownership of the pointer moves, so the model object itself is not copied.
template <typename T>
std::shared_ptr<T> Shared(std::unique_ptr<T> model) {
  return std::shared_ptr<T>(std::move(model));
}

}  // namespace

// Invoices.

InvoiceFamilyAttachment::InvoiceFamilyAttachment(std::shared_ptr<api::BoxContext> context,
                                                 const SellerTitleKind& kind, std::string_view version)
    : ModelSellerTitleAttachment(std::move(context), kind, version, std::make_shared<old::Invoice>()),
      invoiceType(kind.typeNamedId) {}

// With read set, the given bytes are parsed locally into a model. With read false no model is set,
// so the argument-less GenerateContent returns at once and the bytes are posted as the host gave
// them.
InvoiceFamilyAttachment::InvoiceFamilyAttachment(std::shared_ptr<api::BoxContext> context,
                                                 std::vector<std::byte> content, std::string fileName, bool read,
                                                 const SellerTitleKind& kind, std::string_view version)
    : ModelSellerTitleAttachment(std::move(context), std::move(content), std::move(fileName), kind, version),
      invoiceType(kind.typeNamedId) {
  if (read) SetRepresentation(old::Invoice::FromXml(GetContent().data(), GetContent().size()));
}

// The message lives in the arena and is freed when the method returns, so only the XML bytes
// outlive it. The invoice generator is given the kind's type name rather than a version, e.g.
// "InvoiceRevision" for InvoiceRevisionSellerAttachment.
void InvoiceFamilyAttachment::GenerateContent(std::vector<std::byte>& out) {
  content::MessageArena arena;
  auto& message = arena.Create<Zendra::Api::Proto::Invoicing::InvoiceInfo>();
  FillBoxesFirst(message, *GetContext(), buyerBoxId);
  GetRepresentation()->ToProto(message);
  out = GetContext()->GenerateInvoiceXml(message, invoiceType);
}

// Starts from the empty model that InvoiceCorrection::Create returns; it goes to the base without
// Shared, so its result converts to the shared model as it stands.
InvoiceCorrectionFamilyAttachment::InvoiceCorrectionFamilyAttachment(std::shared_ptr<api::BoxContext> context,
                                                                     const SellerTitleKind& kind,
                                                                     std::string_view version)
    : ModelSellerTitleAttachment(std::move(context), kind, version, old::InvoiceCorrection::Create()),
      invoiceType(kind.typeNamedId) {}

// Same read rule as the invoice family: a local parse when read is set, no model otherwise.
InvoiceCorrectionFamilyAttachment::InvoiceCorrectionFamilyAttachment(std::shared_ptr<api::BoxContext> context,
                                                                     std::vector<std::byte> content,
                                                                     std::string fileName, bool read,
                                                                     const SellerTitleKind& kind,
                                                                     std::string_view version)
    : ModelSellerTitleAttachment(std::move(context), std::move(content), std::move(fileName), kind, version),
      invoiceType(kind.typeNamedId) {
  if (read) SetRepresentation(old::InvoiceCorrection::FromXml(GetContent().data(), GetContent().size()));
}

// Same steps as for invoices, with the correction message and generator; invoiceType is again the
// type name, e.g. "InvoiceCorrectionRevision".
void InvoiceCorrectionFamilyAttachment::GenerateContent(std::vector<std::byte>& out) {
  content::MessageArena arena;
  auto& message = arena.Create<Zendra::Api::Proto::Invoicing::InvoiceCorrectionInfo>();
  FillBoxesFirst(message, *GetContext(), buyerBoxId);
  GetRepresentation()->ToProto(message);
  out = GetContext()->GenerateInvoiceCorrectionXml(message, invoiceType);
}

// The universal documents: the service reads given XML for the model.

UtdFamilyAttachment::UtdFamilyAttachment(std::shared_ptr<api::BoxContext> context, const SellerTitleKind& kind,
                                         std::string_view version)
    : ModelSellerTitleAttachment(std::move(context), kind, version, Shared(old::UtdSellerTitle::Create())) {}

// Reading goes through the context: it parses the bytes under the stored version into a proto
// message, and the model is built from that message. A read therefore calls the service, unlike
// the invoice families.
UtdFamilyAttachment::UtdFamilyAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                         std::string fileName, bool read, const SellerTitleKind& kind,
                                         std::string_view version)
    : ModelSellerTitleAttachment(std::move(context), std::move(content), std::move(fileName), kind, version) {
  if (read)
    SetRepresentation(Shared(old::UtdSellerTitle::FromProto(
        GetContext()->ParseUniversalTransferDocumentSellerTitleXml(GetContentBytes(), GetVersion()))));
}

// This generator takes the stored version instead of a type name, so e.g.
// UniversalTransferDocumentSellerAttachment made with an empty version generates with
// "utd_05_01_05".
void UtdFamilyAttachment::GenerateContent(std::vector<std::byte>& out) {
  content::MessageArena arena;
  auto& message = arena.Create<Zendra::Api::Proto::Invoicing::UniversalTransferDocumentSellerTitleInfo>();
  FillBoxesFirst(message, *GetContext(), buyerBoxId);
  GetRepresentation()->ToProto(message);
  out = GetContext()->GenerateUniversalTransferDocumentXmlForSeller(message, GetVersion());
}

UcdFamilyAttachment::UcdFamilyAttachment(std::shared_ptr<api::BoxContext> context, const SellerTitleKind& kind,
                                         std::string_view version)
    : ModelSellerTitleAttachment(std::move(context), kind, version, Shared(old::UcdSellerTitle::Create())) {}

// Read through the context's correction-document parser under the stored version, as for the
// transfer document.
UcdFamilyAttachment::UcdFamilyAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                         std::string fileName, bool read, const SellerTitleKind& kind,
                                         std::string_view version)
    : ModelSellerTitleAttachment(std::move(context), std::move(content), std::move(fileName), kind, version) {
  if (read)
    SetRepresentation(Shared(old::UcdSellerTitle::FromProto(
        GetContext()->ParseUniversalCorrectionDocumentSellerTitleXml(GetContentBytes(), GetVersion()))));
}

// Correction message and generator, given the stored version, which is "ucd_05_01_03" when none
// was given.
void UcdFamilyAttachment::GenerateContent(std::vector<std::byte>& out) {
  content::MessageArena arena;
  auto& message = arena.Create<Zendra::Api::Proto::Invoicing::UniversalCorrectionDocumentSellerTitleInfo>();
  FillBoxesFirst(message, *GetContext(), buyerBoxId);
  GetRepresentation()->ToProto(message);
  out = GetContext()->GenerateUniversalCorrectionDocumentXmlForSeller(message, GetVersion());
}

// Defines both constructors of each kind, building SellerTitleKind from the trailing arguments in
// field order: type name, function, default version and, when a fourth is given, fixedVersion.
// When the fourth is omitted, fixedVersion stays false.
#define ZENDRA_MODEL_KIND(Class, Family, ...)                                                                   \
  Class::Class(std::shared_ptr<api::BoxContext> context, std::string_view version)                             \
      : Family(std::move(context), SellerTitleKind{__VA_ARGS__}, version) {}                                    \
  Class::Class(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content, std::string fileName,  \
               bool read, std::string_view version)                                                             \
      : Family(std::move(context), std::move(content), std::move(fileName), read, SellerTitleKind{__VA_ARGS__}, \
               version) {}

// Worked case: InvoiceCorrectionSellerAttachment passes true, so StoredVersion yields
// "invoicecor_05_02_02" even for version "x". InvoiceCorrectionRevisionSellerAttachment omits it,
// so "x" is stored and only an empty version falls back. A type name can recur across families, as
// "Invoice" does here and for InvoiceUtdSellerAttachment; the family and the default version tell
// the two apart.
ZENDRA_MODEL_KIND(InvoiceSellerAttachment, InvoiceFamilyAttachment, "Invoice", "default", "invoice_05_02_02")
ZENDRA_MODEL_KIND(InvoiceRevisionSellerAttachment, InvoiceFamilyAttachment, "InvoiceRevision", "default",
                  "invoice_05_02_02")
ZENDRA_MODEL_KIND(InvoiceCorrectionSellerAttachment, InvoiceCorrectionFamilyAttachment, "InvoiceCorrection",
                  "default", "invoicecor_05_02_02", true)
ZENDRA_MODEL_KIND(InvoiceCorrectionRevisionSellerAttachment, InvoiceCorrectionFamilyAttachment,
                  "InvoiceCorrectionRevision", "default", "invoicecor_05_02_02")
ZENDRA_MODEL_KIND(InvoiceUtdSellerAttachment, UtdFamilyAttachment, "Invoice", "default", "utd_05_01_05")
ZENDRA_MODEL_KIND(UniversalTransferDocumentSellerAttachment, UtdFamilyAttachment, "UniversalTransferDocument", "",
                  "utd_05_01_05")
ZENDRA_MODEL_KIND(UniversalTransferDocumentRevisionSellerAttachment, UtdFamilyAttachment,
                  "UniversalTransferDocumentRevision", "", "utd_05_01_05")
ZENDRA_MODEL_KIND(XmlAcceptanceCertificateUtdSellerAttachment, UtdFamilyAttachment, "XmlAcceptanceCertificate",
                  "default", "utd_05_01_05")
ZENDRA_MODEL_KIND(XmlTorg12UtdSellerAttachment, UtdFamilyAttachment, "XmlTorg12", "default", "utd_05_01_05")
ZENDRA_MODEL_KIND(InvoiceUcdSellerAttachment, UcdFamilyAttachment, "InvoiceCorrection", "default", "ucd_05_01_03")
ZENDRA_MODEL_KIND(UniversalCorrectionDocumentSellerAttachment, UcdFamilyAttachment, "UniversalCorrectionDocument", "",
                  "ucd_05_01_03")
ZENDRA_MODEL_KIND(UniversalCorrectionDocumentRevisionSellerAttachment, UcdFamilyAttachment,
                  "UniversalCorrectionDocumentRevision", "", "ucd_05_01_03")
#undef ZENDRA_MODEL_KIND

// The four kinds of their own family.

namespace {
// Two pairs share a type name and function and differ only in default version: "XmlTorg12" for
// kTovTorg and kXmlTorg12, and "XmlAcceptanceCertificate" for kRezru and kXmlAct. None sets
// fixedVersion, so a non-empty version from the host is stored in place of these defaults.
constexpr SellerTitleKind kTovTorg{"XmlTorg12", "default", "tovtorg_05_01_04"};
constexpr SellerTitleKind kRezru{"XmlAcceptanceCertificate", "default", "rezru_05_01_02"};
constexpr SellerTitleKind kXmlAct{"XmlAcceptanceCertificate", "default", "act_05_01_02"};
constexpr SellerTitleKind kXmlTorg12{"XmlTorg12", "default", "torg12_05_01_02"};
}  // namespace

TovTorgSellerAttachment::TovTorgSellerAttachment(std::shared_ptr<api::BoxContext> context, std::string_view version)
    : ModelSellerTitleAttachment(std::move(context), kTovTorg, version, Shared(old::TovTorgSellerTitle::Create())) {}

// Read through the context's Torg12 seller-title parser under the stored version;
// TovTorgSellerTitle::FromProto then builds the model.
TovTorgSellerAttachment::TovTorgSellerAttachment(std::shared_ptr<api::BoxContext> context,
                                                 std::vector<std::byte> content, std::string fileName, bool read,
                                                 std::string_view version)
    : ModelSellerTitleAttachment(std::move(context), std::move(content), std::move(fileName), kTovTorg, version) {
  if (read)
    SetRepresentation(Shared(old::TovTorgSellerTitle::FromProto(
        GetContext()->ParseTorg12SellerTitleXml(GetContentBytes(), GetVersion()))));
}

// Generates with the stored version, which is "tovtorg_05_01_04" when none was given.
void TovTorgSellerAttachment::GenerateContent(std::vector<std::byte>& out) {
  content::MessageArena arena;
  auto& message = arena.Create<Zendra::Api::Proto::Invoicing::TovTorgSellerTitleInfo>();
  FillBoxesFirst(message, *GetContext(), buyerBoxId);
  GetRepresentation()->ToProto(message);
  out = GetContext()->GenerateTovTorgXmlForSeller(message, GetVersion());
}

RezruSellerAttachment::RezruSellerAttachment(std::shared_ptr<api::BoxContext> context, std::string_view version)
    : ModelSellerTitleAttachment(std::move(context), kRezru, version, std::make_shared<old::Act552SellerTitle>()) {}

RezruSellerAttachment::RezruSellerAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content,
                                             std::string fileName, bool read, std::string_view version)
    : ModelSellerTitleAttachment(std::move(context), std::move(content), std::move(fileName), kRezru, version) {
  // Parsed by the context's acceptance-certificate parser, with the model built as an
  // Act552SellerTitle.
  if (read)
    SetRepresentation(Shared(old::Act552SellerTitle::FromProto(
        GetContext()->ParseAcceptanceCertificateSellerTitleXml(GetContentBytes(), GetVersion()))));
}

// Uses the 552 message and generator with the stored version, "rezru_05_01_02" by default.
void RezruSellerAttachment::GenerateContent(std::vector<std::byte>& out) {
  content::MessageArena arena;
  auto& message = arena.Create<Zendra::Api::Proto::Invoicing::AcceptanceCertificate552SellerTitleInfo>();
  FillBoxesFirst(message, *GetContext(), buyerBoxId);
  GetRepresentation()->ToProto(message);
  out = GetContext()->GenerateAcceptanceCertificate552XmlForSeller(message, GetVersion());
}

XmlAcceptanceCertificateSellerAttachment::XmlAcceptanceCertificateSellerAttachment(
    std::shared_ptr<api::BoxContext> context, std::string_view version)
    : ModelSellerTitleAttachment(std::move(context), kXmlAct, version, std::make_shared<old::ActSellerTitle>()) {}

XmlAcceptanceCertificateSellerAttachment::XmlAcceptanceCertificateSellerAttachment(
    std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content, std::string fileName, bool read,
    std::string_view version)
    : ModelSellerTitleAttachment(std::move(context), std::move(content), std::move(fileName), kXmlAct, version) {
  // Parsed locally from the bytes, like the invoice families, not through the context.
  if (read) SetRepresentation(Shared(old::ActSellerTitle::FromXml(GetContent().data(), GetContent().size())));
}

// The generator gets the literal "act_05_01_02", which is the same text as kXmlAct's default. A
// different version stored for this kind therefore does not reach the XML.
void XmlAcceptanceCertificateSellerAttachment::GenerateContent(std::vector<std::byte>& out) {
  content::MessageArena arena;
  auto& message = arena.Create<Zendra::Api::Proto::Invoicing::AcceptanceCertificateSellerTitleInfo>();
  GetRepresentation()->ToProto(message);
  message.mutable_seller()->set_boxid(BoxIdOf(*GetContext()));
  message.mutable_buyer()->set_boxid(buyerBoxId);
  out = GetContext()->GenerateAcceptanceCertificateXmlForSeller(message, "act_05_01_02");
}

XmlTorg12SellerAttachment::XmlTorg12SellerAttachment(std::shared_ptr<api::BoxContext> context,
                                                     std::string_view version)
    : ModelSellerTitleAttachment(std::move(context), kXmlTorg12, version, Shared(old::Torg12SellerTitle::Create())) {}

XmlTorg12SellerAttachment::XmlTorg12SellerAttachment(std::shared_ptr<api::BoxContext> context,
                                                     std::vector<std::byte> content, std::string fileName, bool read,
                                                     std::string_view version)
    : ModelSellerTitleAttachment(std::move(context), std::move(content), std::move(fileName), kXmlTorg12, version) {
  if (read) SetRepresentation(Shared(old::Torg12SellerTitle::FromXml(GetContent().data(), GetContent().size())));
}

// Same order as the acceptance certificate, but the boxes go into sellerparticipant and
// buyerparticipant. The generator gets "torg12_05_01_02", which is kXmlTorg12's default.
void XmlTorg12SellerAttachment::GenerateContent(std::vector<std::byte>& out) {
  content::MessageArena arena;
  auto& message = arena.Create<Zendra::Api::Proto::Invoicing::Torg12SellerTitleInfo>();
  GetRepresentation()->ToProto(message);
  message.mutable_sellerparticipant()->set_boxid(BoxIdOf(*GetContext()));
  message.mutable_buyerparticipant()->set_boxid(buyerBoxId);
  out = GetContext()->GenerateTorg12XmlForSeller(message, "torg12_05_01_02");
}

}  // namespace core::zendra::posting::attachment
