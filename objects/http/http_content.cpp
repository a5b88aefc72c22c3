#include "objects/http/http_content.h"

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "foundation/core/utils/fs/path_length.h"

using addin::details::ReturnObject;
using addin::details::RunMember;

namespace {

HRESULT CopyText(const ATL::CComBSTR& text, BSTR* result) { return text.CopyTo(result); }

}  // namespace

ATL::CComPtr<IHttpContent> CHttpContent::Create(BSTR dataString, BSTR filePath) {
  return Create(dataString, filePath, nullptr);
}

ATL::CComPtr<IHttpContent> CHttpContent::Create(BSTR dataString, BSTR filePath, BSTR convertingCodePage) {
  auto [itf, object] = CreateInstance();
  object->dataString = dataString;
  object->filePath = filePath;
  object->convertingCodePage = convertingCodePage;
  return itf;
}

STDMETHODIMP CHttpContent::get_DataString(BSTR* value) {
  return RunMember<CHttpContent>(u"HttpContent.DataString", [&] { return CopyText(dataString, value); });
}

STDMETHODIMP CHttpContent::put_DataString(BSTR value) {
  return RunMember<CHttpContent>(u"HttpContent.DataString", [&] {
    dataString = value;  // up to the first NUL; the stored BSTR itself changes nothing
    return S_OK;
  });
}

STDMETHODIMP CHttpContent::get_FilePath(BSTR* value) {
  return RunMember<CHttpContent>(u"HttpContent.FilePath", [&] { return CopyText(filePath, value); });
}

STDMETHODIMP CHttpContent::get_ConvertingCodePage(BSTR* value) {
  return RunMember<CHttpContent>(u"HttpContent.ConvertingCodePage",
                                 [&] { return CopyText(convertingCodePage, value); });
}

STDMETHODIMP CHttpContent::put_ConvertingCodePage(BSTR value) {
  return RunMember<CHttpContent>(u"HttpContent.ConvertingCodePage", [&] {
    convertingCodePage = value;
    return S_OK;
  });
}

ATL::CComPtr<IHttpContentFactory> CHttpContentFactory::Create() { return CreateInstance().first; }

STDMETHODIMP CHttpContentFactory::CreateFileContent(BSTR path, BSTR codePage, IHttpContent** result) {
  return RunMember<CHttpContentFactory>(u"HttpContentFactory.CreateFileContent", [&] {
    core::utils::fs::CheckPathLength(path);
    const ATL::CComBSTR empty(platform::as_wide(u""));
    ATL::CComPtr<IHttpContent> content = CHttpContent::Create(empty, path, codePage);
    return ReturnObject(content.p, result);
  });
}

STDMETHODIMP CHttpContentFactory::CreateMemoryContentFromString(BSTR text, IHttpContent** result) {
  return RunMember<CHttpContentFactory>(u"HttpContentFactory.CreateMemoryContentFromString", [&] {
    const ATL::CComBSTR empty(platform::as_wide(u""));
    ATL::CComPtr<IHttpContent> content = CHttpContent::Create(text, empty);
    return ReturnObject(content.p, result);
  });
}

STDMETHODIMP CHttpContentFactory::CreateMemoryContent(IHttpContent** result) {
  return RunMember<CHttpContentFactory>(u"HttpContentFactory.CreateMemoryContent", [&] {
    const ATL::CComBSTR empty(platform::as_wide(u""));
    ATL::CComPtr<IHttpContent> content = CHttpContent::Create(empty, empty);
    return ReturnObject(content.p, result);
  });
}

ATL::CComPtr<IHttpHeader> CHttpHeader::Create(BSTR name, BSTR value) {
  auto [itf, object] = CreateInstance();
  object->name = name;
  object->value = value;
  return itf;
}

ATL::CComPtr<IHttpHeader> CHttpHeader::Create(const std::pair<std::string, std::string>& header) {
  auto [itf, object] = CreateInstance();
  object->name.Attach(ToBstr(header.first, "UTF-8"));
  object->value.Attach(ToBstr(header.second, "UTF-8"));
  if (!object->name || !object->value) ATL::AtlThrow(E_OUTOFMEMORY);
  return itf;
}

STDMETHODIMP CHttpHeader::get_Name(BSTR* value) {
  return RunMember<CHttpHeader>(u"HttpHeader.Name", [&] { return CopyText(name, value); });
}

STDMETHODIMP CHttpHeader::get_Value(BSTR* result) {
  return RunMember<CHttpHeader>(u"HttpHeader.Value", [&] { return CopyText(value, result); });
}
