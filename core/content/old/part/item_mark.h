#pragma once

// What a line of a transfer document transfers.

#include <cstdint>

namespace core::zendra::content::old::part {

namespace ItemMark {
enum Code : std::int32_t {
  NotSpecified = 0,
  Property = 1,
  Job = 2,
  Service = 3,
  PropertyRights = 4,
  Other = 5,
};
}  // namespace ItemMark

}  // namespace core::zendra::content::old::part
