/*
 * Turns a received document's title into a read-only host content object. GetContent finds the
 * kTitleKinds row whose version list holds the document's format version, fetches the title bytes
 * through DocumentOperations, and calls that row's own or buyer reader. A reader either parses the
 * XML with the model's FromXml or passes a copy of the bytes to a BoxContext parser and builds the
 * model from the returned message. Every result goes through WrapModel with the read-only flag and
 * comes back as IDispatch, and GetContentAsync runs the same path on a detached worker.
 */
#include "objects/document/content_loader.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/content/old/act552_buyer_title.h"
#include "core/content/old/act552_seller_title.h"
#include "core/content/old/act_buyer_title.h"
#include "core/content/old/act_seller_title.h"
#include "core/content/old/invoice.h"
#include "core/content/old/invoice_correction.h"
#include "core/content/old/newer_buyer_title.h"
#include "core/content/old/torg12_buyer_title.h"
#include "core/content/old/torg12_seller_title.h"
#include "core/content/old/tov_torg_seller_title.h"
#include "core/content/old/ucd_seller_title.h"
#include "core/content/old/utd_seller_title.h"
#include "foundation/core/utils/detached_worker.h"
#include "objects/content/act552_contents.h"
#include "objects/content/act_contents.h"
#include "objects/content/invoice_content.h"
#include "objects/content/invoice_correction_content.h"
#include "objects/content/torg12_contents.h"
#include "objects/content/tovtorg_contents.h"
#include "objects/content/ucd_seller_content.h"
#include "objects/content/utd_contents.h"
#include "objects/outgoing/format_versions.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace objects::document {

