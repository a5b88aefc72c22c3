/*
 * Turns IDL source text into a Library model without resolving any names. Lexer hands out tokens
 * one at a time, skipping blanks and comments and tracking line and column. Parser keeps exactly
 * one token of lookahead in token_ and reads every construct as an optional bracketed attribute
 * list followed by a keyword. An interface gets its slot in library_.interfaces the first time its
 * name appears, whether in a forward declaration or a definition, so its index stays stable;
 * library_.order receives an entry only once an interface body or a whole coclass has been read.
 * Every fault throws Error with the source location, and parsing stops there.
 */
#include "idl_parser.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace idlc {
namespace {

// kEnd is what Next returns at the end of the source, with empty text; Describe relies on that
// empty text to print "end of file" instead.
enum class TokenKind { kEnd, kIdent, kNumber, kString, kPunct };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;
  SourceLocation where;
};

// A cursor over the source that cannot read past its end.
class Lexer {
 public:
  // Only the view is stored, so the source text must outlive the Lexer.
  explicit Lexer(std::string_view source) : source_(source) {}

  // The first character picks the kind: a letter or underscore starts an identifier, a digit a
  // number, a quote a string, and anything else is a one-character punctuation token, so "::"
  // comes back as two tokens.
  Token Next() {
    SkipBlanks();
    Token token;
    token.where = Here();
    // At the end the token keeps kind kEnd and empty text, and further calls keep returning such a
    // token.
    if (pos_ >= source_.size()) return token;
    char c = source_[pos_];
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      token.kind = TokenKind::kIdent;
      while (pos_ < source_.size() &&
             (std::isalnum(static_cast<unsigned char>(source_[pos_])) || source_[pos_] == '_')) {
        token.text += Advance();
      }
      return token;
    }
    // Numbers never start with a sign or a dot; a leading minus arrives as its own punctuation
    // token, which IdOf and ValueOf put back together.
    if (std::isdigit(static_cast<unsigned char>(c))) {
      token.kind = TokenKind::kNumber;
      // Letters are taken so that hex digits and suffixes such as 0x1F or 10UL stay in one token;
      // a sign is accepted only right after e or E and only when the text does not start with
      // "0x", so 1.5e-3 is one token while 0x1e-2 splits into 0x1e, '-' and 2.
      while (pos_ < source_.size() &&
             (std::isalnum(static_cast<unsigned char>(source_[pos_])) || source_[pos_] == '.' ||
              ((source_[pos_] == '+' || source_[pos_] == '-') && !token.text.empty() &&
               (token.text.back() == 'e' || token.text.back() == 'E') && token.text.rfind("0x", 0) != 0))) {
        token.text += Advance();
      }
      return token;
    }
    // A string must close on the same line; the token text holds the decoded characters without
    // the quotes.
    if (c == '"') {
      token.kind = TokenKind::kString;
      Advance();
      for (;;) {
        if (pos_ >= source_.size() || source_[pos_] == '\n') throw Error(token.where, "unterminated string");
        char d = Advance();
        if (d == '"') break;
        if (d == '\\') {
          if (pos_ >= source_.size()) throw Error(token.where, "unterminated string");
          char e = Advance();
          switch (e) {
            case 'n': token.text += '\n'; break;
            case 't': token.text += '\t'; break;
            case 'r': token.text += '\r'; break;
            // This puts an embedded NUL into the text, which std::string keeps.
            case '0': token.text += '\0'; break;
            case '"': case '\\': case '\'': token.text += e; break;
            // This error points just past the bad escape, while the unterminated cases point at
            // the opening quote.
            default: throw Error(Here(), std::string("unknown escape \\") + e);
          }
          continue;
        }
        token.text += d;
      }
      return token;
    }
    if (c == '#') throw Error(token.where, "preprocessor directives are not supported");
    token.kind = TokenKind::kPunct;
    token.text = std::string(1, Advance());
    return token;
  }

  // The raw text up to (not including) the closing character; used for uuid(...).
  std::string RawUntil(char close, SourceLocation where) {
    std::string text;
    while (pos_ < source_.size() && source_[pos_] != close) {
      if (source_[pos_] == '\n') break;
      text += Advance();
    }
    if (pos_ >= source_.size() || source_[pos_] != close) throw Error(where, "unterminated attribute");
    return text;
  }

  SourceLocation Here() const { return {line_, column_}; }

 private:
  // Columns restart at 1 after each newline and count bytes, so a multibyte UTF-8 character moves
  // the column by more than one.
  char Advance() {
    char c = source_[pos_++];
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
    return c;
  }

  // Loops because whitespace and comments may alternate any number of times; a line comment stops
  // before its newline, which the next pass skips as whitespace.
  void SkipBlanks() {
    for (;;) {
      while (pos_ < source_.size() && std::isspace(static_cast<unsigned char>(source_[pos_]))) Advance();
      if (source_.substr(pos_, 2) == "//") {
        while (pos_ < source_.size() && source_[pos_] != '\n') Advance();
        continue;
      }
      if (source_.substr(pos_, 2) == "/*") {
        SourceLocation start = Here();
        Advance();
        Advance();
        while (pos_ < source_.size() && source_.substr(pos_, 2) != "*/") Advance();
        // Reported at the comment's opening, since the current position is already the end of the
        // source.
        if (pos_ >= source_.size()) throw Error(start, "unterminated comment");
        Advance();
        Advance();
        continue;
      }
      return;
    }
  }

  std::string_view source_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
};

