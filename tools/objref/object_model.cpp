#include "object_model.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "idl_parser.h"

namespace objref {
namespace {

// One enumeration as the host names its values.
struct Enumeration {
  std::vector<std::string> names;  // in value order, one per value
  bool ignoresCase = false;
};

// What the data file says.
struct Data {
  std::vector<std::pair<std::string, std::string>> classes;  // coclass, ProgID
  // "Interface.Member" or "Interface.Member(argument)" -> enumeration.
  std::map<std::string, std::string> texts;
};

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line.substr(0, line.find('#')));
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

Data ReadData(const std::string& text) {
  Data data;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    if (words.size() == 3 && words[0] == "class") {
      data.classes.emplace_back(words[1], words[2]);
    } else if (words.size() == 3 && words[0] == "text") {
      if (!data.texts.emplace(words[1], words[2]).second)
        throw Error("data line " + std::to_string(number) + ": " + words[1] + " is listed twice");
    } else {
      throw Error("data line " + std::to_string(number) + ": expected \"class <coclass> <ProgID>\" or "
                  "\"text <Interface.Member[(argument)]> <enumeration>\"");
    }
  }
  return data;
}

// A table row's value: a decimal or hexadecimal literal, possibly inside a
// static_cast and with an unsigned suffix.
std::int64_t RowValue(std::string text) {
  const std::size_t open = text.find('(');
  if (text.find("static_cast") != std::string::npos && open != std::string::npos) {
    text = text.substr(open + 1, text.rfind(')') - open - 1);
  }
  while (!text.empty() && (text.back() == 'u' || text.back() == 'U' || text.back() == 'l' || text.back() == 'L'))
    text.pop_back();
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0') throw Error("an enumeration-name row with the value \"" + text + "\"");
  return value;
}

// The tables of the name sources: `const EnumNameTable var{rows...};` and
// `EnumNames<Type>() { return var; }`.
std::map<std::string, Enumeration> ReadNames(const std::vector<std::string>& sources) {
  static const std::regex table(R"(const\s+EnumNameTable\s+(\w+)\s*\{)");
  static const std::regex row(R"re(\{\s*([^{},"]+?)\s*,\s*"([^"]*)"\s*\})re");
  static const std::regex binding(R"(EnumNames<([\w:]+)>\(\)\s*\{\s*return\s+(\w+)\s*;)");
  std::map<std::string, Enumeration> byType;
  for (const std::string& source : sources) {
    std::map<std::string, Enumeration> byVariable;
    for (std::sregex_iterator it(source.begin(), source.end(), table), end; it != end; ++it) {
      // The table's text runs to the brace that closes the one after its name.
      std::size_t pos = static_cast<std::size_t>(it->position(0) + it->length(0));
      int depth = 1;
      const std::size_t start = pos;
      while (pos < source.size() && depth > 0) {
        if (source[pos] == '{') ++depth;
        if (source[pos] == '}') --depth;
        ++pos;
      }
      const std::string body = source.substr(start, pos - start);
      const bool isUnsigned = body.find("Order::Unsigned") != std::string::npos;
      std::vector<std::pair<std::int64_t, std::string>> rows;
      std::set<std::int64_t> seen;
      for (std::sregex_iterator r(body.begin(), body.end(), row); r != end; ++r) {
        std::int64_t value = RowValue((*r)[1]);
        if (!isUnsigned) value = static_cast<std::int32_t>(value);
        else value = static_cast<std::uint32_t>(value);
        // The first row for a value is the one the table keeps.
        if (seen.insert(value).second) rows.emplace_back(value, (*r)[2]);
      }
      if (rows.empty()) throw Error("the enumeration-name table " + (*it)[1].str() + " has no rows that can be read");
      std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      Enumeration e;
      e.ignoresCase = body.find("CaseInsensitive") != std::string::npos;
      for (auto& [value, name] : rows) e.names.push_back(name);
      byVariable[(*it)[1]] = std::move(e);
    }
    for (std::sregex_iterator it(source.begin(), source.end(), binding), end; it != end; ++it) {
      const auto found = byVariable.find((*it)[2]);
      if (found == byVariable.end()) continue;
      std::string type = (*it)[1];
      if (const std::size_t colon = type.rfind("::"); colon != std::string::npos) type = type.substr(colon + 2);
      byType[type] = found->second;
    }
  }
  return byType;
}

