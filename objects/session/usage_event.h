#pragma once

// The usage event of a view's member that counts its calls: a box-context
// event sent to the statistics topic before the member's work, so that a
// failing call is counted too.

#include <memory>
#include <string_view>

namespace core::zendra::api {
class BoxContext;
}

void SendBoxContextEvent(std::string_view category, std::string_view action,
                         const std::shared_ptr<core::zendra::api::BoxContext>& context);