// hasArgs is set for any parenthesized list, even an empty one, so NoArgs rejects "hidden()".
struct Attribute {
  std::string name;
  SourceLocation where;
  std::vector<Token> args;  // tokens inside the parentheses (raw text for uuid)
  bool hasArgs = false;
};

// Whitespace anywhere and one pair of surrounding quotes are dropped, then exactly 8-4-4-4-12 hex
// digits with dashes between the groups must remain. The 32 digits are joined and cut up again:
// for 12345678-9abc-def0-1122-334455667788, data1 is 0x12345678, data2 0x9abc, data3 0xdef0, and
// data4 takes the last 16 digits in pairs, 0x11 through 0x88, so the fourth group lands in
// data4[0] and data4[1].
std::optional<Guid> ParseGuidText(const std::string& raw) {
  std::string hex;
  std::vector<std::size_t> dashes;
  std::string text;
  for (char c : raw) {
    if (!std::isspace(static_cast<unsigned char>(c))) text += c;
  }
  // The size check keeps a lone quote, which is both the first and the last character, from being
  // treated as a pair.
  if (!text.empty() && text.front() == '"' && text.back() == '"' && text.size() >= 2) {
    text = text.substr(1, text.size() - 2);
  }
  // 8-4-4-4-12
  static constexpr std::size_t kGroups[] = {8, 4, 4, 4, 12};
  std::size_t pos = 0;
  for (std::size_t g = 0; g < 5; ++g) {
    for (std::size_t i = 0; i < kGroups[g]; ++i, ++pos) {
      if (pos >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[pos]))) return std::nullopt;
      hex += text[pos];
    }
    if (g < 4) {
      if (pos >= text.size() || text[pos] != '-') return std::nullopt;
      ++pos;
    }
  }
  // Any character after the last group makes the text malformed.
  if (pos != text.size()) return std::nullopt;
  auto part = [&](std::size_t from, std::size_t count) {
    return std::strtoull(hex.substr(from, count).c_str(), nullptr, 16);
  };
  Guid guid;
  guid.data1 = static_cast<std::uint32_t>(part(0, 8));
  guid.data2 = static_cast<std::uint16_t>(part(8, 4));
  guid.data3 = static_cast<std::uint16_t>(part(12, 4));
  for (std::size_t i = 0; i < 8; ++i) guid.data4[i] = static_cast<std::uint8_t>(part(16 + 2 * i, 2));
  return guid;
}

class Parser {
 public:
  // Reads the first token at once, so every method can treat token_ as the current, not yet
  // consumed token.
  Parser(std::string_view source, const std::string& file) : lexer_(source) {
    library_.file = file;
    Advance();
  }

