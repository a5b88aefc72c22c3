#pragma once

// The host's views of the parts of a title that refer to other documents:
// the event content of a correction document with its correction bases, a
// ground of an operation, and a customs declaration of an item. Each shares
// its record with the title; a read-only view refuses every put.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

namespace core::zendra::content::old::part {
class EventContent;
class CorrectionBase;
class GroundInfo;
struct CustomDeclaration;
}  // namespace core::zendra::content::old::part

class CEventContent : public ComClassBase<CEventContent, IEventContent> {
 public:
  // The collection of the content's correction bases is made here, each
  // base with the same flag.
  static ATL::CComPtr<IEventContent> Wrap(std::shared_ptr<core::zendra::content::old::part::EventContent> content,
                                          bool readOnly);

  STDMETHOD(get_CostChangeInfo)(BSTR* value) override;
  STDMETHOD(put_CostChangeInfo)(BSTR value) override;
  STDMETHOD(get_TransferDocDetails)(BSTR* value) override;
  STDMETHOD(put_TransferDocDetails)(BSTR value) override;
  STDMETHOD(get_OperationContent)(BSTR* value) override;
  STDMETHOD(put_OperationContent)(BSTR value) override;
  STDMETHOD(get_NotificationDate)(DATE* value) override;
  STDMETHOD(put_NotificationDate)(DATE value) override;
  STDMETHOD(get_CorrectionBases)(IValueCollection** value) override;
  // Appends a base even to a read-only content; the base's own puts refuse.
  STDMETHOD(AddCorrectionBase)(ICorrectionBase** result) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::EventContent> content;
  ATL::CComPtr<IValueCollection> correctionBases;
};

class CCorrectionBase : public ComClassBase<CCorrectionBase, ICorrectionBase> {
 public:
  static ATL::CComPtr<ICorrectionBase> Wrap(std::shared_ptr<core::zendra::content::old::part::CorrectionBase> base,
                                            bool readOnly);

  STDMETHOD(get_BaseDocumentName)(BSTR* value) override;
  STDMETHOD(put_BaseDocumentName)(BSTR value) override;
  STDMETHOD(get_BaseDocumentNumber)(BSTR* value) override;
  STDMETHOD(put_BaseDocumentNumber)(BSTR value) override;
  STDMETHOD(get_BaseDocumentDate)(DATE* value) override;
  STDMETHOD(put_BaseDocumentDate)(DATE value) override;
  STDMETHOD(get_AdditionalInfo)(BSTR* value) override;
  STDMETHOD(put_AdditionalInfo)(BSTR value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::CorrectionBase> base;
};

class CGroundInfo : public ComClassBase<CGroundInfo, IGroundInfo> {
 public:
  static ATL::CComPtr<IGroundInfo> Wrap(std::shared_ptr<core::zendra::content::old::part::GroundInfo> ground,
                                        bool readOnly);
  // An owner's collection element: grounds read from a title stay writable
  // whatever the owner's flag.
  static ATL::CComVariant WrapToVariant(std::shared_ptr<core::zendra::content::old::part::GroundInfo> ground);
  // A new view of a ground just added to the owner's list, appended to the
  // owner's collection.
  static ATL::CComPtr<IGroundInfo> WrapAndAppend(IValueCollection* collection,
                                                 std::shared_ptr<core::zendra::content::old::part::GroundInfo> ground,
                                                 bool readOnly);

  STDMETHOD(put_Name)(BSTR value) override;
  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(put_Number)(BSTR value) override;
  STDMETHOD(get_Number)(BSTR* value) override;
  STDMETHOD(put_Date)(DATE value) override;
  STDMETHOD(get_Date)(DATE* value) override;
  STDMETHOD(put_Info)(BSTR value) override;
  STDMETHOD(get_Info)(BSTR* value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::GroundInfo> ground;
};

class CCustomDeclaration : public ComClassBase<CCustomDeclaration, ICustomDeclaration> {
 public:
  static ATL::CComPtr<ICustomDeclaration> Wrap(
      std::shared_ptr<core::zendra::content::old::part::CustomDeclaration> declaration, bool readOnly);

  STDMETHOD(get_CountryCode)(BSTR* value) override;
  STDMETHOD(put_CountryCode)(BSTR value) override;
  STDMETHOD(get_DeclarationNumber)(BSTR* value) override;
  STDMETHOD(put_DeclarationNumber)(BSTR value) override;

 private:
  bool readOnly = false;
  std::shared_ptr<core::zendra::content::old::part::CustomDeclaration> declaration;
};
