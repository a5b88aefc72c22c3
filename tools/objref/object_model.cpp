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

// One thing a collection's item or a VARIANT can be: an interface, a value
// type, "dynamic", "empty" or "nothing", or a collection of one of those.
struct Holding {
  bool collection = false;
  std::string name;
};

// What a collection or a VARIANT member holds.
struct Holds {
  std::vector<Holding> alternatives;
  std::string note;
  int line = 0;
};

// What the data file says.
struct Data {
  std::vector<std::pair<std::string, std::string>> classes;  // coclass, ProgID
  // "Interface.Member" or "Interface.Member(argument)" -> enumeration.
  std::map<std::string, std::string> texts;
  // "Interface.Member" -> what its collection or VARIANT result holds.
  std::map<std::string, Holds> holds;
  // "Interface.Member(argument)" -> a note on the argument;
  // "Interface.Member" -> a note on the member's result.
  std::map<std::string, std::string> notes;
};

// The value types a "holds" line may name besides interfaces; VARIANT there
// means any value, and "dynamic" a dynamic content, which has no interface in
// the type library.
const std::set<std::string> kValueTypes = {"BSTR", "long", "double", "DATE", "VARIANT_BOOL", "VARIANT", "dynamic"};

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line.substr(0, line.find('#')));
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// "<value> [or <value> ...][; <note>]", each value "<name>" or
// "collection of <name>".
Holds ReadHolds(const std::string& rest, int number) {
  const auto fail = [number](const std::string& what) {
    throw Error("data line " + std::to_string(number) + ": " + what);
  };
  Holds holds;
  holds.line = number;
  const std::size_t semicolon = rest.find(';');
  if (semicolon != std::string::npos) {
    holds.note = Trimmed(rest.substr(semicolon + 1));
    if (holds.note.empty()) fail("a \";\" with no note after it");
    if (holds.note.find('|') != std::string::npos) fail("a note cannot hold \"|\"");
  }
  std::istringstream in(rest.substr(0, semicolon));
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  for (std::size_t i = 0; i < words.size();) {
    Holding holding;
    if (words[i] == "collection") {
      if (i + 2 >= words.size() || words[i + 1] != "of") fail("expected \"collection of <item>\"");
      holding.collection = true;
      i += 2;
    }
    holding.name = words[i++];
    holds.alternatives.push_back(holding);
    if (i < words.size() && (words[i] != "or" || ++i == words.size())) fail("values are joined by \"or\"");
  }
  if (holds.alternatives.empty()) fail("a \"holds\" line names what the member holds");
  return holds;
}

