/*
 * Backs the host's document search task. The accessors read and write a GetDocumentsFilter and
 * three flags kept next to it, and both search members pass the filter, a limit and two of the
 * flags to the GetDocuments searcher made in Create. GetDocuments searches on the calling thread
 * and wraps the result in a document collection. GetDocumentsAsync instead hands the searcher a
 * completion and returns an async result that builds the collection when the search ends. Both
 * search members first send a usage event that carries the current settings.
 */
#include "objects/tasks/search_document_task.h"

#include <string>
#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/async_result.h"
#include "core/api/box_context.h"
#include "core/api/get_documents.h"
#include "objects/document/document_collection.h"
#include "objects/tasks/task_frame.h"
#include "telemetry/metrics/search_documents_event.h"
#include "telemetry/metrics/telemetry.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;
using core::utils::DateTime;

namespace {

// The accessors share one shape per kind of value: the getter converts what
// the filter or the task holds; the setter converts the host's value and
// stores it, checking nothing. A value that does not convert leaves the
// field as it was.

template <class Work>
HRESULT Member(const char16_t* context, Work&& work) {
  // Runs the work under the member's name through RunMember, with CSearchDocumentTask as the class
  // it runs for.
  return RunMember<CSearchDocumentTask>(context, std::forward<Work>(work));
}

HRESULT GetDate(const char16_t* context, const DateTime& date, DATE* value) {
  return Member(context, [&] { return ReturnValue<DATE>(ToVariantTime(date), value); });
}

template <class Adjust>
HRESULT PutDate(const char16_t* context, DATE value, DateTime& field, Adjust adjust) {
  return Member(context, [&] {
    // The host's DATE is read as local time and then passed through adjust, and the adjusted value
    // is what gets stored.
    field = adjust(DateTime(value, DateTime::kLocal));
    return S_OK;
  });
}

// Send dates keep the host's time of day, while document dates go to the start of the day for the
// lower bound and the end of the day for the upper one; for example, a FromDocumentDate set at
// 15:30 is stored as the start of that day.
DateTime AsGiven(DateTime date) { return date; }
DateTime StartOfDay(const DateTime& date) { return date.StartOfDay(); }
DateTime EndOfDay(const DateTime& date) { return date.EndOfDay(); }

HRESULT GetText(const char16_t* context, const std::string& text, BSTR* value) {
  return Member(context, [&] { return ReturnText(text, value); });
}

HRESULT PutText(const char16_t* context, BSTR value, std::string& field) {
  return Member(context, [&] {
    field = FromBstr(value);
    return S_OK;
  });
}

HRESULT GetFlag(const char16_t* context, bool flag, BOOL* value) {
  // The bool is turned into the variant form of BOOL before it is written out.
  return Member(context, [&] { return ReturnValue<BOOL>(ToVariantBool(flag), value); });
}

HRESULT PutFlag(const char16_t* context, BOOL value, bool& field) {
  return Member(context, [&] {
    // Any nonzero BOOL counts as true, so both 1 and VARIANT_TRUE set the flag.
    field = value != 0;
    return S_OK;
  });
}

}  // namespace

CSearchDocumentTask::CSearchDocumentTask() = default;
CSearchDocumentTask::~CSearchDocumentTask() = default;

ATL::CComPtr<ISearchDocumentTask> CSearchDocumentTask::Create(std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  // The searcher must get its copy of the context before the next line moves the context into the
  // task.
  object->searcher = std::make_unique<core::zendra::api::GetDocuments>(context);
  object->context = std::move(context);
  return itf;
}

void CSearchDocumentTask::SendSearchEvent(const char* action) const {
  // The event reads the filter and all three flags as they are at the moment of the call, so it
  // reports the settings that the search about to run uses.
  const core::metrics::SearchDocumentsEvent event("SearchDocumentTask", action, context->GetInfo(), filter, top100,
                                                  detectCustomPrintForms, requireOneSDocumentId);
  core::metrics::SendStatisticEvent(core::metrics::GetRozozirClient(), event.event());
}