  // Top-level import statements are accepted and their file names dropped. Interfaces and
  // coclasses may also appear outside the library block, and exactly one library block must exist
  // somewhere in the file.
  Library Run() {
    bool sawLibrary = false;
    while (token_.kind != TokenKind::kEnd) {
      if (IsIdent("import")) {
        Advance();
        ExpectKind(TokenKind::kString, "a file name");
        while (IsPunct(",")) {
          Advance();
          ExpectKind(TokenKind::kString, "a file name");
        }
        ExpectPunct(";");
        continue;
      }
      std::vector<Attribute> attrs = ParseAttributes();
      if (IsIdent("library")) {
        if (sawLibrary) throw Error(token_.where, "a second library block");
        sawLibrary = true;
        ParseLibrary(attrs);
      } else if (IsIdent("interface")) {
        ParseInterface(attrs);
      } else if (IsIdent("coclass")) {
        ParseCoclass(attrs);
      } else {
        throw Error(token_.where, "expected library, interface or coclass, found '" + token_.text + "'");
      }
    }
    // At this point lexer_.Here() is the end of the source.
    if (!sawLibrary) throw Error(lexer_.Here(), "no library block");
    // Moving library_ out leaves this Parser with an emptied library, which is why Parse builds a
    // fresh Parser for each call.
    return std::move(library_);
  }

 private:
  void Advance() { token_ = lexer_.Next(); }
  bool IsIdent(std::string_view text) const { return token_.kind == TokenKind::kIdent && token_.text == text; }
  bool IsPunct(std::string_view text) const { return token_.kind == TokenKind::kPunct && token_.text == text; }

  void ExpectPunct(std::string_view text) {
    if (!IsPunct(text)) {
      throw Error(token_.where, "expected '" + std::string(text) + "', found '" + Describe(token_) + "'");
    }
    Advance();
  }

  // Copies the matched token before advancing, so callers get both its text and its location.
  Token ExpectKind(TokenKind kind, const std::string& what) {
    if (token_.kind != kind) throw Error(token_.where, "expected " + what + ", found '" + Describe(token_) + "'");
    Token t = token_;
    Advance();
    return t;
  }

  std::string ExpectIdent(const std::string& what) { return ExpectKind(TokenKind::kIdent, what).text; }

  static std::string Describe(const Token& t) { return t.kind == TokenKind::kEnd ? "end of file" : t.text; }

  // Returns an empty list when no '[' follows. Attributes are comma separated and closed by ']';
  // duplicates are kept here, and for value attributes such as uuid or helpstring the consumers
  // let the later one overwrite the earlier.
  std::vector<Attribute> ParseAttributes() {
    std::vector<Attribute> attrs;
    if (!IsPunct("[")) return attrs;
    Advance();
    for (;;) {
      Attribute attr;
      attr.where = token_.where;
      attr.name = ExpectIdent("an attribute");
      if (IsPunct("(")) {
        attr.hasArgs = true;
        // A GUID would lex as numbers, identifiers and minus signs, so its text is read raw
        // instead; because token_ is '(' the lexer already sits just after it.
        if (attr.name == "uuid") {
          // The lexer is past '(' already only for the token; read the rest raw.
          Token raw;
          raw.kind = TokenKind::kString;
          raw.where = lexer_.Here();
          raw.text = lexer_.RawUntil(')', attr.where);
          attr.args.push_back(raw);
          // After RawUntil the lexer is at ')', so this Advance makes ')' the current token and
          // ExpectPunct then consumes it.
          Advance();  // reads ')'
          ExpectPunct(")");
        } else {
          Advance();
          // depth counts nested parentheses so an inner ')' is kept as an argument; the outer
          // parentheses are not stored, so defaultvalue(-1) gives the two args '-' and '1'.
          int depth = 0;
          while (!(depth == 0 && IsPunct(")"))) {
            if (token_.kind == TokenKind::kEnd) throw Error(attr.where, "unterminated attribute");
            if (IsPunct("(")) ++depth;
            if (IsPunct(")")) --depth;
            attr.args.push_back(token_);
            Advance();
          }
          ExpectPunct(")");
        }
      }
      attrs.push_back(std::move(attr));
      if (IsPunct(",")) {
        Advance();
        continue;
      }
      ExpectPunct("]");
      break;
    }
    return attrs;
  }

