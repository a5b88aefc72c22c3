/*
 * Checks the hashing front ends against known digests: SHA256Hasher in one call and in uneven
 * pieces, HMACSHA256Hasher with short, exact-block and over-long keys, ComputeHash by algorithm
 * code, and IncrementalHash fed in varying pieces. Each digest goes through Hex and is compared
 * with a lowercase hex string. The small helpers at the top turn strings into byte spans and hex
 * text into raw bytes for the expected values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "crypto/bytes_to_hex.h"
#include "crypto/hash.h"
#include "crypto/sha256.h"
#include "foundation/core/utils/exception/win32_exception.h"

namespace {

using core::utils::crypto::ComputeHash;
using core::utils::crypto::HMACSHA256Hasher;
using core::utils::crypto::IncrementalHash;
using core::utils::crypto::SHA256Hasher;

// The span views the string's own buffer, so the string must outlive every use of the span.
std::span<const std::byte> Bytes(const std::string& text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

std::string Hex(const std::vector<std::byte>& bytes) { return core::utils::BytesToHex(bytes.data(), bytes.size()); }

// Reads two hex digits per output byte, so the input must have even length; a non-hex pair makes
// std::stoi throw.
std::string FromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

TEST(Sha256Test, FipsAndBoundaryVectors) {
  struct Case {
    std::string message;
    const char* digest;
  };
  // 55 bytes is the longest message whose padding byte and 8-byte length still fit in one 64-byte
  // block; 64 bytes fills a block, so the padding needs a whole second one.
  const Case cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: two final blocks
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(SHA256Hasher().Hash(Bytes(c.message))), c.digest) << c.message.size();
    // Fed in uneven pieces, the partial block carries over.
    SHA256Hasher pieces;
    for (std::size_t pos = 0; pos < c.message.size();) {
      // Piece sizes run 1, 2, 4, 8, 16, 32, 64, then 31 at pos 127 (127 % 97 + 1), never above 97,
      // so pieces keep straddling 64-byte block boundaries; an empty message makes no Update call
      // at all.
      const std::size_t n = std::min<std::size_t>(1 + pos % 97, c.message.size() - pos);
      pieces.Update(reinterpret_cast<const std::byte*>(c.message.data() + pos), n);
      pos += n;
    }
    EXPECT_EQ(Hex(pieces.Finish()), c.digest) << c.message.size();
  }
}

TEST(Sha256Test, Rfc4231HmacVectors) {
  struct Case {
    std::string key;
    std::string data;
    const char* mac;
  };
  // The 20-byte keys are shorter than the 64-byte block and get padded; the 131-byte keys are
  // longer and get hashed down first.
  const Case cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {std::string(131, '\xaa'),
       "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
       "hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const auto& c : cases) {
    HMACSHA256Hasher hasher(Bytes(c.key));
    EXPECT_EQ(Hex(hasher.Hash(Bytes(c.data))), c.mac);
    // A second Hash on the same object must return the same MAC, so Hash starts again from the
    // keyed state each time.
    EXPECT_EQ(Hex(hasher.Hash(Bytes(c.data))), c.mac);  // the hasher is reusable
  }
}

TEST(Sha256Test, KeyOfExactlyOneBlockIsNotHashed) {
  const std::string key(64, 'k');
  // HMAC(K, m) with K used as it is: SHA256((K^opad) || SHA256((K^ipad) || m)).
  std::string ipad(64, '\0'), opad(64, '\0');
  // 0x36 and 0x5c are the HMAC inner and outer pad bytes, applied to each of the key's 64 bytes.
  for (int i = 0; i < 64; ++i) {
    ipad[i] = static_cast<char>(key[i] ^ 0x36);
    opad[i] = static_cast<char>(key[i] ^ 0x5c);
  }
  const auto inner = SHA256Hasher().Hash(Bytes(ipad + "message"));
  // The inner digest is 32 bytes; it is appended as raw bytes, not hex, before the outer hash.
  const auto expected = SHA256Hasher().Hash(Bytes(opad + std::string(reinterpret_cast<const char*>(inner.data()), 32)));
  EXPECT_EQ(HMACSHA256Hasher(Bytes(key)).Hash(Bytes("message")), expected);
}

TEST(ComputeHashTest, AlgorithmByCodeWithSha1ForUnknownCodes) {
  struct Case {
    int code;
    std::string message;
    const char* digest;
  };
  // Code 2 gives the same digests as SHA256Hasher above, and codes 7 and -1 give the same digest
  // as code 1, so any code not otherwise mapped falls back to that algorithm; code 0 yields 16
  // bytes and code 3 yields 64.
  const Case cases[] = {
      {0, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {7, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {-1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {2, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {2, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {0, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {3, "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80"
       "e2a"
       "9ac94fa54ca49f"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Hex(ComputeHash(c.message.data(), c.message.size(), c.code)), c.digest) << c.code;
}

// Pieces of every size, empty ones included, digest as the whole message.
TEST(IncrementalHashTest, PiecesDigestAsTheWhole) {
  struct Case {
    int code;
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {2, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {2, std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {3, "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80"
       "e2a"
       "9ac94fa54ca49f"},
  };
  for (const auto& c : cases) {
    IncrementalHash hash(c.code);
    // n runs 0, 1, 8, 57, 400, 2801, 3212 and so on, so the first piece is empty; for "abc" this
    // feeds 0 bytes, then 1, then the remaining 2, and the loop ends because pos advances by the
    // unclamped n.
    for (std::size_t pos = 0, n = 0; pos < c.message.size(); pos += n, n = (n * 7 + 1) % 4099)
      hash.Update(c.message.data() + pos, std::min(n, c.message.size() - pos));
    // An empty update with a null pointer must be accepted and leave the digest unchanged.
    hash.Update(nullptr, 0);
    EXPECT_EQ(Hex(hash.Finish()), c.digest) << c.code;
  }
}

}  // namespace