STDMETHODIMP CSearchDocumentTask::put_FromSendDate(DATE value) {
  return PutDate(u"SearchDocumentTask.FromSendDate", value, filter.FromSendDate, AsGiven);
}
STDMETHODIMP CSearchDocumentTask::get_FromSendDate(DATE* value) {
  return GetDate(u"SearchDocumentTask.FromSendDate", filter.FromSendDate, value);
}
STDMETHODIMP CSearchDocumentTask::put_ToSendDate(DATE value) {
  return PutDate(u"SearchDocumentTask.ToSendDate", value, filter.ToSendDate, AsGiven);
}
STDMETHODIMP CSearchDocumentTask::get_ToSendDate(DATE* value) {
  return GetDate(u"SearchDocumentTask.ToSendDate", filter.ToSendDate, value);
}
STDMETHODIMP CSearchDocumentTask::put_FromDocumentDate(DATE value) {
  // The getter returns the adjusted value, so after the setter reads back the start of the day
  // rather than the time the host gave.
  return PutDate(u"SearchDocumentTask.FromDocumentDate", value, filter.FromDocumentDate, StartOfDay);
}
STDMETHODIMP CSearchDocumentTask::get_FromDocumentDate(DATE* value) {
  return GetDate(u"SearchDocumentTask.FromDocumentDate", filter.FromDocumentDate, value);
}
STDMETHODIMP CSearchDocumentTask::put_ToDocumentDate(DATE value) {
  return PutDate(u"SearchDocumentTask.ToDocumentDate", value, filter.ToDocumentDate, EndOfDay);
}
STDMETHODIMP CSearchDocumentTask::get_ToDocumentDate(DATE* value) {
  return GetDate(u"SearchDocumentTask.ToDocumentDate", filter.ToDocumentDate, value);
}

STDMETHODIMP CSearchDocumentTask::put_Category(BSTR value) {
  return PutText(u"SearchDocumentTask.Category", value, filter.Category);
}
STDMETHODIMP CSearchDocumentTask::get_Category(BSTR* value) {
  return GetText(u"SearchDocumentTask.Category", filter.Category, value);
}

// An empty text is the unset id; any other must be a GUID.
STDMETHODIMP CSearchDocumentTask::put_CounteragentId(BSTR value) {
  return Member(u"SearchDocumentTask.CounteragentId", [&] {
    filter.CounteragentBoxId = core::zendra::id::BoxId(FromBstr(value));
    return S_OK;
  });
}
STDMETHODIMP CSearchDocumentTask::get_CounteragentId(BSTR* value) {
  return Member(u"SearchDocumentTask.CounteragentId", [&] {
    // This getter writes the text itself instead of using ReturnText, so it checks the pointer on
    // its own before writing.
    if (value == nullptr) return E_POINTER;
    *value = BoxIdToBstr(filter.CounteragentBoxId, false);
    return S_OK;
  });
}

// The member is named in lower camel case; its errors name it as the others.
STDMETHODIMP CSearchDocumentTask::put_departmentId(BSTR value) {
  return PutText(u"SearchDocumentTask.DepartmentId", value, filter.DepartmentId);
}
STDMETHODIMP CSearchDocumentTask::get_departmentId(BSTR* value) {
  return GetText(u"SearchDocumentTask.DepartmentId", filter.DepartmentId, value);
}

