/*
 * Runs a small script language against late-bound COM objects. Tokens splits the UTF-8 text into
 * names, texts, numbers and punctuation, and always ends with an End token. Parser builds
 * Statement and Expr trees from those tokens by recursive descent. Runner then walks the trees,
 * keeping variables by lowercased name, the loop depth used to indent the trace, and the messages
 * that Message shows. RunScript parses the whole script before running any of it, so a syntax
 * error on any line throws before a single object is created. FencedBlockAfter pulls a code block
 * out of Markdown.
 */
#include "script_runner.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "foundation/zn1cutils/encoding.h"
#include "platform/objbase.h"
#include "platform/oleauto.h"
#include "support/late_bound_host.h"

namespace demo {
namespace {

using ztest::CallResult;
using ztest::LateBoundObject;

// ---- Tokens ----------------------------------------------------------------

enum class Kind { Name, Text, Number, Punct, End };

struct Token {
  Kind kind = Kind::End;
  std::string text;  // a name as written, a text's value, a number, a punctuation mark
  int line = 0;
  std::size_t begin = 0;  // the token's place in the script
  std::size_t end = 0;
};

// Bytes with the high bit set count as name characters, so UTF-8 Cyrillic words, and mixed ones
// like COMОбъект, lex as one Name token.
bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80) != 0; }

// Line numbers rise on each newline seen while skipping whitespace. A "//" comment stops at its
// newline without consuming it, so that newline is still counted.
std::vector<Token> Tokens(const std::string& s) {
  std::vector<Token> tokens;
  int line = 1;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') ++line;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    Token t;
    t.line = line;
    t.begin = i;
    if (c == '"') {
      t.kind = Kind::Text;
      for (++i;; ++i) {
        if (i >= s.size()) throw ScriptError("line " + std::to_string(line) + ": the text has no closing quote");
        if (s[i] == '"') {
          // Inside a text, a doubled quote yields one quote, so "a""b" gives the value a"b.
          if (i + 1 < s.size() && s[i + 1] == '"') {  // "" stands for one quote
            t.text += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        t.text += s[i];
      }
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      // Digits and dots are taken together, so 2.5 is one Number token; Eval later decides between
      // int and double by whether a dot is present.
      t.kind = Kind::Number;
      while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) t.text += s[i++];
    } else if (NameChar(c)) {
      t.kind = Kind::Name;
      while (i < s.size() && NameChar(s[i])) t.text += s[i++];
    } else {
      t.kind = Kind::Punct;
      t.text = std::string(1, c);
      ++i;
    }
    t.end = i;
    tokens.push_back(t);
  }
  // The End sentinel carries the last line number and sits at the script's length, so Peek is
  // always valid and errors at the end can name "the end".
  Token end;
  end.line = line;
  end.begin = end.end = s.size();
  tokens.push_back(end);
  return tokens;
}

