#include "objects/document/type_catalogue.h"

#include <cstddef>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/names/document_type_names.h"
#include "core/names/signer_names.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "objects/session/usage_event.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
namespace description = core::zendra::document::description;

namespace {

HRESULT ReturnFlag(bool flag, BOOL* value) { return ReturnValue<BOOL>(ToVariantBool(flag), value); }

template <class I>
ATL::CComVariant Dispatch(const ATL::CComPtr<I>& object) {
  return ToVariant(ATL::CComPtr<IDispatch>(object.p));
}

// A new collection of one view per item, in the items' order.
template <class Items, class View>
ATL::CComPtr<IValueCollection> Collection(const Items& items, View&& view) {
  auto [itf, collection] = CValueCollection::CreateInstance();
  for (const auto& item : items) collection->Add(view(item));
  return itf;
}

// Docflow kinds by name; a code without a name is kept as the empty text.
template <class Codes>
ATL::CComPtr<IValueCollection> DocflowNames(const Codes& codes) {
  return Collection(codes, [](int code) { return ToVariant(EnumToString<DocflowType>(code)); });
}

ATL::CComPtr<IValueCollection> Workflows(std::span<const std::shared_ptr<description::DocumentWorkflow>> workflows) {
  return Collection(workflows, [](const auto& workflow) { return Dispatch(CDocumentWorkflow::Wrap(workflow)); });
}

// A title without a container lists no items.
ATL::CComPtr<IValueCollection> MetadataItems(const std::shared_ptr<description::MetadataInfoContainer>& container) {
  static const std::vector<std::shared_ptr<description::MetadataInfo>> none;
  return Collection(container ? container->GetAll() : none,
                    [](const auto& item) { return Dispatch(CDocumentMetadataItem::Wrap(item)); });
}

template <class Records>
ATL::CComPtr<IValueCollection> Titles(const Records& titles,
                                      const std::shared_ptr<core::zendra::api::BoxContext>& context) {
  return Collection(titles, [&](const description::FlatDocumentTitleData& title) {
    return Dispatch(CDocumentTitle::Wrap(title, context));
  });
}

}  // namespace

// The type.

ATL::CComPtr<IDocumentTypeDescription> CDocumentTypeDescription::Wrap(
    const description::DocumentTypeRecord& type, std::shared_ptr<core::zendra::api::BoxContext> context) {
  // A title the views below could not show fails here, as when they were
  // built at once.
  if (!type.TitlesComplete()) throw core::utils::exception::Exception(addin::errors::E_UNSUPPORTED_DOCUMENT_TYPE);
  auto [itf, object] = CreateInstance();
  object->type.emplace(type);
  object->context = std::move(context);
  object->supportedDocflows = DocflowNames(type.GetSupportedDocflows());
  return itf;
}

STDMETHODIMP CDocumentTypeDescription::get_Name(BSTR* value) {
  return RunMember<CDocumentTypeDescription>(u"DocumentTypeDescription.Name",
                                             [&] { return ReturnText(type->GetName(), value); });
}

STDMETHODIMP CDocumentTypeDescription::get_Title(BSTR* value) {
  return RunMember<CDocumentTypeDescription>(u"DocumentTypeDescription.Title",
                                             [&] { return ReturnText(type->GetTitle(), value); });
}

STDMETHODIMP CDocumentTypeDescription::get_SupportedDocflows(IValueCollection** value) {
  return ReturnObject(supportedDocflows.p, value);
}

STDMETHODIMP CDocumentTypeDescription::get_RequiresFnsRegistration(BOOL* value) {
  return RunMember<CDocumentTypeDescription>(u"DocumentTypeDescription.RequiresFnsRegistration",
                                             [&] { return ReturnFlag(type->RequiresFnsRegistration(), value); });
}

STDMETHODIMP CDocumentTypeDescription::get_Functions(IValueCollection** value) {
  return RunMember<CDocumentTypeDescription>(u"DocumentTypeDescription.Functions", [&] {
    std::lock_guard guard(functionsLock);
    if (!functions)
      functions = Collection(type->GetFunctions(), [&](const description::DocumentFunctionRecord& function) {
        return Dispatch(CDocumentFunction::Wrap(function, context));
      });
    return ReturnObject(functions.p, value);
  });
}

