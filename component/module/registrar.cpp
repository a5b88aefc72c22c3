/*
 * Parses a registry script and applies it to the registry, either writing its keys or removing
 * them. A CRegObject collects %NAME% replacements through AddReplacement, which must come before a
 * run. Run substitutes them over the whole text, then Parser, reading tokens from Lexer, builds a
 * tree of RootBlock and Entry values for the whole script. Only after that do RegisterEntries or
 * UnregisterEntries walk the tree. The process-wide per-user flag sends classes-root blocks under
 * HKEY_CURRENT_USER\Software\Classes.
 */
#include "component/module/registrar.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "foundation/zn1cutils/encoding.h"
#include "platform/com_error.h"
#include "platform/resources.h"
#include "platform/wide.h"
#include "platform/winreg.h"

namespace ATL {
namespace {

// Shared by every CRegObject in the process; Run reads it once before writing, so all blocks of
// one script follow the same setting.
std::atomic<bool> per_user_registration{false};

// Folds ASCII letters only, so keywords and replacement names match without regard to case only
// within A-Z.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

std::u16string UpperText(std::u16string_view text) {
  std::u16string upper(text);
  for (auto& c : upper) c = Upper(c);
  return upper;
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

struct Token {
  std::u16string text;
  bool quoted = false;

  // A quoted token never matches a keyword, so 'NoRemove' or '{' in quotes is read as an ordinary
  // key name.
  bool Is(std::u16string_view word) const { return !quoted && UpperText(text) == UpperText(word); }
};

// Tokens are separated by white space; a quoted token runs to its closing
// quote, a doubled quote inside standing for one.
class Lexer {
 public:
  explicit Lexer(std::u16string_view text) : text_(text) {}

  // False at the end of the text; a quote left open is an error.
  bool Next(Token& token, bool& error) {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    // Running out of text between tokens is a clean end and leaves error untouched; only an open
    // quote sets it.
    if (pos_ >= text_.size()) return false;
    token = Token{};
    if (text_[pos_] == u'\'') {
      token.quoted = true;
      for (++pos_;; ++pos_) {
        if (pos_ >= text_.size()) {
          error = true;
          return false;
        }
        if (text_[pos_] == u'\'') {
          // A doubled quote adds one quote and the scan goes on, so 'it''s' yields the text it's.
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\'') {
            token.text.push_back(u'\'');
            ++pos_;
            continue;
          }
          ++pos_;
          return true;
        }
        token.text.push_back(text_[pos_]);
      }
    }
    while (pos_ < text_.size() && !IsSpace(text_[pos_])) token.text.push_back(text_[pos_++]);
    // An unquoted token runs to the next white space, so a brace written against a name, as in
    // Key{, becomes part of that name.
    return true;
  }

  // Restores the position and keeps any lexing error local, so looking ahead never fails the
  // script by itself; a following Next meets the same error and records it.
  bool Peek(Token& token) {
    const std::size_t saved = pos_;
    bool error = false;
    const bool found = Next(token, error);
    pos_ = saved;
    return found && !error;
  }

 private:
  std::u16string_view text_;
  std::size_t pos_ = 0;
};

// One key or named value of the script; prefix flags, an optional default value (has_data) and
// children apply to keys, while a value carries only its name and data.
struct Entry {
  bool is_value = false;
  bool no_remove = false;
  bool force_remove = false;
  bool remove = false;  // Delete
  std::u16string name;
  bool has_data = false;
  DWORD type = REG_SZ;
  // The exact bytes handed to RegSetValueExW for this type.
  std::vector<BYTE> data;
  std::vector<Entry> children;
};

struct RootBlock {
  HKEY root;
  bool classes;
  std::vector<Entry> entries;
};

// Only these four roots are accepted; any other first token fails the whole script.
std::optional<HKEY> RootOf(const Token& token) {
  if (token.Is(u"HKCR") || token.Is(u"HKEY_CLASSES_ROOT")) return HKEY_CLASSES_ROOT;
  if (token.Is(u"HKCU") || token.Is(u"HKEY_CURRENT_USER")) return HKEY_CURRENT_USER;
  if (token.Is(u"HKLM") || token.Is(u"HKEY_LOCAL_MACHINE")) return HKEY_LOCAL_MACHINE;
  if (token.Is(u"HKU") || token.Is(u"HKEY_USERS")) return HKEY_USERS;
  return std::nullopt;
}

// Writes UTF-16LE with a two-byte terminator; for example "ab" becomes 61 00 62 00 00 00, six
// bytes.
void AppendText(std::vector<BYTE>& data, std::u16string_view text) {
  for (char16_t c : text) {
    data.push_back(static_cast<BYTE>(c & 0xFF));
    data.push_back(static_cast<BYTE>(c >> 8));
  }
  data.push_back(0);
  data.push_back(0);
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The data of a value written as its type letter and its quoted text.
bool ParseData(const Token& kind, const Token& text, Entry& entry) {
  if (kind.quoted || !text.quoted) return false;
  entry.has_data = true;
  entry.data.clear();
  if (kind.Is(u"s") || kind.Is(u"e")) {
    entry.type = kind.Is(u"s") ? REG_SZ : REG_EXPAND_SZ;
    AppendText(entry.data, text.text);
    return true;
  }
  if (kind.Is(u"d")) {
    std::u16string_view digits = text.text;
    unsigned base = 10;
    // A hex prefix needs at least one digit after it; "0x" alone stays decimal and then fails on
    // the x. For example '0x1F' gives 31, stored as 1F 00 00 00.
    if (digits.size() > 2 && digits[0] == u'0' && (digits[1] == u'x' || digits[1] == u'X')) {
      base = 16;
      digits.remove_prefix(2);
    }
    if (digits.empty()) return false;
    std::uint64_t value = 0;
    for (char16_t c : digits) {
      const int digit = HexDigit(c);
      if (digit < 0 || static_cast<unsigned>(digit) >= base) return false;
      value = value * base + static_cast<unsigned>(digit);
      // Checked after each digit, so value never exceeds 0xFFFFFFFF * 16 + 15 and the uint64
      // cannot overflow before the check.
      if (value > 0xFFFFFFFFu) return false;
    }
    entry.type = REG_DWORD;
    for (int i = 0; i < 4; ++i) entry.data.push_back(static_cast<BYTE>(value >> (8 * i)));
    return true;
  }
  if (kind.Is(u"b")) {
    // Two hex digits per byte in either case; '0A1b' yields 0A 1B, and an odd count is rejected.
    if (text.text.size() % 2 != 0) return false;
    entry.type = REG_BINARY;
    for (std::size_t i = 0; i < text.text.size(); i += 2) {
      const int high = HexDigit(text.text[i]);
      const int low = HexDigit(text.text[i + 1]);
      if (high < 0 || low < 0) return false;
      entry.data.push_back(static_cast<BYTE>(high * 16 + low));
    }
    return true;
  }
  if (kind.Is(u"m")) {
    // Strings separated by the two characters \0.
    entry.type = REG_MULTI_SZ;
    std::u16string_view rest = text.text;
    for (;;) {
      // The separator is the two characters backslash and zero in the text. 'a\0b' yields "a" 00
      // 00 "b" 00 00 and then the closing 00 00; empty text yields four zero bytes.
      const auto separator = rest.find(u"\\0");
      AppendText(entry.data, rest.substr(0, separator));
      if (separator == std::u16string_view::npos) break;
      rest.remove_prefix(separator + 2);
    }
    entry.data.push_back(0);
    entry.data.push_back(0);
    return true;
  }
  return false;
}

class Parser {
 public:
  explicit Parser(std::u16string_view text) : lexer_(text) {}

  // Returns !error_ because the loop also ends when a top-level Next hits an open quote.
  bool Script(std::vector<RootBlock>& roots) {
    Token token;
    while (Next(token)) {
      const auto root = RootOf(token);
      if (!root || !Expect(u"{")) return false;
      // Only HKEY_CLASSES_ROOT blocks are marked, so only they can be redirected per user.
      RootBlock block{*root, *root == HKEY_CLASSES_ROOT, {}};
      if (!Entries(block.entries)) return false;
      roots.push_back(std::move(block));
    }
    return !error_;
  }

 private:
  bool Next(Token& token) { return lexer_.Next(token, error_); }

  bool Expect(std::u16string_view word) {
    Token token;
    return Next(token) && token.Is(word);
  }

  // Entries up to and including the closing brace of their block.
  bool Entries(std::vector<Entry>& entries) {
    for (;;) {
      Token token;
      if (!Next(token)) return false;
      if (token.Is(u"}")) return true;
      Entry entry;
      // A named value is val, its name, =, a type letter and quoted data; it never has a
      // sub-block.
      if (token.Is(u"val")) {
        entry.is_value = true;
        if (!Next(token)) return false;
        entry.name = token.text;
        Token kind;
        Token text;
        if (!Expect(u"=") || !Next(kind) || !Next(text) || !ParseData(kind, text, entry)) return false;
        entries.push_back(std::move(entry));
        continue;
      }
      // Prefixes may repeat and combine in any order before the key name.
      for (;;) {
        if (token.Is(u"NoRemove"))
          entry.no_remove = true;
        else if (token.Is(u"ForceRemove"))
          entry.force_remove = true;
        else if (token.Is(u"Delete"))
          entry.remove = true;
        else
          break;
        if (!Next(token)) return false;
      }
      // An unquoted brace or = where a name is expected means the script is malformed.
      if (!token.quoted && (token.text == u"{" || token.text == u"}" || token.text == u"=")) return false;
      entry.name = token.text;
      Token next;
      // Both the default value and the sub-block are optional, and when both appear the value must
      // come first.
      if (lexer_.Peek(next) && next.Is(u"=")) {
        Next(next);
        Token kind;
        Token text;
        if (!Next(kind) || !Next(text) || !ParseData(kind, text, entry)) return false;
      }
      if (lexer_.Peek(next) && next.Is(u"{")) {
        Next(next);
        if (!Entries(entry.children)) return false;
      }
      entries.push_back(std::move(entry));
    }
  }

  Lexer lexer_;
  bool error_ = false;
};

HRESULT FromStatus(LSTATUS status) { return HRESULT_FROM_WIN32(static_cast<unsigned long>(status)); }

// Enumerating index 0 succeeds only when the key has at least one sub-key; values are not counted.
bool HasSubKeys(HKEY key) {
  char16_t name[256];
  DWORD length = 256;
  return RegEnumKeyExW(key, 0, platform::as_wide(name), &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// A null name writes the key's default value.
HRESULT SetData(HKEY key, const char16_t* name, const Entry& entry) {
  const LSTATUS status =
      RegSetValueExW(key, platform::as_wide(name), 0, entry.type, entry.data.data(), static_cast<DWORD>(entry.data.size()));
  return status == ERROR_SUCCESS ? S_OK : FromStatus(status);
}

HRESULT RegisterEntries(HKEY parent, const std::vector<Entry>& entries) {
  for (const Entry& entry : entries) {
    if (entry.is_value) {
      if (HRESULT hr = SetData(parent, entry.name.c_str(), entry); FAILED(hr)) return hr;
      continue;
    }
    // Delete and ForceRemove both remove the whole subtree first; a key that is already absent is
    // not an error. Delete then stops, while ForceRemove goes on to create the key again.
    if (entry.remove || entry.force_remove) {
      const LSTATUS status = RegDeleteTreeW(parent, platform::as_wide(entry.name.c_str()));
      if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return FromStatus(status);
      if (entry.remove) continue;
    }
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(parent, platform::as_wide(entry.name.c_str()), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return FromStatus(status);
    // The default value is written before the children; a failure skips the children but the key
    // is still closed.
    HRESULT hr = entry.has_data ? SetData(key, nullptr, entry) : S_OK;
    if (SUCCEEDED(hr)) hr = RegisterEntries(key, entry.children);
    RegCloseKey(key);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Delete entries are skipped on removal, and absent values or keys are passed over, so running
// removal twice succeeds.
HRESULT UnregisterEntries(HKEY parent, const std::vector<Entry>& entries) {
  for (const Entry& entry : entries) {
    if (entry.remove) continue;
    if (entry.is_value) {
      const LSTATUS status = RegDeleteValueW(parent, platform::as_wide(entry.name.c_str()));
      if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return FromStatus(status);
      continue;
    }
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(parent, platform::as_wide(entry.name.c_str()), 0, KEY_ALL_ACCESS, &key);
    if (status == ERROR_FILE_NOT_FOUND) continue;
    if (status != ERROR_SUCCESS) return FromStatus(status);
    // Children go first so that the emptiness test sees only the sub-keys that remain afterwards.
    HRESULT hr = UnregisterEntries(key, entry.children);
    const bool empty = !HasSubKeys(key);
    RegCloseKey(key);
    if (FAILED(hr)) return hr;
    // NoRemove keeps the key, although its children have still been removed above. ForceRemove
    // deletes the key with any sub-keys left, and a plain key is deleted only when it has none.
    if (entry.no_remove) continue;
    if (entry.force_remove)
      status = RegDeleteTreeW(parent, platform::as_wide(entry.name.c_str()));
    else if (empty)
      status = RegDeleteKeyW(parent, platform::as_wide(entry.name.c_str()));
    else
      continue;
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return FromStatus(status);
  }
  return S_OK;
}

}  // namespace

// Applies to every later Run in the process until set again.
void AtlSetPerUserRegistration(bool per_user) noexcept { per_user_registration.store(per_user); }
bool AtlGetPerUserRegistration() noexcept { return per_user_registration.load(); }

// The key is upper-cased, so a second call with the same name in any case replaces the earlier
// item instead of adding one; a null argument gives E_INVALIDARG.
HRESULT CRegObject::AddReplacement(const char16_t* key, const char16_t* item) {
  if (key == nullptr || item == nullptr) return E_INVALIDARG;
  try {
    std::u16string name = UpperText(key);
    for (auto& replacement : replacements_) {
      if (replacement.first == name) {
        replacement.second = item;
        return S_OK;
      }
    }
    replacements_.emplace_back(std::move(name), item);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CRegObject::ClearReplacements() noexcept {
  replacements_.clear();
  return S_OK;
}

HRESULT CRegObject::StringRegister(const char16_t* script) {
  if (script == nullptr) return E_INVALIDARG;
  return Run(script, true);
}

HRESULT CRegObject::StringUnregister(const char16_t* script) {
  if (script == nullptr) return E_INVALIDARG;
  return Run(script, false);
}

HRESULT CRegObject::ResourceRegister(HMODULE module, UINT id, const char16_t* type) {
  return RunResource(module, id, type, true);
}

HRESULT CRegObject::ResourceUnregister(HMODULE module, UINT id, const char16_t* type) {
  return RunResource(module, id, type, false);
}

// The resource's bytes are decoded as UTF-8 using SizeofResource, so no terminator is needed. A
// resource that cannot be found returns the last error as an HRESULT.
HRESULT CRegObject::RunResource(HMODULE module, UINT id, const char16_t* type, bool do_register) {
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), platform::as_wide(type));
  if (resource == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  const auto* data = static_cast<const char*>(LockResource(LoadResource(module, resource)));
  const DWORD size = SizeofResource(module, resource);
  try {
    return Run(zn1cutils::utf8_to_utf16(data, size), do_register);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception&) {
    return DISP_E_EXCEPTION;  // not UTF-8 text
  }
}

// The whole script is substituted and parsed before any registry call, so bad syntax writes
// nothing. A registry failure stops the run, and keys already written stay in place.
HRESULT CRegObject::Run(std::u16string_view script, bool do_register) {
  try {
    // Replacements first, over the whole text.
    std::u16string text;
    for (std::size_t i = 0; i < script.size(); ++i) {
      if (script[i] != u'%') {
        text.push_back(script[i]);
        continue;
      }
      // For example %MODULE% becomes its item and %% becomes %. An unclosed % or an unknown name
      // fails the whole run with DISP_E_EXCEPTION.
      const auto end = script.find(u'%', i + 1);
      if (end == std::u16string_view::npos) return DISP_E_EXCEPTION;
      if (end == i + 1) {
        text.push_back(u'%');
      } else {
        const std::u16string name = UpperText(script.substr(i + 1, end - i - 1));
        const auto found = std::find_if(replacements_.begin(), replacements_.end(),
                                        [&](const auto& replacement) { return replacement.first == name; });
        if (found == replacements_.end()) return DISP_E_EXCEPTION;
        text += found->second;
      }
      // Moves to the closing %, and the loop's increment steps past it.
      i = end;
    }

    std::vector<RootBlock> roots;
    if (!Parser(text).Script(roots)) return DISP_E_EXCEPTION;

    const bool per_user = AtlGetPerUserRegistration();
    for (const RootBlock& block : roots) {
      HKEY base = block.root;
      HKEY opened = nullptr;
      if (block.classes && per_user) {
        // An empty classes block is skipped so that no Software\Classes key is created for it.
        if (block.entries.empty()) continue;
        const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, platform::as_wide(u"Software\\Classes"), 0, nullptr, 0, KEY_ALL_ACCESS,
                                               nullptr, &opened, nullptr);
        if (status != ERROR_SUCCESS) return FromStatus(status);
        base = opened;
      }
      const HRESULT hr = do_register ? RegisterEntries(base, block.entries) : UnregisterEntries(base, block.entries);
      // The redirected base is closed before the result is checked, so a failure does not leave it
      // open.
      if (opened != nullptr) RegCloseKey(opened);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace ATL
