/*
 * Implements the Box object the host receives for one organization box. Wrap builds it over a
 * shared box context, creating event and box operations over that context and making the
 * certificate and head-department views once. Getters read the box record; many members first send
 * a usage event naming themselves. Counteragent lookups wrap each record in a view that keeps the
 * context. The asynchronous variants return a pending result at once and fill it from the worker
 * thread through CompleteWithViews. Further members serve document-type schemas as files or
 * Base64, store prefixed key-value data, report sent documents, and open documents by their
 * 72-character id.
 */
#include "objects/session/box.h"

#include <cstddef>
#include <exception>
#include <map>
#include <stdexcept>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "core/api/event_operations.h"
#include "core/api/get_documents.h"
#include "core/domain/box/box.h"
#include "core/domain/box/counteragent.h"
#include "core/domain/id/fns_participant_id.h"
#include "core/domain/box/organization_features.h"
#include "core/domain/user/employee.h"
#include "core/domain/user/user.h"
#include "core/names/document_type_names.h"
#include "core/names/settings_names.h"
#include "core/posting/document/document_operations.h"
#include "crypto/certificate_storage.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/fs/path_length.h"
#include "foundation/core/utils/string/conversions.h"
#include "foundation/errors/errors.h"
#include "objects/content/content_address.h"
#include "objects/document/document_base.h"
#include "objects/session/async_result_with_context.h"
#include "objects/session/certificate_info.h"
#include "objects/session/counteragent_box.h"
#include "objects/session/counteragent_item.h"
#include "objects/session/department.h"
#include "objects/session/employee_info.h"
#include "objects/session/my_employee.h"
#include "objects/session/usage_event.h"
#include "objects/session/user.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;
using addin::details::RunMember;

