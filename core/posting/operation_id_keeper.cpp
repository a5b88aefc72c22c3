#include "core/posting/operation_id_keeper.h"

#include <cstdint>
#include <utility>

#include <google/protobuf/message_lite.h>

#include "foundation/core/utils/exception/web_exception.h"
#include "foundation/libsystem/guid.h"

namespace core::zendra::posting {

void PostFingerprint::Add(const google::protobuf::MessageLite& message) {
  std::string bytes;
  message.SerializePartialToString(&bytes);
  Add(std::as_bytes(std::span(bytes)));
}

void PostFingerprint::Add(std::span<const std::byte> bytes) {
  std::uint64_t length = bytes.size();
  std::byte frame[8];
  for (auto& octet : frame) {
    octet = static_cast<std::byte>(length & 0xFF);
    length >>= 8;
  }
  hasher.Update(frame, sizeof(frame));
  hasher.Update(bytes.data(), bytes.size());
}

std::string PostFingerprint::Finish() {
  const auto digest = hasher.Finish();
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

void OperationIdKeeper::Post(const std::string& fingerprint,
                             const std::function<void(const std::string& operationId)>& post) {
  std::string operationId;
  {
    const std::lock_guard guard(lock);
    operationId = !pendingId.empty() && pendingFingerprint == fingerprint ? pendingId
                                                                           : libsystem::Guid::generate().to_string();
  }
  const auto settle = [&](bool unknown) {
    const std::lock_guard guard(lock);
    pendingId = unknown ? operationId : std::string();
    pendingFingerprint = unknown ? fingerprint : std::string();
  };
  try {
    post(operationId);
  } catch (const utils::exception::WebException&) {
    settle(false);
    throw;
  } catch (...) {
    settle(true);
    throw;
  }
  settle(false);
}

}  // namespace core::zendra::posting
