/*
 * Gives the host read-only views of the parties of a power of attorney. The four issuer kinds
 * share CPowerOfAttorneyIssuerBase, which holds the issuer for Type. Each kind also keeps its own
 * copy of the party, so its text getters never look back at the model. Two macros make each kind's
 * Wrap and text getters, and the physical entity's Name is written out by hand because it formats
 * a full name. The confidant views instead share their model records and read them at each call,
 * and a confidant builds its organization view once, only when it has one.
 */
#include "objects/poa/power_of_attorney_parties.h"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <variant>

#include "addin/details/conversions.h"
#include "addin/details/errors/error_handler.h"
#include "addin/details/member_result.h"
#include "core/content/common/full_name.h"
#include "core/domain/power_of_attorney/power_of_attorney.h"
#include "core/names/signer_names.h"

using addin::details::ReturnText;
using addin::details::ReturnVariant;
using addin::details::RunMember;
namespace participant = core::zendra::power_of_attorney::participant;
using core::zendra::content::common::FullName;

namespace {

// The Type member's own reporting, under the base interface's id whichever
// kind answers.
struct IssuerBaseErrors {
  // Passing the base interface's id makes a Type error carry the same interface whichever of the
  // four kinds raised it.
  static HRESULT ReportError(std::exception_ptr error, const std::u16string& context) {
    return addin::details::errors::HandleException(std::move(error), *kIidOf<IPowerOfAttorneyIssuerBase>, context);
  }
};

// A copy of the issuer's party of kind P, made when the object is: later
// changes of the model do not reach it. The builder picks the kind by the
// issuer's type, so the party is there.
template <class P>
std::shared_ptr<P> CopyParty(const participant::Issuer& issuer) {
  // get_if yields null when the variant holds another kind; the copy is then null and the text
  // getters return empty text.
  const P* party = std::get_if<P>(&issuer.GetParty());
  return party ? std::make_shared<P>(*party) : nullptr;
}

// A kind's text when it has its party, else "".
template <class P, class Field>
HRESULT PartyText(const std::shared_ptr<P>& party, Field field, BSTR* value) {
  // field is a pointer to a string member of P, applied through ->* on the copy.
  return ReturnText(party ? party.get()->*field : std::string(), value);
}

}  // namespace

CPowerOfAttorneyIssuerBase::~CPowerOfAttorneyIssuerBase() = default;

STDMETHODIMP CPowerOfAttorneyIssuerBase::get_Type(BSTR* value) {
  return RunMember<IssuerBaseErrors>(u"PowerOfAttorneyIssuerBase.Type", [&] {
    // With no issuer set, the type number 0 is named instead, so Type never reads through null.
    return ReturnText(EnumToString<IssuerType>(issuer ? static_cast<std::int32_t>(issuer->GetType()) : 0), value);
  });
}

// Called by each kind's Wrap before its party is copied.
void CPowerOfAttorneyIssuerBase::SetIssuer(std::shared_ptr<participant::Issuer> value) { issuer = std::move(value); }

// One issuer kind: its Wrap over the issuer and one getter per text field.
#define ZENDRA_ISSUER_WRAP(Class, Interface, Party)                                         \
  ATL::CComPtr<Interface> Class::Wrap(const std::shared_ptr<participant::Issuer>& issuer) { \
    auto [itf, object] = CreateInstance();                                                  \
    object->SetIssuer(issuer);                                                              \
    object->party = CopyParty<participant::Party>(*issuer);                                 \
    return itf;                                                                             \
  }
// Context text and member name may differ: Class CPowerOfAttorneyLegalEntity, Member Inn and
// Context u"INN" give get_Inn with context u"PowerOfAttorneyLegalEntity.INN".
#define ZENDRA_ISSUER_TEXT(Class, Prefix, Member, Context, Field)                                               \
  STDMETHODIMP Class::get_##Member(BSTR* value) {                                                               \
    return RunMember<Class>(Prefix u"." Context, [&] { return PartyText(party, &participant::Field, value); }); \
  }

// Legal and foreign entities expose Inn, Kpp and Name, the individual entity Inn and Name, and the
// physical entity only Inn here, its Name being written by hand below.
ZENDRA_ISSUER_WRAP(CPowerOfAttorneyLegalEntity, IPowerOfAttorneyLegalEntity, LegalEntity)
ZENDRA_ISSUER_TEXT(CPowerOfAttorneyLegalEntity, u"PowerOfAttorneyLegalEntity", Inn, u"INN", LegalEntity::Inn)
ZENDRA_ISSUER_TEXT(CPowerOfAttorneyLegalEntity, u"PowerOfAttorneyLegalEntity", Kpp, u"KPP", LegalEntity::Kpp)
ZENDRA_ISSUER_TEXT(CPowerOfAttorneyLegalEntity, u"PowerOfAttorneyLegalEntity", Name, u"Name", LegalEntity::Name)

