#include "objects/http/http_transport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "foundation/babel/babel_exception.h"
#include "foundation/babel/converter.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/win32_exception.h"
#include "foundation/core/utils/fs/file.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "foundation/errors/errors.h"
#include "foundation/iostreams/file_stream.h"
#include "foundation/iostreams/iostreams_exception.h"
#include "foundation/iostreams/memory_stream.h"
#include "foundation/liberror/system_exception.h"
#include "foundation/libhttp/content.h"
#include "foundation/zn1cutils/encoding.h"
#include "objects/http/http_content.h"
#include "objects/session/invoke_com_getter.h"
#include "platform/fileapi.h"

using addin::details::ReturnObject;
using addin::details::ReturnValue;
using addin::details::ReturnVariant;
using addin::details::RunMember;

namespace {

using Bytes = std::vector<std::byte>;

// A failing call on an object the host handed in.
void Check(HRESULT hr) {
  if (FAILED(hr)) throw core::utils::exception::Win32Exception(addin::errors::E_COM_ERROR, static_cast<DWORD>(hr));
}

template <class I>
ATL::CComPtr<I> Query(IUnknown* object) {
  ATL::CComPtr<I> result;
  if (object == nullptr) Check(E_POINTER);
  Check(object->QueryInterface(*kIidOf<I>, reinterpret_cast<void**>(&result)));
  return result;
}

// A header line is one line: CR or LF in a name or value would start another
// header (or the body), and NUL would cut it short.
bool BreaksHeaderLine(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos; }
bool BreaksHeaderLine(std::u16string_view text) {
  return text.find_first_of(std::u16string_view(u"\r\n\0", 3)) != text.npos;
}

void RefuseHeaderBreaks(bool broken) {
  if (broken) {
    throw core::utils::exception::Exception(addin::errors::E_UNSUPPORTED_PARAMETER,
                                            "an HTTP header name or value holds CR, LF or NUL");
  }
}

std::u16string_view View(BSTR text) { return {text == nullptr ? u"" : platform::as_u16(text), SysStringLen(text)}; }

std::string ToUpperEncodingName(std::u16string_view name) {
  return zn1cutils::to_upper(zn1cutils::utf16_to_utf8(name));
}

// Characters the target cannot represent are dropped rather than failing.
Bytes ConvertEncoding(const Bytes& bytes, std::u16string_view from, std::u16string_view to) {
  babel::Converter converter(ToUpperEncodingName(from), ToUpperEncodingName(to) + "//IGNORE");
  const std::size_t size = converter.output_size(bytes.size(), bytes.data());
  Bytes output(size);
  const std::size_t written = converter.convert(bytes.size(), bytes.data(), output.size(), output.data());
  if (written == babel::Converter::kNoRoom) throw babel::BabelException(babel::errors::kIconvFailed);
  output.resize(written);
  return output;
}

Bytes ReadAllBytes(iostreams::IStream& stream) {
  stream.seek(0, iostreams::SeekOrigin::Begin);
  const std::uint64_t size = stream.size();
  if (size == 0) return {};
  if (size > 2147483647u) throw iostreams::IOStreamsException(iostreams::errors::StreamTooLarge);
  Bytes bytes(static_cast<std::size_t>(size));
  for (std::size_t done = 0; done < bytes.size();) {
    const std::uint32_t n = stream.read({bytes.data() + done, bytes.size() - done});
    if (n == 0) {
      bytes.resize(done);
      break;
    }
    done += n;
  }
  return bytes;
}

// The whole body as the file's content (created or replaced), copied in
// pieces: the body is already in memory, and a second whole copy of it would
// only cost time and memory.
void WriteWholeFile(const std::string& path, iostreams::IStream& body) {
  if (body.size() > 2147483647u) throw iostreams::IOStreamsException(iostreams::errors::StreamTooLarge);
  iostreams::FileStream file(path, iostreams::FileAccess::Write, iostreams::FileMode::CreateAlways, 0, 0);
  body.seek(0, iostreams::SeekOrigin::Begin);
  std::vector<std::byte> piece(1 << 16);
  for (std::uint32_t n; (n = body.read(piece)) != 0;) {
    for (std::uint32_t done = 0; done < n;) done += file.write({piece.data() + done, n - done});
  }
}

Bytes Utf16LeBytes(std::u16string_view text) {
  Bytes bytes(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<std::byte>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<std::byte>(text[i] >> 8);
  }
  return bytes;
}

// Byte count / 2 characters, an odd last byte dropped; fewer than two bytes
// give a null text.
ATL::CComBSTR FromUtf16LeBytes(const Bytes& bytes) {
  ATL::CComBSTR text;
  const std::size_t count = bytes.size() / 2;
  if (count == 0) return text;
  std::u16string units(count, u'\0');
  for (std::size_t i = 0; i < count; ++i) {
    units[i] = static_cast<char16_t>(std::to_integer<unsigned>(bytes[2 * i]) |
                                     (std::to_integer<unsigned>(bytes[2 * i + 1]) << 8));
  }
  return ATL::CComBSTR(static_cast<int>(count), platform::as_wide(units.data()));
}

// The charset parameter of the first Content-Type, as written: up to the
// next blank or ";", quotes kept.
std::optional<std::u16string> GetCharset(const libhttp::Headers& headers) {
  const std::optional<std::string> type = headers.get("Content-Type");
  if (!type) return std::nullopt;
  const std::u16string value = zn1cutils::utf8_to_utf16(*type);
  constexpr std::u16string_view kKey = u"charset=";
  const std::size_t at = value.find(kKey);
  if (at == std::u16string::npos) return std::nullopt;
  const std::size_t begin = at + kKey.size();
  const std::size_t end = value.find_first_of(u" ;", begin);
  return value.substr(begin, end == std::u16string::npos ? std::u16string::npos : end - begin);
}

ATL::CComBSTR ReadText(IHttpContent* content, HRESULT (STDMETHODCALLTYPE IHttpContent::*getter)(BSTR*)) {
  ATL::CComBSTR text;
  Check((content->*getter)(&text));
  return text;
}

// A request body file read ahead in large pieces: the client reads a body in
// small ones, each of which would otherwise be a system call. A body is only
// read and sought; any other use drops what was read ahead first.
class ReadAheadFile : public iostreams::IStream {
 public:
  explicit ReadAheadFile(std::unique_ptr<iostreams::FileStream> file) : file_(std::move(file)) {}

