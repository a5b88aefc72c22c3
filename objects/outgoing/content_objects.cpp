/*
 * Maps a content class name to a maker that wraps a type-erased model in that class's COM object,
 * and hands the result out as a VARIANT. Callers pass the model as shared_ptr<void>. Each table
 * row casts it back to the one model type its class takes, so the name a caller gives and the
 * model it passes must agree; static_pointer_cast does no checking.
 */
#include "objects/outgoing/content_objects.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/content/old/act552_seller_title.h"
#include "core/content/old/act_seller_title.h"
#include "core/content/old/invoice.h"
#include "core/content/old/invoice_correction.h"
#include "core/content/old/torg12_seller_title.h"
#include "core/content/old/tov_torg_seller_title.h"
#include "core/content/representation/xml_representation.h"
#include "objects/content/act552_contents.h"
#include "objects/content/act_contents.h"
#include "objects/content/dynamic_content.h"
#include "objects/content/invoice_content.h"
#include "objects/content/invoice_correction_content.h"
#include "objects/content/torg12_contents.h"
#include "objects/content/tovtorg_contents.h"
#include "objects/content/ucd_seller_content.h"
#include "objects/content/utd_contents.h"

namespace objects::outgoing {

namespace {

using ContentMaker = ATL::CComPtr<IDispatch> (*)(std::shared_ptr<void> model);

// The writable view of class CX over a model of type Model.
template <class CX, class Model>
ATL::CComPtr<IDispatch> WritableTitle(std::shared_ptr<void> model) {
  // The void pointer is moved into the cast, so ownership passes to the wrapper without an extra
  // count. Only the raw interface pointer of Wrap's result is kept, and the returned CComPtr takes
  // its own reference to it.
  return ATL::CComPtr<IDispatch>(CX::Wrap(std::static_pointer_cast<Model>(std::move(model)), false).p);
}

namespace old = core::zendra::content::old;

// A schema-shaped content has no read-only form.
ATL::CComPtr<IDispatch> DynamicContent(std::shared_ptr<void> model) {
  return CDynamicContent::Wrap(
      std::static_pointer_cast<core::zendra::content::representation::xsd::XmlRepresentation>(std::move(model)));
}

// One table row: the name callers pass to WrapContent and the maker it runs. The name views a
// string literal, which lets the array stay constexpr.
struct ContentObject {
  std::string_view className;
  ContentMaker make;
};

// One row per line, grouped by family.
// clang-format off
constexpr ContentObject kContentObjects[] = {
    {"CInvoiceContent", WritableTitle<CInvoiceContent, old::Invoice>},
    {"CInvoiceCorrectionContent", WritableTitle<CInvoiceCorrectionContent, old::InvoiceCorrection>},
    {"CActSellerContent", WritableTitle<CActSellerContent, old::ActSellerTitle>},
    {"CAct552SellerContent", WritableTitle<CAct552SellerContent, old::Act552SellerTitle>},

    {"CUtdSellerContent", WritableTitle<CUtdSellerContent, old::UtdSellerTitle>},
    {"CUcdSellerContent", WritableTitle<CUcdSellerContent, old::UcdSellerTitle>},

    {"CTorg12SellerContent", WritableTitle<CTorg12SellerContent, old::Torg12SellerTitle>},
    {"CTovTorgSellerContent", WritableTitle<CTovTorgSellerContent, old::TovTorgSellerTitle>},

    {"CDynamicContent", DynamicContent},
};
// clang-format on

}  // namespace

ATL::CComVariant WrapContent(std::string_view className, std::shared_ptr<void> model) {
  ATL::CComVariant content;
  // A null model gives VT_EMPTY before the lookup, so even an unknown name does not throw then.
  if (!model) return content;
  // Linear search with an exact, case-sensitive match. For example, "CDynamicContent" stops at the
  // last row and runs DynamicContent.
  const auto row = std::find_if(std::begin(kContentObjects), std::end(kContentObjects),
                                [className](const ContentObject& o) { return o.className == className; });
  if (row == std::end(kContentObjects)) throw std::logic_error("no content object " + std::string(className));
  // Assigning the IDispatch pointer makes the variant VT_DISPATCH with its own reference; the
  // maker's temporary CComPtr then releases its one.
  content = row->make(std::move(model)).p;
  return content;
}

}  // namespace objects::outgoing
