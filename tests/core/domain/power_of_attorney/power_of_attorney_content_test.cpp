/*
 * Checks that PowerOfAttorneyContent keeps a reply's content byte for byte and takes its id from
 * the full id, which is an empty pair when absent. It also checks that Save writes the content to
 * the given file and the signature to the same name with ".sgn" appended, overwriting both.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/domain/power_of_attorney/power_of_attorney_content.h"
#include "foundation/core/utils/fs/file.h"
#include "support/platform_home.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace {

namespace poa = core::zendra::power_of_attorney;

// The stream is opened in binary mode so the embedded NUL and any line endings come back
// unchanged.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PowerOfAttorneyContent, FromReplyAndSavedBesideItsSignature) {
  Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyContentV2 message;
  // The length argument keeps the embedded NUL, so the size check of 12 proves the content is not
  // cut at the first zero byte.
  message.set_content(std::string("<xml>\0</xml>", 12));
  message.set_signature("sig");
  poa::PowerOfAttorneyContent content(message);
  EXPECT_EQ(content.id, poa::POAId("", ""));
  EXPECT_EQ(content.content.size(), 12u);

  message.mutable_fullid()->set_registrationnumber("N-1");
  message.mutable_fullid()->set_issuerinn("7700000001");
  EXPECT_EQ(poa::PowerOfAttorneyContent(message).id, poa::POAId("N-1", "7700000001"));

  ztest::TemporaryPlatformHome directory;
  // A Cyrillic file name exercises the u16string path handed to File.
  const auto path = directory.path() / "доверенность.xml";
  content.Save(core::utils::fs::File(path.u16string()));
  EXPECT_EQ(ReadAll(path), std::string("<xml>\0</xml>", 12));
  EXPECT_EQ(ReadAll(directory.path() / "доверенность.xml.sgn"), "sig");

  poa::PowerOfAttorneyContent empty(poa::POAId("N-2", "7700000001"));
  EXPECT_TRUE(empty.content.empty() && empty.signature.empty());
  // Saving an id-only content over the same path truncates both earlier files to empty.
  empty.Save(core::utils::fs::File(path.u16string()));
  EXPECT_EQ(ReadAll(path), "");
  EXPECT_EQ(ReadAll(directory.path() / "доверенность.xml.sgn"), "");
}

}  // namespace
