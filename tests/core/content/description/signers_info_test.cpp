/*
 * Tests SignersInfo, which is built from a SignerInfoV2 message and can later be given raw schema
 * bytes and a representation tree built from those bytes. The first test builds messages with
 * different mixes of signer type, title type and schema address, and checks the kind bits and the
 * clamped values the info reports. The second test sets bytes from several threads, then builds a
 * tree. It checks that once a tree exists the bytes stay fixed, and that clones of the tree are
 * independent copies.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "core/content/description/signers_info.h"
#include "core/content/representation/schema_reader.h"
#include "core/content/representation/xml_representation.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace {

using core::zendra::document::description::SignersInfo;
namespace xsd = core::zendra::content::representation::xsd;
using Zendra::Api::Proto::Documents::Types::SignerInfoV2;

// One message to build and the values the info must report; the has-flags decide whether a field
// is set at all, so an unset field can be told apart from a zero.
struct SignerCase {
  const char* name;
  bool hasSignerType;
  int signerType;
  bool hasTitleType;
  int titleType;
  const char* url;  // nullptr: no field 3
  // Compared with bitset::to_string, which prints the highest bit first, so "1010" means bits 3
  // and 1 are set.
  std::string kinds;  // positions 3..0
  int expectedTitleType;
  int expectedSignerType;
};

TEST(SignersInfoTest, FlagsAndClampedValuesFromTheMessage) {
  // Title types outside the range come back as 14, -2 included, while -1 passes through and an
  // unset title type also reads as -1; signer types above 4 or below 0 come back as 4.
  const SignerCase cases[] = {
      {"dynamic without address", true, 3, false, 0, nullptr, "1000", -1, 3},
      {"signer with address", true, 1, true, 0, "https://x/s.xsd", "1010", 0, 1},
      {"empty address present", true, 0, false, 0, "", "1000", -1, 0},
      {"extended signer", true, 2, true, 14, nullptr, "0100", 14, 2},
      {"title type above range", true, 4, true, 20, nullptr, "0000", 14, 4},
      {"title type below range", false, 0, true, -2, nullptr, "0000", 14, 0},
      {"signer type above range", true, 7, true, -1, nullptr, "0000", -1, 4},
      {"negative signer type", true, -1, false, 0, nullptr, "0000", -1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SignerInfoV2 message;
    if (c.hasSignerType) message.set_signertype(c.signerType);
    if (c.hasTitleType) message.set_extendeddocumenttitletype(c.titleType);
    if (c.url) message.set_signeruserdataxsdurl(c.url);
    // Built from the message alone, so the checks below see what it derives before any schema
    // bytes are given.
    const SignersInfo info(message);
    EXPECT_EQ(info.GetSignerKinds().to_string(), c.kinds);
    EXPECT_EQ(info.GetDocumentTitleType(), c.expectedTitleType);
    EXPECT_EQ(info.GetSignerType(), c.expectedSignerType);
    // An address that is present but empty reads back as the empty text, just as an absent one
    // does.
    EXPECT_EQ(info.GetSignersXsdUrl(), c.url ? c.url : "");
    // The message never supplies schema bytes by itself.
    EXPECT_FALSE(info.HasSignersXsd());
    EXPECT_TRUE(info.GetSignersXsd().empty());
  }
}

TEST(SignersInfoTest, BytesStayOnceATreeIsBuiltFromThem) {
  SignersInfo info{SignerInfoV2()};
  std::vector<std::thread> threads;
  // Eight threads race to set byte vectors of sizes 64 to 71; whichever wins, bytes are present
  // but no tree has been built from them.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&info, i] { info.SetSignersXsd(std::vector<std::byte>(64 + i, std::byte{'x'})); });
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(info.HasSignersXsd());
  EXPECT_FALSE(info.HasSignersRepresentation());
  // Without a tree, a clone is a null pointer rather than an empty tree.
  EXPECT_EQ(nullptr, info.CloneSignersRepresentation());

  // Bytes without a tree give way to the next download.
  const std::string schema =
      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"Signer\">"
      "<xs:complexType><xs:attribute name=\"Name\"/></xs:complexType></xs:element></xs:schema>";
  const auto* text = reinterpret_cast<const std::byte*>(schema.data());
  info.SetSignersXsd(std::vector<std::byte>(text, text + schema.size()));
  ASSERT_EQ(schema.size(), info.GetSignersXsd().size());
  info.SetSignersRepresentation(xsd::BuildRepresentationFromXsd(info.GetSignersXsd()));
  ASSERT_TRUE(info.HasSignersRepresentation());

  // The view is taken after the tree exists; the three-byte set that follows must be ignored, so
  // the data pointer and the size stay those of the schema.
  const auto view = info.GetSignersXsd();
  info.SetSignersXsd(std::vector<std::byte>(3, std::byte{'y'}));
  EXPECT_EQ(info.GetSignersXsd().data(), view.data());
  EXPECT_EQ(info.GetSignersXsd().size(), schema.size());

  // Copies are filled independently and keep the cached tree's identifiers.
  const auto a = info.CloneSignersRepresentation();
  const auto b = info.CloneSignersRepresentation();
  // The tree built from the schema has the element as its first child, holding the Name attribute;
  // filling it on one clone leaves the other clone's value empty.
  a->GetChildren()[0]->GetAttributes()[0].SetValue("filled");
  EXPECT_EQ("", b->GetChildren()[0]->GetAttributes()[0].GetValue());
  EXPECT_EQ(a->GetChildren()[0]->GetId(), b->GetChildren()[0]->GetId());
  // A fresh clone taken after the fill still reports IsEmpty, so filling a clone never reaches the
  // cached tree.
  EXPECT_TRUE(info.CloneSignersRepresentation()->IsEmpty());
}

}  // namespace
