// What an error event carries away: the HRESULT and fixed texts, never the
// description the host sees (it holds INNs, paths and the server's replies).

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "addin/details/errors/com_exception.h"
#include "addin/details/errors/error_handler.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "platform/oleauto.h"
#include "platform/win_error.h"
#include "tests/telemetry/metrics/recording_sink.h"

namespace {

TEST(ErrorEvent, CarriesTheHresultAndFixedTextsOnly) {
  // The details string given with this error is meant to stay out of every expected text below;
  // only the error's fixed text follows the code.
  const core::utils::exception::Error readOnly{12, "E_TEST_READ_ONLY", u"Объект только для чтения"};
  struct Case {
    std::exception_ptr error;
    std::string expected;
  };
  // A WebException keeps its fixed label and status but not its message, while the runtime_error
  // and the int carry only the code, so the path goes nowhere.
  const std::vector<Case> cases = {
      {std::make_exception_ptr(core::utils::exception::Exception(readOnly, "ИНН 7700000000")),
       "0x8004020C Объект только для чтения"},
      {std::make_exception_ptr(addin::details::errors::ComException(E_ACCESSDENIED, readOnly)),
       "0x80070005 Объект только для чтения"},
      {std::make_exception_ptr(core::utils::exception::WebException("GetBox", 500, "ИНН 7700000000 not found")),
       "0x800405E8 ##100[Ошибка сервера Зендра]code:500"},
      {std::make_exception_ptr(std::runtime_error("/home/user/secret.xml")), "0x800405E8"},
      {std::make_exception_ptr(42), "0x800405E8"},
  };

  // Records the events sent to the "ZN_Logs" topic while it lives, and Take returns them.
  metrics_test::TopicRecording log("ZN_Logs");
  for (const Case& c : cases) addin::details::errors::HandleException(c.error, IID_NULL, u"Box.Name");
  addin::details::errors::SetComErrorInfo(E_FAIL, IID_NULL, u"Box.Name", u"C:\\Users\\me\\file.xml");
  SetErrorInfo(0, nullptr);  // the thread's error object outlives the test

  std::vector<std::string> texts;
  // Only variables named ErrMessage are gathered; std::get throws if one holds something other
  // than a string.
  for (const rozozir::Event& event : log.Take())
    for (const auto& variable : event.variables)
      if (variable.name == "ErrMessage") texts.push_back(std::get<std::string>(variable.value));
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back(c.expected);
  // The SetComErrorInfo call above gives E_FAIL's code alone, and its path description is left
  // out.
  expected.push_back("0x80004005");
  EXPECT_EQ(texts, expected);
}

}  // namespace
