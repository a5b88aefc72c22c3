// The fingerprint a post's operation id is kept under: a stored id is found
// again only while the value stays the SHA-256 of each piece's 64-bit
// little-endian length and the piece, messages as they serialize.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/posting/operation_id_keeper.h"
#include "crypto/bytes_to_hex.h"
#include "crypto/sha256.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace {

namespace events = Zendra::Api::Proto::Events;
using core::zendra::posting::PostFingerprint;

std::span<const std::byte> Bytes(const std::string& text) { return std::as_bytes(std::span(text)); }

std::string Hex(const std::string& digest) {
  return core::utils::BytesToHex(reinterpret_cast<const std::byte*>(digest.data()), digest.size());
}

TEST(PostFingerprintTest, KnownDigests) {
  PostFingerprint pieces;
  pieces.Add(Bytes("abc"));
  pieces.Add(Bytes(""));
  EXPECT_EQ(Hex(pieces.Finish()), "3e2f8940c3a0e0fd6f6e07bbf07f015dd7c147431e5fa14bf3f225d782641540");

  events::SignedContent content;  // serializes as 0a 03 61 62 63
  content.set_content("abc");
  PostFingerprint message;
  message.Add(content);
  message.Add(Bytes("xyz"));
  EXPECT_EQ(Hex(message.Finish()), "47740a1c816370fa586e5595ae5ae0f393c156a77be79b5a54a6402124b8c9fc");
}

// Messages whose serialized bytes cross the hashing buffer many times, or
// hold a field long enough to be hashed where it lies, digest as their
// serialized copy does.
TEST(PostFingerprintTest, LargeMessagesDigestAsTheirSerializedBytes) {
  events::MessagePatchToPost manySmall;
  manySmall.set_boxid("box");
  manySmall.set_messageid("message");
  for (int i = 0; i < 500; ++i) {
    auto* receipt = manySmall.add_receipts();
    receipt->set_parententityid("entity-" + std::to_string(i));
    receipt->mutable_signedcontent()->set_content(std::string(static_cast<std::size_t>(i % 130), 'r'));
  }
  events::MessagePatchToPost oneLarge;
  oneLarge.set_boxid("box");
  oneLarge.set_messageid("message");
  auto* title = oneLarge.add_recipienttitles();
  title->set_parententityid("entity");
  std::string large(300000, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 131 + i / 977);
  title->mutable_signedcontent()->set_content(large);
  title->mutable_signedcontent()->set_nameonshelf("after the large field");
  events::MessagePatchToPost empty;

  for (const auto* message : {&manySmall, &oneLarge, &empty}) {
    const std::string serialized = message->SerializePartialAsString();
    std::string joined(8, '\0');
    for (std::size_t i = 0; i < 8; ++i) joined[i] = static_cast<char>((serialized.size() >> (8 * i)) & 0xFF);
    joined += serialized;
    joined += std::string("\x04\0\0\0\0\0\0\0tail", 12);
    const auto expected = core::utils::crypto::SHA256Hasher().Hash(Bytes(joined));

    PostFingerprint fingerprint;
    fingerprint.Add(*message);
    fingerprint.Add(Bytes("tail"));
    EXPECT_EQ(Hex(fingerprint.Finish()), core::utils::BytesToHex(expected.data(), expected.size()))
        << serialized.size();
  }
}

}  // namespace