  std::string read_all(iostreams::IToStringTransform<std::byte>& transform) override {
    Drop();
    return file_->read_all(transform);
  }
  std::uint64_t size() override { return file_->size(); }
  std::uint64_t position() override { return file_->position() - (end_ - at_); }
  void seek(std::int64_t offset, iostreams::SeekOrigin origin) override {
    Drop();
    file_->seek(offset, origin);
  }
  void set_size(std::uint64_t size) override {
    Drop();
    file_->set_size(size);
  }
  std::uint32_t write(std::span<const std::byte> data) override {
    Drop();
    return file_->write(data);
  }
  // As many bytes as asked for, fewer only at the end of the file.
  std::uint32_t read(std::span<std::byte> buffer) override {
    std::size_t done = 0;
    while (done < buffer.size()) {
      if (at_ == end_) {
        const std::size_t wanted = buffer.size() - done;
        if (wanted >= kPiece) return static_cast<std::uint32_t>(done + file_->read(buffer.subspan(done)));
        if (!ahead_) ahead_ = std::make_unique_for_overwrite<std::byte[]>(kPiece);
        end_ = file_->read({ahead_.get(), kPiece});
        at_ = 0;
        if (end_ == 0) break;
      }
      const std::size_t n = std::min(buffer.size() - done, end_ - at_);
      std::memcpy(buffer.data() + done, ahead_.get() + at_, n);
      done += n;
      at_ += n;
    }
    return static_cast<std::uint32_t>(done);
  }

 private:
  static constexpr std::size_t kPiece = 1 << 16;

  // Puts the file where the reader stands.
  void Drop() {
    if (at_ != end_) file_->seek(-static_cast<std::int64_t>(end_ - at_), iostreams::SeekOrigin::Current);
    at_ = end_ = 0;
  }