Data ReadData(const std::string& text) {
  Data data;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    const auto twice = [&] {
      throw Error("data line " + std::to_string(number) + ": " + words[1] + " is listed twice");
    };
    // The rest of the line after its first two words, without the comment.
    const auto rest = [&] {
      const std::string bare = line.substr(0, line.find('#'));
      std::size_t at = bare.find(words[0]) + words[0].size();
      at = bare.find(words[1], at) + words[1].size();
      return Trimmed(bare.substr(at));
    };
    if (words.size() == 3 && words[0] == "class") {
      data.classes.emplace_back(words[1], words[2]);
    } else if (words.size() == 3 && words[0] == "text") {
      if (!data.texts.emplace(words[1], words[2]).second) twice();
    } else if (words.size() >= 3 && words[0] == "holds" && words[1].find('(') == std::string::npos) {
      if (!data.holds.emplace(words[1], ReadHolds(rest(), number)).second) twice();
    } else if (words.size() >= 3 && words[0] == "note") {
      const std::string note = rest();
      if (note.find('|') != std::string::npos)
        throw Error("data line " + std::to_string(number) + ": a note cannot hold \"|\"");
      if (!data.notes.emplace(words[1], note).second) twice();
    } else {
      throw Error("data line " + std::to_string(number) +
                  ": expected \"class <coclass> <ProgID>\", "
                  "\"text <Interface.Member[(argument)]> <enumeration>\", "
                  "\"holds <Interface.Member> <what>[; <note>]\" or \"note <Interface.Member[(argument)]> <text>\"");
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
        if (!isUnsigned)
          value = static_cast<std::int32_t>(value);
        else
          value = static_cast<std::uint32_t>(value);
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
    ValidateHolds();
    for (const auto& [key, note] : data.notes) {
      const std::size_t dot = key.find('.');
      const std::size_t paren = key.find('(');
      const idlc::Interface* itf = dot == std::string::npos || dot > paren ? nullptr : Find(key.substr(0, dot));
      if (itf == nullptr) throw Error(key + ": no such interface");
      if (note.empty()) throw Error(key + ": the note has no text");
      if (paren == std::string::npos) {
        // A note on a result; that of a collection or a VARIANT goes on its
        // "holds" line instead.
        const idlc::TypeRef* result = ResultOf(*itf, key.substr(dot + 1));
        if (result == nullptr) throw Error(key + ": no such member, or one that gives nothing, in " + itf->name);
        if (IsCollection(*result) || IsVariant(*result))
          throw Error(key + ": gives a collection or a VARIANT, whose note goes on its \"holds\" line");
      } else if (key.back() != ')' || !HasArgument(*itf, key.substr(dot + 1, paren - dot - 1),
                                                   key.substr(paren + 1, key.size() - paren - 2))) {
        throw Error(key + ": no such member or argument in " + itf->name);
      }
    }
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
            "names under [Enumerated texts](#enumerated-texts). A result that is a collection "
            "([`IValueCollection`](#ivaluecollection)) says what its items are, and a `VARIANT` result what it "
            "holds; \"empty\" is a VARIANT with no value.\n\n";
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

  static bool HasArgument(const idlc::Interface& itf, const std::string& member, const std::string& argument) {
    for (const idlc::Method& m : itf.methods) {
      if (m.name != member) continue;
      for (const idlc::Param& p : m.params)
        if (p.name == argument && !p.retval) return true;
    }
    return false;
  }

  // The type of what the member gives (a method's or a property getter's
  // result), or null when it gives nothing.
  static const idlc::TypeRef* ResultOf(const idlc::Interface& itf, const std::string& member) {
    for (const idlc::Method& m : itf.methods) {
      if (m.name != member || (m.accessor != idlc::Accessor::kMethod && m.accessor != idlc::Accessor::kGet)) continue;
      for (const idlc::Param& p : m.params)
        if (p.retval) return &p.type;
    }
    return nullptr;
  }

  static bool IsCollection(const idlc::TypeRef& type) { return type.base == "IValueCollection" && type.pointers == 2; }
  static bool IsVariant(const idlc::TypeRef& type) { return type.base == "VARIANT" && type.pointers == 1; }

  // Every "holds" line names a member that gives a collection or a VARIANT,
  // and things the IDL has; every such member has its line.
  void ValidateHolds() const {
    for (const auto& [key, holds] : data_.holds) {
      const std::string where = "data line " + std::to_string(holds.line) + ": " + key;
      const std::size_t dot = key.find('.');
      const idlc::Interface* itf = dot == std::string::npos ? nullptr : Find(key.substr(0, dot));
      if (itf == nullptr) throw Error(where + ": no such interface");
      const std::string member = key.substr(dot + 1);
      const idlc::TypeRef* result = ResultOf(*itf, member);
      if (result == nullptr) throw Error(where + ": no such member, or one that gives nothing, in " + itf->name);
      const bool collection = IsCollection(*result);
      if (!collection && !IsVariant(*result)) throw Error(where + ": gives neither a collection nor a VARIANT");
      for (const Holding& h : holds.alternatives) {
        if (h.name == "empty" || h.name == "nothing") {
          if (h.collection) throw Error(where + ": a collection of " + h.name);
          if (h.name == "empty" && collection) throw Error(where + ": a collection's item is never empty");
          if (h.name == "nothing" && (!collection || holds.alternatives.size() > 1))
            throw Error(where + ": only a collection holds nothing, and then nothing else");
        } else if (!kValueTypes.count(h.name) && Find(h.name) == nullptr) {
          throw Error(where + ": " + h.name + " is neither an interface of the IDL nor a value type");
        }
      }
    }
    std::string missing;
    for (const idlc::Interface& itf : lib_.interfaces) {
      if (!itf.defined) continue;
      std::set<std::string> seen;
      for (const idlc::Method& m : itf.methods) {
        const idlc::TypeRef* result = ResultOf(itf, m.name);
        if (!seen.insert(m.name).second || result == nullptr || (!IsCollection(*result) && !IsVariant(*result)))
          continue;
        if (!data_.holds.count(itf.name + "." + m.name)) missing += " " + itf.name + "." + m.name;
      }
    }
    if (!missing.empty())
      throw Error(
          "these members give a collection or a VARIANT, and the data says not what it holds "
          "(add a \"holds\" line for each):" +
          missing);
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

  // A result's type, followed for a collection by what its items are and for
  // a VARIANT by what it holds.
  std::string ResultText(const std::string& key, const idlc::TypeRef& type) {
    const std::string enumeration = Texts(key);
    const auto holds = data_.holds.find(key);
    if (holds == data_.holds.end()) {
      const auto note = data_.notes.find(key);
      return TypeText(type, 1, enumeration) + (note == data_.notes.end() ? "" : " (" + note->second + ")");
    }
    const auto one = [&](const std::string& name) {
      if (name == "empty") return std::string("empty");
      if (name == "VARIANT") return std::string("any value");
      if (name == "dynamic")
        return std::string(
            "a dynamic content (an `IDispatch` whose members are the attributes and elements of the "
            "title's XML schema)");
      if (Find(name) != nullptr) return "[`" + name + "`](#" + Anchor(name) + ")";
      std::string text = "`" + name + "`";
      if (name == "BSTR" && !enumeration.empty())
        text += " ([" + enumeration + "](#" + Anchor(EnumHeading(enumeration)) + "))";
      return text;
    };
    const std::string collection = "[`IValueCollection`](#" + Anchor("IValueCollection") + ")";
    std::string what;
    for (const Holding& h : holds->second.alternatives) {
      what += what.empty() ? "" : " or ";
      what += h.collection ? collection + " of " + one(h.name) : one(h.name);
    }
    const auto& alternatives = holds->second.alternatives;
    std::string text;
    if (alternatives.size() == 1 && alternatives.front().name == "nothing")
      text = collection + ", always empty";
    else if (IsCollection(type))
      text = collection + " of " + what;
    else
      text = "`VARIANT`: " + what;
    if (!holds->second.note.empty()) text += " (" + holds->second.note + ")";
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
    if (const auto note = data_.notes.find(itf.name + "." + m.name + "(" + p.name + ")"); note != data_.notes.end())
      notes.push_back(note->second);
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
      const auto member =
          std::find_if(c->members.begin(), c->members.end(), [](const idlc::CoclassMember& m) { return m.isDefault; });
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
        result = ResultText(itf.name + "." + m.name, p.type);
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
      if (p.retval) {
        type = ResultText(itf.name + "." + name, p.type);
      } else if (shape != get && &p == &shape->params.back()) {
        type = TypeText(p.type, 0, enumeration);
      } else {
        index.push_back(&p);
      }
    }
    std::string kind = "property";
    if (!put && !putRef)
      kind += ", read-only";
    else if (!get)
      kind += ", write-only";
    else if (putRef && !put)
      kind += ", set as an object";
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
