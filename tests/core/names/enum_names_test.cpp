/*
 * Checks the shared EnumNameTable behaviour through settings enums, protobuf enums and a table
 * built inline. Values without a row give an empty string, and names match with case unless the
 * table says otherwise. Rows are kept in value order with duplicate values dropped, and an unknown
 * name raises the enumeration exception.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/names/settings_names.h"
#include "foundation/core/utils/exception/exception.h"
#include "zendra/api/proto/common.pb.h"

namespace {

TEST(EnumNames, ValueToName) {
  EXPECT_EQ(EnumToString<ProxyMode>(1), "NoProxy");
  EXPECT_EQ(EnumToString<ProxyMode>(2), "");  // no row
  EXPECT_EQ(EnumToString<AutoLogonPolicy>(-1), "Default");
  // The unsigned all-ones value names the same row as -1.
  EXPECT_EQ(EnumToString<AutoLogonPolicy>(0xFFFFFFFFu), "Default");
  EXPECT_EQ(EnumToString<AuthenticateType>(2), "Certificate");
  // A protobuf enum value can be passed directly, without a template argument.
  EXPECT_EQ(EnumToString(Zendra::Api::Proto::UnknownDocumentAccessLevel), "UnknownDocumentAccessLevel");
  EXPECT_EQ(EnumToString(Zendra::Api::Proto::SelectedDepartments), "SelectedDepartments");
  EXPECT_EQ(EnumToString<HashType>(3), "SHA512");
  EXPECT_EQ(EnumToString<CertificateOwnerType>(0), "UNDEFINED");
}

TEST(EnumNames, NameToValueIsCaseSensitive) {
  EXPECT_EQ(EnumFromString<ProxyMode>("UseProxy"), static_cast<ProxyMode>(3));
  EXPECT_EQ(EnumFromString<ProxyMode>("useproxy"), std::nullopt);
  // An empty name matches no row.
  EXPECT_EQ(EnumFromString<ProxyMode>(""), std::nullopt);
  EXPECT_EQ(EnumFromString<AutoLogonPolicy>("Default"), static_cast<AutoLogonPolicy>(-1));
  EXPECT_EQ(EnumFromString<Zendra::Api::Proto::DocumentAccessLevel>("AllDocuments"), Zendra::Api::Proto::AllDocuments);
}

TEST(EnumNames, RowsStandInValueOrder) {
  // AutoLogonPolicy orders its values as unsigned numbers: "Default" comes last.
  const auto& rows = EnumNames<AutoLogonPolicy>().Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.front().second, "Medium");
  EXPECT_EQ(rows.back().second, "Default");
  // DocumentAccessLevel, unlike AutoLogonPolicy, puts -1 first.
  EXPECT_EQ(EnumNames<Zendra::Api::Proto::DocumentAccessLevel>().Rows().front().first, -1);
}

TEST(EnumNames, FirstRowForAValueWinsAndTheFirstNameMatchWins) {
  const EnumNameTable table{{2, "Two"}, {1, "One"}, {2, "Again"}, {3, "one"}};
  // The second row for 2 is dropped, while "one" and "One" differ in case and both stay.
  EXPECT_EQ(table.Rows().size(), 3u);
  EXPECT_EQ(table.ToString(2), "Two");
  // Once case is ignored, both names match "five".
  const EnumNameTable caseless({{5, "Five"}, {1, "FIVE"}}, EnumNameTable::Match::CaseInsensitive);
  EXPECT_EQ(caseless.FromString("five"), 1);  // walked from the smallest value
}

TEST(EnumNames, UnknownNameRaisesTheEnumerationError) {
  struct Case {
    const char* name;
    std::u16string message;
  };
  const Case cases[] = {
      {"sha256", u"Неверное значение перечисления\nsha256"},
      {"", u"Неверное значение перечисления"},
  };
  for (const Case& c : cases) {
    try {
      EnumFromStringOrThrow<HashType>(c.name);
      ADD_FAILURE() << c.name;
    } catch (const core::utils::exception::Exception& e) {
      EXPECT_EQ(e.GetId(), 1016);
      // An empty name leaves the message without the newline and name part.
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_EQ(EnumFromStringOrThrow<HashType>("SHA256"), static_cast<HashType>(2));
}

}  // namespace