// The function.

ATL::CComPtr<IDocumentFunction> CDocumentFunction::Wrap(const description::DocumentFunctionRecord& function,
                                                        std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->function.emplace(function);
  object->versions = Collection(function.GetVersions(), [&](const description::DocumentVersionRecord& version) {
    return Dispatch(CDocumentVersion::Wrap(version, context));
  });
  return itf;
}

STDMETHODIMP CDocumentFunction::get_Name(BSTR* value) {
  return RunMember<CDocumentFunction>(u"DocumentFunction.Name", [&] { return ReturnText(function->GetName(), value); });
}

STDMETHODIMP CDocumentFunction::get_Versions(IValueCollection** value) { return ReturnObject(versions.p, value); }

// The version.

ATL::CComPtr<IDocumentVersion> CDocumentVersion::Wrap(const description::DocumentVersionRecord& version,
                                                      std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->version.emplace(version);
  object->titles = Titles(version.GetTitles(), context);
  object->workflows = Workflows(version.GetWorkflows());
  return itf;
}

STDMETHODIMP CDocumentVersion::get_Version(BSTR* value) {
  return RunMember<CDocumentVersion>(u"DocumentVersion.Version",
                                     [&] { return ReturnText(version->GetVersion(), value); });
}

STDMETHODIMP CDocumentVersion::get_SupportsContentPatching(BOOL* value) {
  return RunMember<CDocumentVersion>(u"DocumentVersion.SupportsContentPatching",
                                     [&] { return ReturnFlag(version->SupportsContentPatching(), value); });
}

STDMETHODIMP CDocumentVersion::get_SupportsEncrypting(BOOL* value) {
  return RunMember<CDocumentVersion>(u"DocumentVersion.SupportsEncrypting",
                                     [&] { return ReturnFlag(version->SupportsEncrypting(), value); });
}

STDMETHODIMP CDocumentVersion::get_Titles(IValueCollection** value) { return ReturnObject(titles.p, value); }

STDMETHODIMP CDocumentVersion::get_IsActual(BOOL* value) {
  return RunMember<CDocumentVersion>(u"DocumentVersion.IsActual",
                                     [&] { return ReturnFlag(version->IsActual(), value); });
}

STDMETHODIMP CDocumentVersion::get_Workflows(IValueCollection** value) { return ReturnObject(workflows.p, value); }

// The title.

ATL::CComPtr<IDocumentTitle> CDocumentTitle::Wrap(const description::FlatDocumentTitleData& title,
                                                  std::shared_ptr<core::zendra::api::BoxContext> context) {
  // The getters read the title and its signers; a record without them has
  // nothing to show.
  if (!title.GetTitle() || !title.GetSignersInfo())
    throw core::utils::exception::Exception(addin::errors::E_UNSUPPORTED_DOCUMENT_TYPE);
  auto [itf, object] = CreateInstance();
  object->title = title;
  object->signersInfo = CSignersInfo::Wrap(title.GetSignersInfo());
  object->metadataItems = MetadataItems(title.GetMetadataItems());
  object->encryptedMetadataItems = MetadataItems(title.GetEncryptedMetadataItems());
  object->context = std::move(context);
  return itf;
}

void CDocumentTitle::SendMemberUsageEvent(const char* member) const {
  SendBoxContextEvent("DocumentTitle", member, context);
}

STDMETHODIMP CDocumentTitle::get_IsFormal(BOOL* value) {
  return RunMember<CDocumentTitle>(u"DocumentTitle.IsFormal", [&] { return ReturnFlag(title.IsFormal(), value); });
}

STDMETHODIMP CDocumentTitle::get_XsdUrl(BSTR* value) {
  return RunMember<CDocumentTitle>(u"DocumentTitle.XsdUrl", [&] { return ReturnText(title.GetXsdUrl(), value); });
}

STDMETHODIMP CDocumentTitle::get_MetadataItems(IValueCollection** value) {
  return ReturnObject(metadataItems.p, value);
}

STDMETHODIMP CDocumentTitle::get_HaveUserDataXSD(BOOL* value) {
  return RunMember<CDocumentTitle>(u"DocumentTitle.HasDynamicContent", [&] {
    SendMemberUsageEvent("HaveUserDataXSD");
    return get_HasDynamicContent(value);
  });
}

