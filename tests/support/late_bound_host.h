#pragma once

// The late-bound host: uses objects the way the host's scripts do. It makes
// an object by ProgID (CoCreateInstance), from a class object, or takes an
// IDispatch it is given; it reads and writes properties and calls methods by
// name, asking GetIDsOfNames for the member's id (and the named arguments'
// ids) and passing VARIANT arguments to Invoke; and it reports what the host
// reports: the HRESULT and, for DISP_E_EXCEPTION, the EXCEPINFO's source,
// description and scode.
//
//   ztest::LateBoundObject api = ztest::LateBoundObject::Create(u"Zendra.Api.InvoiceApi");
//   EXPECT_TRUE(api.Put(u"ServerUrl", u"http://127.0.0.1:8080").ok());
//   ztest::CallResult r = api.Call(u"CreateConnectionByLogin", {u"login", u"secret"});
//   ASSERT_TRUE(r.ok()) << r;
//   ztest::LateBoundObject connection = r.Object();

#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atl/atlcomcli.h"
#include "platform/objbase.h"

namespace ztest {

class LateBoundObject;

// One argument of a call: a value, optionally by reference or named.
class Arg {
 public:
  Arg(const VARIANT& value) : value_(value) {}  // NOLINT: implicit, so that calls read naturally
  Arg(const ATL::CComVariant& value) : value_(value) {}  // NOLINT
  // A string; embedded NUL characters are kept.
  Arg(std::u16string_view text);  // NOLINT
  Arg(const char16_t* text) : Arg(std::u16string_view(text)) {}  // NOLINT
  Arg(const std::u16string& text) : Arg(std::u16string_view(text)) {}  // NOLINT
  Arg(int value) : value_(value) {}  // NOLINT: VT_I4
  Arg(double value) : value_(value) {}  // NOLINT: VT_R8
  Arg(bool value) : value_(value) {}  // NOLINT: VT_BOOL
  Arg(IDispatch* object) : value_(object) {}  // NOLINT: VT_DISPATCH
  Arg(const LateBoundObject& object);  // NOLINT: VT_DISPATCH

  // VT_BYREF | VT_VARIANT referring to the caller's VARIANT, which the member may change.
  static Arg Ref(VARIANT* target);
  // VT_ERROR with DISP_E_PARAMNOTFOUND: an argument left out in the middle.
  static Arg Missing();
  // The argument passed under the parameter's name.
  static Arg Named(std::u16string name, Arg value);

  const VARIANT& value() const { return value_; }
  const std::u16string& name() const { return name_; }
  bool named() const { return named_; }

 private:
  Arg() = default;
  ATL::CComVariant value_;
  std::u16string name_;
  bool named_ = false;
};

// What a call gives back: the HRESULT, the result value, and the exception
// information the host shows its user.
struct CallResult {
  HRESULT hr = S_OK;
  ATL::CComVariant value;
  std::u16string source;       // EXCEPINFO.bstrSource
  std::u16string description;  // EXCEPINFO.bstrDescription
  SCODE scode = 0;             // EXCEPINFO.scode
  UINT argErr = static_cast<UINT>(-1);  // the rgvarg index Invoke blamed (DISP_E_TYPEMISMATCH, ...)

  bool ok() const { return SUCCEEDED(hr); }
  // The error as the member reported it: the scode of DISP_E_EXCEPTION, else the HRESULT.
  HRESULT error() const { return hr == DISP_E_EXCEPTION ? scode : hr; }
  VARTYPE vt() const { return value.vt; }
  // The result converted to a type (VariantChangeType); a result that does
  // not convert reads as the type's empty value (0, false, "", no object).
  std::u16string Text() const;
  LONG Long() const;
  double Double() const;
  bool Bool() const;
  LateBoundObject Object() const;
  // "0x80020009 (source): description", or "0x00000000 VT_BSTR" on success.
  std::string ToString() const;
};

std::ostream& operator<<(std::ostream& out, const CallResult& result);

class LateBoundObject {
 public:
  LateBoundObject() = default;
  explicit LateBoundObject(IDispatch* object) : object_(object) {}

  // CLSIDFromProgID, then CoCreateInstance for IDispatch. The HRESULT of the
  // first failing step, S_OK with *out set on success.
  static HRESULT TryCreate(std::u16string_view progId, LateBoundObject* out);
  // As TryCreate; a failure is a test failure and gives an empty object.
  static LateBoundObject Create(std::u16string_view progId);
  // IClassFactory::CreateInstance for IDispatch.
  static HRESULT TryCreate(IClassFactory* factory, LateBoundObject* out);

  CallResult Get(std::u16string_view name, std::initializer_list<Arg> args = {}) const;
  // Puts the value; args are the indexes of an indexed property.
  CallResult Put(std::u16string_view name, const Arg& value, std::initializer_list<Arg> args = {}) const;
  CallResult PutRef(std::u16string_view name, const Arg& value, std::initializer_list<Arg> args = {}) const;
  CallResult Call(std::u16string_view name, std::initializer_list<Arg> args = {}) const;
  CallResult Call(std::u16string_view name, const std::vector<Arg>& args) const;

  // GetIDsOfNames for the member and, after it, its named parameters.
  HRESULT IdsOf(std::u16string_view member, const std::vector<std::u16string>& params, std::vector<DISPID>* ids) const;
  HRESULT IdOf(std::u16string_view member, DISPID* id) const;
  // Invoke by id: the arguments in the order the member declares them.
  CallResult Invoke(DISPID id, WORD flags, const std::vector<Arg>& args, const std::vector<DISPID>& namedIds = {}) const;

  IDispatch* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  CallResult Run(std::u16string_view name, WORD flags, std::vector<Arg> args, const Arg* putValue) const;

  ATL::CComPtr<IDispatch> object_;
};

// The object's reference count as AddRef and Release report it.
ULONG RefCount(IUnknown* object);

// The module's lock count once it has fallen to `count`, or as it stands
// after thirty seconds: a background worker holds the module until it has
// completed its result, and a loaded machine can hold a worker that long.
LONG ModuleLocksAfterWorkers(LONG count);

// What an asynchronous member's result object reads as "Result" once its
// "IsCompleted" holds; the test fails if it has not completed in a minute,
// time enough for a worker to wait out the 30-second receive time-out.
CallResult ResultWhenCompleted(const LateBoundObject& pending);

}  // namespace ztest
