#pragma once

// The host's read-only views of a box's document type catalogue: the tree
// (type, function, version, title with its metadata items and signers,
// workflows) and the flat view of one type/function/version. Each Wrap
// builds its object and every child below it at once, except that a type
// builds its functions on their first read (a catalogue has tens of
// thousands of objects below its types); afterwards the objects only read
// the shared catalogue records, which they keep alive.

#include <memory>
#include <mutex>
#include <optional>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "core/domain/document_type/document_type.h"

namespace core::zendra::api {
class BoxContext;
}

class CDocumentTypeDescription : public ComClassBase<CDocumentTypeDescription, IDocumentTypeDescription> {
 public:
  static ATL::CComPtr<IDocumentTypeDescription> Wrap(
      const core::zendra::document::description::DocumentTypeRecord& type,
      std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_Title)(BSTR* value) override;
  STDMETHOD(get_SupportedDocflows)(IValueCollection** value) override;
  STDMETHOD(get_RequiresFnsRegistration)(BOOL* value) override;
  STDMETHOD(get_Functions)(IValueCollection** value) override;

 private:
  std::optional<core::zendra::document::description::DocumentTypeRecord> type;
  std::shared_ptr<core::zendra::api::BoxContext> context;
  ATL::CComPtr<IValueCollection> supportedDocflows;
  std::mutex functionsLock;
  ATL::CComPtr<IValueCollection> functions;  // made once, under functionsLock
};

class CDocumentFunction : public ComClassBase<CDocumentFunction, IDocumentFunction> {
 public:
  static ATL::CComPtr<IDocumentFunction> Wrap(
      const core::zendra::document::description::DocumentFunctionRecord& function,
      std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_Versions)(IValueCollection** value) override;

 private:
  std::optional<core::zendra::document::description::DocumentFunctionRecord> function;
  ATL::CComPtr<IValueCollection> versions;
};

class CDocumentVersion : public ComClassBase<CDocumentVersion, IDocumentVersion> {
 public:
  static ATL::CComPtr<IDocumentVersion> Wrap(const core::zendra::document::description::DocumentVersionRecord& version,
                                             std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_Version)(BSTR* value) override;
  STDMETHOD(get_SupportsContentPatching)(BOOL* value) override;
  STDMETHOD(get_SupportsEncrypting)(BOOL* value) override;
  STDMETHOD(get_Titles)(IValueCollection** value) override;
  STDMETHOD(get_IsActual)(BOOL* value) override;
  STDMETHOD(get_Workflows)(IValueCollection** value) override;

 private:
  std::optional<core::zendra::document::description::DocumentVersionRecord> version;
  ATL::CComPtr<IValueCollection> titles;
  ATL::CComPtr<IValueCollection> workflows;
};

class CDocumentTitle : public ComClassBase<CDocumentTitle, IDocumentTitle> {
 public:
  // The record must hold a title.
  static ATL::CComPtr<IDocumentTitle> Wrap(const core::zendra::document::description::FlatDocumentTitleData& title,
                                           std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_IsFormal)(BOOL* value) override;
  STDMETHOD(get_XsdUrl)(BSTR* value) override;
  STDMETHOD(get_MetadataItems)(IValueCollection** value) override;
  STDMETHOD(get_HaveUserDataXSD)(BOOL* value) override;
  STDMETHOD(get_EncryptedMetadataItems)(IValueCollection** value) override;
  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(get_HasDynamicContent)(BOOL* value) override;
  STDMETHOD(get_SignersInfo)(ISignersInfo** value) override;

 private:
  // The usage event of the two members that only stand for others.
  void SendMemberUsageEvent(const char* member) const;

  core::zendra::document::description::FlatDocumentTitleData title;
  ATL::CComPtr<ISignersInfo> signersInfo;
  ATL::CComPtr<IValueCollection> metadataItems;
  ATL::CComPtr<IValueCollection> encryptedMetadataItems;
  std::shared_ptr<core::zendra::api::BoxContext> context;
};

class CDocumentMetadataItem : public ComClassBase<CDocumentMetadataItem, IDocumentMetadataItem> {
 public:
  static ATL::CComPtr<IDocumentMetadataItem> Wrap(
      const std::shared_ptr<core::zendra::document::description::MetadataInfo>& item);

  STDMETHOD(get_Id)(BSTR* value) override;
  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(get_IsRequired)(BOOL* value) override;
  STDMETHOD(get_Source)(BSTR* value) override;

 private:
  std::shared_ptr<core::zendra::document::description::MetadataInfo> item;
};

class CSignersInfo : public ComClassBase<CSignersInfo, ISignersInfo> {
 public:
  static ATL::CComPtr<ISignersInfo> Wrap(std::shared_ptr<core::zendra::document::description::SignersInfo> signers);

  STDMETHOD(get_Signer)(BOOL* value) override;
  STDMETHOD(get_ExtendedSignerName)(BSTR* value) override;
  STDMETHOD(get_SupportDynamicSigner)(BOOL* value) override;

 private:
  std::shared_ptr<core::zendra::document::description::SignersInfo> signers;
};

class CDocumentWorkflow : public ComClassBase<CDocumentWorkflow, IDocumentWorkflow> {
 public:
  static ATL::CComPtr<IDocumentWorkflow> Wrap(
      const std::shared_ptr<core::zendra::document::description::DocumentWorkflow>& workflow);

  STDMETHOD(get_Id)(INT* value) override;
  STDMETHOD(get_IsDefault)(BOOL* value) override;

 private:
  std::shared_ptr<core::zendra::document::description::DocumentWorkflow> workflow;
};

class CDocumentTypeId : public ComClassBase<CDocumentTypeId, IDocumentTypeId> {
 public:
  static ATL::CComPtr<IDocumentTypeId> Wrap(const core::zendra::document::description::DocumentTypeId& id);

  STDMETHOD(get_Type)(BSTR* value) override;
  STDMETHOD(get_Function)(BSTR* value) override;
  STDMETHOD(get_Version)(BSTR* value) override;

 private:
  core::zendra::document::description::DocumentTypeId id;
};

class CFlatDocumentTypeInfo : public ComClassBase<CFlatDocumentTypeInfo, IFlatDocumentTypeInfo> {
 public:
  // An info without a type record (a type the catalogue does not know)
  // raises E_UNSUPPORTED_DOCUMENT_TYPE: there is nothing to show.
  static ATL::CComPtr<IFlatDocumentTypeInfo> Wrap(core::zendra::document::description::FlatDocumentTypeInfo info,
                                                  std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(get_TypeId)(IDocumentTypeId** value) override;
  STDMETHOD(get_Label)(BSTR* value) override;
  STDMETHOD(get_SupportedDocflows)(IValueCollection** value) override;
  STDMETHOD(get_RequiresFnsRegistration)(BOOL* value) override;
  STDMETHOD(get_SupportsContentPatching)(BOOL* value) override;
  STDMETHOD(get_SupportsEncrypting)(BOOL* value) override;
  STDMETHOD(get_Titles)(IValueCollection** value) override;
  STDMETHOD(get_IsActual)(BOOL* value) override;
  STDMETHOD(get_Workflows)(IValueCollection** value) override;

 private:
  core::zendra::document::description::FlatDocumentTypeInfo info;
  ATL::CComPtr<IDocumentTypeId> typeId;
  ATL::CComPtr<IValueCollection> supportedDocflows;
  ATL::CComPtr<IValueCollection> titles;
  ATL::CComPtr<IValueCollection> workflows;
};
