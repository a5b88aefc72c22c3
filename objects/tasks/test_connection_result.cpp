/*
 * Holds one connection probe outcome as its error text. Success is not stored but derived from
 * that text being empty, so the two properties always agree.
 */
#include "objects/tasks/test_connection_result.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"

using addin::details::ReturnText;
using addin::details::ReturnValue;
using addin::details::RunMember;

ATL::CComPtr<ITestConnectionResult> CTestConnectionResult::Wrap(std::string errorText) {
  auto [itf, object] = CreateInstance();
  object->errorText = std::move(errorText);
  return itf;
}

STDMETHODIMP CTestConnectionResult::get_ConnectionSuccess(BOOL* value) {
  // An empty errorText reads as success. Any text at all, even a single space, reads as failure.
  return RunMember<CTestConnectionResult>(u"TestConnectionResult.ConnectionSuccess",
                                          [&] { return ReturnValue<BOOL>(ToVariantBool(errorText.empty()), value); });
}

STDMETHODIMP CTestConnectionResult::get_ErrorText(BSTR* value) {
  return RunMember<CTestConnectionResult>(u"TestConnectionResult.ErrorText",
                                          [&] { return ReturnText(errorText, value); });
}