  static Guid GuidOf(const Attribute& attr) {
    // A uuid written without parentheses has no args and fails here; the raw path always yields
    // exactly one.
    if (attr.args.size() != 1) throw Error(attr.where, "uuid needs one GUID");
    auto guid = ParseGuidText(attr.args[0].text);
    if (!guid) throw Error(attr.where, "malformed uuid '" + attr.args[0].text + "'");
    return *guid;
  }

  static std::string StringOf(const Attribute& attr) {
    if (attr.args.size() != 1 || attr.args[0].kind != TokenKind::kString) {
      throw Error(attr.where, attr.name + " needs one string");
    }
    return attr.args[0].text;
  }

  // Decimal text is read in base 10, so a leading zero does not make it octal: 010 is ten. A bare
  // "0x" gets a null end and is rejected. Any run of L, l, U and u may follow, as in 10UL; any
  // other leftover, as in 1.5, is an error.
  static std::int64_t IntegerOf(const Token& token) {
    const std::string& t = token.text;
    char* end = nullptr;
    std::int64_t value = 0;
    if (t.rfind("0x", 0) == 0 || t.rfind("0X", 0) == 0) {
      value = static_cast<std::int64_t>(std::strtoull(t.c_str() + 2, &end, 16));
      if (t.size() == 2) end = nullptr;
    } else {
      value = static_cast<std::int64_t>(std::strtoull(t.c_str(), &end, 10));
    }
    std::string_view rest = end ? std::string_view(end) : std::string_view("?");
    // Allow the integer suffixes of C.
    while (!rest.empty() && (rest.front() == 'L' || rest.front() == 'l' || rest.front() == 'U' || rest.front() == 'u')) {
      rest.remove_prefix(1);
    }
    if (!rest.empty()) throw Error(token.where, "malformed integer '" + t + "'");
    return value;
  }

  // id(...): an integer, possibly negative, or one of the standard DISPID names.
  static std::int32_t IdOf(const Attribute& attr) {
    static const std::map<std::string, std::int32_t> kNames = {
        {"DISPID_VALUE", 0}, {"DISPID_UNKNOWN", -1}, {"DISPID_NEWENUM", -4}, {"DISPID_EVALUATE", -5}};
    const auto& a = attr.args;
    if (a.size() == 1 && a[0].kind == TokenKind::kIdent) {
      auto it = kNames.find(a[0].text);
      if (it == kNames.end()) throw Error(attr.where, "unknown DISPID name '" + a[0].text + "'");
      return it->second;
    }
    if (a.size() == 1 && a[0].kind == TokenKind::kNumber) {
      std::int64_t v = IntegerOf(a[0]);
      if (v > 0xFFFFFFFFll) throw Error(attr.where, "id out of range");
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }
    if (a.size() == 2 && a[0].kind == TokenKind::kPunct && a[0].text == "-" && a[1].kind == TokenKind::kNumber) {
      std::int64_t v = IntegerOf(a[1]);
      if (v > 0x80000000ll) throw Error(attr.where, "id out of range");
      return static_cast<std::int32_t>(-v);
    }
    throw Error(attr.where, "id needs an integer");
  }