namespace {

namespace old = core::zendra::content::old;
namespace versions = objects::outgoing::format_versions;
using Bytes = std::span<const std::byte>;
using core::zendra::api::BoxContext;

// Every content object made here is read-only; no reader takes the flag as a parameter.
constexpr bool kReadOnly = true;

template <class I>
ATL::CComPtr<IDispatch> AsDispatch(ATL::CComPtr<I> object) {
  ATL::CComPtr<IDispatch> dispatch;
  // A null object stays null, and a failed QueryInterface also leaves the result null instead of
  // throwing.
  if (object) object.QueryInterface(&dispatch);
  return dispatch;
}

template <class CX, class Model>
ATL::CComPtr<IDispatch> WrapModel(std::shared_ptr<Model> model) {
  return AsDispatch(CX::Wrap(std::move(model), kReadOnly));
}

template <class Model, class CX>
ATL::CComPtr<IDispatch> FromXml(BoxContext&, Bytes bytes, std::string_view) {
  // The context and version are unused here, because these titles are parsed locally from the
  // bytes.
  return WrapModel<CX>(std::shared_ptr<Model>(Model::FromXml(bytes.data(), bytes.size())));
}

// The BoxContext parsers take owned bytes, so the span's contents are copied into a new vector.
std::vector<std::byte> CopyOf(Bytes bytes) { return {bytes.begin(), bytes.end()}; }

// The service parses the title into its message (with the version, where
// the parse takes one); the message lives only for this call.
template <auto Parse, class Model, class CX>
ATL::CComPtr<IDispatch> ParsedWithVersion(BoxContext& context, Bytes bytes, std::string_view version) {
  // Parse is a pointer to a BoxContext member function. It is called on the given context with the
  // copied bytes and the document's version.
  const auto message = (context.*Parse)(CopyOf(bytes), version);
  return WrapModel<CX>(std::shared_ptr<Model>(Model::FromProto(message)));
}

template <auto Parse, class Model, class CX>
ATL::CComPtr<IDispatch> Parsed(BoxContext& context, Bytes bytes, std::string_view) {
  // Works like ParsedWithVersion for parsers that take no version; the version argument is
  // dropped.
  const auto message = (context.*Parse)(CopyOf(bytes));
  return WrapModel<CX>(std::shared_ptr<Model>(Model::FromProto(message)));
}

// The reader for a title without a content object always returns null, so GetContent yields null
// after the bytes have been fetched.
ATL::CComPtr<IDispatch> None(BoxContext&, Bytes, std::string_view) { return {}; }

using Reader = ATL::CComPtr<IDispatch> (*)(BoxContext&, Bytes, std::string_view);

// Each row covers one document family: the format versions it holds and the readers for its own
// and buyer titles. Both readers share the Reader signature, so one row can mix local parsing and
// parsing by the service.
struct TitleKinds {
  std::span<const std::string_view> versions;
  Reader own;
  Reader buyer;
};

// In the order the lists are tried. The buyer titles of invoices and
// invoice corrections have no content object; a correction document's buyer
// title is read as a transfer document's.
const TitleKinds kTitleKinds[] = {
    {versions::kAct, FromXml<old::ActSellerTitle, CActSellerContent>, FromXml<old::ActBuyerTitle, CActBuyerContent>},
    {versions::kRezru,
     ParsedWithVersion<&BoxContext::ParseAcceptanceCertificateSellerTitleXml, old::Act552SellerTitle,
                       CAct552SellerContent>,
     ParsedWithVersion<&BoxContext::ParseAcceptanceCertificateBuyerTitleXml, old::Act552BuyerTitle,
                       CAct552BuyerContent>},
    {versions::kInvoice, FromXml<old::Invoice, CInvoiceContent>, None},
    {versions::kInvoiceCorrection, FromXml<old::InvoiceCorrection, CInvoiceCorrectionContent>, None},
    {versions::kTorg12, FromXml<old::Torg12SellerTitle, CTorg12SellerContent>,
     FromXml<old::Torg12BuyerTitle, CTorg12BuyerContent>},
    {versions::kTovTorg,
     ParsedWithVersion<&BoxContext::ParseTorg12SellerTitleXml, old::TovTorgSellerTitle, CTovTorgSellerContent>,
     ParsedWithVersion<&BoxContext::ParseTorg12BuyerTitleXml, old::TovTorgBuyerTitle, CTovTorgBuyerContent>},
    {versions::kUcd,
     ParsedWithVersion<&BoxContext::ParseUniversalCorrectionDocumentSellerTitleXml, old::UcdSellerTitle,
                       CUcdSellerContent>,
     Parsed<&BoxContext::ParseUniversalCorrectionDocumentBuyerTitleXml, old::UtdBuyerTitle, CUtdBuyerContent>},
    {versions::kUtd,
     ParsedWithVersion<&BoxContext::ParseUniversalTransferDocumentSellerTitleXml, old::UtdSellerTitle,
                       CUtdSellerContent>,
     Parsed<&BoxContext::ParseUniversalTransferDocumentBuyerTitleXml, old::UtdBuyerTitle, CUtdBuyerContent>},
};

// Rows are scanned in kTitleKinds order and the first row whose list holds the version wins, so a
// version listed in two rows is read by the earlier one. The result is nullptr when no row holds
// it.
const TitleKinds* FindTitleKinds(std::string_view version) {
  for (const auto& kinds : kTitleKinds)
    if (std::find(kinds.versions.begin(), kinds.versions.end(), version) != kinds.versions.end()) return &kinds;
  return nullptr;
}

// The version text of the document's type record; empty without one.
std::string VersionOf(const core::zendra::document::Document& document) {
  const auto& data = document.GetTypeInfo().GetData();
  // A document without type data gives the empty text, which then goes through the same lookup as
  // any other version.
  return data ? data->Id.version : std::string();
}

}  // namespace

// this->context is used because the parameter has already been moved from; context is declared
// before operations, so it is already set at this point.
ContentLoader::ContentLoader(std::shared_ptr<BoxContext> context) : context(std::move(context)), operations(this->context) {}

ATL::CComPtr<IDispatch> ContentLoader::GetContent(const DocumentPtr& document, int titleKind) {
  const std::string version = VersionOf(*document);
  const TitleKinds* kinds = FindTitleKinds(version);
  // An unknown version returns here, before any content is requested.
  if (!kinds) return {};
  const Bytes bytes = operations.GetContent(document, titleKind);
  // Empty content yields null without calling a reader.
  if (bytes.empty()) return {};
  // Any title kind other than kOwnTitle or kBuyerTitle falls to None; for example, 2 gives null,
  // though the bytes were still fetched above.
  const Reader read = titleKind == kOwnTitle ? kinds->own : titleKind == kBuyerTitle ? kinds->buyer : None;
  return read(*context, bytes, version);
}

void ContentLoader::GetContentAsync(DocumentPtr document, int titleKind, Completion completion) const {
  core::utils::RunDetached<ATL::CComPtr<IDispatch>>(
      [loader = *this, document = std::move(document), titleKind]() mutable {
        return loader.GetContent(document, titleKind);
      },
      std::move(completion), ATL::CComPtr<IDispatch>());
}

}  // namespace objects::document
