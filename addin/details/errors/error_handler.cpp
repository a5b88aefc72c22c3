/*
 * Turns an exception into what the host receives: an HRESULT chosen by the exception's type,
 * thread error information with source, description and interface id, and a telemetry event.
 * HandleException rethrows the pointer to select a handler and its texts, then calls ReportError.
 * ReportError first sends the event, swallowing its failures. It then allocates the texts into
 * ErrorTexts and publishes them through CreateErrorInfo and SetErrorInfo. Every handler has its
 * own catch-all, so a failure while reporting still yields an HRESULT.
 */
#include "addin/details/errors/error_handler.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "addin/details/errors/com_exception.h"
#include "addin/details/host_level.h"
#include "addin/details/split_wide.h"
#include "foundation/core/utils/exception/crypto_exception.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/oleauto.h"
#include "platform/win_error.h"
#include "telemetry/metrics/error_event.h"
#include "telemetry/metrics/telemetry.h"

namespace addin::details::errors {

namespace {

constexpr HRESULT kComError = static_cast<HRESULT>(0x800405E8);
constexpr std::size_t kLevelOneLimit = 300;

// The error id goes into the low word above 0x200. For example, id 5 gives 0x80040000 | 0x205 =
// 0x80040205.
HRESULT EntryHresult(int id) { return static_cast<HRESULT>(0x80040000u | static_cast<unsigned>(0x200 + id)); }

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// The description as the host may see it: at host level 1 no more than 300
// units, and never half of a surrogate pair.
std::u16string_view VisibleDescription(std::u16string_view description) {
  // At host level 1 a 301-unit text is cut to 300. If unit 300 is a high surrogate, the cut is
  // 299, keeping the pair whole.
  if (GetHostLevel() != 1 || description.size() <= kLevelOneLimit) return description;
  std::size_t length = kLevelOneLimit;
  if (IsHighSurrogate(description[length - 1])) --length;
  return description.substr(0, length);
}

HRESULT FromLastError() {
  DWORD error = GetLastError();
  if (static_cast<LONG>(error) <= 0) return static_cast<HRESULT>(error);
  return static_cast<HRESULT>(0x80070000u | (error & 0xFFFF));
}

// Owns what SetComErrorInfo allocates, on every path.
struct ErrorTexts {
  BSTR source = nullptr;
  BSTR description = nullptr;
  LPWSTR systemText = nullptr;
  ~ErrorTexts() {
    SysFreeString(source);
    SysFreeString(description);
    if (systemText != nullptr) LocalFree(systemText);
  }
  // An explicit description wins; the system message is only a fallback when none was given.
  LPCOLESTR Description() const { return description != nullptr ? description : systemText; }
};

}  // namespace

void SendErrorEvent(const std::u16string& source, const std::u16string& description) {
  std::vector<std::u16string> parts = SplitWide(source, u".");
  // Only a source that splits into exactly two parts, such as "Flag.Name", sends an event. "Name"
  // or "a.b.c" send nothing.
  if (parts.size() != 2) return;
  core::metrics::ErrorEvent event(zn1cutils::utf16_to_utf8(parts[0]), zn1cutils::utf16_to_utf8(parts[1]),
                                  zn1cutils::utf16_to_utf8(description));
  core::metrics::SendLogEvent(core::metrics::GetRozozirClient(), event.event());
}

namespace {

// The error event's text: the HRESULT, then `detail` (fixed texts only: the
// host's description carries INNs, paths and the server's replies).
std::u16string EventText(HRESULT hr, std::u16string_view detail) {
  char hex[16];
  // Eight upper-case hex digits plus "0x" take 10 chars, which fits in 16 with the NUL. E_POINTER
  // prints as 0x80004003.
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(hr));
  std::u16string text = zn1cutils::utf8_to_utf16(hex);
  text += detail;
  return text;
}

HRESULT ReportError(HRESULT hr, REFIID iid, const std::u16string& source, const std::u16string& description,
                    std::u16string_view eventDetail) {
  try {
    SendErrorEvent(source, EventText(hr, eventDetail));
  } catch (...) {
    // The telemetry is a bystander: the host still gets its error.
  }

  ErrorTexts texts;
  if (!source.empty())
    texts.source = SysAllocStringLen(platform::as_wide(source.data()), static_cast<UINT>(source.size()));
  if (!description.empty()) {
    std::u16string_view visible = VisibleDescription(description);
    texts.description = SysAllocStringLen(platform::as_wide(visible.data()), static_cast<UINT>(visible.size()));
  } else if ((static_cast<ULONG>(hr) & 0x1FFF0000u) == 0x00070000u) {
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                  static_cast<DWORD>(hr) & 0xFFFF, 0x400,
                                  reinterpret_cast<LPWSTR>(&texts.systemText), 0, nullptr);
    // When no message exists, the error code from GetLastError is returned instead of hr, and no
    // error information is set.
    if (length == 0) return FromLastError();
  }

