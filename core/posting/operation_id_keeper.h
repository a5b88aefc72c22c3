#pragma once

// The operation id a task posts under, kept across the host's repeats.
//
// A post whose outcome is unknown (the transport failed once the request
// may have left, or a successful reply could not be read) may have been
// taken by the service. The keeper remembers that post's id with the
// fingerprint of its request, and the next post with the same fingerprint
// carries the same id, so the service can recognise the repeat. A post that
// was answered, with any HTTP status, ends that: the next post takes a new
// id, as does a post whose request differs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace google::protobuf {
class MessageLite;
}

namespace core::utils::crypto {
class IncrementalHash;
}

namespace core::zendra::posting {

// A digest of what a post sends, fed piece by piece; each piece is framed
// by its length, so two sequences of pieces never digest alike by chance
// of where one piece ends. The value is the SHA-256 of the frames and
// pieces in turn, computed by the platform's hash: a post may carry many
// megabytes, and the platform's is the fast one. A message is hashed as it
// is serialized, never held whole. Failures are the platform hash's
// (Win32Exception).
class PostFingerprint {
 public:
  PostFingerprint();
  PostFingerprint(const PostFingerprint&) = delete;
  PostFingerprint& operator=(const PostFingerprint&) = delete;
  ~PostFingerprint();

  void Add(const google::protobuf::MessageLite& message);
  void Add(std::span<const std::byte> bytes);
  // 32 bytes. Once: nothing may be added after it.
  std::string Finish();

 private:
  void AddFrame(std::uint64_t length);

  std::unique_ptr<utils::crypto::IncrementalHash> hash;
};

class OperationIdKeeper {
 public:
  // Calls `post` once with the id to post a request of `fingerprint` under,
  // and keeps or forgets that id by how the call ends; what `post` throws
  // passes through. A WebException is an answer; anything else thrown
  // leaves the outcome unknown.
  void Post(const std::string& fingerprint, const std::function<void(const std::string& operationId)>& post);

 private:
  std::mutex lock;  // guards the two below: a background send may race the host's
  std::string pendingId;
  std::string pendingFingerprint;
};

}  // namespace core::zendra::posting