  std::unique_ptr<iostreams::FileStream> file_;
  std::unique_ptr<std::byte[]> ahead_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
};

std::unique_ptr<iostreams::IStream> MakeRequestBody(IHttpContent* content, const std::optional<std::u16string>& charset) {
  const ATL::CComBSTR codePage = ReadText(content, &IHttpContent::get_ConvertingCodePage);
  const ATL::CComBSTR filePath = ReadText(content, &IHttpContent::get_FilePath);
  if (filePath.Length() != 0) {
    // The body file must exist and is only read: a missing file fails here,
    // before anything is sent, and is never created.
    auto file = std::make_unique<iostreams::FileStream>(FromBstr(filePath), iostreams::FileAccess::Read,
                                                        iostreams::FileMode::OpenExisting, FILE_SHARE_READ, 0);
    if (codePage.Length() != 0 && charset && View(codePage) != *charset) {
      return std::make_unique<iostreams::MemoryStream<std::byte>>(
          ConvertEncoding(ReadAllBytes(*file), View(codePage), *charset));
    }
    return std::make_unique<ReadAheadFile>(std::move(file));
  }
  const ATL::CComBSTR data = ReadText(content, &IHttpContent::get_DataString);
  if (data.Length() == 0) return std::make_unique<iostreams::MemoryStream<std::byte>>();
  Bytes bytes = Utf16LeBytes(View(data));
  if (charset) bytes = ConvertEncoding(bytes, u"UTF-16LE", *charset);
  return std::make_unique<iostreams::MemoryStream<std::byte>>(std::move(bytes));
}

// The request's content when it has one.
ATL::CComPtr<IHttpContent> ReadContent(IHttpRequest* request, HRESULT (STDMETHODCALLTYPE IHttpRequest::*getter)(VARIANT*)) {
  ATL::CComVariant content;
  Check((request->*getter)(&content));
  if (content.vt == VT_EMPTY) return {};
  if (content.vt != VT_DISPATCH) Check(E_NOINTERFACE);
  return Query<IHttpContent>(content.pdispVal);
}

libhttp::HttpMethod ParseMethod(BSTR text) {
  static constexpr std::pair<std::u16string_view, libhttp::HttpMethod> kMethods[] = {
      {u"GET", libhttp::HttpMethod::Get},
      {u"PUT", libhttp::HttpMethod::Put},
      {u"POST", libhttp::HttpMethod::Post},
      {u"DELETE", libhttp::HttpMethod::Delete},
      {u"HEAD", libhttp::HttpMethod::Head},
  };
  if (text != nullptr) {
    for (const auto& [name, method] : kMethods)
      if (View(text) == name) return method;
  }
  throw std::invalid_argument("Unable to parse http method. Method unknown");
}

void ToLibHttpRequest(libhttp::HttpRequest& record, IHttpRequest* request) {
  ATL::CComBSTR uri;
  Check(request->get_Uri(&uri));
  if (!uri) throw std::invalid_argument("Uri must be set");
  // The host's address is complete and taken as written (already encoded).
  record.uri = libhttp::Uri::parse(FromBstr(uri), true);
  if (record.uri.port == -1) {
    if (record.uri.scheme == "http") record.uri.port = 80;
    if (record.uri.scheme == "https") record.uri.port = 443;
  }

  ATL::CComBSTR method;
  Check(request->get_Method(&method));
  record.method = ParseMethod(method);

  ATL::CComPtr<IValueCollection> headers;
  Check(request->get_Headers(&headers));
  if (headers) {
    INT count = 0;
    Check(headers->get_Count(&count));
    for (INT i = 0; i < count; ++i) {
      const ATL::CComVariant item = InvokeComGetter(headers.p, &IValueCollection::GetItem, i);
      if (item.vt != VT_DISPATCH) Check(E_NOINTERFACE);
      const ATL::CComPtr<IHttpHeader> header = Query<IHttpHeader>(item.pdispVal);
      ATL::CComBSTR name, value;
      Check(header->get_Name(&name));
      Check(header->get_Value(&value));
      const std::string utf8Name = FromBstr(name), utf8Value = FromBstr(value);
      RefuseHeaderBreaks(BreaksHeaderLine(utf8Name) || BreaksHeaderLine(utf8Value));
      record.headers.add(utf8Name, utf8Value);
    }
  }

  if (const ATL::CComPtr<IHttpContent> content = ReadContent(request, &IHttpRequest::get_RequestContent)) {
    record.content = std::make_unique<libhttp::RequestStreamContent>(MakeRequestBody(content, GetCharset(record.headers)));
  }
}

// Where the response body goes: the response content the request names, if
// any, read before the exchange so that a body bound for a file can go there
// as it arrives.
struct ResponseTarget {
  explicit ResponseTarget(IHttpRequest* request) : content(ReadContent(request, &IHttpRequest::get_ResponseContent)) {
    if (!content) return;
    codePage = ReadText(content, &IHttpContent::get_ConvertingCodePage);
    filePath = ReadText(content, &IHttpContent::get_FilePath);
  }
  // A file body that is converted needs the whole body first.
  bool Converts(const libhttp::Headers& headers) const { return codePage.Length() != 0 && GetCharset(headers); }

