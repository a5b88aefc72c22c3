/*
 * Unit tests for the domain identifier types. They check that GUID-based ids reduce every accepted
 * spelling to one lower-case dashed form, reject malformed text with a fixed error, and compare
 * and hash by that form. Further cases cover the participant id's case-blind equality, the
 * document id's joined text form and protobuf round trip, and the power-of-attorney id read from
 * protobuf. Each test builds its own values, and no test shares state with another.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <unordered_set>

#include "core/domain/document/document_id.h"
#include "core/domain/id/fns_participant_id.h"
#include "core/domain/id/zendra_id.h"
#include "core/domain/power_of_attorney/poa_id.h"
#include "foundation/core/utils/exception/exception.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/powers_of_attorney/shared.pb.h"

using core::zendra::document::DocumentId;
using core::zendra::id::BoxId;
using core::zendra::id::FnsParticipantId;
using core::zendra::id::ZendraId;
using core::zendra::power_of_attorney::POAId;

namespace {

// The form every accepted spelling below must reduce to: lower-case hex in 8-4-4-4-12 groups, with
// dashes at offsets 8, 13, 18 and 23.
constexpr char kCanonical[] = "0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d";

TEST(ZendraId, NormalisesEveryAcceptedSpelling) {
  // The spellings cover the canonical text, mixed case, bare 32 digits, braces, digits grouped
  // oddly inside surrounding words, and a suffixed address form. Each one must give kCanonical.
  const char* inputs[] = {
      "0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d",
      "0a1b2c3d-4e5f-6a7b-8c9d-0E1F2A3B4C5D",  // the canonical length, not its letters
      "0A1B2C3D4E5F6A7B8C9D0E1F2A3B4C5D",
      "{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}",
      "  urn 0a1b2c3d4e5f-6a7b8c9d-0e1f2a3b4c5d trailing",  // "urn" holds no hex digit
      "0a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d@edi.zendra.ru",
  };
  for (const char* input : inputs) {
    // Checking both the pointer constructor and the string constructor covers both overloads with
    // the same inputs.
    EXPECT_EQ(ZendraId(input).Text(), kCanonical) << input;
    // A text handed over whole is normalised alike.
    EXPECT_EQ(ZendraId(std::string(input)).Text(), kCanonical) << input;
  }
}

TEST(ZendraId, EmptyIdentifier) {
  // Empty text is accepted rather than rejected and gives the nil GUID. IsEmpty is then true for
  // any spelling of it, braced digits included.
  ZendraId empty("");
  EXPECT_EQ(empty.Text(), "00000000-0000-0000-0000-000000000000");
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(ZendraId(std::string()).Text(), empty.Text());
  EXPECT_TRUE(ZendraId("{00000000000000000000000000000000}").IsEmpty());
  EXPECT_FALSE(ZendraId(kCanonical).IsEmpty());
}

// Any one byte of a canonical id changed: still canonical only when it is
// a lower-case hex digit off the dashes or a dash on one.
TEST(ZendraId, CanonicalFormIsCheckedAtEveryPosition) {
  const std::string base = kCanonical;
  // The probes include the characters just outside each accepted range ('/' and ':' around the
  // digits, '`' and 'g' around a..f), upper-case hex, a space, NUL, DEL, and high bytes that are
  // negative as signed char. That gives 36 positions times 17 bytes, or 612 checks.
  const char bytes[] = {'0', '9', 'a', 'f', '-', '/', ':', '`', 'g', 'A', 'F', ' ', '\0', '\x7f', '\x80', '\xad', '\xff'};
  for (std::size_t at = 0; at < base.size(); ++at) {
    // The four dash offsets of the 36-character form.
    const bool dash = at == 8 || at == 13 || at == 18 || at == 23;
    for (const char byte : bytes) {
      std::string text = base;
      text[at] = byte;
      // Upper-case hex counts as not canonical here, even though the constructors accept it and
      // lower it.
      const bool hex = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f');
      EXPECT_EQ(core::zendra::id::IsCanonicalGuid(text), dash ? byte == '-' : hex)
          << "byte " << static_cast<int>(static_cast<unsigned char>(byte)) << " at " << at;
    }
  }
  // Length is checked as well: one extra digit, or one missing character, fails even when every
  // remaining byte is valid.
  EXPECT_FALSE(core::zendra::id::IsCanonicalGuid(base + "0"));
  EXPECT_FALSE(core::zendra::id::IsCanonicalGuid(base.substr(1)));
}

TEST(ZendraId, RejectsTextsThatAreNotGuids) {
  // Each input must throw from both overloads with id 664, the E_INVALID_GUID name, and a message
  // whose second line is the input itself, widened to UTF-16 one byte per code unit.
  const char* inputs[] = {
      "0a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5",          // 31 digits
      "0a1b2c3d--4e5f-6a7b-8c9d-0e1f2a3b4c5d",    // doubled dash
      "0a1b-2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d",    // dash inside a group
      "id=0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d",  // reading starts at the "d"
      "xyz",
  };
  for (const char* input : inputs) {
    for (const bool whole : {false, true}) {
      try {
        ZendraId id = whole ? ZendraId(std::string(input)) : ZendraId(input);
        // Reached only when the constructor returned. ADD_FAILURE records this and the loop goes
        // on with the next input.
        ADD_FAILURE() << "accepted " << input;
      } catch (const core::utils::exception::Exception& e) {
        EXPECT_EQ(e.GetId(), 664) << input;
        EXPECT_STREQ(e.what(), "E_INVALID_GUID");
        EXPECT_EQ(e.Message(), u"Строка не является GUID'ом\n" +
                                   std::u16string(input, input + std::char_traits<char>::length(input)));
      }
    }
  }
}

TEST(BoxId, AddressFormParsesBack) {
  // The address form drops the dashes and appends a domain suffix. Building a box id from it must
  // give an equal id, so the form round-trips.
  BoxId box(kCanonical);
  EXPECT_EQ(box.ToAddressForm(), "0a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d@edi.zendra.ru");
  EXPECT_EQ(BoxId(box.ToAddressForm()), box);
}

TEST(ZendraId, HashIsFnv1aOfTheText) {
  // Both spellings normalise to the same text, so the set keeps a single element. Hashing and
  // equality both follow the normalised form.
  std::unordered_set<BoxId> boxes{BoxId(kCanonical), BoxId("0A1B2C3D4E5F6A7B8C9D0E1F2A3B4C5D")};
  EXPECT_EQ(boxes.size(), 1u);
  // FNV-1a of "a" (a known vector of the algorithm) through DocumentId's text form.
  EXPECT_EQ(std::hash<DocumentId>()(DocumentId("a", "")), 0xE40C292Cu);
}

TEST(FnsParticipantId, EqualWithoutRegardToCase) {
  // Equality and hashing ignore case, Cyrillic letters included, while Text keeps the spelling as
  // given. A text one letter shorter is unequal.
  FnsParticipantId upper("2BM-ABC-Дело"), lower("2bm-abc-дело");
  EXPECT_EQ(upper, lower);
  EXPECT_EQ(std::hash<FnsParticipantId>()(upper), std::hash<FnsParticipantId>()(lower));
  EXPECT_EQ(upper.Text(), "2BM-ABC-Дело");
  EXPECT_FALSE(upper == FnsParticipantId("2BM-ABC-Дел"));
}

TEST(DocumentId, TextForm) {
  // The text form is the message id followed directly by the entity id, with no separator. When
  // parsing, a canonical-length message id is taken first and the rest becomes the entity id,
  // which may be empty. Text shorter than that throws std::out_of_range.
  EXPECT_EQ(DocumentId("a", "b").ToString(), "ab");
  const std::string message = "11111111-1111-1111-1111-111111111111";
  const std::string entity = "22222222-2222-2222-2222-222222222222";
  DocumentId parsed(std::string_view(message + entity));
  EXPECT_EQ(parsed, DocumentId(message, entity));
  EXPECT_EQ(DocumentId(std::string_view(message + "2222")).entityId, "2222");
  EXPECT_EQ(DocumentId(std::string_view(message)).entityId, "");
  EXPECT_THROW(DocumentId(std::string_view("short")), std::out_of_range);
}

TEST(DocumentId, Protobuf) {
  Zendra::Api::Proto::DocumentId proto;
  DocumentId("m", "").ToProto(proto);
  EXPECT_TRUE(proto.IsInitialized());  // an empty entity id is present too
  EXPECT_EQ(proto.messageid(), "m");
  // Reading the proto back gives an equal id, so an empty entity id survives the round trip.
  EXPECT_EQ(DocumentId(proto), DocumentId("m", ""));
}

TEST(POAId, FromProtobufAndHash) {
  Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyFullId proto;
  proto.set_registrationnumber("reg");
  proto.set_issuerinn("7700");
  POAId id(proto);
  EXPECT_EQ(id, POAId("reg", "7700"));
  // Moving the split point between the two fields changes equality but not the hash. Unordered
  // containers allow such a collision, because they fall back to equality.
  EXPECT_FALSE(id == POAId("reg7", "700"));
  EXPECT_EQ(std::hash<POAId>()(id), std::hash<POAId>()(POAId("reg7", "700")));  // over the joined text
}

}  // namespace
