#pragma once

#include <cstddef>
#include <memory>
#include <pugixml.hpp>

namespace core::zendra::content {

namespace old::part {
class InvoiceCorrectionItem;
}

// A new line of an invoice correction from its "СведТов" element: the
// values before and after ("...До", "...После") through the value parts'
// setters, the differences ("...Увел", "...Ум") and the additional infos.
// The line is subscribed to nothing, so reading it publishes to nobody.
// Number and converter errors propagate.
std::shared_ptr<old::part::InvoiceCorrectionItem> ReadInvoiceCorrectionItem(const pugi::xml_node& node,
                                                                            const char* encoding,
                                                                            std::size_t encodingLength);

}  // namespace core::zendra::content