  // The alternative held by the returned Value records how the default was written: VARIANT_TRUE
  // and VARIANT_FALSE give bool, while TRUE and FALSE give the integers 1 and 0.
  static Value ValueOf(const Attribute& attr) {
    const auto& a = attr.args;
    if (a.size() == 1 && a[0].kind == TokenKind::kString) return a[0].text;
    if (a.size() == 1 && a[0].kind == TokenKind::kIdent) {
      const std::string& n = a[0].text;
      if (n == "VARIANT_TRUE") return true;
      if (n == "VARIANT_FALSE") return false;
      if (n == "TRUE") return std::int64_t{1};
      if (n == "FALSE") return std::int64_t{0};
      throw Error(attr.where, "unknown constant '" + n + "' in defaultvalue");
    }
    bool negative = false;
    std::size_t i = 0;
    if (a.size() == 2 && a[0].kind == TokenKind::kPunct && a[0].text == "-") {
      negative = true;
      i = 1;
    }
    if (a.size() == i + 1 && a[i].kind == TokenKind::kNumber) {
      const std::string& t = a[i].text;
      // A number is a double when it contains '.', 'e' or 'E' and does not start with "0x";
      // otherwise it goes through IntegerOf. So defaultvalue(-2.5) yields the double -2.5 and
      // defaultvalue(-0x10) yields the integer -16.
      bool isFloat = t.rfind("0x", 0) != 0 && t.find_first_of(".eE") != std::string::npos;
      if (isFloat) {
        char* end = nullptr;
        double d = std::strtod(t.c_str(), &end);
        // strtod must consume the whole text, so a suffix such as 1.5f is rejected here even
        // though integers accept their C suffixes.
        if (*end != '\0') throw Error(attr.where, "malformed number '" + t + "'");
        return negative ? -d : d;
      }
      std::int64_t v = IntegerOf(a[i]);
      return negative ? -v : v;
    }
    throw Error(attr.where, "defaultvalue needs a number, a string or VARIANT_TRUE/VARIANT_FALSE");
  }

  static void NoArgs(const Attribute& attr) {
    if (attr.hasArgs) throw Error(attr.where, "attribute '" + attr.name + "' takes no value");
  }

  // Entered with token_ on the library keyword, whose position becomes library_.where. The
  // attributes are checked only after the name is read, and a library without a uuid is rejected.
  void ParseLibrary(const std::vector<Attribute>& attrs) {
    library_.where = token_.where;
    Advance();
    library_.name = ExpectIdent("the library name");
    for (const auto& attr : attrs) {
      if (attr.name == "uuid") {
        library_.uuid = GuidOf(attr);
      } else if (attr.name == "version") {
        if (attr.args.size() != 1 || attr.args[0].kind != TokenKind::kNumber) {
          throw Error(attr.where, "version needs major.minor");
        }
        // The lexer keeps digits and dots together, so version(1.2) arrives as the single number
        // token "1.2"; without a dot the minor version is 0.
        const std::string& v = attr.args[0].text;
        auto dot = v.find('.');
        std::string major = v.substr(0, dot);
        std::string minor = dot == std::string::npos ? "0" : v.substr(dot + 1);
        auto digits = [](const std::string& s) {
          // Allowing at most five digits keeps stoul in range before the 0xFFFF check: 2.15 gives
          // major 2 and minor 15, while 1.2.3 fails because its minor part "2.3" contains a dot.
          return !s.empty() && s.size() <= 5 && s.find_first_not_of("0123456789") == std::string::npos;
        };
        if (!digits(major) || !digits(minor) || std::stoul(major) > 0xFFFF || std::stoul(minor) > 0xFFFF) {
          throw Error(attr.where, "malformed version '" + v + "'");
        }
        library_.major = static_cast<std::uint16_t>(std::stoul(major));
        library_.minor = static_cast<std::uint16_t>(std::stoul(minor));
      } else if (attr.name == "helpstring") {
        library_.helpstring = StringOf(attr);
      } else if (attr.name == "lcid") {
        if (attr.args.size() != 1 || attr.args[0].kind != TokenKind::kNumber) throw Error(attr.where, "lcid needs a number");
        // IntegerOf accepts hex and C suffixes here; only the low 32 bits of the value are kept.
        library_.lcid = static_cast<std::uint32_t>(IntegerOf(attr.args[0]));
      } else {
        throw Error(attr.where, "unsupported library attribute '" + attr.name + "'");
      }
    }
    if (!library_.uuid) throw Error(library_.where, "library '" + library_.name + "' has no uuid");
    ExpectPunct("{");
    while (!IsPunct("}")) {
      if (token_.kind == TokenKind::kEnd) throw Error(library_.where, "unterminated library block");
      // The whole importlib("name"); statement is read before its name is checked.
      if (IsIdent("importlib")) {
        SourceLocation where = token_.where;
        Advance();
        ExpectPunct("(");
        std::string name = ExpectKind(TokenKind::kString, "a type library name").text;
        ExpectPunct(")");
        ExpectPunct(";");
        // IUnknown and IDispatch are built into the platform; nothing else can be imported.
        if (name != "stdole2.tlb" && name != "stdole32.tlb") {
          throw Error(where, "importlib of '" + name + "' is not supported");
        }
        continue;
      }
      std::vector<Attribute> inner = ParseAttributes();
      if (IsIdent("interface")) {
        ParseInterface(inner);
      } else if (IsIdent("coclass")) {
        ParseCoclass(inner);
      } else {
        throw Error(token_.where, "expected interface or coclass, found '" + Describe(token_) + "'");
      }
    }
    // Consumes the closing brace; a semicolon after it is optional.
    Advance();
    if (IsPunct(";")) Advance();
  }

