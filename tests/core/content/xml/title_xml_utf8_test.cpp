// Well-formed UTF-8 skips the converter when titles are loaded and their
// names and values read; everything else still meets the converter and its
// errors.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/content/xml/title_xml.h"
#include "core/content/xml/utf8.h"
#include "foundation/babel/babel_exception.h"
#include "foundation/zn1cutils/encoding.h"

namespace {

namespace content = core::zendra::content;

// Runs `read` on the first element of the document.
template <typename Read>
void ForFirstElement(const std::string& bytes, Read read) {
  content::ReadTitleXml(bytes.data(), bytes.size(), [&](const pugi::xml_node& document, const char* encoding,
                                                        std::size_t length) {
    read(document.first_child(), std::string_view(encoding, length));
  });
}

TEST(TitleXmlUtf8, IllFormedBytesMeetTheConverter) {
  const struct {
    const char* bytes;
    bool fails;
  } cases[] = {
      {"\xC0\x80", true},      // overlong
      {"\xE0\x80\xAF", true},  // overlong
      {"\xED\xA0\x80", true},  // an encoded surrogate
      {"\xD0", true},          // cut short by the quote
      {"\x80", true},
      // The converter lets these through, so they are read as before.
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", false},
  };
  for (const auto& c : cases) {
    const auto title = std::string("<Файл><Документ><Э А=\"") + c.bytes + "\"/></Документ></Файл>";
    int code = 0;
    try {
      ForFirstElement(title, [](auto&&...) {});
    } catch (const babel::BabelException& error) {
      code = error.code;
    }
    EXPECT_EQ(code, c.fails ? 2 : 0) << static_cast<int>(static_cast<unsigned char>(c.bytes[0]));
  }
}

// The check reads many bytes at a time: every sequence, well-formed or not,
// at every offset around the edges of its words and of its 64-byte steps
// (the first two of them whole), between ASCII or between two-byte letters,
// answers as decoding character by character does, in 16-byte vectors and,
// where the processor has them, in 32-byte ones.
TEST(TitleXmlUtf8, WellFormedCheckAgreesWithDecodingAtEveryOffset) {
  const auto decodes = [](std::string_view text) {
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    const auto end = p + text.size();
    for (char32_t c; p < end;)
      if (!content::utf8::Next(p, end, c)) return false;
    return true;
  };
  const std::string sequences[] = {
      "a", "\xD0\x96", "\xDF\xBF", "\xC2\x80", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF",
      "\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xD0", "\xD0\xD0", "\xE0\x80\xAF", "\xED\xA0\x80",
      "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\xE2\x82", "\xF0\x9F\x98",
  };
  for (const std::string filler : {"x", "\xD0\xAF"}) {
    for (const auto& sequence : sequences) {
      for (std::size_t before = 0; before < 140; ++before) {
        for (const std::size_t after : {0, 1, 7, 16, 70}) {
          std::string text;
          for (std::size_t k = 0; k < before; ++k) text += filler;
          text += sequence;
          for (std::size_t k = 0; k < after; ++k) text += filler;
          for (const bool wide : {false, content::utf8::HasWideSteps()})
            EXPECT_EQ(content::utf8::IsWellFormed(text, wide), decodes(text))
                << static_cast<int>(static_cast<unsigned char>(sequence[0])) << " after " << before << " fillers"
                << (wide ? ", wide" : "");
        }
      }
    }
  }
}

// A surrogate made by a character reference fails as a value however the
// document is stored; the same reference to a letter reads as the letter.
TEST(TitleXmlUtf8, CharacterReferencesAreCheckedInEveryEncoding) {
  const auto forms = [](const std::string& value) {
    const std::string title = "<Файл><Документ><Э А=\"" + value + "\"/></Документ></Файл>";
    const std::string declared = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + title;
    return std::vector<std::string>{
        title,
        "\xEF\xBB\xBF" + title,
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + title,
        zn1cutils::convert_to_string(declared.size(), declared.data(), "UTF-8", "CP1251"),
    };
  };
  for (const auto& bytes : forms("Ж&#xD800;")) {
    ForFirstElement(bytes, [&](const pugi::xml_node& element, std::string_view encoding) {
      EXPECT_THROW(content::XmlValue(element.first_attribute().value(), encoding), babel::BabelException) << bytes;
      std::string buffer;
      EXPECT_THROW(content::XmlValue(element.first_attribute().value(), encoding, buffer), babel::BabelException)
          << bytes;
    });
  }
  for (const auto& bytes : forms("Ж&#1070;")) {
    ForFirstElement(bytes, [&](const pugi::xml_node& element, std::string_view encoding) {
      EXPECT_EQ(content::XmlValue(element.first_attribute().value(), encoding), "ЖЮ") << bytes;
      std::string buffer;
      EXPECT_EQ(content::XmlValue(element.first_attribute().value(), encoding, buffer), "ЖЮ") << bytes;
    });
  }
}

// The document is checked a block of 32 KiB at a time: a reference found
// across the end of a block is still found.
TEST(TitleXmlUtf8, CharacterReferencesAreFoundAcrossBlocks) {
  const std::string head = "<Файл><Документ><Э А=\"";
  for (const std::size_t at : {32766u, 32767u, 32768u}) {
    const std::string bytes = head + std::string(at - head.size(), 'x') + "&#xD800;\"/></Документ></Файл>";
    ASSERT_EQ(bytes.find('&'), at);
    ForFirstElement(bytes, [&](const pugi::xml_node& element, std::string_view encoding) {
      EXPECT_THROW(content::XmlValue(element.first_attribute().value(), encoding), babel::BabelException) << at;
    });
  }
}

// Outside a document being read a text is checked on its own.
TEST(TitleXmlUtf8, TextsOutsideTheDocumentAreCheckedAsBefore) {
  ForFirstElement("<Файл><Документ><Э А=\"Ж\"/></Документ></Файл>", [](const pugi::xml_node&, std::string_view encoding) {
    const std::string illFormed = "\xED\xA0\x80";
    std::string buffer;
    EXPECT_THROW(content::XmlValue(illFormed.c_str(), encoding, buffer), babel::BabelException);
  });
}

TEST(TitleXmlUtf8, NamesAndValuesOutsideTheBasicPlane) {
  ForFirstElement("<Файл><Документ><Э😀 Д😀=\"ю😀\" Д=\"x\"/></Документ></Файл>",
                  [](const pugi::xml_node& element, std::string_view encoding) {
                    EXPECT_TRUE(content::XmlNameIs(element.name(), encoding, u"Э😀"));
                    EXPECT_FALSE(content::XmlNameIs(element.name(), encoding, u"Э"));
                    EXPECT_FALSE(content::XmlNameIs(element.name(), encoding, u"Э😀Э"));
                    const auto attribute = element.first_attribute();
                    std::u16string buffer;
                    EXPECT_EQ(content::XmlName(attribute.name(), encoding, buffer), u"Д😀");
                    EXPECT_EQ(content::XmlValue(attribute.value(), encoding), "ю😀");
                    EXPECT_EQ(content::XmlName(attribute.next_attribute().name(), encoding, buffer), u"Д");
                  });
}

// A name is compared byte for byte with the expected name's UTF-8 form up to
// the first difference, and decoded from there: the answer is the decoded
// name's, and an ill-formed byte met before a difference still meets the
// converter.
TEST(TitleXmlUtf8, NameComparisonAgreesWithTheDecodedName) {
  const std::u16string expected[] = {u"СвТов", u"Св", u"СвТовар", u"ОКЕИ_Тов", u"€уро", u"Э😀", u"x", u""};
  const std::string names[] = {"СвТов", "Св", "СвТовар", "СвТоа", "СвТоп", "ОКЕИ_Тов", "ОКЕИ_То",
                               "€уро", "€ур", "₭уро", "Э😀", "Э😁", "x", "X", ""};
  for (const auto& name : names) {
    std::u16string buffer;
    const auto decoded = std::u16string(content::XmlName(name.c_str(), "UTF-8", buffer));
    for (const auto& other : expected)
      EXPECT_EQ(content::XmlNameIs(name.c_str(), "UTF-8", other), decoded == other) << name;
  }
  const struct {
    std::string name;
    bool fails;
  } illFormed[] = {
      {"СвТов\xC0\x80", true}, {"Св\xD0", true}, {"\xD0\xA1\xC0\x80", true},
      {"СвТа\xC0\x80", false}, {"Z\xC0\x80", false},
  };
  for (const auto& c : illFormed) {
    if (c.fails)
      EXPECT_THROW(content::XmlNameIs(c.name.c_str(), "UTF-8", u"СвТов"), babel::BabelException) << c.name;
    else
      EXPECT_FALSE(content::XmlNameIs(c.name.c_str(), "UTF-8", u"СвТов")) << c.name;
  }
}

TEST(TitleXmlUtf8, ASurrogateFromACharacterReferenceFailsAsAValue) {
  ForFirstElement("<Файл><Документ><Э А=\"&#xD800;\"/></Документ></Файл>",
                  [](const pugi::xml_node& element, std::string_view encoding) {
                    EXPECT_THROW(content::XmlValue(element.first_attribute().value(), encoding),
                                 babel::BabelException);
                  });
}

TEST(TitleXmlUtf8, NameListFindsTheFirstNameAsTheConversionWould) {
  ForFirstElement("<Файл><Документ><Э Д😀=\"1\" Цена=\"2\" Ц=\"3\" x=\"4\" Д=\"5\"/></Документ></Файл>",
                  [](const pugi::xml_node& element, std::string_view encoding) {
                    const content::XmlNameList names = {u"Цена", u"Д😀", u"Д", u"Цена", u"x"};
                    std::vector<std::size_t> found;
                    for (const auto& attribute : element.attributes()) {
                      found.push_back(names.Find(attribute.name(), encoding));
                      EXPECT_EQ(names.FindEach(attribute.name(), encoding), found.back());
                    }
                    EXPECT_EQ(found, (std::vector<std::size_t>{1, 0, content::XmlNameList::npos, 4, 2}));
                  });
}

// Find converts an ill-formed name whole, as XmlName does; FindEach only
// when no name differs from it before the ill-formed byte, as XmlNameIs.
TEST(TitleXmlUtf8, NameListMeetsTheConverterWhereItsComparisonWould) {
  const content::XmlNameList names = {u"Цена", u"Ц"};
  const std::string illFormed = "Ц\xC0\x80";
  EXPECT_THROW(names.Find(illFormed.c_str(), "UTF-8"), babel::BabelException);
  EXPECT_THROW(names.FindEach(illFormed.c_str(), "UTF-8"), babel::BabelException);
  const std::string differsFirst = "Z\xC0\x80";
  EXPECT_THROW(names.Find(differsFirst.c_str(), "UTF-8"), babel::BabelException);
  EXPECT_EQ(names.FindEach(differsFirst.c_str(), "UTF-8"), content::XmlNameList::npos);
}

// The names of each element are tried against where the element before
// found them; the answers are Find's whatever the order, prefixes, longer
// names, unknown and ill-formed names or another encoding.
TEST(TitleXmlUtf8, NameListPositionsAnswerAsFind) {
  const content::XmlNameList names = {u"Цена", u"Д😀", u"Д", u"Цена", u"x"};
  const std::vector<std::vector<std::string>> elements = {
      {"Д", "Цена", "y", "x"}, {"Д", "Цена", "y", "x"}, {"Цена", "Д", "x", "Д😀"},
      {"Ц", "Цена", "", "Д😀", "xx"}, {"Д"}, {"Д😀", "x", "Цена", "Д", "Д"},
      // A name none of the list, again, then longer, then one of the list.
      {"Д", "Цена", "y", "x"}, {"Д", "Цена", "yy", "x"}, {"Д", "Цена", "Д", "x"}, {"Д", "Цена", "y", "x"},
  };
  content::XmlNameList::Positions positions;
  for (const auto& element : elements) {
    positions.Restart();
    for (const auto& name : element)
      EXPECT_EQ(names.Find(name.c_str(), "UTF-8", positions), names.Find(name.c_str(), "UTF-8")) << name;
  }
  positions.Restart();
  const std::string illFormed = "Д\xC0\x80";
  EXPECT_THROW(names.Find(illFormed.c_str(), "UTF-8", positions), babel::BabelException);
  EXPECT_EQ(names.Find("x", "UTF-8", positions), 4u);
  positions.Restart();
  EXPECT_EQ(names.Find("x", "UTF-8", positions), names.Find("x", "UTF-8"));
  for (const char* name : {"x", "\xC4"}) {
    positions.Restart();
    EXPECT_EQ(names.Find(name, "CP1251", positions), names.Find(name, "CP1251")) << name;
  }
}

// Names that lie in bytes known to be readable are compared a block at a
// time: the answers stay Find's wherever those bytes end, right after a
// name's terminator or short of it, whatever follows the terminator, and for
// names that fill a block with their terminator, fall one short of it, or
// are too long for it.
TEST(TitleXmlUtf8, NameListPositionsInReadableBytesAnswerAsFind) {
  const content::XmlNameList names = {u"Цена",
                                      u"СумБезНДС",
                                      u"Д",
                                      u"x",
                                      u"СтавкаНДС",
                                      u"abcdefghijklmno",
                                      u"abcdefghijklmnopqrstuvwxyz01234",
                                      u"ДатаИсправленияДокумента"};
  const std::vector<std::vector<std::string>> elements = {
      {"Цена", "СумБезНДС", "x", "СтавкаНДС"},
      {"Цена", "СумБезНДС", "x", "СтавкаНДС"},
      {"Цен", "СумБезНДСВс", "xy", "СтавкаНД"},
      {"Цен", "СумБезНДСВс", "xy", "СтавкаНД"},
      {"Цена", "СумБезНДС", "x", "СтавкаНДС"},
      {"Д", "Цена", "", "Ставка"},
      {"abcdefghijklmno", "abcdefghijklmnopqrstuvwxyz01234", "ДатаИсправленияДокумента"},
      {"abcdefghijklmno", "abcdefghijklmnopqrstuvwxyz01234", "ДатаИсправленияДокумента"},
      {"abcdefghijklmnop", "abcdefghijklmnopqrstuvwxyz0123", "ДатаИсправленияДокументаX"},
      {"abcdefghijklmn", "abcdefghijklmnopqrstuvwxyz012345", "ДатаИсправленияДокумент"},
  };
  content::XmlNameList::Positions positions;
  for (const auto& element : elements) {
    // The names one after another, each with its terminator, then bytes
    // that would continue a shorter name, far enough for a whole block
    // after each.
    std::string bytes;
    std::vector<std::size_t> starts;
    for (const auto& name : element) {
      starts.push_back(bytes.size());
      bytes += name;
      bytes += '\0';
    }
    for (int k = 0; k < 8; ++k) bytes += "НДС5p";
    for (std::size_t cut = 0; cut <= 48; ++cut) {
      const std::string_view readable(bytes.data(), bytes.size() - cut);
      positions.Restart();
      for (const auto start : starts) {
        const char* name = bytes.data() + start;
        EXPECT_EQ(names.Find(name, "UTF-8", positions, readable), names.Find(name, "UTF-8")) << name << " " << cut;
      }
    }
  }
}

TEST(TitleXmlUtf8, LengthWithinReadableBytesIsStrlen) {
  std::string bytes(64, 'a');
  for (std::size_t end = 0; end < 48; ++end) {
    for (std::size_t start = 0; start <= end; ++start) {
      std::string text = bytes;
      text[end] = '\0';
      text[end + 9] = '\0';
      // Readable bytes ending before, at and after the terminator.
      for (std::size_t reach = start; reach <= text.size(); reach += 3) {
        const std::string_view readable(text.data(), reach);
        EXPECT_EQ(content::LengthWithin(text.data() + start, readable), end - start) << start << " " << reach;
      }
    }
  }
}

}  // namespace
