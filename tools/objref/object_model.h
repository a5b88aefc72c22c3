#pragma once

// The object-model reference: a Markdown page for script authors, made from
// the type library's IDL, the host's enumeration-name tables and a small data
// file that says which classes a script creates by ProgID, which members take
// or give the text values of an enumeration, what every collection or VARIANT
// result holds, and notes on arguments and results.

#include <stdexcept>
#include <string>
#include <vector>

namespace objref {

struct Sources {
  std::string idl;                 // the IDL text
  std::string idlName;             // as the page names it
  std::vector<std::string> names;  // the texts of the enumeration-name table sources
  std::string data;                // the data file's text
};

// A fault in the sources (an unknown interface, member or enumeration named by
// the data file, a collection or VARIANT result it does not describe, a table
// row that cannot be read).
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The page. Throws Error, or idlc::Error for a fault in the IDL.
std::string Render(const Sources& sources);

// The ProgIDs that the data file lists, in its order.
std::vector<std::string> ProgIds(const std::string& data);

}  // namespace objref