STDMETHODIMP CDocumentTitle::get_EncryptedMetadataItems(IValueCollection** value) {
  return ReturnObject(encryptedMetadataItems.p, value);
}

STDMETHODIMP CDocumentTitle::get_Type(BSTR* value) {
  return RunMember<CDocumentTitle>(u"SignersInfo.ExtendedSignerName", [&] {
    SendMemberUsageEvent("Type");
    return signersInfo->get_ExtendedSignerName(value);
  });
}

STDMETHODIMP CDocumentTitle::get_HasDynamicContent(BOOL* value) {
  return RunMember<CDocumentTitle>(u"DocumentTitle.HasDynamicContent",
                                   [&] { return ReturnFlag(!title.GetUserDataXsdUrl().empty(), value); });
}

STDMETHODIMP CDocumentTitle::get_SignersInfo(ISignersInfo** value) { return ReturnObject(signersInfo.p, value); }

// A metadata item of a title.

ATL::CComPtr<IDocumentMetadataItem> CDocumentMetadataItem::Wrap(
    const std::shared_ptr<description::MetadataInfo>& item) {
  auto [itf, object] = CreateInstance();
  object->item = item;
  return itf;
}

STDMETHODIMP CDocumentMetadataItem::get_Id(BSTR* value) {
  return RunMember<CDocumentMetadataItem>(u"DocumentMetadataItem.Id", [&] { return ReturnText(item->GetId(), value); });
}

STDMETHODIMP CDocumentMetadataItem::get_Type(BSTR* value) {
  return RunMember<CDocumentMetadataItem>(
      u"DocumentMetadataItem.Type", [&] { return ReturnText(EnumToString<MetadataItemType>(item->GetType()), value); });
}

STDMETHODIMP CDocumentMetadataItem::get_IsRequired(BOOL* value) {
  return RunMember<CDocumentMetadataItem>(u"DocumentMetadataItem.IsRequired",
                                          [&] { return ReturnFlag(item->IsRequired(), value); });
}

STDMETHODIMP CDocumentMetadataItem::get_Source(BSTR* value) {
  return RunMember<CDocumentMetadataItem>(u"DocumentMetadataItem.Source", [&] {
    return ReturnText(EnumToString<MetadataItemSource>(item->GetSource()), value);
  });
}

// The signers of a title.

ATL::CComPtr<ISignersInfo> CSignersInfo::Wrap(std::shared_ptr<description::SignersInfo> signers) {
  auto [itf, object] = CreateInstance();
  object->signers = std::move(signers);
  return itf;
}

STDMETHODIMP CSignersInfo::get_Signer(BOOL* value) {
  return RunMember<CSignersInfo>(u"SignersInfo.Signer", [&] {
    return ReturnFlag(signers->GetSignerKinds().test(description::SignersInfo::kSigner), value);
  });
}

STDMETHODIMP CSignersInfo::get_ExtendedSignerName(BSTR* value) {
  return RunMember<CSignersInfo>(u"SignersInfo.ExtendedSignerName", [&] {
    return ReturnText(EnumToString<DocumentTitleType>(signers->GetDocumentTitleType()), value);
  });
}

STDMETHODIMP CSignersInfo::get_SupportDynamicSigner(BOOL* value) {
  return RunMember<CSignersInfo>(u"SignersInfo.SupportDynamicSigner", [&] {
    return ReturnFlag(signers->GetSignerKinds().test(description::SignersInfo::kDynamicSigner), value);
  });
}

// A workflow of a version.

ATL::CComPtr<IDocumentWorkflow> CDocumentWorkflow::Wrap(
    const std::shared_ptr<description::DocumentWorkflow>& workflow) {
  auto [itf, object] = CreateInstance();
  object->workflow = workflow;
  return itf;
}

STDMETHODIMP CDocumentWorkflow::get_Id(INT* value) {
  return RunMember<CDocumentWorkflow>(u"DocumentWorkflow.Id", [&] { return ReturnValue<INT>(workflow->Id, value); });
}

STDMETHODIMP CDocumentWorkflow::get_IsDefault(BOOL* value) {
  return RunMember<CDocumentWorkflow>(u"DocumentWorkflow.IsDefault",
                                      [&] { return ReturnFlag(workflow->IsDefault, value); });
}