// Lowers byte by byte with std::tolower, so it folds single-byte letters and gives no case folding
// across a multi-byte UTF-8 letter.
std::string Lower(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// A keyword in either language; English ones ignore letter case.
bool Is(const Token& t, const char* english, const char* russian) {
  // The English spelling is compared after lowering both sides, and the Russian spelling is
  // compared exactly as written.
  return t.kind == Kind::Name && (Lower(t.text) == Lower(english) || t.text == russian);
}

// ---- Syntax ----------------------------------------------------------------

struct Expr {
  // Bool stores "1" for true and an empty name for false, and Eval reads it back by testing for
  // emptiness.
  enum class Type { Text, Number, Bool, Variable, Member, NewObject, Message, Plus } type;
  std::string name;  // a variable's or member's name, a text, a number
  bool call = false;  // a member written with parentheses
  // For Member, parts[0] is the object and the call arguments follow; NewObject and Message hold
  // one part; Plus holds its left and right operands.
  std::vector<std::unique_ptr<Expr>> parts;  // the object first, then the arguments
  int line = 0;
};

struct Statement {
  enum class Type { Assign, Call, ForEach } type;
  std::unique_ptr<Expr> target;  // Assign: a variable or a property
  std::unique_ptr<Expr> value;   // Assign: the value; Call: the call; ForEach: the collection
  std::string variable;          // ForEach
  std::vector<Statement> body;   // ForEach
  std::string text;              // as written
  std::string end;               // ForEach: its closing keyword as written
  int line = 0;
};

// Member access and calls bind tighter than "+", and "+" groups to the left, so a + b.C() + c
// parses as Plus(Plus(a, Member C of b), c).
class Parser {
 public:
  Parser(const std::string& script) : script_(script), tokens_(Tokens(script)) {}

  // Inside a loop, the block stops before EndDo without consuming it, so One can check for it and
  // take it. Stray ";" tokens are skipped, so empty statements are allowed.
  std::vector<Statement> Block(bool inLoop) {
    std::vector<Statement> statements;
    while (Peek().kind != Kind::End && !(inLoop && Is(Peek(), "EndDo", "КонецЦикла"))) {
      if (Peek().kind == Kind::Punct && Peek().text == ";") {
        ++pos_;
        continue;
      }
      statements.push_back(One());
    }
    return statements;
  }

 private:
  const Token& Peek() const { return tokens_[pos_]; }
  // Never advances past the End sentinel, so repeated Takes at the end keep returning End instead
  // of running off the vector.
  const Token& Take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
  [[noreturn]] void Fail(const std::string& what) const {
    throw ScriptError("line " + std::to_string(Peek().line) + ": " + what + " expected before \"" +
                      (Peek().kind == Kind::End ? std::string("the end") : Peek().text) + "\"");
  }
  void Expect(const char* punct) {
    if (Peek().kind != Kind::Punct || Peek().text != punct) Fail(std::string("\"") + punct + "\"");
    ++pos_;
  }
  // Copies the source between the first token's start and the last token's end. It is called
  // before the ending ";" is consumed, so the trace shows statements without it.
  std::string Text(std::size_t from, std::size_t to) const {
    return script_.substr(tokens_[from].begin, tokens_[to - 1].end - tokens_[from].begin);
  }

  // "If Api Then" shows the checks at work: If lexes as a variable, the next token is not "=", and
  // a bare variable is not a call, so parsing fails on that line.
  Statement One() {
    Statement s;
    const std::size_t first = pos_;
    s.line = Peek().line;
    if (Is(Peek(), "For", "Для")) {
      ++pos_;
      if (!Is(Take(), "Each", "Каждого")) Fail("\"Each\"");
      if (Peek().kind != Kind::Name) Fail("a variable");
      s.type = Statement::Type::ForEach;
      s.variable = Lower(Take().text);
      if (!Is(Take(), "In", "Из")) Fail("\"In\"");
      s.value = Expression();
      if (!Is(Take(), "Do", "Цикл")) Fail("\"Do\"");
      // The header text is captured before the body is parsed, so the trace prints only "For Each
      // ... Do" for the loop line.
      s.text = Text(first, pos_);
      s.body = Block(true);
      if (!Is(Peek(), "EndDo", "КонецЦикла")) Fail("\"EndDo\"");
      s.end = Take().text;
      return s;
    }
    std::unique_ptr<Expr> left = Expression();
    if (Peek().kind == Kind::Punct && Peek().text == "=") {
      ++pos_;
      // Only a plain variable or a property without parentheses can be assigned; a.B() = 1 is
      // rejected here.
      if (left->type != Expr::Type::Variable && !(left->type == Expr::Type::Member && !left->call))
        Fail("a variable or a property before \"=\"");
      s.type = Statement::Type::Assign;
      s.target = std::move(left);
      s.value = Expression();
    } else {
      // A bare statement must be a member (a call or a property get, whose value is still traced)
      // or Message. A lone variable or literal fails.
      if (left->type != Expr::Type::Member && left->type != Expr::Type::Message) Fail("a call");
      s.type = Statement::Type::Call;
      s.value = std::move(left);
    }
    s.text = Text(first, pos_);
    // The ";" can be left out only before the end of the script or before EndDo.
    if (Peek().kind != Kind::End && !Is(Peek(), "EndDo", "КонецЦикла")) Expect(";");
    return s;
  }

  std::unique_ptr<Expr> Expression() {
    std::unique_ptr<Expr> left = Postfix();
    while (Peek().kind == Kind::Punct && Peek().text == "+") {
      auto plus = std::make_unique<Expr>();
      plus->type = Expr::Type::Plus;
      plus->line = Take().line;
      plus->parts.push_back(std::move(left));
      plus->parts.push_back(Postfix());
      left = std::move(plus);
    }
    return left;
  }

  std::vector<std::unique_ptr<Expr>> Arguments() {
    std::vector<std::unique_ptr<Expr>> args;
    Expect("(");
    // An empty "()" gives no arguments, while a trailing comma as in f(a,) fails in Primary with
    // "a value expected".
    if (Peek().kind == Kind::Punct && Peek().text == ")") {
      ++pos_;
      return args;
    }
    for (;;) {
      args.push_back(Expression());
      if (Peek().kind == Kind::Punct && Peek().text == ",") {
        ++pos_;
        continue;
      }
      Expect(")");
      return args;
    }
  }

  // Each ".Name" wraps the expression built so far, so A.B.C() becomes a call of C on the property
  // B of A.
  std::unique_ptr<Expr> Postfix() {
    std::unique_ptr<Expr> e = Primary();
    while (Peek().kind == Kind::Punct && Peek().text == ".") {
      ++pos_;
      if (Peek().kind != Kind::Name) Fail("a member name");
      auto member = std::make_unique<Expr>();
      member->type = Expr::Type::Member;
      member->line = Peek().line;
      member->name = Take().text;
      member->parts.push_back(std::move(e));
      if (Peek().kind == Kind::Punct && Peek().text == "(") {
        member->call = true;
        for (auto& arg : Arguments()) member->parts.push_back(std::move(arg));
      }
      e = std::move(member);
    }
    return e;
  }

  // Keywords are tested before plain names, so True, New or Message can never be used as variable
  // names.
  std::unique_ptr<Expr> Primary() {
    auto e = std::make_unique<Expr>();
    e->line = Peek().line;
    const Token& t = Peek();
    if (t.kind == Kind::Text || t.kind == Kind::Number) {
      e->type = t.kind == Kind::Text ? Expr::Type::Text : Expr::Type::Number;
      e->name = Take().text;
    } else if (Is(t, "True", "Истина") || Is(t, "False", "Ложь")) {
      e->type = Expr::Type::Bool;
      e->name = Is(t, "True", "Истина") ? "1" : "";
      ++pos_;
    } else if (Is(t, "New", "Новый")) {
      ++pos_;
      if (!Is(Take(), "COMObject", "COMОбъект")) Fail("\"COMObject\"");
      e->type = Expr::Type::NewObject;
      e->parts = Arguments();
      // New COMObject takes exactly one argument, the ProgID, and Message below likewise takes
      // exactly one value.
      if (e->parts.size() != 1) Fail("one ProgID");
    } else if (Is(t, "Message", "Сообщить")) {
      ++pos_;
      e->type = Expr::Type::Message;
      e->parts = Arguments();
      if (e->parts.size() != 1) Fail("one value to show");
    } else if (t.kind == Kind::Name) {
      e->type = Expr::Type::Variable;
      e->name = Take().text;
    } else {
      Fail("a value");
    }
    return e;
  }

  const std::string& script_;
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
};

// ---- Running ---------------------------------------------------------------

std::u16string U16(const std::string& text) { return zn1cutils::utf8_to_utf16(text); }
std::string U8(const std::u16string& text) { return zn1cutils::utf16_to_utf8(text); }

bool IsNumber(const VARIANT& v) {
  switch (v.vt) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
    case VT_R4: case VT_R8:
      return true;
    default:
      return false;
  }
}

