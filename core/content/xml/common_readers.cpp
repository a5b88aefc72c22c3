/*
 * Reads the title parts that several documents share (addresses, names, officials, signers,
 * organization details, structured additional info, grounds and attorneys) from pugi XML nodes
 * into the content model. Each public reader wraps the raw encoding pointer and length in a
 * string_view. It compares element and attribute names with UTF-16 literals through XmlElementIs
 * and XmlNameIs, and converts values with XmlValue, XmlText and XmlDate. Attributes and children
 * are walked in document order, so when a name repeats the last match wins, and names that match
 * nothing are skipped. Readers nest: ReadOrganizationInfo calls ReadAddress, and ReadSigner and
 * ReadAttorney call ReadOfficial, which calls ReadFullName.
 */
#include "core/content/xml/common_readers.h"

#include <string>
#include <string_view>

#include "core/content/common/additional_info.h"
#include "core/content/common/address.h"
#include "core/content/common/attorney.h"
#include "core/content/common/full_name.h"
#include "core/content/common/grounds.h"
#include "core/content/common/official.h"
#include "core/content/common/organization_info.h"
#include "core/content/common/signer.h"
#include "core/content/xml/title_xml.h"

namespace core::zendra::content {

namespace {

// The surname, first name and patronymic attributes of a name element.
void ReadNameAttributes(const pugi::xml_node& element, std::string_view encoding, common::FullName& name) {
  // Only the three name parts are taken. A part missing from the element leaves the name's earlier
  // value in place, and a repeated attribute overwrites the one before it.
  for (const auto& attribute : element.attributes()) {
    if (XmlNameIs(attribute.name(), encoding, u"Фамилия"))
      name.SetSurname(XmlValue(attribute.value(), encoding));
    else if (XmlNameIs(attribute.name(), encoding, u"Имя"))
      name.SetFirstName(XmlValue(attribute.value(), encoding));
    else if (XmlNameIs(attribute.name(), encoding, u"Отчество"))
      name.SetPatronymic(XmlValue(attribute.value(), encoding));
  }
}

void ReadRussianAddress(const pugi::xml_node& node, std::string_view encoding, common::Address& address) {
  // A table of pointers to Address members lets one loop handle all nine attributes instead of
  // nine else-if branches.
  const struct {
    std::u16string_view name;
    std::string common::Address::*field;
  } fields[] = {
      {u"Индекс", &common::Address::zipCode},      {u"КодРегион", &common::Address::regionCode},
      {u"Район", &common::Address::territory},     {u"Город", &common::Address::city},
      {u"НаселПункт", &common::Address::locality}, {u"Улица", &common::Address::street},
      {u"Дом", &common::Address::building},        {u"Корпус", &common::Address::block},
      {u"Кварт", &common::Address::apartment},
  };
  for (const auto& attribute : node.attributes()) {
    // The value is converted once per attribute before matching, so this happens even for names
    // the table does not hold.
    const auto value = XmlValue(attribute.value(), encoding);
    for (const auto& field : fields) {
      if (XmlNameIs(attribute.name(), encoding, field.name)) {
        address.*field.field = value;
        // The table names are distinct, so at most one field is set for each attribute and the
        // search can stop at the first hit.
        break;
      }
    }
  }
}

// Only the country code and the address text are read here; the caller sets isForeign.
void ReadForeignAddress(const pugi::xml_node& node, std::string_view encoding, common::Address& address) {
  for (const auto& attribute : node.attributes()) {
    if (XmlNameIs(attribute.name(), encoding, u"КодСтр"))
      address.CountryCode = XmlValue(attribute.value(), encoding);
    else if (XmlNameIs(attribute.name(), encoding, u"АдрТекст"))
      address.AddressText = XmlValue(attribute.value(), encoding);
  }
}

void ReadLegalEntity(const pugi::xml_node& node, std::string_view encoding, old::part::OrganizationInfo& info) {
  // The flag is set before the attributes are read, so a legal-entity element with no attributes
  // still marks the organization as not a sole proprietor; Kpp, Okopf and the others keep their
  // values when absent.
  info.IsSoleProprietor = false;
  for (const auto& attribute : node.attributes()) {
    if (XmlNameIs(attribute.name(), encoding, u"НаимОрг"))
      info.Name = XmlValue(attribute.value(), encoding);
    else if (XmlNameIs(attribute.name(), encoding, u"ИННЮЛ"))
      info.Inn = XmlValue(attribute.value(), encoding);
    else if (XmlNameIs(attribute.name(), encoding, u"КПП"))
      info.Kpp = XmlValue(attribute.value(), encoding);
    else if (XmlNameIs(attribute.name(), encoding, u"ОКОПФ"))
      info.Okopf = XmlValue(attribute.value(), encoding);
  }
}

void ReadSoleProprietor(const pugi::xml_node& node, std::string_view encoding, old::part::OrganizationInfo& info) {
  // Kpp and Okopf are not touched, so values left by an earlier legal-entity element stay.
  info.IsSoleProprietor = true;
  for (const auto& attribute : node.attributes()) {
    if (XmlNameIs(attribute.name(), encoding, u"ИННФЛ")) info.Inn = XmlValue(attribute.value(), encoding);
  }
  const auto first = node.first_child();
  // With no child element the organization's Name is left unchanged.
  if (!first) return;
  // The name is taken from the first child whatever it is called.
  common::FullName name;
  // The parts go into a local FullName so that info.Name receives them as the one string that
  // ToString composes.
  ReadNameAttributes(first, encoding, name);
  info.Name = name.ToString();
}

}  // namespace

// A new Address is returned on every call, even when no child matches. A caller that assigns the
// result therefore replaces, not merges, any address it already held.
std::shared_ptr<common::Address> ReadAddress(const pugi::xml_node& node, const char* encoding,
                                             std::size_t encodingLength) {
  // The view covers exactly encodingLength bytes, so the encoding name need not be
  // null-terminated.
  const std::string_view source(encoding, encodingLength);
  auto address = std::make_shared<common::Address>();
  for (const auto& child : node.children()) {
    if (XmlElementIs(child, source, u"КодГАР")) {
      address->AddressCode = XmlText(child, source);
    } else if (XmlElementIs(child, source, u"АдрРФ")) {
      // isForeign follows whichever address kind comes last, while fields set by an earlier kind
      // remain in the object.
      address->isForeign = false;
      ReadRussianAddress(child, source, *address);
    } else if (XmlElementIs(child, source, u"АдрИно")) {
      address->isForeign = true;
      ReadForeignAddress(child, source, *address);
    } else if (XmlElementIs(child, source, u"АдрТекст")) {
      // A free-text address counts as domestic.
      address->isForeign = false;
      address->FreeAddressText = XmlText(child, source);
    }
  }
  return address;
}

// Fills the shared FullName in place, and name must be non-null. With several name children each
// part takes the last value given for it, and children with other names are skipped.
void ReadFullName(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength,
                  const std::shared_ptr<common::FullName>& name) {
  const std::string_view source(encoding, encodingLength);
  for (const auto& child : node.children()) {
    if (!XmlElementIs(child, source, u"ФИО")) continue;
    ReadNameAttributes(child, source, *name);
  }
}

void ReadOfficial(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength,
                  const std::shared_ptr<common::Official>& official) {
  const std::string_view source(encoding, encodingLength);
  for (const auto& attribute : node.attributes()) {
    // Three attribute spellings feed the same job title; if more than one is present, the last in
    // document order wins.
    if (XmlNameIs(attribute.name(), source, u"Должность") || XmlNameIs(attribute.name(), source, u"ДолжнКем") ||
        XmlNameIs(attribute.name(), source, u"Должн"))
      official->SetJobTitle(XmlValue(attribute.value(), source));
  }
  // The raw pointer and length are passed on because ReadFullName builds its own view from them.
  ReadFullName(node, encoding, encodingLength, official->FullName);
}

void ReadSigner(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength, common::Signer& signer) {
  const std::string_view source(encoding, encodingLength);
  // ReadOfficial runs for every child, not only the two matched kinds, so a later child of any
  // name can overwrite the official's job title and name parts.
  for (const auto& child : node.children()) {
    if (XmlElementIs(child, source, u"ИП")) {
      // The flag follows the last sole-proprietor or legal-entity child.
      signer.SetIsSoleProprietor(true);
      for (const auto& attribute : child.attributes()) {
        if (XmlNameIs(attribute.name(), source, u"ИННФЛ"))
          signer.SetInn(XmlValue(attribute.value(), source));
        else if (XmlNameIs(attribute.name(), source, u"СвГосРегИП"))
          signer.SetSoleProprietorRegistrationCertificate(XmlValue(attribute.value(), source));
      }
    } else if (XmlElementIs(child, source, u"ЮЛ")) {
      signer.SetIsSoleProprietor(false);
      for (const auto& attribute : child.attributes()) {
        // A legal-entity child sets only the Inn. A registration certificate read from an earlier
        // sole-proprietor child stays.
        if (XmlNameIs(attribute.name(), source, u"ИННЮЛ")) signer.SetInn(XmlValue(attribute.value(), source));
      }
    }
    ReadOfficial(child, encoding, encodingLength, signer.Official);
  }
}

void ReadOrganizationInfo(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength,
                          old::part::OrganizationInfo& organization) {
  const std::string_view source(encoding, encodingLength);
  for (const auto& attribute : node.attributes()) {
    // Okpo is replaced only by a non-empty value, so an empty attribute keeps the previous one.
    if (!XmlNameIs(attribute.name(), source, u"ОКПО")) continue;
    if (auto value = XmlValue(attribute.value(), source); !value.empty()) organization.Okpo = std::move(value);
  }
  for (const auto& child : node.children()) {
    if (XmlElementIs(child, source, u"Адрес")) {
      // Each address child replaces the whole Address with a fresh object.
      organization.Address = ReadAddress(child, encoding, encodingLength);
    } else if (XmlElementIs(child, source, u"Контакт")) {
      for (const auto& attribute : child.attributes()) {
        if (XmlNameIs(attribute.name(), source, u"Тлф"))
          organization.Phone = XmlValue(attribute.value(), source);
        else if (XmlNameIs(attribute.name(), source, u"Факс"))
          organization.Fax = XmlValue(attribute.value(), source);
      }
    } else if (XmlElementIs(child, source, u"БанкРекв")) {
      for (const auto& attribute : child.attributes()) {
        if (XmlNameIs(attribute.name(), source, u"НомерСчета"))
          organization.BankAccountNumber = XmlValue(attribute.value(), source);
      }
      for (const auto& bank : child.children()) {
        // Bank name and identifier come only from bank children inside the bank-details child; the
        // account number comes from that child's own attributes.
        if (!XmlElementIs(bank, source, u"СвБанк")) continue;
        for (const auto& attribute : bank.attributes()) {
          if (XmlNameIs(attribute.name(), source, u"НаимБанк"))
            organization.BankName = XmlValue(attribute.value(), source);
          else if (XmlNameIs(attribute.name(), source, u"БИК"))
            organization.BankId = XmlValue(attribute.value(), source);
        }
      }
    } else if (XmlElementIs(child, source, u"ИдСв")) {
      // Legal-entity and sole-proprietor identities may both appear; the last one read decides
      // IsSoleProprietor, and each overwrites the Name and Inn it finds.
      for (const auto& identity : child.children()) {
        if (XmlElementIs(identity, source, u"СвЮЛ"))
          ReadLegalEntity(identity, source, organization);
        else if (XmlElementIs(identity, source, u"СвФЛ"))
          ReadSoleProprietor(identity, source, organization);
      }
    }
  }
}

// Attributes that are absent leave Key and Value unchanged.
void ReadStructedAdditionalInfo(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength,
                                old::part::StructedAdditionalInfo& info) {
  const std::string_view source(encoding, encodingLength);
  for (const auto& attribute : node.attributes()) {
    if (XmlNameIs(attribute.name(), source, u"Идентиф"))
      info.Key = XmlValue(attribute.value(), source);
    else if (XmlNameIs(attribute.name(), source, u"Значен"))
      info.Value = XmlValue(attribute.value(), source);
  }
}

void ReadGrounds(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength,
                 old::part::Grounds& grounds) {
  const std::string_view source(encoding, encodingLength);
  for (const auto& attribute : node.attributes()) {
    auto value = XmlValue(attribute.value(), source);
    // Empty values are skipped before the name is tested, so they never clear a field, and XmlDate
    // is called only on non-empty text.
    if (value.empty()) continue;
    if (XmlNameIs(attribute.name(), source, u"НаимОсн"))
      grounds.Name = std::move(value);
    else if (XmlNameIs(attribute.name(), source, u"НомОсн"))
      grounds.Number = std::move(value);
    else if (XmlNameIs(attribute.name(), source, u"ДатаОсн"))
      grounds.Date = XmlDate(value);
  }
}

void ReadAttorney(const pugi::xml_node& node, const char* encoding, std::size_t encodingLength,
                  old::part::Attorney& attorney) {
  const std::string_view source(encoding, encodingLength);
  for (const auto& attribute : node.attributes()) {
    auto value = XmlValue(attribute.value(), source);
    // As in ReadGrounds, an empty attribute never clears the number or the date.
    if (value.empty()) continue;
    if (XmlNameIs(attribute.name(), source, u"НомДоверен"))
      attorney.SetNumber(std::move(value));
    else if (XmlNameIs(attribute.name(), source, u"ДатаДоверен"))
      attorney.SetDate(XmlDate(value));
  }
  for (const auto& child : node.children()) {
    if (XmlElementIs(child, source, u"ВыданаКем")) {
      for (const auto& attribute : child.attributes()) {
        if (XmlNameIs(attribute.name(), source, u"НаимОргКем"))
          attorney.SetIssuerOrganizationName(XmlValue(attribute.value(), source));
        else if (XmlNameIs(attribute.name(), source, u"ДопСведКем"))
          attorney.SetIssuerAdditionalInfo(XmlValue(attribute.value(), source));
      }
      // The issuer element's attributes are read twice: above for organization and additional
      // info, and in ReadOfficial for the job title and the name children.
      ReadOfficial(child, encoding, encodingLength, attorney.GetIssuer());
    } else if (XmlElementIs(child, source, u"ВыданаКому")) {
      for (const auto& attribute : child.attributes()) {
        if (XmlNameIs(attribute.name(), source, u"ДопСведКому"))
          attorney.SetRecipientAdditionalInfo(XmlValue(attribute.value(), source));
      }
      // The recipient's official is filled the same way as the issuer's, through the object that
      // GetRecipient returns.
      ReadOfficial(child, encoding, encodingLength, attorney.GetRecipient());
    }
  }
}

}  // namespace core::zendra::content
