#include "core/posting/operation_id_keeper.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream.h>
#include <google/protobuf/message_lite.h>

#include <cstdint>
#include <utility>

#include "crypto/hash.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "foundation/libsystem/guid.h"

namespace core::zendra::posting {

namespace {

constexpr utils::crypto::HashType kSha256 = 2;

// Feeds what a message's serializer writes straight into the hash: the
// small fields through one reused buffer, each long string or bytes field
// from where the message holds it, so a message of many megabytes is never
// copied whole.
class HashingStream final : public google::protobuf::io::ZeroCopyOutputStream {
 public:
  explicit HashingStream(utils::crypto::IncrementalHash& hash) : hash(hash) {}

  bool Next(void** data, int* size) override {
    Flush();
    *data = buffer;
    *size = static_cast<int>(sizeof(buffer));
    handedOut = sizeof(buffer);
    count += handedOut;
    return true;
  }

  void BackUp(int unused) override {
    handedOut -= static_cast<std::size_t>(unused);
    count -= unused;
  }

  std::int64_t ByteCount() const override { return count; }
  bool AllowsAliasing() const override { return true; }

  bool WriteAliasedRaw(const void* data, int size) override {
    Flush();
    hash.Update(data, static_cast<std::size_t>(size));
    count += size;
    return true;
  }

  // Hashes what the serializer wrote to the buffer; it must have handed
  // back what it did not use.
  void Flush() {
    hash.Update(buffer, handedOut);
    handedOut = 0;
  }

 private:
  utils::crypto::IncrementalHash& hash;
  std::size_t handedOut = 0;  // of the buffer, written or to be written
  std::int64_t count = 0;
  std::byte buffer[8192];
};

}  // namespace

PostFingerprint::PostFingerprint() : hash(std::make_unique<utils::crypto::IncrementalHash>(kSha256)) {}

PostFingerprint::~PostFingerprint() = default;

void PostFingerprint::Add(const google::protobuf::MessageLite& message) {
  AddFrame(message.ByteSizeLong());
  HashingStream stream(*hash);
  {
    google::protobuf::io::CodedOutputStream coded(&stream);
    coded.EnableAliasing(true);
    message.SerializeWithCachedSizes(&coded);
  }  // hands back the buffer's unused end
  stream.Flush();
}

void PostFingerprint::Add(std::span<const std::byte> bytes) {
  AddFrame(bytes.size());
  hash->Update(bytes.data(), bytes.size());
}

void PostFingerprint::AddFrame(std::uint64_t length) {
  std::byte frame[8];
  for (auto& octet : frame) {
    octet = static_cast<std::byte>(length & 0xFF);
    length >>= 8;
  }
  hash->Update(frame, sizeof(frame));
}

std::string PostFingerprint::Finish() {
  const auto digest = hash->Finish();
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

void OperationIdKeeper::Post(const std::string& fingerprint,
                             const std::function<void(const std::string& operationId)>& post) {
  std::string operationId;
  {
    const std::lock_guard guard(lock);
    operationId =
        !pendingId.empty() && pendingFingerprint == fingerprint ? pendingId : libsystem::Guid::generate().to_string();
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
