#include "objects/outgoing/content_objects.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "addin/details/errors/com_exception.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"

namespace objects::outgoing {

namespace {

using ContentMaker = ATL::CComPtr<IDispatch> (*)(std::shared_ptr<void> model);

struct ContentObject {
  std::string_view className;
  // Null while the class does not exist.
  ContentMaker make;
};

// One row per line, grouped by family: each class gets its maker when its
// content objects are built.
// clang-format off
constexpr ContentObject kContentObjects[] = {
    {"CInvoiceContent", nullptr},
    {"CInvoiceCorrectionContent", nullptr},
    {"CActSellerContent", nullptr},
    {"CAct552SellerContent", nullptr},

    {"CUtdSellerContent", nullptr},
    {"CUcdSellerContent", nullptr},

    {"CTorg12SellerContent", nullptr},
    {"CTovTorgSellerContent", nullptr},

    {"CDynamicContent", nullptr},
};
// clang-format on

}  // namespace

void ThrowNotYet(std::string_view what) {
  addin::details::errors::ComException error(E_NOTIMPL, addin::errors::E_NOT_IMPLEMETED);
  error.message = core::utils::exception::Exception(addin::errors::E_NOT_IMPLEMETED, what).message;
  throw error;
}

ATL::CComVariant WrapContent(std::string_view className, std::shared_ptr<void> model) {
  ATL::CComVariant content;
  if (!model) return content;
  const auto row = std::find_if(std::begin(kContentObjects), std::end(kContentObjects),
                                [className](const ContentObject& o) { return o.className == className; });
  if (row == std::end(kContentObjects)) throw std::logic_error("no content object " + std::string(className));
  if (!row->make) ThrowNotYet(className);
  content = row->make(std::move(model)).p;
  return content;
}

}  // namespace objects::outgoing
