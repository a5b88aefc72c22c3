/*
 * Implements the late-bound test host. Arg wraps each argument in an owned CComVariant, and
 * LateBoundObject turns a member name into DISPIDs with GetIDsOfNames before calling
 * IDispatch::Invoke. CallResult keeps the HRESULT, the returned VARIANT and any EXCEPINFO text.
 * Get, Put, PutRef and both Call overloads go through Run. Run looks up the member and
 * named-parameter ids and, for a put, appends the value under DISPID_PROPERTYPUT before handing
 * everything to Invoke. Helpers at the end poll the ATL module's lock count or an asynchronous
 * result object until it settles or time runs out.
 */
#include "support/late_bound_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <thread>

#include "platform/atl/atlbase.h"

namespace ztest {
namespace {

// Encodes UTF-16 as UTF-8 for test messages. A high surrogate followed by a low one is combined:
// 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four bytes. A lone
// surrogate is written as a three-byte sequence of its own value.
std::string ToUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Uses the BSTR's stored length, so embedded NULs survive; a null BSTR reads as empty.
std::u16string FromBstr(BSTR text) { return text ? std::u16string(text, SysStringLen(text)) : std::u16string(); }

// The value converted to vt, or VT_EMPTY when it does not convert.
ATL::CComVariant Converted(const VARIANT& value, VARTYPE vt) {
  ATL::CComVariant out;
  // out starts as VT_EMPTY, and Clear after a failed conversion keeps it so; the CallResult
  // readers test for that.
  if (FAILED(VariantChangeType(&out, &value, 0, vt))) out.Clear();
  return out;
}

std::string Hex(HRESULT hr) {
  char text[16];
  // "0x", eight hex digits and the terminator take 11 of the 16 bytes; the cast prints a negative
  // HRESULT as its unsigned bit pattern.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace

Arg::Arg(std::u16string_view text) {
  value_.vt = VT_BSTR;
  // The explicit length keeps embedded NULs; a null result means out of memory and throws through
  // ATL.
  value_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (value_.bstrVal == nullptr) ATL::AtlThrow(E_OUTOFMEMORY);
}

// The variant holds the object's IDispatch as VT_DISPATCH, null for an empty object.
Arg::Arg(const LateBoundObject& object) : value_(object.get()) {}

Arg Arg::Ref(VARIANT* target) {
  Arg arg;
  arg.value_.vt = VT_BYREF | VT_VARIANT;
  // Only the pointer is stored; the target VARIANT stays the caller's and must outlive the call.
  arg.value_.pvarVal = target;
  return arg;
}

Arg Arg::Missing() {
  Arg arg;
  arg.value_.vt = VT_ERROR;
  arg.value_.scode = DISP_E_PARAMNOTFOUND;
  return arg;
}

Arg Arg::Named(std::u16string name, Arg value) {
  // Run looks this name up among the member's parameters; the value keeps its VARIANT unchanged.
  value.name_ = std::move(name);
  value.named_ = true;
  return value;
}

std::u16string CallResult::Text() const {
  // Any type that converts reads as text, a number for instance; one that does not gives an empty
  // string.
  ATL::CComVariant v = Converted(value, VT_BSTR);
  return v.vt == VT_BSTR ? FromBstr(v.bstrVal) : std::u16string();
}

LONG CallResult::Long() const {
  ATL::CComVariant v = Converted(value, VT_I4);
  return v.vt == VT_I4 ? v.lVal : 0;
}

double CallResult::Double() const {
  ATL::CComVariant v = Converted(value, VT_R8);
  return v.vt == VT_R8 ? v.dblVal : 0.0;
}

bool CallResult::Bool() const {
  ATL::CComVariant v = Converted(value, VT_BOOL);
  return v.vt == VT_BOOL && v.boolVal != VARIANT_FALSE;
}

LateBoundObject CallResult::Object() const {
  // A VT_DISPATCH holding null gives an empty object, and so does a VT_UNKNOWN whose
  // QueryInterface for IDispatch fails.
  if (value.vt == VT_DISPATCH) return LateBoundObject(value.pdispVal);
  if (value.vt == VT_UNKNOWN && value.punkVal != nullptr) {
    ATL::CComQIPtr<IDispatch> object(value.punkVal);
    return LateBoundObject(object);
  }
  return LateBoundObject();
}

std::string CallResult::ToString() const {
  std::string text = Hex(hr);
  // For DISP_E_EXCEPTION the text carries the EXCEPINFO fields that Invoke copied; on success it
  // shows the variant type number and any string value.
  if (hr == DISP_E_EXCEPTION) {
    text += " (" + ToUtf8(source) + "): " + ToUtf8(description) + " [scode " + Hex(scode) + "]";
  } else if (ok()) {
    text += " vt " + std::to_string(value.vt);
    if (value.vt == VT_BSTR) text += " \"" + ToUtf8(FromBstr(value.bstrVal)) + "\"";
  }
  // argErr keeps its initial -1 unless Invoke wrote an index.
  if (argErr != static_cast<UINT>(-1)) text += " argErr " + std::to_string(argErr);
  return text;
}

std::ostream& operator<<(std::ostream& out, const CallResult& result) { return out << result.ToString(); }

// *out is reset first, so every failure leaves an empty object; only an in-process server is asked
// for.
HRESULT LateBoundObject::TryCreate(std::u16string_view progId, LateBoundObject* out) {
  *out = LateBoundObject();
  std::u16string name(progId);
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(name.c_str(), &clsid);
  if (FAILED(hr)) return hr;
  ATL::CComPtr<IDispatch> object;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object));
  if (FAILED(hr)) return hr;
  out->object_ = object;
  return S_OK;
}

LateBoundObject LateBoundObject::Create(std::u16string_view progId) {
  LateBoundObject object;
  HRESULT hr = TryCreate(progId, &object);
  if (FAILED(hr)) ADD_FAILURE() << "cannot create " << ToUtf8(progId) << ": " << Hex(hr);
  return object;
}

HRESULT LateBoundObject::TryCreate(IClassFactory* factory, LateBoundObject* out) {
  *out = LateBoundObject();
  // A null factory fails with E_POINTER before any call is made.
  if (factory == nullptr) return E_POINTER;
  ATL::CComPtr<IDispatch> object;
  HRESULT hr = factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object));
  if (FAILED(hr)) return hr;
  out->object_ = object;
  return S_OK;
}