  // Linear search by name; -1 when the name has not been seen yet.
  int FindInterface(const std::string& name) const {
    for (std::size_t i = 0; i < library_.interfaces.size(); ++i) {
      if (library_.interfaces[i].name == name) return static_cast<int>(i);
    }
    return -1;
  }

  // The name claims a slot on first sight, so a forward declaration and the later definition share
  // one index and the definition keeps the slot's earlier position in library_.interfaces.
  void ParseInterface(const std::vector<Attribute>& attrs) {
    SourceLocation where = token_.where;
    Advance();
    std::string name = ExpectIdent("the interface name");
    int index = FindInterface(name);
    if (index < 0) {
      Interface decl;
      decl.name = name;
      decl.where = where;
      library_.interfaces.push_back(std::move(decl));
      index = static_cast<int>(library_.interfaces.size()) - 1;
    }
    // A forward declaration only reserves the slot: it takes no attributes, adds nothing to
    // library_.order, and may be repeated.
    if (IsPunct(";")) {
      if (!attrs.empty()) throw Error(where, "attributes on a forward declaration");
      Advance();
      return;
    }
    Interface& itf = library_.interfaces[static_cast<std::size_t>(index)];
    if (itf.defined) throw Error(where, "interface '" + name + "' is defined twice");
    itf.defined = true;
    // The location moves from the first mention to the definition.
    itf.where = where;
    for (const auto& attr : attrs) {
      if (attr.name == "uuid") {
        itf.uuid = GuidOf(attr);
      } else if (attr.name == "helpstring") {
        itf.helpstring = StringOf(attr);
      } else if (attr.name == "hidden") {
        NoArgs(attr);
        itf.hidden = true;
      } else if (attr.name == "restricted") {
        NoArgs(attr);
        itf.restricted = true;
      } else if (attr.name == "nonextensible") {
        NoArgs(attr);
        itf.nonextensible = true;
      } else if (attr.name == "dual" || attr.name == "oleautomation" || attr.name == "object" ||
                 attr.name == "odl") {
        // These are accepted as plain flags and not recorded in the model.
        NoArgs(attr);
      } else if (attr.name == "pointer_default") {
        // Marshalling detail of MIDL; nothing to record.
      } else {
        throw Error(attr.where, "unsupported interface attribute '" + attr.name + "'");
      }
    }
    if (!itf.uuid) throw Error(where, "interface '" + name + "' has no uuid");
    ExpectPunct(":");
    // The base is stored as written; baseIndex and dispatch are not set here.
    itf.base = ExpectIdent("the base interface");
    ExpectPunct("{");
    while (!IsPunct("}")) {
      if (token_.kind == TokenKind::kEnd) throw Error(where, "unterminated interface '" + name + "'");
      library_.interfaces[static_cast<std::size_t>(index)].methods.push_back(ParseMethod());
    }
    Advance();
    if (IsPunct(";")) Advance();
    // Added after the body, so library_.order follows where definitions end, not where names were
    // first mentioned.
    library_.order.push_back({true, index});
  }

