/*
 * Exposes extended signer records to the host as three views: a signer, its full details and the
 * subset of details meant for posting. Both details views reach the same ExtendedSignerDetails
 * fields through the small accessor functions below. The GetText, PutText, GetName and PutName
 * templates use those accessors, and the two macros stamp the templates out once per property.
 * Every put checks the view's read-only flag first and then writes straight into the shared
 * record, so the owner sees the change. A signer view builds its details view once in Wrap and
 * hands out that same object on each read.
 */
#include "objects/poa/extended_signer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/common/extended_signer.h"
#include "core/content/common/extended_signer_details.h"
#include "core/content/common/full_name.h"
#include "core/names/signer_names.h"
#include "objects/content/content_conventions.h"
#include "objects/content/read_only.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::RunMember;
using core::zendra::content::common::ExtendedSigner;
using core::zendra::content::common::ExtendedSignerDetails;

namespace {

using Text = std::optional<std::string>;
using TextOf = Text& (*)(ExtendedSignerDetails&);
using NumberOf = std::int32_t& (*)(ExtendedSignerDetails&);

// Both details views read and write the same record through these.
template <class CX>
HRESULT GetText(const char16_t* context, ExtendedSignerDetails& details, TextOf field, BSTR* value) {
  // The accessor picks which optional field is read; how an absent value turns into a BSTR is left
  // to OptionalStringToBstr.
  return RunMember<CX>(context, [&] { return OptionalStringToBstr(value, field(details)); });
}

template <class CX>
HRESULT PutText(const char16_t* context, bool readOnly, ExtendedSignerDetails& details, TextOf field, BSTR value) {
  return RunMember<CX>(context, [&] {
    // The check runs before any write, so a read-only view throws with the record untouched, and
    // RunMember reports it under the member's context.
    ThrowIfReadOnly(readOnly);
    field(details) = FromBstr(value);
    return S_OK;
  });
}

template <class CX, class E>
HRESULT GetName(const char16_t* context, ExtendedSignerDetails& details, NumberOf field, BSTR* value) {
  // Signer type, powers and status are kept as int32 in the record; E names the enum whose text
  // the host sees for that number.
  return RunMember<CX>(context, [&] { return ReturnText(EnumToString<E>(field(details)), value); });
}

template <class CX, class E>
HRESULT PutName(const char16_t* context, bool readOnly, ExtendedSignerDetails& details, NumberOf field, BSTR value) {
  return RunMember<CX>(context, [&] {
    ThrowIfReadOnly(readOnly);
    // An unknown name throws inside EnumFromStringOrThrow before the assignment, so the stored
    // number keeps its old value.
    field(details) = static_cast<std::int32_t>(EnumFromStringOrThrow<E>(FromBstr(value)));
    return S_OK;
  });
}

Text& JobTitle(ExtendedSignerDetails& d) { return d.JobTitle; }
Text& Inn(ExtendedSignerDetails& d) { return d.Inn; }
Text& RegistrationCertificate(ExtendedSignerDetails& d) { return d.RegistrationCertificate; }
Text& OrganizationName(ExtendedSignerDetails& d) { return d.OrganizationName; }
Text& SignerInfo(ExtendedSignerDetails& d) { return d.SignerInfo; }
Text& PowersBase(ExtendedSignerDetails& d) { return d.PowersBase; }
Text& OrganizationPowersBase(ExtendedSignerDetails& d) { return d.OrganizationPowersBase; }
// The three name parts reach through FullName, so a record used through these members must hold
// one.
Text& Surname(ExtendedSignerDetails& d) { return d.FullName->Surname; }
Text& FirstName(ExtendedSignerDetails& d) { return d.FullName->FirstName; }
Text& Patronymic(ExtendedSignerDetails& d) { return d.FullName->Patronymic; }
// The Of suffix keeps these names apart from the enum SignerType, which the macro calls below also
// take as both property name and enum argument.
std::int32_t& SignerTypeOf(ExtendedSignerDetails& d) { return d.SignerType; }
std::int32_t& PowersOf(ExtendedSignerDetails& d) { return d.Powers; }
std::int32_t& StatusOf(ExtendedSignerDetails& d) { return d.Status; }

}  // namespace