// The type/function/version triple.

ATL::CComPtr<IDocumentTypeId> CDocumentTypeId::Wrap(const description::DocumentTypeId& id) {
  auto [itf, object] = CreateInstance();
  object->id = id;
  return itf;
}

STDMETHODIMP CDocumentTypeId::get_Type(BSTR* value) {
  return RunMember<CDocumentTypeId>(u"DocumentTypeId.Type", [&] { return ReturnText(id.typeNamedId, value); });
}

STDMETHODIMP CDocumentTypeId::get_Function(BSTR* value) {
  return RunMember<CDocumentTypeId>(u"DocumentTypeId.Function", [&] { return ReturnText(id.function, value); });
}

STDMETHODIMP CDocumentTypeId::get_Version(BSTR* value) {
  return RunMember<CDocumentTypeId>(u"DocumentTypeId.Version", [&] { return ReturnText(id.version, value); });
}

// The flat view of one type/function/version.

ATL::CComPtr<IFlatDocumentTypeInfo> CFlatDocumentTypeInfo::Wrap(
    description::FlatDocumentTypeInfo info, std::shared_ptr<core::zendra::api::BoxContext> context) {
  const auto& data = info.GetData();
  if (!data || !data->Type || !data->Version)
    throw core::utils::exception::Exception(addin::errors::E_UNSUPPORTED_DOCUMENT_TYPE);
  auto [itf, object] = CreateInstance();
  object->typeId = CDocumentTypeId::Wrap(data->Id);
  std::vector<description::FlatDocumentTitleData> titles;
  titles.reserve(info.GetCount());
  for (std::size_t position = 0; position < info.GetCount(); ++position) titles.push_back(info.GetItem(position));
  object->titles = Titles(titles, context);
  object->workflows = Workflows(info.GetWorkflows());
  object->supportedDocflows = DocflowNames(info.GetSupportedDocflows());
  object->info = std::move(info);
  return itf;
}

STDMETHODIMP CFlatDocumentTypeInfo::get_TypeId(IDocumentTypeId** value) { return ReturnObject(typeId.p, value); }

STDMETHODIMP CFlatDocumentTypeInfo::get_Label(BSTR* value) {
  return RunMember<CFlatDocumentTypeInfo>(u"CFlatDocumentTypeInfo.Label",
                                          [&] { return ReturnText(info.GetLabel(), value); });
}

STDMETHODIMP CFlatDocumentTypeInfo::get_SupportedDocflows(IValueCollection** value) {
  return ReturnObject(supportedDocflows.p, value);
}

STDMETHODIMP CFlatDocumentTypeInfo::get_RequiresFnsRegistration(BOOL* value) {
  return RunMember<CFlatDocumentTypeInfo>(u"CFlatDocumentTypeInfo.RequiresFnsRegistration",
                                          [&] { return ReturnFlag(info.RequiresFnsRegistration(), value); });
}

STDMETHODIMP CFlatDocumentTypeInfo::get_SupportsContentPatching(BOOL* value) {
  return RunMember<CFlatDocumentTypeInfo>(u"CFlatDocumentTypeInfo.SupportsContentPatching",
                                          [&] { return ReturnFlag(info.SupportsContentPatching(), value); });
}

STDMETHODIMP CFlatDocumentTypeInfo::get_SupportsEncrypting(BOOL* value) {
  return RunMember<CFlatDocumentTypeInfo>(u"CFlatDocumentTypeInfo.SupportsEncrypting",
                                          [&] { return ReturnFlag(info.SupportsEncrypting(), value); });
}

STDMETHODIMP CFlatDocumentTypeInfo::get_Titles(IValueCollection** value) { return ReturnObject(titles.p, value); }

STDMETHODIMP CFlatDocumentTypeInfo::get_IsActual(BOOL* value) {
  return RunMember<CFlatDocumentTypeInfo>(u"CFlatDocumentTypeInfo.IsActual",
                                          [&] { return ReturnFlag(info.IsActual(), value); });
}

STDMETHODIMP CFlatDocumentTypeInfo::get_Workflows(IValueCollection** value) { return ReturnObject(workflows.p, value); }
