#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "idl_model.h"

namespace idlc {

// A fault in the IDL source: where it is and what is wrong.
class Error : public std::runtime_error {
 public:
  Error(SourceLocation where, const std::string& message)
      : std::runtime_error(message), where_(where) {}
  SourceLocation where() const { return where_; }

 private:
  SourceLocation where_;
};

// Reads the IDL subset: import of the system IDL files, one library block,
// interfaces (forward declarations included) and coclasses, inside or outside
// the library. Throws Error on the first fault.
Library Parse(std::string_view source, const std::string& file);

// Resolves types and base interfaces, assigns the DISPIDs and checks the
// rules of dual interfaces. Throws Error on the first fault.
void Check(Library& library);

}  // namespace idlc