  // At most one accessor attribute is allowed, and because kinds counts each occurrence, even
  // propget written twice is rejected; id, helpstring, hidden and restricted simply overwrite when
  // repeated.
  Method ParseMethod() {
    std::vector<Attribute> attrs = ParseAttributes();
    Method m;
    m.where = token_.where;
    int kinds = 0;
    for (const auto& attr : attrs) {
      if (attr.name == "id") {
        m.explicitId = IdOf(attr);
      } else if (attr.name == "propget") {
        NoArgs(attr);
        m.accessor = Accessor::kGet;
        ++kinds;
      } else if (attr.name == "propput") {
        NoArgs(attr);
        m.accessor = Accessor::kPut;
        ++kinds;
      } else if (attr.name == "propputref") {
        NoArgs(attr);
        m.accessor = Accessor::kPutRef;
        ++kinds;
      } else if (attr.name == "helpstring") {
        m.helpstring = StringOf(attr);
      } else if (attr.name == "hidden") {
        NoArgs(attr);
        m.hidden = true;
      } else if (attr.name == "restricted") {
        NoArgs(attr);
        m.restricted = true;
      } else {
        throw Error(attr.where, "unsupported method attribute '" + attr.name + "'");
      }
    }
    if (kinds > 1) throw Error(m.where, "a member can be only one of propget, propput and propputref");
    m.result = ParseType();
    m.name = ExpectIdent("the member name");
    ExpectPunct("(");
    // A list starting with void is taken as the empty-list marker, so void must be followed
    // directly by ')'; a first parameter of type void* is therefore rejected.
    if (IsIdent("void")) {
      Advance();
      if (!IsPunct(")")) throw Error(token_.where, "void must be the only parameter");
    }
    while (!IsPunct(")")) {
      Param p;
      std::vector<Attribute> pattrs = ParseAttributes();
      p.where = token_.where;
      // Direction and retval flags are stored as written; nothing here checks how they combine or
      // whether a defaultvalue fits the type.
      for (const auto& attr : pattrs) {
        if (attr.name == "in") {
          NoArgs(attr);
          p.in = true;
        } else if (attr.name == "out") {
          NoArgs(attr);
          p.out = true;
        } else if (attr.name == "retval") {
          NoArgs(attr);
          p.retval = true;
        } else if (attr.name == "optional") {
          NoArgs(attr);
          p.optional = true;
        } else if (attr.name == "defaultvalue") {
          p.defaultValue = ValueOf(attr);
        } else {
          throw Error(attr.where, "unsupported parameter attribute '" + attr.name + "'");
        }
      }
      p.type = ParseType();
      p.name = ExpectIdent("the parameter name");
      m.params.push_back(std::move(p));
      if (IsPunct(",")) {
        Advance();
        // A trailing comma before ')' is rejected.
        if (IsPunct(")")) throw Error(token_.where, "expected a parameter");
        continue;
      }
      if (!IsPunct(")")) throw Error(token_.where, "expected ',' or ')', found '" + Describe(token_) + "'");
    }
    // Consumes ')' and then requires the ';' that ends the member.
    Advance();
    ExpectPunct(";");
    return m;
  }

