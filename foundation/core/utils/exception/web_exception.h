#pragma once

#include <stdexcept>
#include <string>

namespace core::utils::exception {

// The service answered with an unexpected HTTP status. `what` is the caller's
// text, ": " and the server's text.
class WebException : public std::runtime_error {
 public:
  WebException(const std::string& text, int status, std::string details);

  // "##100[Ошибка сервера Зендра]code:" + status + ", " + what.
  std::u16string UserMessage() const;

  int status;
  std::string details;
};

}  // namespace core::utils::exception
