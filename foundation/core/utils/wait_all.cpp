#include "foundation/core/utils/wait_all.h"

#include <functional>
#include <string>

#include "foundation/core/utils/exception/custom_exception.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/win_types.h"

namespace core::utils {
namespace {

// Waits for one future; a failed task's exception goes to `on_error`.
void Wait(std::future<void>& future, const std::function<void(std::exception_ptr)>& on_error) {
  try {
    future.get();
  } catch (...) {
    on_error(std::current_exception());
  }
}

// The failure's what() text; a core exception adds its details, and a
// system text when it has one, which are all its what() lacks.
std::u16string Describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const exception::Exception& e) {
    std::u16string text = zn1cutils::utf8_to_utf16(e.what());
    if (!e.details.empty()) text += u": " + e.details;
    if (const auto* custom = dynamic_cast<const exception::CustomException*>(&e)) {
      const std::u16string system = custom->SystemMessage();
      if (!system.empty()) text += u" [" + system + u"]";
    }
    return text;
  } catch (const std::exception& e) {
    return zn1cutils::utf8_to_utf16_replacing(e.what());  // a server's text among them
  } catch (...) {
    return u"unknown exception";
  }
}

// Shows each path of a file in `folder` as "…\name", except the first one
// while `named` is false, which keeps the folder and sets `named`.
void NameFolderOnce(std::u16string& text, std::u16string_view folder, bool& named) {
  const std::u16string inFolder = std::u16string(folder) + u'\\';
  for (std::size_t at = text.find(inFolder); at != std::u16string::npos; at = text.find(inFolder, at)) {
    if (!named) {
      named = true;
      at += inFolder.size();
      continue;
    }
    text.replace(at, inFolder.size(), u"…\\");
    at += 2;
  }
}

}  // namespace

void WaitAll(std::list<std::future<void>> futures, std::u16string_view folder) {
  std::list<std::exception_ptr> errors;
  const auto collect = [&errors](std::exception_ptr error) { errors.push_back(std::move(error)); };
  for (auto& future : futures) Wait(future, collect);
  if (errors.empty()) return;
  ThrowCollectedErrors(errors, folder);
}

void ThrowCollectedErrors(const std::list<std::exception_ptr>& errors, std::u16string_view folder) {
  if (errors.size() == 1) std::rethrow_exception(errors.front());
  const bool longFolder = folder.size() >= MAX_PATH;
  bool folderNamed = false;
  std::u16string text;
  int number = 1;
  for (const auto& error : errors) {
    std::u16string described = Describe(error);
    if (longFolder) NameFolderOnce(described, folder, folderNamed);
    text += zn1cutils::utf8_to_utf16(std::to_string(number++));
    text += u". ";
    text += described;
    text += u'\n';
  }
  throw exception::Exception(addin::errors::E_ZENDRA_CLIENT_COMMON_ERROR, std::move(text));
}

}  // namespace core::utils