// One get and one put per property; `Class` and `Prefix` name the view.
#define ZENDRA_TEXT_PROPERTY(Class, Prefix, Name, Field)                         \
  STDMETHODIMP Class::get_##Name(BSTR* value) {                                  \
    return GetText<Class>(Prefix u"." #Name, *details, Field, value);            \
  }                                                                              \
  STDMETHODIMP Class::put_##Name(BSTR value) {                                   \
    return PutText<Class>(Prefix u"." #Name, readOnly, *details, Field, value);  \
  }
// The context is built by literal concatenation: Prefix u"ExtendedSignerDetails" and Name
// SignerType give u"ExtendedSignerDetails.SignerType", which RunMember carries with any error of
// that member.
#define ZENDRA_NAME_PROPERTY(Class, Prefix, Name, Field, Enum)                         \
  STDMETHODIMP Class::get_##Name(BSTR* value) {                                        \
    return GetName<Class, Enum>(Prefix u"." #Name, *details, Field, value);            \
  }                                                                                    \
  STDMETHODIMP Class::put_##Name(BSTR value) {                                         \
    return PutName<Class, Enum>(Prefix u"." #Name, readOnly, *details, Field, value);  \
  }

// The record is shared, not copied, so puts through this view change the owner's details; the flag
// is fixed here for the view's life.
ATL::CComPtr<IExtendedSignerDetails> CExtendedSignerDetails::Wrap(std::shared_ptr<ExtendedSignerDetails> details,
                                                                  bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->details = std::move(details);
  return itf;
}

// The full view covers every field; the to-post view below omits the name parts, Inn and
// OrganizationName.
ZENDRA_TEXT_PROPERTY(CExtendedSignerDetails, u"ExtendedSignerDetails", Surname, Surname)
ZENDRA_TEXT_PROPERTY(CExtendedSignerDetails, u"ExtendedSignerDetails", FirstName, FirstName)
ZENDRA_TEXT_PROPERTY(CExtendedSignerDetails, u"ExtendedSignerDetails", Patronymic, Patronymic)
ZENDRA_TEXT_PROPERTY(CExtendedSignerDetails, u"ExtendedSignerDetails", JobTitle, JobTitle)
ZENDRA_TEXT_PROPERTY(CExtendedSignerDetails, u"ExtendedSignerDetails", Inn, Inn)
ZENDRA_TEXT_PROPERTY(CExtendedSignerDetails, u"ExtendedSignerDetails", RegistrationCertificate,
                     RegistrationCertificate)
ZENDRA_NAME_PROPERTY(CExtendedSignerDetails, u"ExtendedSignerDetails", SignerType, SignerTypeOf, SignerType)
ZENDRA_TEXT_PROPERTY(CExtendedSignerDetails, u"ExtendedSignerDetails", OrganizationName, OrganizationName)
ZENDRA_TEXT_PROPERTY(CExtendedSignerDetails, u"ExtendedSignerDetails", SignerInfo, SignerInfo)
ZENDRA_NAME_PROPERTY(CExtendedSignerDetails, u"ExtendedSignerDetails", Powers, PowersOf, SignerPowers)
ZENDRA_NAME_PROPERTY(CExtendedSignerDetails, u"ExtendedSignerDetails", Status, StatusOf, SignerStatus)
ZENDRA_TEXT_PROPERTY(CExtendedSignerDetails, u"ExtendedSignerDetails", PowersBase, PowersBase)
ZENDRA_TEXT_PROPERTY(CExtendedSignerDetails, u"ExtendedSignerDetails", OrganizationPowersBase,
                     OrganizationPowersBase)

ATL::CComPtr<IExtendedSignerDetailsToPost> CExtendedSignerDetailsToPost::Wrap(
    std::shared_ptr<ExtendedSignerDetails> details, bool readOnly) {
  // Same sharing as the full view: both kinds of view may wrap one record, and a put through
  // either shows in the other.
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->details = std::move(details);
  return itf;
}

// Its context strings carry the ExtendedSignerDetailsToPost prefix, so an error names the view the
// host actually used even though the field is the same.
ZENDRA_TEXT_PROPERTY(CExtendedSignerDetailsToPost, u"ExtendedSignerDetailsToPost", JobTitle, JobTitle)
ZENDRA_TEXT_PROPERTY(CExtendedSignerDetailsToPost, u"ExtendedSignerDetailsToPost", RegistrationCertificate,
                     RegistrationCertificate)
ZENDRA_NAME_PROPERTY(CExtendedSignerDetailsToPost, u"ExtendedSignerDetailsToPost", SignerType, SignerTypeOf,
                     SignerType)
