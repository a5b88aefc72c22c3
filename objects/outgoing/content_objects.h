#pragma once

// The content objects the documents to send hand out over their attachment's
// title model or XSD representation, looked up by class name in one table.
// A class whose object cannot be made yet fails with E_NOTIMPL naming it, so
// that nothing half-made reaches the host.

#include <memory>
#include <string_view>

#include "addin/details/com_class_base.h"

namespace objects::outgoing {

// VT_EMPTY without a model; otherwise the writable content object of class
// `className` over it, as VT_DISPATCH.
ATL::CComVariant WrapContent(std::string_view className, std::shared_ptr<void> model);

// E_NOTIMPL whose description names `what`.
[[noreturn]] void ThrowNotYet(std::string_view what);

}  // namespace objects::outgoing