// Converts any numeric VARIANT to double; if the conversion fails, the result is 0 rather than an
// error.
double NumberOf(const VARIANT& v) {
  ATL::CComVariant copy;
  if (FAILED(VariantChangeType(&copy, &v, 0, VT_R8))) return 0;
  return copy.dblVal;
}

// A value as the host's Message shows it.
std::string Show(const VARIANT& v) {
  switch (v.vt) {
    case VT_EMPTY: case VT_NULL: return "";
    case VT_BSTR: return v.bstrVal ? U8(std::u16string(v.bstrVal, SysStringLen(v.bstrVal))) : "";
    case VT_BOOL: return v.boolVal ? "Yes" : "No";
    case VT_DISPATCH: case VT_UNKNOWN: return "COMObject";
    // Dates show as day.month.year hour:minutes:seconds, so 1 March 2024 09:05:00 gives
    // "01.03.2024 9:05:00". The return code of the conversion is ignored, and the zeroed
    // SYSTEMTIME is shown if it fails.
    case VT_DATE: {
      SYSTEMTIME t{};
      VariantTimeToSystemTime(v.date, &t);
      char text[64];
      std::snprintf(text, sizeof text, "%02u.%02u.%04u %u:%02u:%02u", t.wDay, t.wMonth, t.wYear, t.wHour,
                    t.wMinute, t.wSecond);
      return text;
    }
    default:
      if (IsNumber(v)) {
        char text[32];
        // Fifteen significant digits trim float noise, so 3 shows as "3" and 0.1 + 0.2 shows as
        // "0.3".
        std::snprintf(text, sizeof text, "%.15g", NumberOf(v));
        return text;
      }
      // Any other type is shown by its number; VT_CY, for example, gives "<VARTYPE 6>".
      return "<VARTYPE " + std::to_string(v.vt) + ">";
  }
}