ZENDRA_ISSUER_WRAP(CPowerOfAttorneyForeignEntity, IPowerOfAttorneyForeignEntity, ForeignEntity)
ZENDRA_ISSUER_TEXT(CPowerOfAttorneyForeignEntity, u"PowerOfAttorneyForeignEntity", Inn, u"INN", ForeignEntity::Inn)
ZENDRA_ISSUER_TEXT(CPowerOfAttorneyForeignEntity, u"PowerOfAttorneyForeignEntity", Kpp, u"KPP", ForeignEntity::Kpp)
ZENDRA_ISSUER_TEXT(CPowerOfAttorneyForeignEntity, u"PowerOfAttorneyForeignEntity", Name, u"Name", ForeignEntity::Name)

ZENDRA_ISSUER_WRAP(CPowerOfAttorneyIndividualEntity, IPowerOfAttorneyIndividualEntity, IndividualEntity)
ZENDRA_ISSUER_TEXT(CPowerOfAttorneyIndividualEntity, u"PowerOfAttorneyIndividualEntity", Inn, u"INN",
                   IndividualEntity::Inn)
ZENDRA_ISSUER_TEXT(CPowerOfAttorneyIndividualEntity, u"PowerOfAttorneyIndividualEntity", Name, u"Name",
                   IndividualEntity::Name)

ZENDRA_ISSUER_WRAP(CPowerOfAttorneyPhysicalEntity, IPowerOfAttorneyPhysicalEntity, PhysicalEntity)
ZENDRA_ISSUER_TEXT(CPowerOfAttorneyPhysicalEntity, u"PowerOfAttorneyPhysicalEntity", Inn, u"INN", PhysicalEntity::Inn)

#undef ZENDRA_ISSUER_TEXT
#undef ZENDRA_ISSUER_WRAP

STDMETHODIMP CPowerOfAttorneyPhysicalEntity::get_Name(BSTR* value) {
  return RunMember<CPowerOfAttorneyPhysicalEntity>(u"PowerOfAttorneyPhysicalEntity.Name", [&] {
    // Both the party copy and its Name may be absent; either way the text of a default FullName is
    // returned.
    const bool named = party && party->Name;
    return ReturnText(named ? party->Name->ToString() : FullName().ToString(), value);
  });
}

ATL::CComPtr<IPowerOfAttorneyConfidantOrganization> CPowerOfAttorneyConfidantOrganization::Wrap(
    const std::shared_ptr<participant::ConfidantOrganization>& organization) {
  auto [itf, object] = CreateInstance();
  // Unlike the issuer kinds, the organization is shared, not copied, so each read shows the
  // model's current values.
  object->organization = organization;
  return itf;
}

STDMETHODIMP CPowerOfAttorneyConfidantOrganization::get_Inn(BSTR* value) {
  // The confidant's Wrap calls this only with an organization present.
  return RunMember<CPowerOfAttorneyConfidantOrganization>(u"PowerOfAttorneyConfidantOrganization.INN",
                                                          [&] { return ReturnText(organization->Inn, value); });
}

STDMETHODIMP CPowerOfAttorneyConfidantOrganization::get_Kpp(BSTR* value) {
  return RunMember<CPowerOfAttorneyConfidantOrganization>(u"PowerOfAttorneyConfidantOrganization.KPP",
                                                          [&] { return ReturnText(organization->Kpp, value); });
}

STDMETHODIMP CPowerOfAttorneyConfidantOrganization::get_Name(BSTR* value) {
  return RunMember<CPowerOfAttorneyConfidantOrganization>(u"PowerOfAttorneyConfidantOrganization.Name",
                                                          [&] { return ReturnText(organization->Name, value); });
}

ATL::CComPtr<IPowerOfAttorneyConfidant> CPowerOfAttorneyConfidant::Wrap(
    const std::shared_ptr<participant::Confidant>& confidant) {
  auto [itf, object] = CreateInstance();
  object->confidant = confidant;
  // Without an organization the view stays null, so get_Organization has no object to return.
  if (confidant->Organization)
    object->organization = CPowerOfAttorneyConfidantOrganization::Wrap(confidant->Organization);
  return itf;
}

STDMETHODIMP CPowerOfAttorneyConfidant::get_Name(BSTR* value) {
  // The full name is formatted at each read from the shared confidant record.
  return RunMember<CPowerOfAttorneyConfidant>(u"PowerOfAttorneyConfidant.Name",
                                              [&] { return ReturnText(confidant->Name.ToString(), value); });
}

STDMETHODIMP CPowerOfAttorneyConfidant::get_Inn(BSTR* value) {
  return RunMember<CPowerOfAttorneyConfidant>(u"PowerOfAttorneyConfidant.INN",
                                              [&] { return ReturnText(confidant->Inn, value); });
}

STDMETHODIMP CPowerOfAttorneyConfidant::get_Organization(VARIANT* value) {
  return RunMember<CPowerOfAttorneyConfidant>(u"PowerOfAttorneyConfidant.Organization", [&] {
    // Returns the organization view made in Wrap, the same object at every read.
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(organization)), value);
  });
}
