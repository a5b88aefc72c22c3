#include "core/content/message_arena.h"

#include <cstddef>

namespace core::zendra::content {

namespace {

// A one-line title fits the first block; a long one grows to blocks that
// stay below the allocator's mmap threshold, so that none is mapped and
// unmapped on its own.
constexpr std::size_t kFirstBlock = 4 * 1024;
constexpr std::size_t kLargestBlock = 64 * 1024;

google::protobuf::ArenaOptions Options() {
  google::protobuf::ArenaOptions options;
  options.start_block_size = kFirstBlock;
  options.max_block_size = kLargestBlock;
  return options;
}

}  // namespace

MessageArena::MessageArena() : arena_(Options()) {}

}  // namespace core::zendra::content
