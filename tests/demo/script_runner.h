#pragma once

// Runs a script in the small part of the host's built-in language that a
// first session needs, through the late-bound host, as the host would:
//
//   Api = New COMObject("Zendra.Api.InvoiceApi");      // CoCreateInstance by ProgID
//   Api.ServerUrl = "https://...";                     // property put
//   Boxes = Connection.GetOrganizationList();          // method call
//   For Each Box In Boxes Do                           // _NewEnum and IEnumVARIANT
//       Message(Box.Name + " " + Box.Inn);             // property get, "+" joins texts
//   EndDo;
//
// Statements are assignments, calls and For Each loops; expressions are
// texts, numbers, True/False, variables, members (a name with parentheses is a
// method call, without them a property), New COMObject(...), Message(...) and
// "+". The Russian keywords (Новый COMОбъект, Для Каждого ... Из ... Цикл,
// КонецЦикла, Сообщить, Истина, Ложь) work too. Variable names ignore case.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace demo {

// A failed call or a fault in the script: the line and what the host would say.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScriptRun {
  std::vector<std::string> messages;  // what Message(...) showed, in order
};

// Runs the script (UTF-8). `trace`, when given, receives each statement as
// written (without the ending ";") and then, for assignments and calls that
// give a value, the value as text. Throws ScriptError.
ScriptRun RunScript(const std::string& script,
                    const std::function<void(const std::string& statement, const std::string* result)>& trace = {});

// The fenced code block of a Markdown text that follows the line holding
// `marker`; empty when there is none.
std::string FencedBlockAfter(const std::string& markdown, const std::string& marker);

}  // namespace demo