std::string Anchor(const std::string& heading) {
  std::string anchor;
  for (const char c : heading) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
      anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

std::string EnumHeading(const std::string& name) { return name + " texts"; }

class Page {
 public:
  Page(const idlc::Library& lib, const std::map<std::string, Enumeration>& names, const Data& data)
      : lib_(lib), names_(names), data_(data) {
    for (std::size_t i = 0; i < lib.interfaces.size(); ++i)
      if (lib.interfaces[i].defined) interfaces_[lib.interfaces[i].name] = static_cast<int>(i);
    for (const auto& [member, enumeration] : data.texts) Validate(member, enumeration);
    std::set<std::string> listed;
    for (const auto& [coclass, progId] : data.classes) listed.insert(coclass);
    for (const idlc::Coclass& c : lib.coclasses) {
      if (!c.noncreatable && !listed.count(c.name)) throw Error("the class " + c.name + " has no ProgID in the data");
    }
  }

  std::string Render(const std::string& idlName) {
    out_ << "# Object model\n\n"
         << "<!-- Made by tools/objref from " << idlName
         << " and the enumeration-name tables in core/names; do not edit by hand.\n"
         << "     After changing either, run: cmake --build <build directory> --target object-model -->\n\n"
         << "A script creates the classes below by ProgID and reaches every other object through their "
            "members, late-bound, by name. Names are matched without regard to letter case. A member "
            "that fails raises the host's exception with the error's text as its description.\n\n"
         << "In the tables, \"property\" can be read and set, \"property, read-only\" only read; an "
            "argument marked \"optional\" may be left out, and then takes the default shown. A text "
            "argument or property that takes the names of an enumeration links to the list of those "
            "names under [Enumerated texts](#enumerated-texts).\n\n";
    Classes();
    Interfaces();
    Enumerations();
    std::string text = out_.str();
    while (text.size() > 1 && text[text.size() - 2] == '\n') text.pop_back();
    return text;
  }

 private:
  const idlc::Interface* Find(const std::string& name) const {
    const auto it = interfaces_.find(name);
    return it == interfaces_.end() ? nullptr : &lib_.interfaces[static_cast<std::size_t>(it->second)];
  }

  void Validate(const std::string& key, const std::string& enumeration) const {
    if (!names_.count(enumeration)) throw Error(key + ": no enumeration-name table for " + enumeration);
    const std::size_t dot = key.find('.');
    const std::size_t paren = key.find('(');
    const idlc::Interface* itf = dot == std::string::npos ? nullptr : Find(key.substr(0, dot));
    if (itf == nullptr) throw Error(key + ": no such interface");
    const std::string member = key.substr(dot + 1, paren == std::string::npos ? std::string::npos : paren - dot - 1);
    const std::string argument =
        paren == std::string::npos ? std::string() : key.substr(paren + 1, key.size() - paren - 2);
    for (const idlc::Method& m : itf->methods) {
      if (m.name != member) continue;
      if (argument.empty()) return;
      for (const idlc::Param& p : m.params)
        if (p.name == argument && !p.retval) return;
    }
    throw Error(key + ": no such member or argument in " + itf->name);
  }

  std::string TypeText(const idlc::TypeRef& type, int dropPointers, const std::string& enumeration) const {
    std::string base = type.base == "SAFEARRAY" && type.element ? "SAFEARRAY(" + *type.element + ")" : type.base;
    const int pointers = std::max(0, type.pointers - dropPointers);
    if (Find(type.base) != nullptr && pointers == 1) return "[`" + base + "`](#" + Anchor(base) + ")";
    std::string text = "`" + base + std::string(static_cast<std::size_t>(pointers), '*') + "`";
    if (!enumeration.empty()) text += " ([" + enumeration + "](#" + Anchor(EnumHeading(enumeration)) + "))";
    return text;
  }

  std::string Texts(const std::string& key) {
    const auto it = data_.texts.find(key);
    if (it == data_.texts.end()) return {};
    used_[it->second].insert(key.substr(0, key.find('(')));
    return it->second;
  }

  static std::string ValueText(const idlc::Value& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) {
      std::ostringstream s;
      s << *d;
      return s.str();
    }
    if (const auto* s = std::get_if<std::string>(&value)) return "\"" + *s + "\"";
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    return "empty";
  }

  std::string ParamText(const idlc::Interface& itf, const idlc::Method& m, const idlc::Param& p) {
    const std::string enumeration = Texts(itf.name + "." + m.name + "(" + p.name + ")");
    std::string text = "`" + p.name + "` " + TypeText(p.type, p.out ? 1 : 0, enumeration);
    std::vector<std::string> notes;
    if (p.out) notes.push_back("out");
    if (p.optional || p.defaultValue) notes.push_back("optional");
    if (p.defaultValue) {
      const auto* number = std::get_if<std::int64_t>(&*p.defaultValue);
      const bool flag = number && (p.type.base == "BOOL" || p.type.base == "VARIANT_BOOL");
      notes.push_back("default " + (flag ? std::string(*number ? "true" : "false") : ValueText(*p.defaultValue)));
    }
    if (!notes.empty()) {
      text += " (";
      for (std::size_t i = 0; i < notes.size(); ++i) text += (i ? ", " : "") + notes[i];
      text += ")";
    }
    return text;
  }

  void Classes() {
    out_ << "## Classes\n\n| ProgID | Class | Interface | What it is |\n|---|---|---|---|\n";
    for (const auto& [name, progId] : data_.classes) {
      const auto c = std::find_if(lib_.coclasses.begin(), lib_.coclasses.end(),
                                  [&](const idlc::Coclass& x) { return x.name == name; });
      if (c == lib_.coclasses.end()) throw Error("the data names the class " + name + ", which the IDL lacks");
      const auto member = std::find_if(c->members.begin(), c->members.end(),
                                       [](const idlc::CoclassMember& m) { return m.isDefault; });
      const idlc::Interface* itf = member == c->members.end() ? nullptr : Find(member->name);
      out_ << "| `" << progId << "` | " << name << " | "
           << (itf ? "[`" + itf->name + "`](#" + Anchor(itf->name) + ")" : std::string("")) << " | "
           << (itf ? itf->helpstring : c->helpstring) << " |\n";
    }
    out_ << "\n";
  }

  void Interfaces() {
    out_ << "## Interfaces\n\n";
    for (const idlc::TypeEntry& entry : lib_.order) {
      if (!entry.isInterface) continue;
      const idlc::Interface& itf = lib_.interfaces[static_cast<std::size_t>(entry.index)];
      if (!itf.defined) continue;
      out_ << "### " << itf.name << "\n\n" << itf.helpstring << "\n\n";
      if (itf.baseIndex >= 0) {
        const std::string& base = lib_.interfaces[static_cast<std::size_t>(itf.baseIndex)].name;
        out_ << "Has every member of [`" << base << "`](#" << Anchor(base) << "), then its own.\n\n";
      }
      Members(itf);
    }
  }

  void Members(const idlc::Interface& itf) {
    if (itf.methods.empty()) {
      out_ << "No members of its own.\n\n";
      return;
    }
    out_ << "| Member | Kind | Arguments | Result |\n|---|---|---|---|\n";
    std::set<std::string> done;
    for (const idlc::Method& m : itf.methods) {
      if (m.accessor != idlc::Accessor::kMethod && done.count(m.name)) continue;
      if (m.accessor == idlc::Accessor::kMethod) {
        Method(itf, m);
      } else {
        done.insert(m.name);
        Property(itf, m.name);
      }
    }
    out_ << "\n";
  }

  void Method(const idlc::Interface& itf, const idlc::Method& m) {
    std::string arguments;
    std::string result = "";
    for (const idlc::Param& p : m.params) {
      if (p.retval) {
        result = TypeText(p.type, 1, Texts(itf.name + "." + m.name));
        continue;
      }
      arguments += (arguments.empty() ? "" : "; ") + ParamText(itf, m, p);
    }
    out_ << "| `" << m.name << "` | method | " << arguments << " | " << result << " |\n";
  }

  void Property(const idlc::Interface& itf, const std::string& name) {
    const idlc::Method* get = nullptr;
    const idlc::Method* put = nullptr;
    const idlc::Method* putRef = nullptr;
    for (const idlc::Method& m : itf.methods) {
      if (m.name != name) continue;
      if (m.accessor == idlc::Accessor::kGet) get = &m;
      if (m.accessor == idlc::Accessor::kPut) put = &m;
      if (m.accessor == idlc::Accessor::kPutRef) putRef = &m;
    }
    const std::string enumeration = Texts(itf.name + "." + name);
    // The value is the getter's result or the setter's last argument; the
    // arguments before it index the property.
    const idlc::Method* shape = get ? get : (put ? put : putRef);
    std::vector<const idlc::Param*> index;
    std::string type;
    for (const idlc::Param& p : shape->params) {
      if (p.retval || (shape != get && &p == &shape->params.back())) {
        type = TypeText(p.type, p.retval ? 1 : 0, enumeration);
      } else {
        index.push_back(&p);
      }
    }
    std::string kind = "property";
    if (!put && !putRef) kind += ", read-only";
    else if (!get) kind += ", write-only";
    else if (putRef && !put) kind += ", set as an object";
    std::string arguments;
    for (const idlc::Param* p : index) arguments += (arguments.empty() ? "" : "; ") + ParamText(itf, *shape, *p);
    out_ << "| `" << name << "` | " << kind << " | " << arguments << " | " << type << " |\n";
  }

  void Enumerations() {
    out_ << "## Enumerated texts\n\n"
         << "These members take or give one of the texts listed, written exactly so unless the list "
            "says that letter case is ignored. A value that has no text reads as an empty text; a "
            "text outside the list, given to a member, fails with \"Неверное значение перечисления\" "
            "followed by the text.\n\n";
    for (const auto& [name, members] : used_) {
      const Enumeration& e = names_.at(name);
      out_ << "### " << EnumHeading(name) << "\n\n";
      for (std::size_t i = 0; i < e.names.size(); ++i) out_ << (i ? ", " : "") << "`" << e.names[i] << "`";
      out_ << (e.ignoresCase ? " (letter case ignored)" : "") << ".\n\nUsed by: ";
      std::size_t i = 0;
      for (const std::string& member : members) {
        const std::string itf = member.substr(0, member.find('.'));
        out_ << (i++ ? ", " : "") << "[`" << member << "`](#" << Anchor(itf) << ")";
      }
      out_ << ".\n\n";
    }
  }

  const idlc::Library& lib_;
  const std::map<std::string, Enumeration>& names_;
  const Data& data_;
  std::map<std::string, int> interfaces_;
  std::map<std::string, std::set<std::string>> used_;
  std::ostringstream out_;
};

}  // namespace

std::string Render(const Sources& sources) {
  idlc::Library lib = idlc::Parse(sources.idl, sources.idlName);
  idlc::Check(lib);
  const std::map<std::string, Enumeration> names = ReadNames(sources.names);
  const Data data = ReadData(sources.data);
  return Page(lib, names, data).Render(sources.idlName);
}

std::vector<std::string> ProgIds(const std::string& data) {
  std::vector<std::string> ids;
  for (const auto& [coclass, progId] : ReadData(data).classes) ids.push_back(progId);
  return ids;
}

}  // namespace objref