  // A leading const is skipped and not recorded. signed and unsigned join the next integer
  // keyword, take int when none follows, and signed is then dropped: "unsigned" gives "unsigned
  // int", "signed long" gives "long", a bare "signed" gives "int", and "long long" becomes
  // "hyper".
  TypeRef ParseType() {
    TypeRef t;
    t.where = token_.where;
    if (IsIdent("const")) Advance();
    std::string first = ExpectIdent("a type");
    if (first == "unsigned" || first == "signed") {
      if (token_.kind == TokenKind::kIdent &&
          (IsIdent("long") || IsIdent("int") || IsIdent("short") || IsIdent("char") || IsIdent("hyper") ||
           IsIdent("__int64"))) {
        first += " " + token_.text;
        Advance();
      } else {
        first += " int";
      }
      if (first.rfind("signed ", 0) == 0) first = first.substr(7);
    } else if (first == "long" && IsIdent("long")) {
      Advance();
      first = "hyper";
    }
    t.base = first;
    // The element type is parsed recursively but only its base name is kept, so
    // SAFEARRAY(IDispatch*) stores the element "IDispatch" and drops the pointer; pointer elements
    // of any other type are rejected.
    if (first == "SAFEARRAY") {
      ExpectPunct("(");
      TypeRef element = ParseType();
      if (element.pointers != 0 && element.base != "IDispatch" && element.base != "IUnknown") {
        throw Error(element.where, "SAFEARRAY of pointers is not supported");
      }
      t.element = element.base;
      ExpectPunct(")");
    }
    // Stars after the type are counted, also after SAFEARRAY(...): BSTR* has pointers 1, and
    // SAFEARRAY(BSTR)* has base SAFEARRAY, element BSTR and pointers 1.
    while (IsPunct("*")) {
      ++t.pointers;
      Advance();
    }
    return t;
  }

  // Coclass attributes are checked right after the name and a uuid is required. Each member must
  // read "interface Name;" with optional default and source attributes; the names are stored
  // unresolved and interfaceIndex stays -1 here.
  void ParseCoclass(const std::vector<Attribute>& attrs) {
    Coclass c;
    c.where = token_.where;
    Advance();
    c.name = ExpectIdent("the coclass name");
    for (const auto& attr : attrs) {
      if (attr.name == "uuid") {
        c.uuid = GuidOf(attr);
      } else if (attr.name == "helpstring") {
        c.helpstring = StringOf(attr);
      } else if (attr.name == "noncreatable") {
        NoArgs(attr);
        c.noncreatable = true;
      } else if (attr.name == "hidden") {
        NoArgs(attr);
        c.hidden = true;
      } else {
        throw Error(attr.where, "unsupported coclass attribute '" + attr.name + "'");
      }
    }
    if (!c.uuid) throw Error(c.where, "coclass '" + c.name + "' has no uuid");
    ExpectPunct("{");
    while (!IsPunct("}")) {
      if (token_.kind == TokenKind::kEnd) throw Error(c.where, "unterminated coclass '" + c.name + "'");
      std::vector<Attribute> mattrs = ParseAttributes();
      CoclassMember member;
      member.where = token_.where;
      if (!IsIdent("interface")) throw Error(token_.where, "expected interface, found '" + Describe(token_) + "'");
      Advance();
      member.name = ExpectIdent("an interface name");
      for (const auto& attr : mattrs) {
        if (attr.name == "default") {
          NoArgs(attr);
          member.isDefault = true;
        } else if (attr.name == "source") {
          NoArgs(attr);
          member.source = true;
        } else {
          throw Error(attr.where, "unsupported coclass member attribute '" + attr.name + "'");
        }
      }
      ExpectPunct(";");
      c.members.push_back(std::move(member));
    }
    Advance();
    if (IsPunct(";")) Advance();
    // Duplicates are caught only after the whole body is read, and the error points at the start
    // of the second definition.
    for (const auto& other : library_.coclasses) {
      if (other.name == c.name) throw Error(c.where, "coclass '" + c.name + "' is defined twice");
    }
    library_.coclasses.push_back(std::move(c));
    // The new coclass is the last element, so its index is the size minus one.
    library_.order.push_back({false, static_cast<int>(library_.coclasses.size()) - 1});
  }

  // Declared before token_ and library_, so it is constructed first and the constructor body can
  // already read from it.
  Lexer lexer_;
  // The single lookahead token; every Is and Expect helper looks only at it.
  Token token_;
  Library library_;
};

}  // namespace

// A fresh Parser per call, since Run moves its library out.
Library Parse(std::string_view source, const std::string& file) { return Parser(source, file).Run(); }

}  // namespace idlc