  ICreateErrorInfo* create = nullptr;
  HRESULT result = CreateErrorInfo(&create);
  if (FAILED(result)) return result;
  create->SetGUID(iid);
  // The description may be absent: no text was given and hr is not a Win32-facility code.
  if (texts.Description() != nullptr) create->SetDescription(const_cast<LPOLESTR>(texts.Description()));
  if (texts.source != nullptr) create->SetSource(texts.source);

  IErrorInfo* info = nullptr;
  result = create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
  if (FAILED(result)) {
    create->Release();
    return result;
  }
  // SetErrorInfo keeps its own reference to the object, so both local references are released
  // whether or not it succeeded.
  result = SetErrorInfo(0, info);
  info->Release();
  create->Release();
  // After a successful publish the caller's hr is passed through unchanged.
  return FAILED(result) ? result : hr;
}

}  // namespace

HRESULT SetComErrorInfo(HRESULT hr, REFIID iid, const std::u16string& source, const std::u16string& description) {
  return ReportError(hr, iid, source, description, {});
}

HRESULT HandleException(std::exception_ptr error, REFIID iid, const std::u16string& context) {
  if (!error) return kComError;
  try {
    std::rethrow_exception(error);
  } catch (const ComException& e) {
    try {
      // If reporting itself throws, the entry HRESULT is returned without error information.
      return ReportError(e.GetHresult(), iid, context, e.Message(), u" " + e.entryMessage);
    } catch (...) {
      return EntryHresult(e.GetId());
    }
  } catch (const core::utils::exception::CryptoException& e) {
    try {
      return SetComErrorInfo(kComError, iid, context, e.UserMessage());
    } catch (...) {
      return kComError;
    }
  } catch (const core::utils::exception::Exception& e) {
    try {
      return ReportError(EntryHresult(e.GetId()), iid, context, e.Message(), u" " + e.entryMessage);
    } catch (...) {
      return EntryHresult(e.GetId());
    }
  } catch (const core::utils::exception::WebException& e) {
    // The HTTP status goes only into the event detail. The host receives kComError and the user
    // message.
    try {
      return ReportError(kComError, iid, context, e.UserMessage(),
                         u" ##100[Ошибка сервера Зендра]code:" + zn1cutils::utf8_to_utf16(std::to_string(e.status)));
    } catch (...) {
      return kComError;
    }
  } catch (const std::exception& e) {
    try {
      // A std::exception's what() is converted from UTF-8 and used as the description unchanged.
      return SetComErrorInfo(kComError, iid, context, zn1cutils::utf8_to_utf16(e.what()));
    } catch (...) {
      return kComError;
    }
  } catch (...) {
    try {
      return SetComErrorInfo(kComError, iid, context, u"unknown exception");
    } catch (...) {
      return kComError;
    }
  }
}

}  // namespace addin::details::errors