// Holds the trace function by reference, so a Runner must not outlive the function passed to it,
// as RunScript ensures by keeping both within one call.
class Runner {
 public:
  explicit Runner(const std::function<void(const std::string&, const std::string*)>& trace) : trace_(trace) {}

  void Block(const std::vector<Statement>& statements) {
    for (const Statement& s : statements) One(s);
  }

  ScriptRun run;

 private:
  [[noreturn]] static void Fail(int line, const std::string& what) {
    throw ScriptError("line " + std::to_string(line) + ": " + what);
  }

  // Statements inside a loop are indented by its depth, as they are written.
  void Show(const std::string& statement, const VARIANT* value) {
    if (!trace_) return;
    const std::string text = value ? demo::Show(*value) : std::string();
    // Each loop level adds four spaces, so a statement one loop deep is traced with four leading
    // spaces.
    trace_(std::string(4 * depth_, ' ') + statement, value ? &text : nullptr);
  }
  void Show(const Statement& s, const VARIANT* value) { Show(s.text, value); }

  void One(const Statement& s) {
    switch (s.type) {
      case Statement::Type::Assign: {
        ATL::CComVariant value = Eval(*s.value);
        if (s.target->type == Expr::Type::Variable) {
          // Variables are stored under their lowercased name, matching the lookup in Eval, so Box
          // and box are the same variable.
          variables_[Lower(s.target->name)] = value;
          Show(s, &value);
        } else {
          const LateBoundObject object = ObjectOf(*s.target->parts[0]);
          Check(object.Put(U16(s.target->name), ztest::Arg(value)), *s.target);
          Show(s, nullptr);
        }
        return;
      }
      case Statement::Type::Call: {
        ATL::CComVariant value = Eval(*s.value);
        // Message evaluates to empty, so the call's traced value is replaced with the text just
        // appended to run.messages.
        if (s.value->type == Expr::Type::Message) value = U16(run.messages.back()).c_str();
        Show(s, value.vt == VT_EMPTY ? nullptr : &value);
        return;
      }
      case Statement::Type::ForEach: {
        Show(s, nullptr);
        const LateBoundObject collection = ObjectOf(*s.value);
        // The collection is asked for its enumerator through the DISPID_NEWENUM property get. The
        // result must be an IUnknown or IDispatch that answers to IEnumVARIANT.
        const CallResult items = collection.Invoke(DISPID_NEWENUM, DISPATCH_PROPERTYGET, {});
        Check(items, *s.value);
        if (items.value.vt != VT_UNKNOWN && items.value.vt != VT_DISPATCH) Fail(s.line, "no items to go through");
        ATL::CComPtr<IEnumVARIANT> each;
        if (FAILED(items.value.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&each))))
          Fail(s.line, "no items to go through");
        // The body runs one level deeper for the trace, while the closing keyword is traced back
        // at the loop's own depth.
        ++depth_;
        for (;;) {
          ATL::CComVariant item;
          ULONG fetched = 0;
          // Items are fetched one at a time; S_FALSE, a failure, or a fetch of zero items ends the
          // loop.
          if (each->Next(1, &item, &fetched) != S_OK || fetched != 1) break;
          // The loop variable is overwritten with each item and keeps the last one after the loop.
          variables_[s.variable] = item;
          Block(s.body);
        }
        --depth_;
        Show(s.end, nullptr);
        return;
      }
    }
  }

  void Check(const CallResult& result, const Expr& e) {
    if (result.ok()) return;
    // What the host shows: the description, else the HRESULT.
    char hr[16];
    // When the host gives no description, the HRESULT is shown in hex, so E_FAIL appears as
    // "0x80004005" after the member's name.
    std::snprintf(hr, sizeof hr, "0x%08X", static_cast<unsigned>(result.error()));
    Fail(e.line, e.name + ": " + (result.description.empty() ? std::string(hr) : U8(result.description)));
  }

  LateBoundObject ObjectOf(const Expr& e) {
    ATL::CComVariant value = Eval(e);
    // A text, a number, an empty value, or a null dispatch pointer all fail here, with the line of
    // the expression that produced them.
    if (value.vt != VT_DISPATCH || value.pdispVal == nullptr) Fail(e.line, "an object was expected");
    return LateBoundObject(value.pdispVal);
  }

  ATL::CComVariant Eval(const Expr& e) {
    switch (e.type) {
      case Expr::Type::Text:
        return ATL::CComVariant(U16(e.name).c_str());
      case Expr::Type::Number: {
        // A number without a dot becomes an int, so 17 becomes VT_I4; 2.5 becomes a double.
        if (e.name.find('.') == std::string::npos) return ATL::CComVariant(static_cast<int>(std::stol(e.name)));
        return ATL::CComVariant(std::stod(e.name));
      }
      case Expr::Type::Bool:
        return ATL::CComVariant(!e.name.empty());
      case Expr::Type::Variable: {
        const auto it = variables_.find(Lower(e.name));
        if (it == variables_.end()) Fail(e.line, "the variable " + e.name + " is not defined");
        return it->second;
      }
      case Expr::Type::NewObject: {
        const ATL::CComVariant progId = Eval(*e.parts[0]);
        LateBoundObject object;
        // The ProgID is passed through Show, so any value is turned into text before the object is
        // created.
        const HRESULT hr = LateBoundObject::TryCreate(U16(demo::Show(progId)), &object);
        if (FAILED(hr)) Fail(e.line, "cannot create the object " + demo::Show(progId));
        return ATL::CComVariant(object.get());
      }
      case Expr::Type::Message: {
        const ATL::CComVariant value = Eval(*e.parts[0]);
        run.messages.push_back(demo::Show(value));
        return {};
      }
      case Expr::Type::Plus: {
        const ATL::CComVariant left = Eval(*e.parts[0]);
        const ATL::CComVariant right = Eval(*e.parts[1]);
        // Only two numeric operands are added as doubles. Anything else joins the shown texts, so
        // 1 + "a" gives "1a", and True + 1 gives "Yes1" because Bool is not numeric.
        if (IsNumber(left) && IsNumber(right)) return ATL::CComVariant(NumberOf(left) + NumberOf(right));
        return ATL::CComVariant(U16(demo::Show(left) + demo::Show(right)).c_str());
      }
      case Expr::Type::Member: {
        const LateBoundObject object = ObjectOf(*e.parts[0]);
        std::vector<ztest::Arg> args;
        for (std::size_t i = 1; i < e.parts.size(); ++i) args.emplace_back(Eval(*e.parts[i]));
        // A member written with parentheses is invoked as a method with its evaluated arguments;
        // without them it is a property get.
        const CallResult result = e.call ? object.Call(U16(e.name), args) : object.Get(U16(e.name));
        Check(result, e);
        return result.value;
      }
    }
    return {};
  }

  const std::function<void(const std::string&, const std::string*)>& trace_;
  std::map<std::string, ATL::CComVariant> variables_;
  std::size_t depth_ = 0;
};

}  // namespace

ScriptRun RunScript(const std::string& script,
                    const std::function<void(const std::string& statement, const std::string* result)>& trace) {
  Parser parser(script);
  const std::vector<Statement> statements = parser.Block(false);
  Runner runner(trace);
  runner.Block(statements);
  return std::move(runner.run);
}

// Takes the first fence that follows the marker. The returned body keeps its final newline, so a
// block holding the single line "a" gives "a\n".
std::string FencedBlockAfter(const std::string& markdown, const std::string& marker) {
  const std::size_t at = markdown.find(marker);
  if (at == std::string::npos) return {};
  const std::size_t open = markdown.find("\n```", at);
  if (open == std::string::npos) return {};
  const std::size_t body = markdown.find('\n', open + 1);
  const std::size_t close = markdown.find("\n```", body);
  if (body == std::string::npos || close == std::string::npos) return {};
  return markdown.substr(body + 1, close - body);
}

}  // namespace demo
