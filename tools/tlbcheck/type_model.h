#pragma once

// What two compiled type libraries must agree on, interface by interface:
// each type's kind, name, id and base, and each function in slot order with
// its member id, invocation kind and parameter count.

#include <cstdint>
#include <string>
#include <vector>

namespace tlbcheck {

struct Function {
  std::string name;
  std::int32_t memid = 0;
  int invkind = 0;  // INVOKE_FUNC 1, PROPERTYGET 2, PROPERTYPUT 4, PROPERTYPUTREF 8
  int params = 0;
};

struct Type {
  enum Kind { kInterface, kDispatchInterface, kCoclass, kOther } kind = kOther;
  std::string name;
  std::string guid;  // upper-case text without braces
  std::string base;  // name of the base interface; "IDispatch"/"IUnknown" for the system's
  bool dual = false;
  std::vector<Function> functions;  // own functions, in slot order
};

struct Library {
  std::string name;
  std::string guid;
  std::vector<Type> types;
};

// Each throws std::runtime_error naming what is wrong with the data.
Library ReadMsft(const std::vector<unsigned char>& data);
Library ReadZtlb(const std::vector<unsigned char>& data);

std::string GuidText(const unsigned char* bytes);

}  // namespace tlbcheck
