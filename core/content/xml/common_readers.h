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
struct Address;
class FullName;
class Official;
class Signer;
}  // namespace common

namespace old::part {
struct OrganizationInfo;
struct StructedAdditionalInfo;
struct Grounds;
class Attorney;
}  // namespace old::part

// A new address from the node's children: "КодГАР" (code), "АдрРФ" (Russian
// form, from its attributes), "АдрИно" (foreign form) and "АдрТекст" (free
// text). Fields are assigned, empty values included; the last of the three
// forms decides whether the address is foreign.
std::shared_ptr<common::Address> ReadAddress(const pugi::xml_node& node, const char* encoding,
                                             std::size_t encodingLength);

// Fills `name` from the node's "ФИО" children in document order: "Фамилия",
// "Имя" and "Отчество" engage surname, first name and patronymic (an empty
// value engages an empty text); later children win, other attributes and the
// node's own attributes are ignored.
void ReadFullName(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength,
                  const std::shared_ptr<common::FullName>& name);

// "Должность", "ДолжнКем" or "Должн" among the node's attributes engages the
// job title (the last wins); then the name from the node's "ФИО" children.
void ReadOfficial(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength,
                  const std::shared_ptr<common::Official>& official);

// A signer block ("Подписант"): an "ИП" child marks a sole proprietor (INN
// from "ИННФЛ", certificate from "СвГосРегИП"), a "ЮЛ" child a legal
// entity's official (INN from "ИННЮЛ"); every child, whatever its name,
// fills the official.
void ReadSigner(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength,
                common::Signer& signer);

// A participant of a title: "ОКПО" (kept when empty), address, contacts,
// bank details and the identification of a legal entity ("СвЮЛ") or a sole
// proprietor ("СвФЛ", whose name comes from its first child).
void ReadOrganizationInfo(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength,
                          old::part::OrganizationInfo& organization);

// "Идентиф" and "Значен", empty values included.
void ReadStructedAdditionalInfo(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength,
                                old::part::StructedAdditionalInfo& info);

// "НаимОсн", "НомОсн" and "ДатаОсн"; empty values are skipped.
void ReadGrounds(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength,
                 old::part::Grounds& grounds);

// Number and date (empty values skipped), then the issuer ("ВыданаКем") and
// the recipient ("ВыданаКому") with their additional texts and officials.
void ReadAttorney(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength,
                  old::part::Attorney& attorney);

}  // namespace core::zendra::content
