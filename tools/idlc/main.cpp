// zidlc: compiles the IDL subset of the type library into C++ declarations
// and the compiled type information.
//
//   zidlc <input.idl> <output.h> <output.cpp> <include name of output.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "idl_emit.h"
#include "idl_parser.h"

namespace {

// Leaves an identical file untouched so its modification time does not change. Returns true
// without writing when nothing differs, otherwise whether the truncating write and flush
// succeeded.
bool WriteIfChanged(const std::string& path, const std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::ostringstream old;
    old << in.rdbuf();
    if (old.str() == content) return true;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out.flush());
}

}  // namespace

// Exit code 2 means wrong usage and 1 any other failure. Everything is built before the first
// write, so a parse or check fault leaves both outputs as they were, and a failed header write
// skips the source.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: zidlc <input.idl> <output.h> <output.cpp> <include name of output.h>\n";
    return 2;
  }
  const std::string input = argv[1];
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << input << ": cannot open\n";
    return 1;
  }
  std::ostringstream source;
  source << in.rdbuf();
  try {
    idlc::Library lib = idlc::Parse(source.str(), input);
    idlc::Check(lib);
    std::vector<unsigned char> data = idlc::EmitTypeLibData(lib);
    if (!WriteIfChanged(argv[2], idlc::EmitHeader(lib)) ||
        !WriteIfChanged(argv[3], idlc::EmitSource(lib, data, argv[4]))) {
      std::cerr << input << ": cannot write the output\n";
      return 1;
    }
  } catch (const idlc::Error& e) {
    std::cerr << input << ":" << e.where().line << ":" << e.where().column << ": error: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << input << ": error: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