  ATL::CComPtr<IHttpContent> content;
  ATL::CComBSTR codePage;
  ATL::CComBSTR filePath;
};

// A body bound for a file as it is, written as it arrives to a new file
// beside the target. Once the exchange is over (and a request body file,
// which may be the target, is closed) the target is opened as a body from
// memory would open it, so the same errors arise at the same point, and then
// replaced by the new file; a failed exchange leaves the target untouched.
// Where no file can be made beside the target, the body stays in memory and
// is written as before.
class ResponseFile : public libhttp::BodySink {
 public:
  explicit ResponseFile(const ResponseTarget& target) : target_(target) {}

  bool accepts(const libhttp::HttpResponse& response) override {
    if (!target_.content || target_.filePath.Length() == 0 || target_.Converts(response.headers)) return false;
    try {
      replacement_.emplace(core::utils::fs::File(std::u16string(View(target_.filePath))));
      replacement_->Append(nullptr, 0);  // makes the new file
      return true;
    } catch (const std::exception&) {
      replacement_.reset();
      return false;
    }
  }

  void write(std::span<const std::byte> data) override {
    try {
      replacement_->Append(data.data(), data.size());
    } catch (const liberror::SystemException& error) {
      throw liberror::SystemException(error.code, "WriteFile");
    }
  }

  void Commit() {
    iostreams::FileStream(FromBstr(target_.filePath), iostreams::FileAccess::Write, iostreams::FileMode::CreateAlways, 0,
                          0);
    replacement_->Commit();
  }

 private:
  const ResponseTarget& target_;
  std::optional<core::utils::fs::File::Replacement> replacement_;
};

void StoreResponseBody(const ResponseTarget& target, iostreams::IStream* body,
                       const std::optional<std::u16string>& charset) {
  const ATL::CComPtr<IHttpContent>& content = target.content;
  if (!content) return;
  const ATL::CComBSTR& codePage = target.codePage;
  const ATL::CComBSTR& filePath = target.filePath;
  if (body == nullptr) return;
  if (filePath.Length() != 0) {
    if (codePage.Length() != 0 && charset) {
      const Bytes bytes = ConvertEncoding(ReadAllBytes(*body), *charset, View(codePage));
      core::utils::fs::File(std::u16string(View(filePath))).Write(bytes.size(), bytes.data());
    } else {
      WriteWholeFile(FromBstr(filePath), *body);
    }
    return;
  }
  Bytes bytes = ReadAllBytes(*body);
  if (charset) bytes = ConvertEncoding(bytes, *charset, u"UTF-16LE");
  const ATL::CComBSTR text = FromUtf16LeBytes(bytes);
  Check(content->put_DataString(text));
}

// Keeps the stored reference when the value is not a content.
ATL::CComPtr<IHttpContent> QueryHttpContent(const VARIANT& value) {
  IDispatch* object = VariantToDispatch(value);
  ATL::CComPtr<IHttpContent> content;
  if (object == nullptr || FAILED(object->QueryInterface(*kIidOf<IHttpContent>, reinterpret_cast<void**>(&content))) ||
      !content) {
    throw core::utils::exception::Exception(addin::errors::E_INTERFACE_CAST);
  }
  return content;
}

HRESULT ReturnContent(IHttpContent* content, VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  ATL::CComVariant result;
  if (content != nullptr) result = static_cast<IDispatch*>(content);
  return ReturnVariant(std::move(result), value);
}

}  // namespace

ATL::CComPtr<IHttpTransport> CHttpTransport::Wrap(std::shared_ptr<core::utils::http_transport::HttpSettings> settings) {
  auto [itf, object] = CreateInstance();
  object->client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(std::move(settings));
  return itf;
}

STDMETHODIMP CHttpTransport::CreateRequest(IHttpRequest** result) {
  return RunMember<CHttpTransport>(u"HttpTransport.CreateRequest", [&] {
    if (result == nullptr) return E_POINTER;
    ATL::CComPtr<IHttpRequest> request = CHttpRequest::Create();
    return ReturnObject(request.p, result);
  });
}

STDMETHODIMP CHttpTransport::CreateContentFactory(IHttpContentFactory** result) {
  return RunMember<CHttpTransport>(u"HttpTransport.CreateContentFactory", [&] {
    // One factory for the process, released when the component unloads.
    static std::mutex lock;
    static ATL::CComPtr<IHttpContentFactory> factory;
    std::lock_guard guard(lock);
    if (!factory) factory = CHttpContentFactory::Create();
    return ReturnObject(factory.p, result);
  });
}

