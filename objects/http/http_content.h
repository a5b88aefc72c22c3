#pragma once

// The bodies and headers of the host's own HTTP requests. These objects only
// hold values; the transport turns them into bytes on the wire and back.

#include <string>
#include <utility>

#include "addin/details/com_class_base.h"
#include "addin/typelib/addin_zendra_api.h"

// A body held as UTF-16 text in memory, or as a file on disk with the code
// page of its bytes. A non-empty file path makes it a file content.
class CHttpContent : public ComClassBase<CHttpContent, IHttpContent> {
 public:
  // Each text is copied up to its first NUL; null stays null. The first form
  // leaves the code page null.
  static ATL::CComPtr<IHttpContent> Create(BSTR dataString, BSTR filePath);
  static ATL::CComPtr<IHttpContent> Create(BSTR dataString, BSTR filePath, BSTR convertingCodePage);

  STDMETHOD(get_DataString)(BSTR* value) override;
  STDMETHOD(put_DataString)(BSTR value) override;
  STDMETHOD(get_FilePath)(BSTR* value) override;
  STDMETHOD(get_ConvertingCodePage)(BSTR* value) override;
  STDMETHOD(put_ConvertingCodePage)(BSTR value) override;

 private:
  ATL::CComBSTR dataString;
  ATL::CComBSTR filePath;
  ATL::CComBSTR convertingCodePage;
};

// Makes contents; one factory serves the whole process.
class CHttpContentFactory : public ComClassBase<CHttpContentFactory, IHttpContentFactory> {
 public:
  static ATL::CComPtr<IHttpContentFactory> Create();

  STDMETHOD(CreateFileContent)(BSTR path, BSTR codePage, IHttpContent** result) override;
  STDMETHOD(CreateMemoryContentFromString)(BSTR text, IHttpContent** result) override;
  STDMETHOD(CreateMemoryContent)(IHttpContent** result) override;
};

// One header of a request or a response, fixed at creation.
class CHttpHeader : public ComClassBase<CHttpHeader, IHttpHeader> {
 public:
  // Copies of the two texts up to their first NUL.
  static ATL::CComPtr<IHttpHeader> Create(BSTR name, BSTR value);
  // A header as the HTTP library holds it, UTF-8.
  static ATL::CComPtr<IHttpHeader> Create(const std::pair<std::string, std::string>& header);

  STDMETHOD(get_Name)(BSTR* value) override;
  STDMETHOD(get_Value)(BSTR* value) override;

 private:
  ATL::CComBSTR name;
  ATL::CComBSTR value;
};