STDMETHODIMP CSearchDocumentTask::put_RequireOneSDocumentId(BOOL value) {
  // This flag, Top100 and DetectCustomPrintForms live on the task, not in the filter, and reach
  // the searcher as separate arguments.
  return PutFlag(u"SearchDocumentTask.RequireOneSDocumentId", value, requireOneSDocumentId);
}
STDMETHODIMP CSearchDocumentTask::get_RequireOneSDocumentId(BOOL* value) {
  return GetFlag(u"SearchDocumentTask.RequireOneSDocumentId", requireOneSDocumentId, value);
}
STDMETHODIMP CSearchDocumentTask::put_ExcludeSubdepartments(BOOL value) {
  return PutFlag(u"SearchDocumentTask.ExcludeSubdepartments", value, filter.ExcludeSubdepartments);
}
STDMETHODIMP CSearchDocumentTask::get_ExcludeSubdepartments(BOOL* value) {
  return GetFlag(u"SearchDocumentTask.ExcludeSubdepartments", filter.ExcludeSubdepartments, value);
}
STDMETHODIMP CSearchDocumentTask::put_Top100(BOOL value) {
  // Setting this makes Limit() return 100 instead of 0 on the next search; a search already under
  // way keeps the limit it started with.
  return PutFlag(u"SearchDocumentTask.Top100", value, top100);
}
STDMETHODIMP CSearchDocumentTask::get_Top100(BOOL* value) {
  return GetFlag(u"SearchDocumentTask.Top100", top100, value);
}

STDMETHODIMP CSearchDocumentTask::put_FromDepartmentId(BSTR value) {
  return PutText(u"SearchDocumentTask.FromDepartmentId", value, filter.FromDepartmentId);
}
STDMETHODIMP CSearchDocumentTask::get_FromDepartmentId(BSTR* value) {
  return GetText(u"SearchDocumentTask.FromDepartmentId", filter.FromDepartmentId, value);
}
STDMETHODIMP CSearchDocumentTask::put_ToDepartmentId(BSTR value) {
  return PutText(u"SearchDocumentTask.ToDepartmentId", value, filter.ToDepartmentId);
}
STDMETHODIMP CSearchDocumentTask::get_ToDepartmentId(BSTR* value) {
  return GetText(u"SearchDocumentTask.ToDepartmentId", filter.ToDepartmentId, value);
}

STDMETHODIMP CSearchDocumentTask::put_DetectCustomPrintForms(BOOL value) {
  return PutFlag(u"SearchDocumentTask.DetectCustomPrintForms", value, detectCustomPrintForms);
}
STDMETHODIMP CSearchDocumentTask::get_DetectCustomPrintForms(BOOL* value) {
  return GetFlag(u"SearchDocumentTask.DetectCustomPrintForms", detectCustomPrintForms, value);
}

STDMETHODIMP CSearchDocumentTask::GetDocuments(IValueCollection** result) {
  return Member(u"SearchDocumentTask.GetDocuments", [&] {
    SendSearchEvent("GetDocuments");
    // The limit and the flags are read here, at the call, so changing them later does not affect
    // this result.
    const auto documents = searcher->Search(filter, Limit(), detectCustomPrintForms, requireOneSDocumentId);
    ATL::CComPtr<IValueCollection> collection = MakeDocumentCollection(documents, context);
    return ReturnObject(collection.p, result);
  });
}

// The search's own worker (GetDocuments::SearchAsync) holds copies of the
// context, the searcher and the filter; the wrapping holds its own copy of
// the context, so the task may go at once.
STDMETHODIMP CSearchDocumentTask::GetDocumentsAsync(IAsyncResult** result) {
  return Member(u"SearchDocumentTask.GetDocumentsAsync", [&] {
    SendSearchEvent("GetDocumentsAsync");
    // The builder lambda holds its own context copy and runs when the search completes; the
    // starter lambda captures the task by reference and reads the filter, the limit and the flags
    // when it runs.
    ATL::CComPtr<IAsyncResult> pending = tasks::StartAsyncMember(
        CompleteWithObject,
        [context = context](const core::zendra::api::GetDocuments::DocumentList& documents) {
          return ATL::CComPtr<IDispatch>(MakeDocumentCollection(documents, context).p);
        },
        [&](auto completion) {
          searcher->SearchAsync(filter, Limit(), detectCustomPrintForms, requireOneSDocumentId, std::move(completion));
        });
    // The async result goes back to the host at once, while the collection arrives through
    // CompleteWithObject.
    return ReturnObject(pending.p, result);
  });
}
