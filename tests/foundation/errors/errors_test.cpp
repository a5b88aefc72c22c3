/*
 * Expands the error table include into rows that pair each declaration's name, id and message with
 * the constant that name refers to. The constants must then match their declarations, ids must lie
 * in 1 to 1205 and messages must not be empty. One name is declared twice through the
 * redeclaration macro, so there is one more row than distinct names. A second test pins individual
 * entries, including two errors that share an id.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/errors/errors.h"

namespace {

using core::utils::exception::Error;
using namespace addin::errors;

// Both rows of a redeclared name point at the same object, so both declarations must carry that
// object's id and message.
struct Row {
  const Error* constant;
  const char* name;
  int id;
  const char16_t* message;
};

// Each declaration of the table, against the constant its name leads to.
const Row kRows[] = {
#define ZENDRA_ERROR(name, id, message) {&name, #name, id, message},
#define ZENDRA_ERROR_REDECLARED(name, id, message) {&name, #name, id, message},
#include "foundation/errors/error_table.inc"
#undef ZENDRA_ERROR
#undef ZENDRA_ERROR_REDECLARED
};

TEST(ErrorTable, NinetyFourDeclarationsUnderNinetyThreeNames) {
  std::set<std::string> names;
  for (const auto& row : kRows) {
    names.insert(row.name);
    // code must equal the identifier's own spelling, which #name supplies.
    EXPECT_EQ(row.constant->code, row.name);
    EXPECT_EQ(row.constant->id, row.id) << row.name;
    EXPECT_EQ(row.constant->message, row.message) << row.name;
    EXPECT_FALSE(row.constant->message.empty()) << row.name;
    EXPECT_GE(row.id, 1);
    EXPECT_LE(row.id, 1205);
  }
  EXPECT_EQ(std::size(kRows), 94u);
  EXPECT_EQ(names.size(), 93u);
}

TEST(ErrorTable, EntriesTheHostSees) {
  EXPECT_EQ(E_NOT_IMPLEMETED.code, "E_NOT_IMPLEMETED");
  EXPECT_EQ(E_COM_ERROR.id, 1000);
  EXPECT_EQ(E_COM_ERROR.message, u"Ошибка при работе с инфраструктурой COM");
  // These two share an id yet keep separate messages, so an id alone does not pick out one entry.
  EXPECT_EQ(E_SESSIONINFO_WRONG_STATEMENT.id, E_EMPTY_MY_BOX.id);
  EXPECT_NE(E_SESSIONINFO_WRONG_STATEMENT.message, E_EMPTY_MY_BOX.message);
  EXPECT_EQ(E_CRYPTO_CERT_STORE_FIND.id, 106);
  EXPECT_EQ(E_CRYPTO_DECODE_OBJECT.id, 16);
  EXPECT_EQ(E_ZENDRA_OBJECT_SCHEME_WRONG_REFERENCE_TYPE.message, u"wrong element reference type");
  EXPECT_EQ(E_ZENDRA_OBJECT_SCHEME_WRONG_DISPID.message, u"DISPID cannot be converted to any representation type");
  EXPECT_EQ(E_ZENDRA_OBJECT_SCHEME_WRONG_REPRESENTATION_TYPE.message,
            u"Representation type cannot be associated with any DISPID");
}

}  // namespace