ZENDRA_TEXT_PROPERTY(CExtendedSignerDetailsToPost, u"ExtendedSignerDetailsToPost", SignerInfo, SignerInfo)
ZENDRA_NAME_PROPERTY(CExtendedSignerDetailsToPost, u"ExtendedSignerDetailsToPost", Powers, PowersOf, SignerPowers)
ZENDRA_NAME_PROPERTY(CExtendedSignerDetailsToPost, u"ExtendedSignerDetailsToPost", Status, StatusOf, SignerStatus)
ZENDRA_TEXT_PROPERTY(CExtendedSignerDetailsToPost, u"ExtendedSignerDetailsToPost", PowersBase, PowersBase)
ZENDRA_TEXT_PROPERTY(CExtendedSignerDetailsToPost, u"ExtendedSignerDetailsToPost", OrganizationPowersBase,
                     OrganizationPowersBase)

#undef ZENDRA_TEXT_PROPERTY
#undef ZENDRA_NAME_PROPERTY

ATL::CComPtr<IExtendedSigner> CExtendedSigner::Wrap(std::shared_ptr<ExtendedSigner> signer, bool readOnly) {
  auto [itf, object] = CreateInstance();
  object->readOnly = readOnly;
  object->signer = std::move(signer);
  // Read through object->signer because the parameter was moved from above; the details view
  // shares the signer's SignerDetails pointer, so edits through it reach the signer's record.
  object->signerDetails = CExtendedSignerDetails::Wrap(object->signer->SignerDetails, readOnly);
  return itf;
}

ATL::CComPtr<IExtendedSigner> CExtendedSigner::WrapIntoCollection(CValueCollection& collection,
                                                                  std::shared_ptr<ExtendedSigner> signer) {
  // Views added this way are always writable, whatever flag other callers use; the same view is
  // both stored in the collection and returned.
  ATL::CComPtr<IExtendedSigner> view = Wrap(std::move(signer), false);
  collection.Add(ToVariant(ATL::CComPtr<IDispatch>(view.p)));
  return view;
}

ATL::CComVariant CExtendedSigner::WrapToVariant(std::shared_ptr<ExtendedSigner> signer, bool readOnly) {
  // A new view at each call; nothing is kept per signer.
  return MakeDispatchVariant(Wrap(std::move(signer), readOnly));
}

ATL::CComPtr<IExtendedSigner> CExtendedSigner::WrapAndAppend(IValueCollection* collection,
                                                             std::shared_ptr<ExtendedSigner> signer, bool readOnly) {
  // Unlike WrapIntoCollection, this honours the caller's flag and appends through the collection
  // interface, not the concrete collection class.
  return AppendToCollection(collection, Wrap(std::move(signer), readOnly));
}

STDMETHODIMP CExtendedSigner::get_BoxId(BSTR* value) {
  // Each read asks the record, so a value set through the owner shows at once.
  return RunMember<CExtendedSigner>(u"ExtendedSigner.BoxId", [&] { return ReturnText(signer->GetBoxId(), value); });
}

STDMETHODIMP CExtendedSigner::put_BoxId(BSTR value) {
  return RunMember<CExtendedSigner>(u"ExtendedSigner.BoxId", [&] {
    // Same order as the details puts: flag first, then the record's setter.
    ThrowIfReadOnly(readOnly);
    signer->SetBoxId(FromBstr(value));
    return S_OK;
  });
}

STDMETHODIMP CExtendedSigner::get_CertificateThumbprint(BSTR* value) {
  return RunMember<CExtendedSigner>(u"ExtendedSigner.CertificateThumbprint",
                                    [&] { return ReturnText(signer->GetCertificateThumbprint(), value); });
}

STDMETHODIMP CExtendedSigner::put_CertificateThumbprint(BSTR value) {
  return RunMember<CExtendedSigner>(u"ExtendedSigner.CertificateThumbprint", [&] {
    ThrowIfReadOnly(readOnly);
    signer->SetCertificateThumbprint(FromBstr(value));
    return S_OK;
  });
}

STDMETHODIMP CExtendedSigner::get_SignerDetails(IExtendedSignerDetails** value) {
  // Returns the details view made in Wrap rather than a new one, so the host sees one details
  // object per signer view.
  return ReturnObject(signerDetails.p, value);
}
