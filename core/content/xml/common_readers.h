#pragma once

// Readers of the parts that titles share. They take a node of a document
// loaded with LoadXml and the encoding of its names and values (the
// converter's name, as pointer and length); names are matched exactly
// (case counts), values are converted to UTF-8. Conversion errors propagate.

#include <cstddef>
#include <memory>

#include <pugixml.hpp>

namespace core::zendra::content {

namespace common {
class FullName;
}

// Fills `name` from the node's "ФИО" children in document order: "Фамилия",
// "Имя" and "Отчество" engage surname, first name and patronymic (an empty
// value engages an empty text); later children win, other attributes and the
// node's own attributes are ignored.
void ReadFullName(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength,
                  const std::shared_ptr<common::FullName>& name);

}  // namespace core::zendra::content
