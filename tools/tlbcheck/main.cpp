// ztlbcheck <file.idl> <file.tlb>: compiles the IDL as zidlc does and checks
// that the type library widl made from it (for a Windows target) agrees,
// interface by interface: the same types with the same ids and bases, and
// each interface's functions in the same slot order with the same member
// ids, invocation kinds and parameter counts. Lists every difference.

#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

#include "idl_emit.h"
#include "idl_parser.h"
#include "type_model.h"

namespace {

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The system's format keeps one spelling of each name for the whole library
// (the first one met, whatever the letter case), as late binding looks names
// up without regard to case: names are compared that way.
std::string Describe(const tlbcheck::Function& f) {
  std::ostringstream out;
  std::string name = f.name;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  out << name << " (id " << f.memid << ", invoke " << f.invkind << ", " << f.params << " parameters)";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: ztlbcheck <file.idl> <file.tlb>\n";
    return 2;
  }
  try {
    const std::vector<unsigned char> idl = ReadFile(argv[1]);
    idlc::Library parsed = idlc::Parse(std::string(idl.begin(), idl.end()), argv[1]);
    idlc::Check(parsed);
    const tlbcheck::Library ours = tlbcheck::ReadZtlb(idlc::EmitTypeLibData(parsed));
    const tlbcheck::Library theirs = tlbcheck::ReadMsft(ReadFile(argv[2]));

    std::vector<std::string> differences;
    if (ours.guid != theirs.guid) differences.push_back("library id " + ours.guid + " / " + theirs.guid);
    std::map<std::string, const tlbcheck::Type*> by_name;
    for (const auto& type : theirs.types) by_name[type.name] = &type;
    int interfaces = 0;
    for (const auto& type : ours.types) {
      auto found = by_name.find(type.name);
      if (found == by_name.end()) {
        differences.push_back(type.name + ": not in " + argv[2]);
        continue;
      }
      const tlbcheck::Type& other = *found->second;
      by_name.erase(found);
      if (type.guid != other.guid) differences.push_back(type.name + ": id " + type.guid + " / " + other.guid);
      if ((type.kind == tlbcheck::Type::kCoclass) != (other.kind == tlbcheck::Type::kCoclass))
        differences.push_back(type.name + ": a class in one library only");
      if (type.kind == tlbcheck::Type::kCoclass) continue;
      ++interfaces;
      if (type.dual != other.dual) differences.push_back(type.name + ": dual in one library only");
      if (type.base != other.base) differences.push_back(type.name + ": base " + type.base + " / " + other.base);
      const std::size_t n = std::max(type.functions.size(), other.functions.size());
      for (std::size_t i = 0; i < n; ++i) {
        const std::string a = i < type.functions.size() ? Describe(type.functions[i]) : "nothing";
        const std::string b = i < other.functions.size() ? Describe(other.functions[i]) : "nothing";
        if (a != b) differences.push_back(type.name + ": slot " + std::to_string(i) + ": " + a + " / " + b);
      }
    }
    for (const auto& [name, type] : by_name) differences.push_back(name + ": only in " + argv[2]);

    for (const auto& d : differences) std::cerr << argv[2] << ": " << d << "\n";
    if (!differences.empty()) {
      std::cerr << argv[2] << ": " << differences.size() << " differences from " << argv[1] << "\n";
      return 1;
    }
    std::cout << argv[2] << ": " << interfaces << " interfaces agree with " << argv[1] << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "ztlbcheck: " << e.what() << "\n";
    return 1;
  }
}