namespace {

// A new collection of the items, in order.
template <class Items, class MakeItem>
ATL::CComPtr<IValueCollection> MakeCollection(const Items& items, MakeItem&& make) {
  // The collection is filled completely before the caller hands it out. If make throws partway,
  // the exception leaves the loop and the partial collection is released together with itf.
  auto [itf, collection] = CValueCollection::CreateInstance();
  for (const auto& item : items) collection->Add(make(item));
  return itf;
}

// Which of the host's ids the key-value storage knows: every id a key with
// an empty value, the storage fills in what it holds, and the known keys (or
// their values) come back in key order. An empty list gives no ids; any other
// list splits at every ';', empty pieces included.
std::vector<std::string> SentDocuments(const std::shared_ptr<core::zendra::api::BoxContext>& context,
                                       const std::string& list, bool returnDocumentId) {
  std::vector<std::string> ids;
  // For example, "a;;b" gives "a", "", "b", and "a;" gives "a" and "", because the last piece runs
  // from the last ';' to the end.
  if (!list.empty()) {
    std::size_t start = 0;
    for (;;) {
      // Tracing "x;y": end is 1 and "x" is taken, then start becomes 2. The next find returns
      // npos, and substr(2, npos - 2) takes "y" through to the end.
      const std::size_t end = list.find(';', start);
      ids.push_back(list.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  // A new DocumentOperations over the context answers the lookup. The result is copied into a
  // vector in its own iteration order.
  const auto sent = core::zendra::document::DocumentOperations(context).GetSentDocuments(ids, returnDocumentId);
  return {sent.begin(), sent.end()};
}

using CounteragentList = core::zendra::api::BoxOperations::CounteragentList;
using CounteragentPtr = core::zendra::api::BoxOperations::CounteragentPtr;
using BoxContextPtr = std::shared_ptr<core::zendra::api::BoxContext>;

ATL::CComVariant CounteragentBoxView(const CounteragentPtr& counteragent, const BoxContextPtr& context) {
  // A box view of a counteragent keeps the context so its members can reach the service.
  // CounteragentItemView does the same with the item view.
  return ToVariant(ATL::CComPtr<IDispatch>(CCounteragentBox::Wrap(counteragent, context).p));
}

ATL::CComVariant CounteragentItemView(const CounteragentPtr& counteragent, const BoxContextPtr& context) {
  return ToVariant(ATL::CComPtr<IDispatch>(CCounteragentItem::Wrap(counteragent, context).p));
}

ATL::CComPtr<IValueCollection> CounteragentViews(const CounteragentList& list, const BoxContextPtr& context) {
  // Synchronous list lookups use the box view for every record.
  return MakeCollection(list, [&](const CounteragentPtr& counteragent) { return CounteragentBoxView(counteragent, context); });
}

// The completion of a list in the background: one view per record, made on
// the worker's thread, or the failure, stored in the host's result. A
// failure while the views are made is stored too, so the result always
// completes.
template <class View>
core::zendra::api::BoxOperations::CounteragentListCompletion CompleteWithViews(BoxContextPtr context,
                                                                               AsyncResultCompletion completion,
                                                                               View view) {
  // The lambda owns copies of the context and the completion. Both therefore live until the worker
  // calls it, whatever the host does with its result in the meantime.
  return [context = std::move(context), completion = std::move(completion), view](CounteragentList list,
                                                                                 std::exception_ptr error) {
    // A failure of the lookup itself is stored as it is, and no views are made.
    if (error) return completion.SetException(error);
    try {
      ATL::CComPtr<IValueCollection> collection =
          MakeCollection(list, [&](const CounteragentPtr& counteragent) { return view(counteragent, context); });
      completion.SetResult(ToVariant(ATL::CComPtr<IDispatch>(collection.p)));
    } catch (...) {
      completion.SetException(std::current_exception());
    }
  };
}

// Chooses which schema TitleSchema copies: the title's own schema or its signers' schema.
enum class Schema { Title, Signers };

// The schema of the type's title picked by its side's name ("Seller",
// "Buyer", "Unknown", exactly), copied out of the reference data.
std::vector<std::byte> TitleSchema(core::zendra::api::BoxContext& context, BSTR type, BSTR function, BSTR version,
                                   BSTR titleIndex, Schema schema) {
  const auto info = context.GetDocumentType({FromBstr(type), FromBstr(function), FromBstr(version)});
  // The side's name is parsed after the type lookup. Its enumeration value is used as the index of
  // the title within the type's items.
  const auto side = EnumFromStringOrThrow<TitleIndex>(FromBstr(titleIndex));
  const auto title = info.GetItem(static_cast<std::size_t>(side));
  // Both schemas arrive as bytes from the context. They are copied into one byte vector, which the
  // save path and the Base64 path both take.
  const auto bytes = schema == Schema::Title ? context.GetTitleXsd(title) : context.GetSignersXsd(title);
  return {bytes.begin(), bytes.end()};
}

std::string Base64(const std::vector<std::byte>& bytes) {
  return core::utils::string::ToBase64(bytes.data(), bytes.size());
}

// The host's path as it gives it, the file created or replaced.
void SaveSchema(const std::vector<std::byte>& bytes, BSTR path) {
  // The length comes from SysStringLen, so characters after an embedded NUL stay in the path. A
  // null path gives length 0 and therefore an empty path.
  core::utils::fs::File(std::u16string(path == nullptr ? u"" : platform::as_u16(path), SysStringLen(path)))
      .Write(bytes.size(), bytes.data());
}

// The host's keys live under this prefix, and SetData and GetData both build it. For example, the
// key "x" is stored as "org_data_key.x".
std::string OrganizationDataKey(BSTR key) { return "org_data_key." + FromBstr(key); }

}  // namespace

ATL::CComPtr<IBox> CBox::Wrap(std::shared_ptr<core::zendra::api::BoxContext> context) {
  // The context is stored first, because both operations objects and the department view are built
  // from it.
  auto [itf, object] = CreateInstance();
  object->context = std::move(context);
  object->eventOperations = std::make_unique<core::zendra::api::EventOperations>(object->context);
  object->boxOperations = std::make_unique<core::zendra::api::BoxOperations>(object->context);
  // A context without a certificate leaves certificate empty, and the Certificate property then
  // hands over that empty pointer.
  if (const auto& record = object->context->GetCertificate()) object->certificate = CCertificateInfo::Wrap(record);
  // The department tree is wrapped once here. DepartmentsTree and Departments both go through this
  // one view.
  object->headDepartment = CDepartment::Wrap(object->context->GetBox()->GetHeadDepartment(), object->context, true);
  return itf;
}

CBox::~CBox() {
  // The views and operations made over the context are released before the box drops its own
  // reference to the context.
  headDepartment.Release();
  documentTypes.Release();
  flatDocumentTypes.Release();
  resolutionRoutes.Release();
  certificate.Release();
  eventOperations.reset();
  boxOperations.reset();
  context.reset();
}

// Every event names the Box object and the member, together with the context.
void CBox::SendUsageEvent(const char* action) const { SendBoxContextEvent("Box", action, context); }

STDMETHODIMP CBox::get_Name(BSTR* value) {
  return RunMember<CBox>(u"Box.Name", [&] { return ReturnText(context->GetBox()->GetName(), value); });
}

STDMETHODIMP CBox::get_Inn(BSTR* value) {
  return RunMember<CBox>(u"Box.Inn", [&] { return ReturnText(context->GetBox()->GetInn(), value); });
}

STDMETHODIMP CBox::get_Kpp(BSTR* value) {
  return RunMember<CBox>(u"Box.Kpp", [&] { return ReturnText(context->GetBox()->GetKpp(), value); });
}

// Returns the view made in Wrap, without RunMember and without a usage event. Each call gives the
// host another reference to the same object.
STDMETHODIMP CBox::get_DepartmentsTree(IDepartment** value) { return ReturnObject(headDepartment.p, value); }

STDMETHODIMP CBox::get_FnsParticipantId(BSTR* value) {
  return RunMember<CBox>(u"Box.FnsParticipantId",
                         [&] { return ReturnText(context->GetBox()->GetFnsParticipantId().Text(), value); });
}

STDMETHODIMP CBox::get_FnsRegistrationDate(DATE* value) {
  return RunMember<CBox>(u"Box.FnsRegistrationDate", [&] {
    // The registration date is converted to an OLE DATE.
    return ReturnValue<DATE>(ToVariantTime(context->GetBox()->GetFnsRegistrationDate()), value);
  });
}

STDMETHODIMP CBox::get_Guid(BSTR* value) {
  return RunMember<CBox>(u"Box.Guid", [&] {
    if (value == nullptr) return E_POINTER;
    *value = BoxIdToBstr(context->GetBox()->GetBoxId(), false);
    return *value == nullptr ? E_OUTOFMEMORY : S_OK;
  });
}

STDMETHODIMP CBox::get_IsTest(BOOL* value) {
  return RunMember<CBox>(u"Box.IsTest",
                         [&] { return ReturnValue<BOOL>(ToVariantBool(context->GetBox()->IsTest()), value); });
}

STDMETHODIMP CBox::get_IsPilot(BOOL* value) {
  return RunMember<CBox>(u"Box.IsPilot",
                         [&] { return ReturnValue<BOOL>(ToVariantBool(context->GetBox()->IsPilot()), value); });
}

STDMETHODIMP CBox::get_IsLiquidated(BOOL* value) {
  return RunMember<CBox>(u"Box.IsLiquidated",
                         [&] { return ReturnValue<BOOL>(ToVariantBool(context->GetBox()->IsLiquidated()), value); });
}

STDMETHODIMP CBox::get_MyEmployee(IMyEmployee** value) {
  return RunMember<CBox>(u"Box.MyEmployee", [&] {
    ATL::CComPtr<IMyEmployee> employee = CMyEmployee::Wrap(context);
    return ReturnObject(employee.p, value);
  });
}

STDMETHODIMP CBox::GetFeatures(IValueCollection** result) {
  return RunMember<CBox>(u"Box.GetFeatures", [&] {
    // Feature names come back as text variants, in the order of the features list.
    const auto features = context->GetOrganizationFeatures();
    ATL::CComPtr<IValueCollection> collection =
        MakeCollection(features.features, [](const std::string& feature) { return ToVariant(feature); });
    return ReturnObject(collection.p, result);
  });
}

STDMETHODIMP CBox::GetEmployees(IValueCollection** result) {
  return RunMember<CBox>(u"Box.GetEmployees", [&] {
    // The collection is built again on every call, so it follows the context's current employee
    // list. Each view keeps the context.
    ATL::CComPtr<IValueCollection> collection = MakeCollection(context->GetEmployees(), [&](const auto& employee) {
      return ToVariant(ATL::CComPtr<IDispatch>(CEmployeeInfo::Wrap(employee, context).p));
    });
    return ReturnObject(collection.p, result);
  });
}

STDMETHODIMP CBox::GetResolutionRoutes(IValueCollection** result) {
  return RunMember<CBox>(u"Box.GetResolutionRoutes", [&] {
    // The collection is made on the first call and kept. Later calls hand back that same
    // collection object, not a fresh list.
    if (!resolutionRoutes) {
      resolutionRoutes = MakeCollection(context->GetResolutionRoutes(), [](const auto& route) {
        return ToVariant(ATL::CComPtr<IDispatch>(CRoute::Wrap(route).p));
      });
    }
    return ReturnObject(resolutionRoutes.p, result);
  });
}

STDMETHODIMP CBox::get_Departments(IValueCollection** value) {
  return RunMember<CBox>(u"Box.Departments", [&] {
    SendUsageEvent("Departments");
    ATL::CComPtr<IValueCollection> departments;
    // The subdepartments come from the head department view. If that call fails, its HRESULT is
    // passed on and nothing is returned.
    const HRESULT hr = headDepartment->get_Subdepartments(&departments);
    if (FAILED(hr)) return hr;
    return ReturnObject(departments.p, value);
  });
}

STDMETHODIMP CBox::get_Certificate(VARIANT* value) {
  return RunMember<CBox>(u"Box.Certificate", [&] {
    SendUsageEvent("Certificate");
    // Returns the certificate view made in Wrap, as an IDispatch inside a VARIANT.
    return ReturnVariant(ToVariant(ATL::CComPtr<IDispatch>(certificate.p)), value);
  });
}

STDMETHODIMP CBox::get_Login(BSTR* value) {
  return RunMember<CBox>(u"Box.Login", [&] {
    SendUsageEvent("Login");
    // Returns the login of the credentials the context signed in with.
    return ReturnText(context->GetInfo().GetCredentials().Login, value);
  });
}

STDMETHODIMP CBox::get_AuthenticateType(BSTR* value) {
  return RunMember<CBox>(u"Box.AuthenticateType", [&] {
    SendUsageEvent("AuthenticateType");
    return ReturnText(EnumToString<AuthenticateType>(context->GetInfo().AuthenticateType), value);
  });
}

STDMETHODIMP CBox::get_Id(BSTR* value) {
  return RunMember<CBox>(u"Box.Id", [&] {
    SendUsageEvent("Id");
    if (value == nullptr) return E_POINTER;
    *value = BoxIdToBstr(context->GetBox()->GetBoxId(), true);
    return *value == nullptr ? E_OUTOFMEMORY : S_OK;
  });
}

STDMETHODIMP CBox::get_EncryptedDocumentsAllowed(BOOL* value) {
  return RunMember<CBox>(u"Box.EncryptedDocumentsAllowed", [&] {
    SendUsageEvent("EncryptedDocumentsAllowed");
    return ReturnValue<BOOL>(ToVariantBool(context->GetBox()->IsEncryptedDocumentsAllowed()), value);
  });
}

STDMETHODIMP CBox::GetUsers(IValueCollection** result) {
  return RunMember<CBox>(u"Box.GetUsers", [&] {
    SendUsageEvent("GetUsers");
    ATL::CComPtr<IValueCollection> collection = MakeCollection(context->GetUsers(), [&](const auto& user) {
      return ToVariant(ATL::CComPtr<IDispatch>(COrganizationUser::Wrap(user, context).p));
    });
    return ReturnObject(collection.p, result);
  });
}

STDMETHODIMP CBox::GetUserPermissions(IUserPermissions** result) {
  return RunMember<CBox>(u"Box.GetUserPermissions", [&] {
    SendUsageEvent("GetUserPermissions");
    const auto myEmployee = context->GetMyEmployee();
    // The employee is looked up by the id of the signed-in user's own employee record.
    const auto employee = context->GetEmployee(myEmployee->user->id);
    // A user the reference data lacks is no employee of this box.
    if (!employee || !employee->permissions) {
      throw core::utils::exception::Exception(addin::errors::E_ZENDRA_BOX_ACCESS_ERROR);
    }
    ATL::CComPtr<IUserPermissions> permissions = CUserPermissions::Wrap(employee->permissions, context);
    return ReturnObject(permissions.p, result);
  });
}

STDMETHODIMP CBox::GetSentDocuments(BSTR oneSDocumentIdList, BOOL returnDocumentId, IValueCollection** result) {
  return RunMember<CBox>(u"Box.GetSentDocuments", [&] {
    SendUsageEvent("GetSentDocuments");
    // Any nonzero BOOL asks for document ids.
    const std::vector<std::string> sent = SentDocuments(context, FromBstr(oneSDocumentIdList), returnDocumentId != 0);
    ATL::CComPtr<IValueCollection> collection =
        MakeCollection(sent, [](const std::string& id) { return ToVariant(id); });
    return ReturnObject(collection.p, result);
  });
}

STDMETHODIMP CBox::RestoreDocument(BSTR document_id) {
  return RunMember<CBox>(u"Box.RestoreDocument", [&] {
    core::zendra::document::DocumentOperations(context).Restore(
        core::zendra::document::DocumentId(FromBstr(document_id)));
    return S_OK;
  });
}

STDMETHODIMP CBox::RecycleDraft(BSTR message_id) {
  return RunMember<CBox>(u"Box.RecycleDraft", [&] {
    SendUsageEvent("RecycleDraft");
    context->RecycleDraft(FromBstr(message_id));
    return S_OK;
  });
}

STDMETHODIMP CBox::SaveTitleDynamicContentXSD(BSTR Type, BSTR Function, BSTR doc_version, BSTR title_index,
                                              BSTR file_path) {
  return RunMember<CBox>(u"Box.SaveTitleDynamicContentXSD", [&] {
    // The path is checked before the schema is fetched or anything is written.
    core::utils::fs::CheckPathLength(file_path);
    SaveSchema(TitleSchema(*context, Type, Function, doc_version, title_index, Schema::Title), file_path);
    return S_OK;
  });
}

STDMETHODIMP CBox::GetBase64TitleDynamicContentXSD(BSTR Type, BSTR Function, BSTR doc_version, BSTR title_index,
                                                   BSTR* result) {
  return RunMember<CBox>(u"Box.GetBase64TitleDynamicContentXSD", [&] {
    // The same schema as SaveTitleDynamicContentXSD, Base64-encoded instead of written to a file.
    return ReturnText(Base64(TitleSchema(*context, Type, Function, doc_version, title_index, Schema::Title)), result);
  });
}

STDMETHODIMP CBox::SaveSignersDynamicContentXSD(BSTR Type, BSTR Function, BSTR doc_version, BSTR title_index,
                                                BSTR file_path) {
  return RunMember<CBox>(u"Box.SaveSignersDynamicContentXSD", [&] {
    core::utils::fs::CheckPathLength(file_path);
    // Same path as the title save, but with the signers' schema.
    SaveSchema(TitleSchema(*context, Type, Function, doc_version, title_index, Schema::Signers), file_path);
    return S_OK;
  });
}

STDMETHODIMP CBox::GetBase64SignersDynamicContentXSD(BSTR Type, BSTR Function, BSTR doc_version, BSTR title_index,
                                                     BSTR* result) {
  return RunMember<CBox>(u"Box.GetBase64SignersDynamicContentXSD", [&] {
    return ReturnText(Base64(TitleSchema(*context, Type, Function, doc_version, title_index, Schema::Signers)),
                      result);
  });
}

// The user data schema is the title's: the Title member runs through the
// interface and reports its own failures.
STDMETHODIMP CBox::SaveUserDataXSD(BSTR Type, BSTR Function, BSTR doc_version, BSTR title_index, BSTR file_path) {
  return RunMember<CBox>(u"Box.SaveUserDataXSD", [&] {
    // The path is checked here as well, so an over-long path fails before the usage event is sent.
    // The inner call checks it again.
    core::utils::fs::CheckPathLength(file_path);
    SendUsageEvent("SaveUserDataXSD");
    return static_cast<IBox*>(this)->SaveTitleDynamicContentXSD(Type, Function, doc_version, title_index, file_path);
  });
}

STDMETHODIMP CBox::GetBase64UserDataXSD(BSTR Type, BSTR Function, BSTR doc_version, BSTR title_index, BSTR* result) {
  return RunMember<CBox>(u"Box.GetBase64UserDataXSD", [&] {
    // No path is involved, so only the usage event comes before the inner call.
    SendUsageEvent("GetBase64UserDataXSD");
    return static_cast<IBox*>(this)->GetBase64TitleDynamicContentXSD(Type, Function, doc_version, title_index,
                                                                      result);
  });
}

// Nothing is checked: the empty collection says that nothing was found
// wrong. isForeign is not stored.
STDMETHODIMP CBox::SetAndValidateAddressForCounteragent(BSTR key1S, BSTR addressTypeKey, BOOL /*isForeign*/,
                                                        BSTR zipCode, BSTR regionCode, BSTR territory, BSTR city,
                                                        BSTR locality, BSTR street, BSTR building, BSTR block,
                                                        BSTR apartment, IValueCollection** result) {
  return RunMember<CBox>(u"Box.SetAndValidateAddressForCounteragent", [&] {
    SendUsageEvent("SetAndValidateAddressForCounteragent");
    // The address parts are passed as text, keyed by key1S and the address type key.
    core::zendra::api::BoxOperations(context).SetAddressForCounteragent(
        FromBstr(key1S), FromBstr(addressTypeKey), FromBstr(zipCode), FromBstr(regionCode), FromBstr(territory),
        FromBstr(city), FromBstr(locality), FromBstr(street), FromBstr(building), FromBstr(block),
        FromBstr(apartment));
    // A new, empty collection is made only after the store succeeded; a failed store throws before
    // it exists.
    ATL::CComPtr<IValueCollection> collection = CValueCollection::Create();
    return ReturnObject(collection.p, result);
  });
}

STDMETHODIMP CBox::SetData(BSTR Key, BSTR in_value) {
  return RunMember<CBox>(u"Box.SetData", [&] {
    SendUsageEvent("SetData");
    // A single pair is written, under the prefixed key.
    context->KeyValueStoragePut({{OrganizationDataKey(Key), FromBstr(in_value)}});
    return S_OK;
  });
}

STDMETHODIMP CBox::GetData(BSTR Key, BSTR* result) {
  return RunMember<CBox>(u"Box.GetData", [&] {
    SendUsageEvent("GetData");
    const std::string key = OrganizationDataKey(Key);
    // The key starts with an empty value. If the storage does not hold the key, that empty value
    // stays, so GetData returns empty text.
    std::map<std::string, std::string> values{{key, std::string()}};
    context->KeyValueStorageGet(values);
    return ReturnText(values[key], result);
  });
}

// A record of its own: the host's changes to it reach nothing else.
STDMETHODIMP CBox::GetAddressForCounteragent(BSTR key1S, BSTR addressTypeKey, IContentAddress** result) {
  return RunMember<CBox>(u"Box.GetAddressForCounteragent", [&] {
    SendUsageEvent("GetAddressForCounteragent");
    auto address = core::zendra::api::BoxOperations(context).GetAddressForCounteragent(FromBstr(key1S),
                                                                                       FromBstr(addressTypeKey));
    ATL::CComPtr<IContentAddress> view = CContentAddress::Wrap(std::move(address), false);
    return ReturnObject(view.p, result);
  });
}

STDMETHODIMP CBox::GetCounteragentById(BSTR BoxId, ICounteragentBox** result) {
  return RunMember<CBox>(u"Box.GetCounteragentById", [&] {
    // The three lookups by id differ only in the kind of id they parse. Each wraps its record in a
    // box view that keeps the context.
    const auto counteragent =
        core::zendra::api::BoxOperations(context).GetCounteragentById(core::zendra::id::BoxId(FromBstr(BoxId)));
    ATL::CComPtr<ICounteragentBox> view = CCounteragentBox::Wrap(counteragent, context);
    return ReturnObject(view.p, result);
  });
}

STDMETHODIMP CBox::GetCounteragentByOrgId(BSTR orgId, ICounteragentBox** result) {
  return RunMember<CBox>(u"Box.GetCounteragentByOrgId", [&] {
    const auto counteragent =
        core::zendra::api::BoxOperations(context).GetCounteragentByOrgId(core::zendra::id::OrgId(FromBstr(orgId)));
    ATL::CComPtr<ICounteragentBox> view = CCounteragentBox::Wrap(counteragent, context);
    return ReturnObject(view.p, result);
  });
}

STDMETHODIMP CBox::GetCounteragentByFNSParticipantId(BSTR FnsParticipantId, ICounteragentBox** result) {
  return RunMember<CBox>(u"Box.GetCounteragentByFNSParticipantId", [&] {
    const auto counteragent = core::zendra::api::BoxOperations(context).GetCounteragentByFnsParticipantId(
        core::zendra::id::FnsParticipantId(FromBstr(FnsParticipantId)));
    ATL::CComPtr<ICounteragentBox> view = CCounteragentBox::Wrap(counteragent, context);
    return ReturnObject(view.p, result);
  });
}

STDMETHODIMP CBox::GetCounteragentListByStatus(BSTR Status, IValueCollection** result) {
  return RunMember<CBox>(u"Box.GetCounteragentListByStatus", [&] {
    ATL::CComPtr<IValueCollection> collection = CounteragentViews(
        core::zendra::api::BoxOperations(context).GetCounteragentListByStatus(FromBstr(Status)), context);
    return ReturnObject(collection.p, result);
  });
}

STDMETHODIMP CBox::GetCounteragentListByStatusAsync(BSTR Status, IAsyncResult** result) {
  return RunMember<CBox>(u"Box.GetCounteragentListByStatusAsync", [&] {
    // The pending work holds shared, its own reference to the box's context. The host gets its
    // result at once while the lookup runs.
    auto [pending, shared, completion] = MakeAsyncResultWithContext(context);
    // The status is held in a local copy for the duration of the call that starts the work.
    const std::string status = FromBstr(Status);
    core::zendra::api::BoxOperations(shared).GetCounteragentListByStatusAsync(
        status, CompleteWithViews(shared, std::move(completion), CounteragentBoxView));
    return ReturnObject(pending.p, result);
  });
}

STDMETHODIMP CBox::GetCounteragentListByInnKpp(BSTR Inn, BSTR Kpp, IValueCollection** result) {
  return RunMember<CBox>(u"Box.GetCounteragentListByInnKpp", [&] {
    ATL::CComPtr<IValueCollection> collection = CounteragentViews(
        core::zendra::api::BoxOperations(context).GetCounteragentListByInnKpp(FromBstr(Inn), FromBstr(Kpp)), context);
    return ReturnObject(collection.p, result);
  });
}

STDMETHODIMP CBox::GetCounteragentListByInnKppAsync(BSTR Inn, BSTR Kpp, IAsyncResult** result) {
  return RunMember<CBox>(u"Box.GetCounteragentListByInnKppAsync", [&] {
    auto [pending, shared, completion] = MakeAsyncResultWithContext(context);
    const std::string inn = FromBstr(Inn);
    const std::string kpp = FromBstr(Kpp);
    core::zendra::api::BoxOperations(shared).GetCounteragentListByInnKppAsync(
        inn, kpp, CompleteWithViews(shared, std::move(completion), CounteragentBoxView));
    return ReturnObject(pending.p, result);
  });
}

STDMETHODIMP CBox::GetCounteragentListByInnList(BSTR innList, IAsyncResult** result) {
  return RunMember<CBox>(u"Box.GetCounteragentListByListInn", [&] {
    // The host gets a pending result, which is completed with item views rather than box views.
    auto [pending, shared, completion] = MakeAsyncResultWithContext(context);
    const std::string inns = FromBstr(innList);
    core::zendra::api::BoxOperations(shared).GetCounteragentListByInnListAsync(
        inns, CompleteWithViews(shared, std::move(completion), CounteragentItemView));
    return ReturnObject(pending.p, result);
  });
}

// The certificate comes from the personal stores: an unknown thumbprint
// fails before anything is sent.
STDMETHODIMP CBox::SendFnsRegistrationMessage(BSTR Thumbprint) {
  return RunMember<CBox>(u"Box.SendFnsRegistrationMessage", [&] {
    SendUsageEvent("SendFnsRegistrationMessage");
    context->SendFnsRegistrationMessage(core::utils::crypto::FindPersonalCertificate(FromBstr(Thumbprint)));
    return S_OK;
  });
}

STDMETHODIMP CBox::CanSendInvoice(BSTR thumbrint, BSTR* result) {
  return RunMember<CBox>(u"Box.CanSendInvoice", [&] {
    SendUsageEvent("CanSendInvoice");
    // Whether an invoice can be sent comes back from the context as text.
    return ReturnText(
        context->CanSendInvoice(core::utils::crypto::FindPersonalCertificate(FromBstr(thumbrint))), result);
  });
}

STDMETHODIMP CBox::GetDocumentById(BSTR DocumentId, BOOL with_external_id, IDocumentBase** result) {
  return RunMember<CBox>(u"Box.GetDocumentById", [&] {
    // The length compared below is this converted text's length in bytes.
    const std::string text = FromBstr(DocumentId);
    // A document id is a message id followed by an entity id, 36 characters
    // each. Any other length would be cut up silently; refuse it, saying what
    // is wrong and naming the id. The length is the script's, in UTF-16
    // units: 72 of them fail here only with characters beyond ASCII.
    if (text.size() != 72) {
      const UINT length = SysStringLen(DocumentId);
      throw std::invalid_argument(
          (length == 72 ? std::string("The document id has characters that no GUID has")
                        : "The document id has " + std::to_string(length) + " characters, not 72") +
          ": it is the message id (36 characters) followed by the entity id (36 characters)\n" + text);
    }
    const core::zendra::document::DocumentId id{std::string_view(text)};
    // Any nonzero BOOL counts as true for the external-id flag.
    auto document = core::zendra::api::GetDocuments(context).GetByDocumentId(id, false, with_external_id != FALSE);
    // The service holds no document for the id: name the id, not a type.
    if (!document) throw core::utils::exception::Exception(addin::errors::E_UNSUPPORTED_PARAMETER, text);
    // CreateDocumentObject makes the host's document object from the record and the context.
    ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(document, context);
    return ReturnObject(object.p, result);
  });
}