CallResult LateBoundObject::Get(std::u16string_view name, std::initializer_list<Arg> args) const {
  return Run(name, DISPATCH_PROPERTYGET, std::vector<Arg>(args), nullptr);
}

CallResult LateBoundObject::Put(std::u16string_view name, const Arg& value, std::initializer_list<Arg> args) const {
  return Run(name, DISPATCH_PROPERTYPUT, std::vector<Arg>(args), &value);
}

CallResult LateBoundObject::PutRef(std::u16string_view name, const Arg& value, std::initializer_list<Arg> args) const {
  return Run(name, DISPATCH_PROPERTYPUTREF, std::vector<Arg>(args), &value);
}

CallResult LateBoundObject::Call(std::u16string_view name, std::initializer_list<Arg> args) const {
  return Run(name, DISPATCH_METHOD, std::vector<Arg>(args), nullptr);
}

CallResult LateBoundObject::Call(std::u16string_view name, const std::vector<Arg>& args) const {
  return Run(name, DISPATCH_METHOD, args, nullptr);
}

HRESULT LateBoundObject::IdsOf(std::u16string_view member, const std::vector<std::u16string>& params,
                               std::vector<DISPID>* ids) const {
  // Without an object, ids is left untouched, and IdOf then finds it empty.
  if (!object_) return E_POINTER;
  std::vector<std::u16string> names;
  names.emplace_back(member);
  names.insert(names.end(), params.begin(), params.end());
  std::vector<LPOLESTR> pointers;
  // The pointers refer into names, which lives until GetIDsOfNames returns. ids is sized first
  // because one id is written per name, the member's at index 0.
  for (auto& n : names) pointers.push_back(n.data());
  ids->assign(names.size(), DISPID_UNKNOWN);
  return object_->GetIDsOfNames(IID_NULL, pointers.data(), static_cast<UINT>(pointers.size()), LOCALE_USER_DEFAULT,
                                ids->data());
}

HRESULT LateBoundObject::IdOf(std::u16string_view member, DISPID* id) const {
  std::vector<DISPID> ids;
  HRESULT hr = IdsOf(member, {}, &ids);
  *id = ids.empty() ? DISPID_UNKNOWN : ids[0];
  return hr;
}

