#include "core/content/xml/common_readers.h"

#include <cstring>
#include <string>
#include <string_view>

#include "core/content/common/full_name.h"
#include "foundation/zn1cutils/encoding.h"

namespace core::zendra::content {

namespace {

bool NameIs(const char* name, std::string_view encoding, std::u16string_view expected) {
  return zn1cutils::convert_to_wstring(std::strlen(name), name, encoding, "UTF-16LE") == expected;
}

std::string Value(const char* value, std::string_view encoding) {
  return zn1cutils::convert_to_string(std::strlen(value), value, encoding, "UTF-8");
}

}  // namespace

void ReadFullName(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength,
                  const std::shared_ptr<common::FullName>& name) {
  const std::string_view source(encoding, encodingLength);
  for (const auto& child : node.children()) {
    if (child.type() != pugi::node_element || !NameIs(child.name(), source, u"ФИО")) continue;
    for (const auto& attribute : child.attributes()) {
      if (NameIs(attribute.name(), source, u"Фамилия"))
        name->SetSurname(Value(attribute.value(), source));
      else if (NameIs(attribute.name(), source, u"Имя"))
        name->SetFirstName(Value(attribute.value(), source));
      else if (NameIs(attribute.name(), source, u"Отчество"))
        name->SetPatronymic(Value(attribute.value(), source));
    }
  }
}

}  // namespace core::zendra::content
