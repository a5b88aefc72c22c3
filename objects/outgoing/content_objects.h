#pragma once

// The content objects the documents to send hand out over their attachment's
// title model or XSD representation, looked up by class name in one table.

#include <memory>
#include <string_view>

#include "addin/details/com_class_base.h"

namespace objects::outgoing {

// VT_EMPTY without a model; otherwise the writable content object of class
// `className` over it, as VT_DISPATCH.
ATL::CComVariant WrapContent(std::string_view className, std::shared_ptr<void> model);

}  // namespace objects::outgoing
