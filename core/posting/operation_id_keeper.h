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
#include <functional>
#include <mutex>
#include <span>
#include <string>

#include "crypto/sha256.h"

namespace google::protobuf {
class MessageLite;
}

namespace core::zendra::posting {

// A digest of what a post sends, fed piece by piece; each piece is framed
// by its length, so two sequences of pieces never digest alike by chance
// of where one piece ends.
class PostFingerprint {
 public:
  void Add(const google::protobuf::MessageLite& message);
  void Add(std::span<const std::byte> bytes);
  std::string Finish();

 private:
  utils::crypto::SHA256Hasher hasher;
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
