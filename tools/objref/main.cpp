// zobjref: writes the object-model reference for script authors.
//
//   zobjref <source root> <output.md>
//
// It reads addin/typelib/addin_zendra_api.idl, the enumeration-name tables in
// core/names and tools/objref/object_model.txt below the source root.

#include <fstream>
#include <iostream>
#include <sstream>

#include "idl_parser.h"
#include "object_model.h"
#include "object_model_sources.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zobjref <source root> <output.md>\n";
    return 2;
  }
  try {
    const std::string page = objref::Render(objref::ReadSources(argv[1]));
    std::ifstream in(argv[2], std::ios::binary);
    std::ostringstream old;
    if (in) old << in.rdbuf();
    if (in && old.str() == page) return 0;
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << page;
    if (!out.flush()) {
      std::cerr << argv[2] << ": cannot write\n";
      return 1;
    }
  } catch (const idlc::Error& e) {
    std::cerr << "addin/typelib/addin_zendra_api.idl:" << e.where().line << ":" << e.where().column
              << ": error: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "zobjref: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
