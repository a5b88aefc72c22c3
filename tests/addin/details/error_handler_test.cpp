/*
 * Checks the error path at the COM boundary by reading the thread's error object back through
 * TakeErrorInfo, the way a host does after a failed call. HandleException turns each kind of
 * captured exception into an HRESULT and a description, and SetComErrorInfo stores the source and
 * interface id exactly as given. Long descriptions are cut at host level 1 but not at 0 or 2, and
 * HostLevelFor puts the process-wide level back when the test ends. The file also covers how
 * SplitWide handles empty pieces and which contexts produce log events.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "addin/details/errors/com_exception.h"
#include "addin/details/errors/error_handler.h"
#include "addin/details/host_level.h"
#include "addin/details/split_wide.h"
#include "foundation/core/utils/exception/crypto_exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "foundation/core/utils/exception/win32_exception.h"
#include "foundation/errors/errors.h"
#include "foundation/liberror/exception.h"
#include "platform/oleauto.h"
#include "platform/win_error.h"
#include "tests/addin/host_level_for.h"
#include "tests/telemetry/metrics/recording_sink.h"

namespace {

using addin::details::errors::HandleException;
using addin::details::errors::SetComErrorInfo;
namespace errors = addin::errors;
namespace exc = core::utils::exception;

// Any interface id, to see it come back in the error information.
constexpr IID kIid = {0x11111111u, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7}};

// Holds one read of the error object; present stays false when there was none, and the other
// fields then keep their empty defaults.
struct Reported {
  bool present = false;
  std::u16string source;
  std::u16string description;
  GUID guid{};
};

// A null BSTR reads as empty; the length comes from SysStringLen, so the whole stored string is
// kept rather than stopping at the first null.
std::u16string Text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

// Takes the thread's error information, as the host does after a failed call.
Reported TakeErrorInfo() {
  Reported r;
  IErrorInfo* info = nullptr;
  // GetErrorInfo hands over the thread's error object and clears it, so each call sees only what
  // was set since the previous one; it returns S_FALSE and a null pointer when nothing is set.
  if (GetErrorInfo(0, &info) != S_OK || info == nullptr) return r;
  r.present = true;
  BSTR source = nullptr;
  BSTR description = nullptr;
  info->GetSource(&source);
  info->GetDescription(&description);
  info->GetGUID(&r.guid);
  r.source = Text(source);
  r.description = Text(description);
  // SysFreeString does nothing on null, so a getter that left its string null needs no extra
  // check.
  SysFreeString(source);
  SysFreeString(description);
  info->Release();
  return r;
}

// Any thrown value can be wrapped here, including one that is not a std::exception, such as the
// int used below.
template <class E>
std::exception_ptr Captured(E error) {
  return std::make_exception_ptr(std::move(error));
}

TEST(HandleException, MapsEachKindOfFailure) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    HRESULT hr;
    std::u16string description;
  };
  // The two "two names of one id" rows share 0x80040497 but expect different texts, so the
  // description must come from the error itself and not from a lookup by HRESULT. The library row
  // shows its code written as 8 hex digits in brackets.
  const Case cases[] = {
      {"ComException keeps its HRESULT",
       Captured(addin::details::errors::ComException(E_OUTOFMEMORY, errors::E_COM_CREATE_INSTANCE)),
       static_cast<HRESULT>(0x8007000E), u"Ошибка создания экземпляра COM объекта"},
      {"ComException with E_NOINTERFACE",
       Captured(addin::details::errors::ComException(E_NOINTERFACE, errors::E_COM_CREATE_INSTANCE)),
       static_cast<HRESULT>(0x80004002), u"Ошибка создания экземпляра COM объекта"},
      {"core exception", Captured(exc::Exception(errors::E_ZENDRA_CLIENT_READ_ONLY)), static_cast<HRESULT>(0x800406B2),
       u"Объект доступен только для чтения"},
      {"core exception with details", Captured(exc::Exception(errors::E_UNSUPPORTED_ENUM_VALUE, "noproxy")),
       static_cast<HRESULT>(0x800405F8), u"Неверное значение перечисления\nnoproxy"},
      {"two names of one id", Captured(exc::Exception(errors::E_SESSIONINFO_WRONG_STATEMENT)),
       static_cast<HRESULT>(0x80040497), u"Недопустимое состояние сессии"},
      {"two names of one id", Captured(exc::Exception(errors::E_EMPTY_MY_BOX)), static_cast<HRESULT>(0x80040497),
       u"Для выполнения операции необходим контекст ящика"},
      {"Win32Exception without its system text", Captured(exc::Win32Exception(errors::E_COM_ERROR, 5)),
       static_cast<HRESULT>(0x800405E8), u"Ошибка при работе с инфраструктурой COM"},
      {"certificate not found", Captured(exc::CryptoException(errors::E_CRYPTO_CERT_STORE_FIND)),
       static_cast<HRESULT>(0x800405E8), u"##302[Ошибка CryptoPro]Не найден сертификат"},
      {"server error", Captured(exc::WebException("HTTP error", 403, "denied")), static_cast<HRESULT>(0x800405E8),
       u"##100[Ошибка сервера Зендра]code:403, HTTP error: denied"},
      {"library exception",
       Captured(liberror::Exception("LIBHTTP", 0x19, "", "can create request use relative uri only", "")),
       static_cast<HRESULT>(0x800405E8), u"LIBHTTP[0x00000019] can create request use relative uri only"},
      {"standard exception", Captured(std::invalid_argument("invalid stod argument")),
       static_cast<HRESULT>(0x800405E8), u"invalid stod argument"},
      {"not a std::exception", Captured(42), static_cast<HRESULT>(0x800405E8), u"unknown exception"},
  };
  for (const Case& c : cases) {
    // Each case also needs the source and interface id to come back unchanged, so the error object
    // is checked as a whole.
    EXPECT_EQ(HandleException(c.error, kIid, u"Box.Documents"), c.hr) << c.name;
    Reported r = TakeErrorInfo();
    ASSERT_TRUE(r.present) << c.name;
    EXPECT_EQ(r.source, u"Box.Documents") << c.name;
    EXPECT_EQ(r.description, c.description) << c.name;
    EXPECT_TRUE(r.guid == kIid) << c.name;
  }
}

TEST(HandleException, EmptyPointerSetsNothing) {
  // A null pointer still yields 0x800405E8, but no error object is set, as the next line checks.
  EXPECT_EQ(HandleException(nullptr, kIid, u"Box.Documents"), static_cast<HRESULT>(0x800405E8));
  EXPECT_FALSE(TakeErrorInfo().present);
}

TEST(HandleException, AnySourceIsKept) {
  // Unlike log naming, the stored source keeps any shape: no dot, several dots, or empty.
  for (const char16_t* source : {u"NoDot", u"Two.Dots.Here", u""}) {
    HandleException(Captured(std::runtime_error("x")), kIid, source);
    Reported r = TakeErrorInfo();
    ASSERT_TRUE(r.present);
    EXPECT_EQ(r.source, source);
  }
}

TEST(SetComErrorInfo, CutsLongDescriptionsAtHostLevelOne) {
  // 300 UTF-16 units is the cut length: exact fits as it is, and longer loses its last unit at
  // level 1.
  const std::u16string exact(300, u'я');
  const std::u16string longer = exact + u"!";
  // A pair that would straddle the cut: high surrogate at unit 300.
  const std::u16string pair = std::u16string(299, u'a') + u"\U0001F600" + u"tail";

  struct Case {
    std::uint32_t level;
    std::u16string description;
    std::u16string seen;
  };
  // The pair row traced: 299 'a' units plus a two-unit character gives 305 units; cutting at 300
  // would keep a lone high surrogate, so the cut steps back one unit and leaves the 299 'a' units.
  const Case cases[] = {
      {0, longer, longer},
      {1, exact, exact},
      {1, longer, exact},
      {1, pair, std::u16string(299, u'a')},
      {2, longer, longer},
  };
  // Takes the host level as it is now and restores it when the test ends; Use changes the level
  // while the object stays const.
  const ztest::HostLevelFor level;
  for (const Case& c : cases) {
    level.Use(c.level);
    EXPECT_EQ(SetComErrorInfo(E_FAIL, kIid, u"A.B", c.description), E_FAIL);
    EXPECT_EQ(TakeErrorInfo().description, c.seen) << "level " << c.level << ", " << c.description.size() << " units";
  }
}

TEST(SetComErrorInfo, EmptyDescriptionOfAWin32FailureGetsTheSystemText) {
  // 0x80070005 carries Win32 code 5 in its low word, so the empty description is replaced by the
  // system text that FormatMessageW gives for 5.
  EXPECT_EQ(SetComErrorInfo(static_cast<HRESULT>(0x80070005), kIid, u"A.B", u""), static_cast<HRESULT>(0x80070005));
  Reported r = TakeErrorInfo();
  LPWSTR text = nullptr;
  ASSERT_NE(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, 5, 0x400,
                           reinterpret_cast<LPWSTR>(&text), 0, nullptr),
            0u);
  EXPECT_EQ(r.description, std::u16string(text));
  LocalFree(text);

  // A code outside the Win32 facility keeps its empty description, but an error object is still
  // set.
  EXPECT_EQ(SetComErrorInfo(static_cast<HRESULT>(0x800405E8), kIid, u"A.B", u""), static_cast<HRESULT>(0x800405E8));
  r = TakeErrorInfo();
  EXPECT_TRUE(r.present);
  EXPECT_EQ(r.description, u"");
}

TEST(SplitWide, Pieces) {
  using V = std::vector<std::u16string>;
  // A trailing separator gives a trailing empty piece, while an empty input gives no pieces at
  // all.
  EXPECT_EQ(SplitWide(u"a.b", u"."), (V{u"a", u"b"}));
  EXPECT_EQ(SplitWide(u"a.", u"."), (V{u"a", u""}));
  EXPECT_EQ(SplitWide(u".a..b", u"."), (V{u"", u"a", u"", u"b"}));
  EXPECT_EQ(SplitWide(u"", u"."), V{});
  // A separator of several characters is matched as a whole.
  EXPECT_EQ(SplitWide(u"a::b", u"::"), (V{u"a", u"b"}));
}

// The COM boundary's failures reach the log topic as error events; only a
// "Class.Member" context names one.
TEST(ErrorHandler, FailuresAtTheComBoundaryAreLogged) {
  // Records the events sent to the "ZN_Logs" topic while this object lives; Take returns them.
  metrics_test::TopicRecording log("ZN_Logs");
  addin::details::errors::SetComErrorInfo(E_FAIL, IID_NULL, u"PackageSendTask.Send", u"failed");
  addin::details::errors::SetComErrorInfo(E_FAIL, IID_NULL, u"NoMember", u"failed");
  addin::details::errors::SetComErrorInfo(E_FAIL, IID_NULL, u"A.B.C", u"failed");
  TakeErrorInfo();  // the thread's error object outlives the test
  std::vector<std::string> names;
  // An event's category and action are the two halves of the context, so the one expected name
  // here is the context it came from.
  for (const rozozir::Event& event : log.Take()) names.push_back(event.category + "." + event.action);
  EXPECT_EQ(names, std::vector<std::string>{"PackageSendTask.Send"});
}

}  // namespace
