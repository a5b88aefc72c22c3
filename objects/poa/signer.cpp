/*
 * Implements the editable signer and official views over shared content records. Each text
 * property comes from one macro use, which expands into a getter that calls GetText and a setter
 * that calls PutText. Both run in RunMember under a "View.Property" name. A readOnly flag fixed at
 * Wrap makes every setter throw through ThrowIfReadOnly before anything is written, while getters
 * still answer.
 */
#include "objects/poa/signer.h"

#include <optional>
#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/content/common/full_name.h"
#include "core/content/common/official.h"
#include "core/content/common/signer.h"
#include "objects/content/read_only.h"

using addin::details::ReturnValue;
using addin::details::RunMember;
using core::zendra::content::common::Official;
using core::zendra::content::common::Signer;

namespace {

using Text = std::optional<std::string>;

// CX only picks the RunMember instantiation; field is read at call time, so the getter shows the
// record's current value.
template <class CX>
HRESULT GetText(const char16_t* context, const Text& field, BSTR* value) {
  return RunMember<CX>(context, [&] { return OptionalStringToBstr(value, field); });
}

// The flag is tested before anything is converted or stored.
template <class CX>
HRESULT PutText(const char16_t* context, bool readOnly, Text& field, BSTR value) {
  return RunMember<CX>(context, [&] {
    ThrowIfReadOnly(readOnly);
    // Reached only when readOnly is false; the BSTR is converted and stored straight into the
    // record's field.
    field = FromBstr(value);
    return S_OK;
  });
}

}  // namespace

// One get and one put per text property; `Prefix` names the view and `Field`
// is the record's member, reached from the object's members.
#define ZENDRA_TEXT_PROPERTY(Class, Prefix, Name, Field)                        \
  STDMETHODIMP Class::get_##Name(BSTR* value) {                                 \
    return GetText<Class>(Prefix u"." #Name, Field, value);                     \
  }                                                                             \
  STDMETHODIMP Class::put_##Name(BSTR value) {                                  \
    return PutText<Class>(Prefix u"." #Name, readOnly, Field, value);           \
  }

ATL::CComPtr<ISigner> CSigner::Wrap(std::shared_ptr<Signer> signer, bool readOnly) {
  auto [itf, object] = CreateInstance();
  // Fixed for the object's lifetime: nothing here changes it after Wrap.
  object->readOnly = readOnly;
  object->signer = std::move(signer);
  return itf;
}

STDMETHODIMP CSigner::put_IsSoleProprietor(VARIANT_BOOL value) {
  return RunMember<CSigner>(u"Signer.IsSoleProprietor", [&] {
    ThrowIfReadOnly(readOnly);
    // Checked against readOnly the same way the text setters are, before the record is touched.
    signer->SetIsSoleProprietor(FromVariantBool(value));
    return S_OK;
  });
}

STDMETHODIMP CSigner::get_IsSoleProprietor(VARIANT_BOOL* value) {
  return RunMember<CSigner>(u"Signer.IsSoleProprietor",
                            [&] { return ReturnValue(ToVariantBool(signer->IsSoleProprietor), value); });
}

// For example, the Inn use below yields get_Inn and put_Inn under u"Signer.Inn", reading and
// writing signer->Inn. The name fields go through signer->Official->FullName at every call, so
// they follow whatever records the signer holds at that moment.
ZENDRA_TEXT_PROPERTY(CSigner, u"Signer", Surname, signer->Official->FullName->Surname)
ZENDRA_TEXT_PROPERTY(CSigner, u"Signer", FirstName, signer->Official->FullName->FirstName)
ZENDRA_TEXT_PROPERTY(CSigner, u"Signer", Patronymic, signer->Official->FullName->Patronymic)
ZENDRA_TEXT_PROPERTY(CSigner, u"Signer", JobTitle, signer->Official->JobTitle)
ZENDRA_TEXT_PROPERTY(CSigner, u"Signer", Inn, signer->Inn)
ZENDRA_TEXT_PROPERTY(CSigner, u"Signer", SoleProprietorRegistrationCertificate,
                     signer->SoleProprietorRegistrationCertificate)

ATL::CComPtr<IOfficial> COfficial::Wrap(std::shared_ptr<Official> official, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->official = std::move(official);
  return itf;
}

// The official's own record, reached through the official member, with the same name and job-title
// fields as the signer's Official.
ZENDRA_TEXT_PROPERTY(COfficial, u"Official", Surname, official->FullName->Surname)
ZENDRA_TEXT_PROPERTY(COfficial, u"Official", FirstName, official->FullName->FirstName)
ZENDRA_TEXT_PROPERTY(COfficial, u"Official", Patronymic, official->FullName->Patronymic)
ZENDRA_TEXT_PROPERTY(COfficial, u"Official", JobTitle, official->JobTitle)

#undef ZENDRA_TEXT_PROPERTY
