// The title reading frame and the readers of the parts that titles share,
// over small titles written in UTF-8 and in windows-1251.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/content/common/additional_info.h"
#include "core/content/common/address.h"
#include "core/content/common/attorney.h"
#include "core/content/common/full_name.h"
#include "core/content/common/grounds.h"
#include "core/content/common/official.h"
#include "core/content/common/organization_info.h"
#include "core/content/common/signer.h"
#include "core/content/xml/common_readers.h"
#include "core/content/xml/title_xml.h"
#include "foundation/babel/babel_exception.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "foundation/zn1cutils/encoding.h"

namespace {

namespace content = core::zendra::content;
using content::common::Address;
using content::common::Signer;
using content::old::part::Attorney;
using content::old::part::Grounds;
using content::old::part::OrganizationInfo;
using content::old::part::StructedAdditionalInfo;

using PartReader = std::function<void(const pugi::xml_node&, const char*, std::size_t)>;

// The same title in UTF-8 without a declaration and in windows-1251 declared
// in capitals.
std::vector<std::string> Titles(const std::string& document) {
  const auto file = "<Файл ИдФайл=\"1\"><Документ>" + document + "</Документ></Файл>";
  const auto cp1251 = "<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>" + file;
  // The whole text is converted to CP1251, declaration included, so the reader must honour the
  // declaration to recover the same values as from the UTF-8 form.
  return {file, zn1cutils::convert_to_string(cp1251.size(), cp1251.data(), "UTF-8", "CP1251")};
}

// Runs `read` on the first element of the title's document, in both encodings.
void ForPart(const std::string& part, const PartReader& read) {
  for (const auto& title : Titles(part)) {
    int documents = 0;
    // The callback counts documents, so a title that yields none, or more than one, fails the
    // expectation below.
    content::ReadTitleXml(title.data(), title.size(), [&](const pugi::xml_node& document, const char* encoding,
                                                          std::size_t length) {
      ++documents;
      // The part under test is the document's first child. It is passed on with the encoding name
      // and length that ReadTitleXml supplies.
      read(document.first_child(), encoding, length);
    });
    EXPECT_EQ(documents, 1);
  }
}

// Five inputs raise the core exception with id 724 and the fixed message, and the callback is
// never reached. They are empty input, a title missing its last byte, binary data, a lone
// declaration and bare text.
TEST(TitleXml, BytesThatDoNotParseRaiseTheParseError) {
  const auto title = Titles("<Подписант/>").front();
  const std::string cases[] = {"", title.substr(0, title.size() - 1), "%PDF-1.4 binary", "<?xml version=\"1.0\"?>",
                               "just text"};
  for (const auto& bytes : cases) {
    try {
      content::ReadTitleXml(bytes.data(), bytes.size(), [](auto&&...) { ADD_FAILURE() << "read"; });
      ADD_FAILURE() << "no error for " << bytes;
    } catch (const core::utils::exception::Exception& error) {
      EXPECT_EQ(error.GetId(), 724) << bytes;
      EXPECT_EQ(error.message, u"Невозможно распарсить xml из файла");
    }
  }
}

// ReadTitleXml reports, in document order, each direct child of the root named exactly Документ,
// whatever the root is called. When the root is itself Документ, only its child is reported. A
// lowercase name or a grandchild is skipped.
TEST(TitleXml, ReadsEveryDocumentUnderARootOfAnyNameInOrder) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> read;
  } cases[] = {
      {"two documents", "<Любой><Документ Н=\"1\"/><Прочее/><Документ Н=\"2\"/></Любой>", {"1", "2"}},
      {"document at the top", "<Документ Н=\"1\"><Документ Н=\"2\"/></Документ>", {"2"}},
      {"case differs", "<Файл><документ Н=\"1\"/></Файл>", {}},
      {"grandchild", "<Файл><Обёртка><Документ Н=\"1\"/></Обёртка></Файл>", {}},
      {"comment and doctype skipped", "<!DOCTYPE Файл><!-- x --><Файл><Документ Н=\"1\"/></Файл>", {"1"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> read;
    content::ReadTitleXml(c.bytes.data(), c.bytes.size(),
                          [&](const pugi::xml_node& document, const char* encoding, std::size_t length) {
                            // XmlValue converts the raw attribute value from the encoding handed
                            // to the callback.
                            read.push_back(content::XmlValue(document.attribute("Н").value(), {encoding, length}));
                          });
    EXPECT_EQ(read, c.read) << c.name;
  }
}

// The text parses, but the converter lacks utf-7, so the failure is the converter's BabelException
// rather than the parse error.
TEST(TitleXml, AnEncodingTheConverterLacksFailsTheRead) {
  const std::string bytes = "<?xml version=\"1.0\" encoding=\"utf-7\"?><Файл><Документ/></Файл>";
  EXPECT_THROW(content::ReadTitleXml(bytes.data(), bytes.size(), [](auto&&...) {}), babel::BabelException);
}

// Flattening into one vector lets a single comparison cover every field.
std::vector<std::string> Fields(const Address& a) {
  return {a.isForeign ? "foreign" : "russian", a.CountryCode, a.AddressText, a.zipCode, a.regionCode, a.territory,
          a.city, a.locality, a.street, a.building, a.block, a.apartment, a.AddressCode, a.FreeAddressText};
}

// ReadAddress walks the children in order. АдрРФ marks the address Russian and assigns each
// attribute it carries, even an empty one. АдрИно marks it foreign, with country and text. КодГАР
// fills the code and АдрТекст the free text, an empty one included. A later АдрРФ or АдрТекст
// turns the kind back to Russian but keeps the country fields. Attribute names are case sensitive,
// so индекс is ignored.
TEST(CommonReaders, AddressIsNewAndAssignedFieldByField) {
  const std::string russian =
      "<АдрРФ Индекс=\"101000\" КодРегион=\"77\" Район=\"Р\" Город=\"Москва\" НаселПункт=\"Н\" Улица=\"Тверская\" "
      "Дом=\"1\" Корпус=\"2\" Кварт=\"3\" индекс=\"x\"/>";
  // Kind, country, foreign text, the nine Russian fields, code, free text.
  const struct {
    const char* name;
    std::string xml;
    std::vector<std::string> expected;
  } cases[] = {
      {"empty", "<Адрес/>", {"russian", "", "", "", "", "", "", "", "", "", "", "", "", ""}},
      {"zip and city", "<Адрес><АдрРФ Индекс=\"101000\" Город=\"Москва\"/></Адрес>",
       {"russian", "", "", "101000", "", "", "Москва", "", "", "", "", "", "", ""}},
      {"every russian field", "<Адрес>" + russian + "</Адрес>",
       {"russian", "", "", "101000", "77", "Р", "Москва", "Н", "Тверская", "1", "2", "3", "", ""}},
      {"foreign", "<Адрес><АдрИно КодСтр=\"276\" АдрТекст=\"Berlin\"/></Адрес>",
       {"foreign", "276", "Berlin", "", "", "", "", "", "", "", "", "", "", ""}},
      {"foreign then russian",
       "<Адрес><АдрИно КодСтр=\"276\" АдрТекст=\"Berlin\"/><АдрРФ Город=\"Тула\"/></Адрес>",
       {"russian", "276", "Berlin", "", "", "", "Тула", "", "", "", "", "", "", ""}},
      {"second russian keeps others, empty assigned",
       "<Адрес><АдрРФ Индекс=\"1\" Город=\"Тула\"/><АдрРФ Город=\"\"/></Адрес>",
       {"russian", "", "", "1", "", "", "", "", "", "", "", "", "", ""}},
      {"code only", "<Адрес><КодГАР>abc-1</КодГАР></Адрес>",
       {"russian", "", "", "", "", "", "", "", "", "", "", "", "abc-1", ""}},
      {"free text after foreign", "<Адрес><АдрИно КодСтр=\"276\"/><АдрТекст>Тула, ул. Мира</АдрТекст></Адрес>",
       {"russian", "276", "", "", "", "", "", "", "", "", "", "", "", "Тула, ул. Мира"}},
      {"empty free text assigned", "<Адрес><АдрТекст>Тула</АдрТекст><АдрТекст/></Адрес>",
       {"russian", "", "", "", "", "", "", "", "", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::shared_ptr<Address>> read;
    ForPart(c.xml, [&](const pugi::xml_node& node, const char* encoding, std::size_t length) {
      read.push_back(content::ReadAddress(node, encoding, length));
    });
    // One address is read per encoding; the two must be separate objects with equal fields.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_NE(read[0], read[1]);
    for (const auto& address : read) EXPECT_EQ(Fields(*address), c.expected);
  }
}

// Optionals print as the value in brackets, or "-" when unset. This tells an unset field from an
// empty one, as "[]" for the empty Отчество shows.
std::vector<std::string> Fields(const Signer& s) {
  const auto& name = *s.Official->FullName;
  const auto text = [](const std::optional<std::string>& v) { return v ? "[" + *v + "]" : std::string("-"); };
  return {s.IsSoleProprietor ? (*s.IsSoleProprietor ? "ИП" : "ЮЛ") : "-",
          text(s.Inn),
          text(s.SoleProprietorRegistrationCertificate),
          text(s.Official->JobTitle),
          text(name.Surname),
          text(name.FirstName),
          text(name.Patronymic)};
}

// ИП sets the sole proprietor kind with ИННФЛ and СвГосРегИП, and ЮЛ sets the legal entity kind
// with ИННЮЛ. A later kind child overrides an earlier one. Any child gives the official a job from
// Должн or ДолжнКем and a name from ФИО. A child of any other name, lowercase ип included, leaves
// kind and INN unset. A Фамилия on the child itself is not read.
TEST(CommonReaders, SignerTellsTheKindByItsChildAndFillsTheOfficialFromEveryChild) {
  const struct {
    const char* name;
    std::string xml;
    std::vector<std::string> expected;
  } cases[] = {
      {"sole proprietor",
       "<Подписант><ИП ИННФЛ=\"123456789012\" СвГосРегИП=\"св 1\"><ФИО Фамилия=\"Ким\" Имя=\"Ли\"/></ИП></Подписант>",
       {"ИП", "[123456789012]", "[св 1]", "-", "[Ким]", "[Ли]", "-"}},
      {"legal entity official",
       "<Подписант><ЮЛ ИННЮЛ=\"7700000000\" Должн=\"Директор\"><ФИО Фамилия=\"Ким\" Отчество=\"\"/></ЮЛ></Подписант>",
       {"ЮЛ", "[7700000000]", "-", "[Директор]", "[Ким]", "-", "[]"}},
      {"other child fills only the official",
       "<Подписант><ФЛ ИННФЛ=\"1\" Должность=\"Кладовщик\" ДолжнКем=\"Завхоз\"><ФИО Имя=\"Ли\"/></ФЛ></Подписант>",
       {"-", "-", "-", "[Завхоз]", "-", "[Ли]", "-"}},
      {"surname on the child itself is ignored", "<Подписант><ЮЛ Фамилия=\"Ким\"/></Подписант>",
       {"ЮЛ", "-", "-", "-", "-", "-", "-"}},
      {"both kinds: the later wins", "<Подписант><ИП ИННФЛ=\"1\"/><ЮЛ ИННЮЛ=\"2\"/></Подписант>",
       {"ЮЛ", "[2]", "-", "-", "-", "-", "-"}},
      {"case differs", "<Подписант><ип ИННФЛ=\"1\" Должн=\"Д\"/></Подписант>", {"-", "-", "-", "[Д]", "-", "-", "-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ForPart(c.xml, [&](const pugi::xml_node& node, const char* encoding, std::size_t length) {
      Signer signer;
      content::ReadSigner(node, encoding, length, signer);
      EXPECT_EQ(Fields(signer), c.expected);
    });
  }
}

// The address is seen through its city, which shows whether the prior address object survived.
std::vector<std::string> Fields(const OrganizationInfo& o) {
  return {o.IsSoleProprietor ? "ИП" : "ЮЛ", o.Name, o.Inn, o.Kpp, o.Okopf, o.BankAccountNumber, o.BankName,
          o.BankId, o.Phone, o.Fax, o.Okpo, o.Address->city};
}

// Each read starts from prior values, so the expectations show which fields are overwritten and
// which are kept.
TEST(CommonReaders, OrganizationDetails) {
  const struct {
    const char* name;
    std::string xml;
    std::vector<std::string> expected;
  } cases[] = {
      {"legal entity",
       "<СвПрод><ИдСв><СвЮЛ НаимОрг=\"ООО Ромашка\" ИННЮЛ=\"7700000000\" КПП=\"770001001\"/></ИдСв></СвПрод>",
       {"ЮЛ", "ООО Ромашка", "7700000000", "770001001", "", "прежний", "", "", "prior", "", "prior", "Прежний"}},
      {"sole proprietor",
       "<СвПрод><ИдСв><СвФЛ ИННФЛ=\"123456789012\"><ФИО Фамилия=\"Ким\" Имя=\"Ли\" Отчество=\"Ин\"/></СвФЛ></ИдСв>"
       "</СвПрод>",
       {"ИП", "Ким Ли Ин", "123456789012", "", "", "прежний", "", "", "prior", "", "prior", "Прежний"}},
      {"sole proprietor without surname, first child of any name",
       "<СвПрод><ИдСв><СвФЛ><Имя Имя=\"Ли\"/></СвФЛ></ИдСв></СвПрод>",
       {"ИП", " Ли", "", "", "", "прежний", "", "", "prior", "", "prior", "Прежний"}},
      {"sole proprietor without child keeps the name", "<СвПрод><ИдСв><СвФЛ/></ИдСв></СвПрод>",
       {"ИП", "Прежнее", "", "", "", "прежний", "", "", "prior", "", "prior", "Прежний"}},
      {"empty okpo kept, empty phone taken", "<СвПрод ОКПО=\"\"><Контакт Тлф=\"\" Факс=\"22\"/></СвПрод>",
       {"ЮЛ", "Прежнее", "", "", "", "прежний", "", "", "", "22", "prior", "Прежний"}},
      {"bank without account",
       "<СвПрод ОКПО=\"123\"><БанкРекв><СвБанк НаимБанк=\"Банк\" БИК=\"044525225\"/></БанкРекв></СвПрод>",
       {"ЮЛ", "Прежнее", "", "", "", "прежний", "Банк", "044525225", "prior", "", "123", "Прежний"}},
      {"second address replaces the first",
       "<СвПрод><Адрес><АдрРФ Город=\"Тула\"/></Адрес><Адрес><АдрИно КодСтр=\"276\"/></Адрес>"
       "<ИдСв><СвФЛ/><СвЮЛ ОКОПФ=\"12300\"/></ИдСв></СвПрод>",
       {"ЮЛ", "Прежнее", "", "", "12300", "прежний", "", "", "prior", "", "prior", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ForPart(c.xml, [&](const pugi::xml_node& node, const char* encoding, std::size_t length) {
      OrganizationInfo organization;
      organization.Name = "Прежнее";
      organization.Okpo = "prior";
      organization.Phone = "prior";
      organization.BankAccountNumber = "прежний";
      organization.Address->city = "Прежний";
      // СвЮЛ gives a legal entity's name, INN, KPP and ОКОПФ. СвФЛ marks a sole proprietor named
      // by joining its first child's surname, first name and patronymic, whatever that child is
      // called; with no child the name is kept. The later of the two decides the kind. An empty
      // ОКПО is skipped, but an empty Тлф is assigned. A bank without an account keeps the prior
      // account. A second Адрес replaces the address object, so the prior city is lost.
      content::ReadOrganizationInfo(node, encoding, length, organization);
      EXPECT_EQ(Fields(organization), c.expected);
    });
  }
}

// The key comes from Идентиф and the value from Значен, matched exactly. So значен and Идентиф2
// are ignored, a missing Значен keeps the prior value, and an empty one is assigned.
TEST(CommonReaders, AdditionalInfoAndGrounds) {
  ForPart("<ТекстИнф Идентиф=\"Ключ\" значен=\"x\"/>", [](const pugi::xml_node& node, const char* e, std::size_t n) {
    StructedAdditionalInfo info;
    info.Value = "прежнее";
    content::ReadStructedAdditionalInfo(node, e, n, info);
    EXPECT_EQ(info.Key, "Ключ");
    EXPECT_EQ(info.Value, "прежнее");
  });
  ForPart("<ТекстИнф Значен=\"\" Идентиф=\"a\" Идентиф2=\"b\"/>", [](const pugi::xml_node& node, const char* e,
                                                                    std::size_t n) {
    StructedAdditionalInfo info{"k", "v"};
    content::ReadStructedAdditionalInfo(node, e, n, info);
    EXPECT_EQ(info.Key, "a");
    EXPECT_EQ(info.Value, "");
  });
  // An empty НомОсн leaves the prior number and an empty ДатаОсн leaves a default date. A dotted
  // date is read as written.
  ForPart("<Основание НаимОсн=\"Договор\" НомОсн=\"\" ДатаОсн=\"\"/>",
          [](const pugi::xml_node& node, const char* e, std::size_t n) {
            Grounds grounds;
            grounds.Number = "7";
            content::ReadGrounds(node, e, n, grounds);
            EXPECT_EQ(grounds.Name, "Договор");
            EXPECT_EQ(grounds.Number, "7");
            EXPECT_EQ(grounds.Date.ToString(), core::utils::DateTime().ToString());
          });
  ForPart("<Основание ДатаОсн=\"05.03.2021\"/>", [](const pugi::xml_node& node, const char* e, std::size_t n) {
    Grounds grounds;
    content::ReadGrounds(node, e, n, grounds);
    EXPECT_EQ(grounds.Date.ToString(), "05.03.2021");
  });
}

// Under ДоверенИсполн, an empty НомДоверен keeps the prior number, and an ISO date is read and
// printed in dotted form. ВыданаКем fills the issuer's organization name, an empty additional
// info, the job and the name. The recipient stays empty.
TEST(CommonReaders, AttorneyFillsIssuerAndRecipient) {
  ForPart(
      "<ДоверенИсполн НомДоверен=\"\" ДатаДоверен=\"2021-03-05\">"
      "<ВыданаКем НаимОргКем=\"ООО Ромашка\" ДопСведКем=\"\" Должн=\"Директор\"><ФИО Фамилия=\"Ким\"/></ВыданаКем>"
      "</ДоверенИсполн>",
      [](const pugi::xml_node& node, const char* e, std::size_t n) {
        Attorney attorney;
        attorney.SetNumber("прежний");
        content::ReadAttorney(node, e, n, attorney);
        EXPECT_EQ(attorney.Number, "прежний");
        EXPECT_EQ(attorney.Date.ToString(), "05.03.2021");
        EXPECT_EQ(attorney.IssuerOrganizationName, "ООО Ромашка");
        EXPECT_EQ(attorney.IssuerAdditionalInfo, "");
        EXPECT_EQ(attorney.GetIssuer()->JobTitle, "Директор");
        EXPECT_EQ(attorney.GetIssuer()->FullName->ToString(), "Ким");
        EXPECT_FALSE(attorney.RecipientAdditionalInfo);
        EXPECT_TRUE(attorney.GetRecipient()->IsEmpty());
      });
  // An element named Доверенность is read the same way. ВыданаКому fills the recipient's
  // additional info, its job from ДолжнКем and its name. Date, issuer and organization name stay
  // unset.
  ForPart(
      "<Доверенность НомДоверен=\"12\"><ВыданаКому ДопСведКому=\"паспорт\" ДолжнКем=\"Кладовщик\">"
      "<ФИО Фамилия=\"Ли\" Имя=\"Ан\"/></ВыданаКому></Доверенность>",
      [](const pugi::xml_node& node, const char* e, std::size_t n) {
        Attorney attorney;
        content::ReadAttorney(node, e, n, attorney);
        EXPECT_EQ(attorney.Number, "12");
        EXPECT_TRUE(attorney.Date.IsEmpty());
        EXPECT_FALSE(attorney.IssuerOrganizationName);
        EXPECT_TRUE(attorney.GetIssuer()->IsEmpty());
        EXPECT_EQ(attorney.RecipientAdditionalInfo, "паспорт");
        EXPECT_EQ(attorney.GetRecipient()->JobTitle, "Кладовщик");
        EXPECT_EQ(attorney.GetRecipient()->FullName->ToString(), "Ли Ан");
      });
}

}  // namespace