STDMETHODIMP CHttpTransport::Send(IHttpRequest* request, IHttpResponse** result) {
  return RunMember<CHttpTransport>(u"HttpTransport.Send", [&] {
    if (request == nullptr) return E_POINTER;
    libhttp::HttpRequest record(libhttp::HttpMethod::Get, libhttp::Uri{});
    ToLibHttpRequest(record, request);
    const ResponseTarget target(request);
    ResponseFile file(target);
    record.sink = &file;
    libhttp::HttpResponse response = client->Send(record);
    record.content.reset();  // closes a body file, which may be the file the response goes to
    if (response.sunk) {
      file.Commit();
    } else {
      StoreResponseBody(target, response.body.get(), GetCharset(response.headers));
    }
    ATL::CComPtr<IHttpResponse> wrapped = CHttpResponse::Wrap(std::move(response));
    return ReturnObject(wrapped.p, result);
  });
}

ATL::CComPtr<IHttpRequest> CHttpRequest::Create() {
  auto [itf, object] = CreateInstance();
  object->headers = CValueCollection::Create();
  return itf;
}

STDMETHODIMP CHttpRequest::get_Uri(BSTR* value) {
  return RunMember<CHttpRequest>(u"HttpRequest.Uri", [&] { return uri.CopyTo(value); });
}

STDMETHODIMP CHttpRequest::put_Uri(BSTR value) {
  return RunMember<CHttpRequest>(u"HttpRequest.Uri", [&] {
    uri = value;
    return S_OK;
  });
}

STDMETHODIMP CHttpRequest::get_Method(BSTR* value) {
  return RunMember<CHttpRequest>(u"HttpRequest.Method", [&] { return method.CopyTo(value); });
}

STDMETHODIMP CHttpRequest::put_Method(BSTR value) {
  return RunMember<CHttpRequest>(u"HttpRequest.Method", [&] {
    method = value;
    return S_OK;
  });
}

STDMETHODIMP CHttpRequest::get_RequestContent(VARIANT* value) {
  return RunMember<CHttpRequest>(u"HttpRequest.RequestContent", [&] { return ReturnContent(requestContent, value); });
}

STDMETHODIMP CHttpRequest::put_RequestContent(VARIANT value) {
  return RunMember<CHttpRequest>(u"HttpRequest.RequestContent", [&] {
    requestContent = QueryHttpContent(value);
    return S_OK;
  });
}

STDMETHODIMP CHttpRequest::get_ResponseContent(VARIANT* value) {
  return RunMember<CHttpRequest>(u"HttpRequest.ResponseContent",
                                 [&] { return ReturnContent(responseContent, value); });
}

STDMETHODIMP CHttpRequest::put_ResponseContent(VARIANT value) {
  return RunMember<CHttpRequest>(u"HttpRequest.ResponseContent", [&] {
    responseContent = QueryHttpContent(value);
    return S_OK;
  });
}

STDMETHODIMP CHttpRequest::get_Headers(IValueCollection** value) { return ReturnObject(headers.p, value); }

STDMETHODIMP CHttpRequest::AddHeader(BSTR name, BSTR value) {
  return RunMember<CHttpRequest>(u"HttpRequest.AddHeader", [&] {
    RefuseHeaderBreaks(BreaksHeaderLine(View(name)) || BreaksHeaderLine(View(value)));
    ATL::CComPtr<IHttpHeader> header = CHttpHeader::Create(name, value);
    ATL::CComVariant item(static_cast<IDispatch*>(header.p));
    OwnObject<CValueCollection>(headers.p)->Add(item);
    return S_OK;
  });
}

ATL::CComPtr<IHttpResponse> CHttpResponse::Wrap(libhttp::HttpResponse&& response) {
  auto [itf, object] = CreateInstance();
  object->response = std::move(response);
  return itf;
}

STDMETHODIMP CHttpResponse::get_Headers(IValueCollection** value) {
  return RunMember<CHttpResponse>(u"HttpResponse.Headers", [&] {
    if (value == nullptr) return E_POINTER;
    ATL::CComPtr<IValueCollection> collection = CValueCollection::Create();
    CValueCollection* items = OwnObject<CValueCollection>(collection.p);
    for (const auto& header : response.headers) {
      ATL::CComPtr<IHttpHeader> item = CHttpHeader::Create(header);
      items->Add(ATL::CComVariant(static_cast<IDispatch*>(item.p)));
    }
    return ReturnObject(collection.p, value);
  });
}

STDMETHODIMP CHttpResponse::get_StatusCode(INT* value) { return ReturnValue<INT>(response.status, value); }
