#pragma once

// The interface id of a COM interface type, for helpers that query by type.
// Each interface declaration specialises it with ZPLATFORM_INTERFACE_ID; the
// system's interfaces are specialised where their header is included.

namespace platform {
template <class I>
struct interface_id;
}  // namespace platform

#define ZPLATFORM_INTERFACE_ID(I, iid_object)                        \
  namespace platform {                                               \
  template <>                                                        \
  struct interface_id<I> {                                           \
    static constexpr const IID& get() noexcept { return iid_object; } \
  };                                                                 \
  }
