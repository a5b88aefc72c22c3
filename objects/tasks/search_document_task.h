#pragma once

// The document search of one box: the host sets the filter and pages through
// the box's documents on its own thread (GetDocuments) or in the background
// (GetDocumentsAsync). Each search works on copies of the filter, so the
// task's properties never change under a search, and every call starts from
// the first page.

#include <memory>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"
#include "core/api/get_documents_filter.h"

namespace core::zendra::api {
class BoxContext;
class GetDocuments;
}  // namespace core::zendra::api

class CSearchDocumentTask : public ComClassBase<CSearchDocumentTask, ISearchDocumentTask> {
 public:
  CSearchDocumentTask();
  ~CSearchDocumentTask();

  static ATL::CComPtr<ISearchDocumentTask> Create(std::shared_ptr<core::zendra::api::BoxContext> context);

  STDMETHOD(put_FromSendDate)(DATE value) override;
  STDMETHOD(get_FromSendDate)(DATE* value) override;
  STDMETHOD(put_ToSendDate)(DATE value) override;
  STDMETHOD(get_ToSendDate)(DATE* value) override;
  STDMETHOD(put_FromDocumentDate)(DATE value) override;
  STDMETHOD(get_FromDocumentDate)(DATE* value) override;
  STDMETHOD(put_ToDocumentDate)(DATE value) override;
  STDMETHOD(get_ToDocumentDate)(DATE* value) override;
  STDMETHOD(put_Category)(BSTR value) override;
  STDMETHOD(get_Category)(BSTR* value) override;
  STDMETHOD(put_CounteragentId)(BSTR value) override;
  STDMETHOD(get_CounteragentId)(BSTR* value) override;
  STDMETHOD(put_departmentId)(BSTR value) override;
  STDMETHOD(get_departmentId)(BSTR* value) override;
  STDMETHOD(put_RequireOneSDocumentId)(BOOL value) override;
  STDMETHOD(get_RequireOneSDocumentId)(BOOL* value) override;
  STDMETHOD(put_ExcludeSubdepartments)(BOOL value) override;
  STDMETHOD(get_ExcludeSubdepartments)(BOOL* value) override;
  STDMETHOD(put_Top100)(BOOL value) override;
  STDMETHOD(get_Top100)(BOOL* value) override;
  STDMETHOD(put_FromDepartmentId)(BSTR value) override;
  STDMETHOD(get_FromDepartmentId)(BSTR* value) override;
  STDMETHOD(put_ToDepartmentId)(BSTR value) override;
  STDMETHOD(get_ToDepartmentId)(BSTR* value) override;
  STDMETHOD(put_DetectCustomPrintForms)(BOOL value) override;
  STDMETHOD(get_DetectCustomPrintForms)(BOOL* value) override;
  STDMETHOD(GetDocuments)(IValueCollection** result) override;
  STDMETHOD(GetDocumentsAsync)(IAsyncResult** result) override;

 private:
  // The search's usage event, sent before the search starts.
  void SendSearchEvent(const char* action) const;
  // Paging stops once this many documents are gathered; 0: no limit.
  int Limit() const { return top100 ? 100 : 0; }

  std::shared_ptr<core::zendra::api::BoxContext> context;
  std::unique_ptr<core::zendra::api::GetDocuments> searcher;
  core::zendra::api::GetDocumentsFilter filter;
  bool requireOneSDocumentId = false;
  bool top100 = false;
  bool detectCustomPrintForms = false;
};
