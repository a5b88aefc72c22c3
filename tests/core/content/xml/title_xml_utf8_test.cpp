// Well-formed UTF-8 skips the converter when titles are loaded and their
// names and values read; everything else still meets the converter and its
// errors.

#include <gtest/gtest.h>

#include <string>

#include "core/content/xml/title_xml.h"
#include "foundation/babel/babel_exception.h"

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

TEST(TitleXmlUtf8, ASurrogateFromACharacterReferenceFailsAsAValue) {
  ForFirstElement("<Файл><Документ><Э А=\"&#xD800;\"/></Документ></Файл>",
                  [](const pugi::xml_node& element, std::string_view encoding) {
                    EXPECT_THROW(content::XmlValue(element.first_attribute().value(), encoding),
                                 babel::BabelException);
                  });
}

}  // namespace
