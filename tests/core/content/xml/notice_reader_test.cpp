// The XML loader, the declared-encoding lookup, the full name reader and the
// notice reader over notices written in several encodings.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/content/common/full_name.h"
#include "core/content/xml/common_readers.h"
#include "core/content/xml/notice_xml_reader.h"
#include "core/content/xml/xml_loader.h"
#include "foundation/babel/babel_exception.h"
#include "foundation/zn1cutils/encoding.h"

namespace {

using core::zendra::content::GetXmlEncoding;
using core::zendra::content::LoadXml;
using core::zendra::content::NoticeXmlReader;
using core::zendra::content::ReadFullName;
using core::zendra::content::common::FullName;

// The converter turns the UTF-8 literal into the named encoding, so each case holds the bytes of a
// file stored that way.
std::string Encode(const std::string& utf8, const std::string& encoding) {
  return zn1cutils::convert_to_string(utf8.size(), utf8.data(), "UTF-8", encoding);
}

// The declaration goes first and may be empty; the body goes inside the document element under the
// root, where the reader looks for it.
std::string Notice(const std::string& declaration, const std::string& body) {
  return declaration + "<Файл ИдФайл=\"1\"><Документ>" + body + "</Документ></Файл>";
}

// The expected "Иванов Пётр Ильич" shows the reader joining the three name parts with single
// spaces.
const std::string kSigner = "<Подписант><ФИО Фамилия=\"Иванов\" Имя=\"Пётр\" Отчество=\"Ильич\"/></Подписант>";
const std::string kCorrection = "<СвУведУточ><ТекстУведУточ>Исправьте сумму</ТекстУведУточ></СвУведУточ>";

struct Read {
  std::string signer;
  std::string text;
};

// A new reader per notice keeps one case's state out of the next. Load is not wrapped in a try
// here, so every case that calls this must load without throwing.
Read ReadNotice(const std::string& bytes) {
  NoticeXmlReader reader;
  reader.Load(bytes.data(), bytes.size());
  return {reader.GetSignerName(), reader.GetText()};
}

// Every case has the same body and differs only in bytes and declaration. A missing declaration,
// one without an encoding, and an unknown name such as ISO-8859-5 all read the UTF-8 body
// correctly. UTF-16 is recognised even without a mark.
TEST(NoticeXmlReader, ReadsNamesAndTextsInTheEncodingTheFileIsIn) {
  const auto body = kSigner + kCorrection;
  const auto cp1251 = Encode(Notice("<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>", body), "CP1251");
  // Declared utf-16, recognised by its byte-order mark and read as such.
  const auto utf16 =
      std::string("\xFF\xFE") + Encode(Notice("<?xml version=\"1.0\" encoding=\"utf-16\"?>", body), "UTF-16LE");
  // A mark says UTF-8 whatever the declaration says.
  const auto marked = "\xEF\xBB\xBF" + Notice("<?xml version=\"1.0\" encoding=\"windows-1251\"?>", body);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no declaration", Notice("", body)},
      {"declaration without encoding", Notice("<?xml version=\"1.0\"?>", body)},
      {"unknown name", Notice("<?xml version=\"1.0\" encoding=\"ISO-8859-5\"?>", body)},
      {"windows-1251", cp1251},
      {"utf-16", utf16},
      {"utf-16 without mark", Encode(Notice("<?xml version=\"1.0\" encoding=\"utf-16\"?>", body), "UTF-16LE")},
      {"utf-8 mark", marked},
      {"koi8-r", Encode(Notice("<?xml version='1.0' encoding='koi8-r'?>", body), "KOI8-R")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = ReadNotice(c.bytes);
    EXPECT_EQ(read.signer, "Иванов Пётр Ильич");
    EXPECT_EQ(read.text, "Исправьте сумму");
  }
}

TEST(NoticeXmlReader, DecodesCharacterReferencesOnceAndLeavesDeclaredEntitiesLiteral) {
  const auto body = kSigner + "<СвПредАн><ТекстПредАн>&#171;Отзыв&#187; &amp; &#x44F;</ТекстПредАн></СвПредАн>";
  const auto cp1251 = Encode(Notice("<?xml version=\"1.0\" encoding=\"windows-1251\"?>", body), "CP1251");
  // The references decode to the guillemets and "я", and "&amp;" yields a single "&" that is not
  // decoded a second time.
  EXPECT_EQ(ReadNotice(cp1251).text, "«Отзыв» & я");

  const auto withDoctype = "<?xml version=\"1.0\"?><!DOCTYPE Файл [<!ENTITY e \"injected\">]>" +
                           std::string("<Файл><Документ><СвПредАн><ТекстПредАн>&e;</ТекстПредАн>") +
                           "</СвПредАн></Документ></Файл>";
  // The entity declared in the DOCTYPE is not expanded, so its reference comes back as the literal
  // text "&e;".
  EXPECT_EQ(ReadNotice(withDoctype).text, "&e;");
}

// The correction block wins over the offer wherever it stands, even with no text. The document
// must be a direct child of the root, or not even the signer is read. Input that does not parse,
// is cut short or is empty yields empty strings, not an exception.
TEST(NoticeXmlReader, ChoosesTheTextBlockAndFindsOnlyADocumentUnderTheRoot) {
  const auto offer = std::string("<СвПредАн><ТекстПредАн>Отзываем</ТекстПредАн></СвПредАн>");
  const struct {
    const char* name;
    std::string bytes;
    std::string signer;
    std::string text;
  } cases[] = {
      {"revocation offer", Notice("", offer), "", "Отзываем"},
      {"correction block without text wins", Notice("", "<СвУведУточ/>" + offer), "", ""},
      {"correction block after the offer wins", Notice("", offer + kCorrection), "", "Исправьте сумму"},
      {"no text element", Notice("", "<СвПредАн/>"), "", ""},
      {"neither block", Notice("", kSigner), "Иванов Пётр Ильич", ""},
      {"grandchild document", "<Файл><Обёртка><Документ>" + kSigner + offer + "</Документ></Обёртка></Файл>", "",
       ""},
      {"document at the top", "<Документ>" + kSigner + offer + "</Документ>", "", ""},
      {"not xml", "%PDF-1.4 binary", "", ""},
      {"truncated", Notice("", kSigner + offer).substr(0, 60), "", ""},
      {"empty", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = ReadNotice(c.bytes);
    EXPECT_EQ(read.signer, c.signer);
    EXPECT_EQ(read.text, c.text);
  }
}

// Encoding failures differ from parse failures: Load throws the converter's BabelException. A
// declared encoding the converter lacks gives code 1, and bytes the encoding cannot hold give code
// 2.
TEST(NoticeXmlReader, BytesTheEncodingCannotHoldFailTheLoadWithTheConvertersError) {
  const auto expectFailure = [](const std::string& bytes, int code) {
    NoticeXmlReader reader;
    try {
      reader.Load(bytes.data(), bytes.size());
      ADD_FAILURE() << "loaded";
    } catch (const babel::BabelException& error) {
      EXPECT_EQ(error.code, code) << error.what();
    }
    // After a failed load the reader still answers, with empty text.
    EXPECT_EQ(reader.GetText(), "");
  };
  expectFailure(Notice("<?xml version=\"1.0\" encoding=\"utf-7\"?>", kCorrection), 1);
  // With no declaration the bytes are taken as UTF-8, where 0xFF and 0xFE can never occur.
  expectFailure(Notice("", "<СвПредАн><ТекстПредАн>\xFF\xFE</ТекстПредАн></СвПредАн>"), 2);
  // 0x98 is the one byte that code page 1251 leaves unassigned.
  expectFailure(Notice("<?xml version=\"1.0\" encoding=\"windows-1251\"?>", "<СвПредАн>\x98</СвПредАн>"), 2);
}

// No declaration gives "UTF8" and Windows-1251 gives "CP1251". cp866 gives "866", UTF-16BE and
// x-mac-cyrillic pass through unchanged, latin5 falls back to "UTF8", and UTF-7 throws.
TEST(XmlReaders, DeclaredEncodingNamesMapToConverterNames) {
  const struct {
    const char* declaration;
    const char* expected;
  } cases[] = {
      {"<?xml version='1.0'?>", "UTF8"},
      {"<?xml version='1.0' encoding='Windows-1251'?>", "CP1251"},
      {"<?xml version='1.0' encoding='cp866'?>", "866"},
      {"<?xml version='1.0' encoding='utf-16BE'?>", "UTF-16BE"},
      {"<?xml version='1.0' encoding='x-mac-cyrillic'?>", "x-mac-cyrillic"},
      {"<?xml version='1.0' encoding='latin5'?>", "UTF8"},
  };
  for (const auto& c : cases) {
    pugi::xml_document document;
    document.load_string(c.declaration, core::zendra::content::kXmlParseOptions);
    EXPECT_EQ(GetXmlEncoding(document.first_child(), 65001), c.expected) << c.declaration;
  }
  pugi::xml_document document;
  document.load_string("<?xml version='1.0' encoding='UTF-7'?>", core::zendra::content::kXmlParseOptions);
  EXPECT_THROW(GetXmlEncoding(document.first_child(), 65001), babel::BabelException);
}

// Each child named exactly ФИО is read in order and assigns only the attributes it has, an empty
// Отчество included. Иван from the first child survives, while Сидоров replaces Петров. The
// lowercase фио, the Должн attribute and the parent's own Фамилия are ignored.
TEST(XmlReaders, FullNameTakesEveryFioChildInOrderAndNothingElse) {
  const std::string xml =
      "<Подписант Фамилия=\"Чужой\"><ФИО Фамилия=\"Петров\" Имя=\"Иван\" Должн=\"x\"/>"
      "<фио Отчество=\"Нет\"/><ФИО Фамилия=\"Сидоров\" Отчество=\"\"/></Подписант>";
  pugi::xml_document document;
  const auto root = LoadXml(document, xml.data(), xml.size());
  auto name = std::make_shared<FullName>();
  name->SetFirstName("kept?");
  ReadFullName(root, "UTF-8", 5, name);
  EXPECT_EQ(name->Surname, "Сидоров");
  EXPECT_EQ(name->FirstName, "Иван");
  EXPECT_EQ(name->Patronymic, "");
  // The trailing space comes from a patronymic that is set but empty.
  EXPECT_EQ(name->ToString(), "Сидоров Иван ");

  auto partial = std::make_shared<FullName>();
  const std::string two = "<П><ФИО Фамилия=\"Ким\" Имя=\"Ли\"/></П>";
  ReadFullName(LoadXml(document, two.data(), two.size()), "UTF-8", 5, partial);
  EXPECT_FALSE(partial->Patronymic);
  // An unset patronymic is left out of ToString together with its separator, unlike the empty one
  // above.
  EXPECT_EQ(partial->ToString(), "Ким Ли");
}

}  // namespace
