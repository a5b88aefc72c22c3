#pragma once

// What an activation context knows, for the class source that answers from it.

#include <memory>
#include <string>
#include <vector>

#include "platform/guid.h"

namespace zplatform::activation {

struct ComClass {
  CLSID clsid{};
  std::u16string prog_id;
  std::string path;  // the server's file: the assembly's directory and the file's name
};

struct ContextData {
  std::vector<ComClass> classes;
};

// The data of the context on top of the calling thread's stack; null when
// the stack is empty or its top is the empty context.
std::shared_ptr<const ContextData> CurrentContextData();

}  // namespace zplatform::activation
