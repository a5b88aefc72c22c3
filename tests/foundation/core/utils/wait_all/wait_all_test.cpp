/*
 * Checks WaitAll, which waits on every future in a list and then reports failures. With no failure
 * it returns normally. A single failure is rethrown unchanged. Several failures become one core
 * Exception whose message lists each one, numbered from 1 in list order, with its code, details
 * and system text. An optional folder argument shortens a long folder that repeats across file
 * failures. Every future here comes from std::async with launch::async, so each task has its own
 * thread.
 */
#include "foundation/core/utils/wait_all.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "foundation/core/utils/exception/win32_exception.h"
#include "foundation/errors/errors.h"
#include "foundation/liberror/system_exception.h"
#include "foundation/zn1cutils/encoding.h"

namespace {

using core::utils::WaitAll;
using core::utils::exception::Exception;

std::future<void> Failing(std::exception_ptr error) {
  // The exception_ptr is copied into the lambda and rethrown on the task's thread, so the future
  // carries that exception.
  return std::async(std::launch::async, [error] { std::rethrow_exception(error); });
}

template <class E>
std::future<void> Throwing(E error) {
  // make_exception_ptr keeps the dynamic type E, so WaitAll sees a WebException, an int or
  // whatever else was passed in.
  return Failing(std::make_exception_ptr(std::move(error)));
}

// The empty braced list builds an empty list of futures.
TEST(WaitAll, EmptyListReturns) { EXPECT_NO_THROW(WaitAll({})); }

TEST(WaitAll, OneFailureTravelsUnchangedAfterTheLaterTasksEnd) {
  std::atomic<bool> third_done{false};
  std::list<std::future<void>> futures;
  futures.push_back(std::async(std::launch::async, [] {}));
  futures.push_back(Throwing(core::utils::exception::WebException("HTTP error", 404, "missing")));
  futures.push_back(std::async(std::launch::async, [&third_done] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    third_done = true;
  }));
  try {
    WaitAll(std::move(futures));
    FAIL() << "no exception";
  } catch (const core::utils::exception::WebException& e) {
    EXPECT_EQ(e.status, 404);
    // third_done shows that WaitAll waited for the 50 ms task before rethrowing the earlier
    // failure.
    EXPECT_TRUE(third_done);
  }
}

TEST(WaitAll, SeveralFailuresBecomeOneNumberedCoreException) {
  std::list<std::future<void>> futures;
  futures.push_back(Throwing(Exception(addin::errors::E_ZENDRA_POA_CONTENT_NOT_FOUND)));
  futures.push_back(std::async(std::launch::async, [] {}));
  futures.push_back(Throwing(std::runtime_error("HTTP error: gone")));
  futures.push_back(Throwing(42));  // not a std::exception
  try {
    WaitAll(std::move(futures));
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetId(), 805);
    // what() holds the code of the summary error while message holds the numbered list. The
    // successful future is skipped, so the numbers run from 1 to 3 and the int appears as unknown
    // exception.
    EXPECT_STREQ(e.what(), "E_ZENDRA_CLIENT_COMMON_ERROR");
    EXPECT_EQ(e.message,
              u"При выполнении операции произошли ошибки\n"
              u"1. E_ZENDRA_POA_CONTENT_NOT_FOUND\n2. HTTP error: gone\n3. unknown exception\n");
  }
}

TEST(WaitAll, EachFailureKeepsItsDetails) {
  std::list<std::future<void>> futures;
  futures.push_back(Throwing(Exception(addin::errors::E_INVALID_GUID, "box-1")));
  futures.push_back(Throwing(core::utils::exception::Win32Exception(addin::errors::E_SYSTEM_FILE_NOT_FOUND, 2)));
  futures.push_back(Throwing(core::utils::exception::WebException("HTTP error", 500, "down \xfe")));
  try {
    WaitAll(std::move(futures));
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetId(), 805);
    // A core Exception with a detail is written as code, colon and detail. A Win32Exception adds
    // its number and system text in brackets. The invalid byte 0xFE in the web detail becomes
    // U+FFFD.
    EXPECT_EQ(e.message,
              u"При выполнении операции произошли ошибки\n"
              u"1. E_INVALID_GUID: box-1\n"
              u"2. E_SYSTEM_FILE_NOT_FOUND [2:The system cannot find the file specified.]\n"
              u"3. HTTP error: down \uFFFD\n");
  }
}

TEST(WaitAll, TenFailuresAreNumberedWithoutPadding) {
  std::list<std::future<void>> futures;
  for (int i = 0; i < 10; ++i) futures.push_back(Throwing(std::runtime_error("x")));
  // A default-constructed future has no shared state; its future_error is collected as the
  // eleventh failure.
  futures.push_back(std::future<void>());  // no shared state: a future error, collected too
  try {
    WaitAll(std::move(futures));
    FAIL() << "no exception";
  } catch (const Exception& e) {
    // Numbers are not padded, so 9 is followed directly by 10 and 11.
    EXPECT_NE(e.message.find(u"\n9. x\n10. x\n11. "), std::u16string::npos);
  }
}

// A file's failure as the file helpers raise it: the path between quotes.
liberror::SystemException FileFailure(const std::string& path) {
  return liberror::SystemException(206, "\n\"" + path + "\"\n");
}

std::u16string FailureText(const std::string& path) {
  // Expected texts are the UTF-16 form of the what() of a SystemException built with the same
  // path.
  return zn1cutils::utf8_to_utf16(FileFailure(path).what());
}

// A long folder (MAX_PATH units) is named where a failure first names a file
// in it and is "…" after that; a shorter folder, and a sibling whose name
// begins with the folder's, stay in every text.
TEST(WaitAll, ALongFolderOfTheFailingFilesIsNamedOnce) {
  for (const std::size_t length : {std::size_t{259}, std::size_t{260}}) {
    SCOPED_TRACE(length);
    const std::string folder = "\\\\?\\" + std::string(length - 4, 'd');
    // The sibling's folder begins with the whole folder text followed by x, so only a match that
    // ends at a separator may shorten it.
    const std::string sibling = folder + "x\\c.pdf";
    std::list<std::future<void>> futures;
    futures.push_back(Throwing(std::runtime_error("HTTP error: gone")));
    futures.push_back(Throwing(FileFailure(folder + "\\a.xml")));
    futures.push_back(Throwing(FileFailure(folder + "\\b.sgn")));
    futures.push_back(Throwing(FileFailure(sibling)));
    // For 260 the third entry expects …\b.sgn; for 259 it expects the full path.
    const std::u16string later = length < 260 ? FailureText(folder + "\\b.sgn") : FailureText("…\\b.sgn");
    try {
      WaitAll(std::move(futures), zn1cutils::utf8_to_utf16(folder));
      FAIL() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.message, u"При выполнении операции произошли ошибки\n1. HTTP error: gone\n2. " +
                               FailureText(folder + "\\a.xml") + u"\n3. " + later + u"\n4. " + FailureText(sibling) +
                               u"\n");
    }
  }
}

}  // namespace