CallResult LateBoundObject::Run(std::u16string_view name, WORD flags, std::vector<Arg> args,
                                const Arg* putValue) const {
  // Only named arguments contribute names, in their order within args, so ids after index 0 line
  // up with them.
  std::vector<std::u16string> paramNames;
  for (const Arg& a : args) {
    if (a.named()) paramNames.push_back(a.name());
  }
  std::vector<DISPID> ids;
  CallResult failed;
  failed.hr = IdsOf(name, paramNames, &ids);
  if (FAILED(failed.hr)) return failed;

  // ids holds at least the member's entry here, because IdsOf succeeded.
  std::vector<DISPID> namedIds(ids.begin() + 1, ids.end());
  if (putValue != nullptr) {
    // The put value is appended after the lookup, so its empty name is never sent to
    // GetIDsOfNames. As the last named argument it pairs with DISPID_PROPERTYPUT, pushed last.
    // Put(u"Item", 5, {1}) thus sends rgvarg {5, 1} with named ids {DISPID_PROPERTYPUT}.
    args.push_back(Arg::Named(u"", *putValue));
    namedIds.push_back(DISPID_PROPERTYPUT);
  }
  return Invoke(ids[0], flags, args, namedIds);
}

CallResult LateBoundObject::Invoke(DISPID id, WORD flags, const std::vector<Arg>& args,
                                   const std::vector<DISPID>& namedIds) const {
  CallResult result;
  if (!object_) {
    result.hr = E_POINTER;
    return result;
  }
  // rgvarg: the named arguments first, in the order of their ids, then the
  // positional ones in reverse order. The VARIANTs are views of the Args.
  std::vector<VARIANT> rgvarg;
  std::vector<DISPID> rgNamed;
  std::size_t nextName = 0;
  for (const Arg& a : args) {
    if (!a.named()) continue;
    rgvarg.push_back(a.value());
    // Named arguments take namedIds in turn; any beyond its end is sent as DISPID_UNKNOWN.
    rgNamed.push_back(nextName < namedIds.size() ? namedIds[nextName] : DISPID_UNKNOWN);
    ++nextName;
  }
  for (auto it = args.rbegin(); it != args.rend(); ++it) {
    if (!it->named()) rgvarg.push_back(it->value());
  }
  DISPPARAMS params{};
  params.rgvarg = rgvarg.empty() ? nullptr : rgvarg.data();
  params.cArgs = static_cast<UINT>(rgvarg.size());
  params.rgdispidNamedArgs = rgNamed.empty() ? nullptr : rgNamed.data();
  params.cNamedArgs = static_cast<UINT>(rgNamed.size());

  EXCEPINFO info{};
  VARIANT value;
  VariantInit(&value);
  result.hr = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &value, &info, &result.argErr);
  // Attach moves the returned VARIANT into the result, which then owns and frees it.
  result.value.Attach(&value);
  if (result.hr == DISP_E_EXCEPTION) {
    // A deferred fill-in completes the EXCEPINFO before its strings are copied.
    if (info.pfnDeferredFillIn != nullptr) info.pfnDeferredFillIn(&info);
    result.source = FromBstr(info.bstrSource);
    result.description = FromBstr(info.bstrDescription);
    result.scode = info.scode;
  }
  // The three EXCEPINFO strings are freed on every outcome, after their text has been copied.
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  return result;
}

ULONG RefCount(IUnknown* object) {
  // Release returns the count after undoing the AddRef, which is the count from before this call.
  object->AddRef();
  return object->Release();
}

namespace {

// Polls `done` for up to `patience`.
template <typename Done>
void Await(std::chrono::seconds patience, const Done& done) {
  // done is tested before each sleep, so a condition that already holds returns at once; otherwise
  // it is polled every 10 ms until the deadline.
  const auto until = std::chrono::steady_clock::now() + patience;
  while (!done() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

LONG ModuleLocksAfterWorkers(LONG count) {
  Await(std::chrono::seconds(30), [&] { return ATL::_pAtlModule->GetLockCount() <= count; });
  // Read again after the wait, so if count was not reached within thirty seconds the caller sees
  // the higher value.
  return ATL::_pAtlModule->GetLockCount();
}

CallResult ResultWhenCompleted(const LateBoundObject& pending) {
  Await(std::chrono::seconds(60), [&] { return pending.Get(u"IsCompleted").Bool(); });
  // IsCompleted is read afresh for the expectation, and Result is read whether or not the object
  // completed.
  EXPECT_TRUE(pending.Get(u"IsCompleted").Bool()) << "the result has not completed in a minute";
  return pending.Get(u"Result");
}

}  // namespace ztest
