#include "component/module/resource_table.h"

#include <string_view>

#include "component/module/resource_texts.h"

namespace addin::resources {
namespace {

// clang-format off

constexpr char kAppIdScriptText[] = ZENDRA_APPID_SCRIPT_TEXT;
constexpr char kAddInScriptText[] = ZENDRA_ADDIN_SCRIPT_TEXT;
constexpr char kRootObjectScriptText[] = ZENDRA_ROOT_OBJECT_SCRIPT_TEXT;
constexpr char kReflectorScriptText[] = ZENDRA_REFLECTOR_SCRIPT_TEXT;
constexpr char kDebugToolCreatorScriptText[] = ZENDRA_DEBUG_TOOL_CREATOR_SCRIPT_TEXT;

// The assembly's file is the shared library, named as it is on this system.
constexpr char kAssemblyManifestText[] = ZENDRA_ASSEMBLY_MANIFEST_TEXT("AddInZendraAPI.so");
constexpr char kActivationManifestText[] = ZENDRA_ACTIVATION_MANIFEST_TEXT;

// clang-format on

// --- String table ---

// Strings live in blocks of 16, block n holding the ids 16(n-1) to 16n-1,
// each a length and its UTF-16 units: id 100 is the fifth of block 7 (the
// literal's own terminating NUL is the last unit).
constexpr char16_t kStringBlock7[] =
    u"\0\0\0\0"
    u"\x10"
    u"" ZENDRA_NAME_STRING_TEXT
    u"\0\0\0\0\0\0\0\0\0\0";
static_assert(sizeof(kStringBlock7) == (16 + 16) * sizeof(char16_t));

// --- Version information ---

constexpr WORD kVersion[4] = {ZENDRA_VERSION_MAJOR, ZENDRA_VERSION_MINOR, ZENDRA_VERSION_BUILD,
                               ZENDRA_VERSION_REVISION};

// Writes the tree of a version resource: each node its length, its value's
// length, its type (1 text, 0 binary), its key with NUL, padding to 32 bits,
// its value, padding, and its children.
class VersionWriter {
 public:
  std::vector<BYTE> bytes;

  std::size_t Begin(std::u16string_view key, WORD value_length, WORD type) {
    Align();
    const std::size_t start = bytes.size();
    Word(0);
    Word(value_length);
    Word(type);
    Text(key);
    Align();
    return start;
  }
  void End(std::size_t start) {
    const auto length = static_cast<WORD>(bytes.size() - start);
    bytes[start] = static_cast<BYTE>(length & 0xFF);
    bytes[start + 1] = static_cast<BYTE>(length >> 8);
  }
  void Word(WORD value) {
    bytes.push_back(static_cast<BYTE>(value & 0xFF));
    bytes.push_back(static_cast<BYTE>(value >> 8));
  }
  void Dword(DWORD value) {
    Word(static_cast<WORD>(value & 0xFFFF));
    Word(static_cast<WORD>(value >> 16));
  }
  void Text(std::u16string_view text) {
    for (char16_t c : text) Word(c);
    Word(0);
  }
  void Align() {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
  }
  void String(std::u16string_view key, std::u16string_view value) {
    const std::size_t start = Begin(key, static_cast<WORD>(value.size() + 1), 1);
    Text(value);
    End(start);
  }
};

std::vector<BYTE> VersionInformation() {
  VersionWriter out;
  const DWORD ms = (DWORD{kVersion[0]} << 16) | kVersion[1];
  const DWORD ls = (DWORD{kVersion[2]} << 16) | kVersion[3];
  const std::size_t root = out.Begin(u"VS_VERSION_INFO", 52, 0);
  out.Dword(0xFEEF04BD);  // signature
  out.Dword(0x00010000);  // structure version
  out.Dword(ms);          // file version
  out.Dword(ls);
  out.Dword(ms);  // product version
  out.Dword(ls);
  out.Dword(0x3F);     // flags mask
  out.Dword(0);        // flags
  out.Dword(0x40004);  // VOS_NT_WINDOWS32
  out.Dword(2);        // VFT_DLL
  out.Dword(0);        // subtype
  out.Dword(0);        // date
  out.Dword(0);
  const std::size_t strings = out.Begin(u"StringFileInfo", 0, 1);
  const std::size_t table = out.Begin(u"" ZENDRA_VERSION_BLOCK_TEXT, 0, 1);
  out.String(u"FileDescription", u"" ZENDRA_FILE_DESCRIPTION_TEXT);
  out.String(u"FileVersion", u"" ZENDRA_VERSION_TEXT);
  out.String(u"ProductVersion", u"" ZENDRA_VERSION_TEXT);
  out.End(table);
  out.End(strings);
  const std::size_t vars = out.Begin(u"VarFileInfo", 0, 1);
  const std::size_t translation = out.Begin(u"Translation", 4, 0);
  out.Word(ZENDRA_VERSION_LANGUAGE);
  out.Word(ZENDRA_VERSION_CODE_PAGE);
  out.End(translation);
  out.End(vars);
  out.End(root);
  return out.bytes;
}

template <std::size_t N>
constexpr DWORD TextSize(const char (&)[N]) {
  return N - 1;
}

}  // namespace

const std::vector<ZPLATFORM_RESOURCE>& TextResources() {
  static const std::vector<BYTE> version = VersionInformation();
  static const std::vector<ZPLATFORM_RESOURCE> table{
      {RT_MANIFEST, MAKEINTRESOURCEW(kAssemblyManifest), kAssemblyManifestText, TextSize(kAssemblyManifestText)},
      {RT_MANIFEST, MAKEINTRESOURCEW(kPrivateAssemblyManifest), kAssemblyManifestText, TextSize(kAssemblyManifestText)},
      {RT_MANIFEST, MAKEINTRESOURCEW(kActivationManifest), kActivationManifestText, TextSize(kActivationManifestText)},
      {kRegistryType, MAKEINTRESOURCEW(kAppIdScript), kAppIdScriptText, TextSize(kAppIdScriptText)},
      {kRegistryType, MAKEINTRESOURCEW(kAddInScript), kAddInScriptText, TextSize(kAddInScriptText)},
      {kRegistryType, MAKEINTRESOURCEW(kRootObjectScript), kRootObjectScriptText, TextSize(kRootObjectScriptText)},
      {kRegistryType, MAKEINTRESOURCEW(kReflectorScript), kReflectorScriptText, TextSize(kReflectorScriptText)},
      {kRegistryType, MAKEINTRESOURCEW(kDebugToolCreatorScript), kDebugToolCreatorScriptText,
       TextSize(kDebugToolCreatorScriptText)},
      {RT_STRING, MAKEINTRESOURCEW(kNameString / 16 + 1), kStringBlock7, sizeof(kStringBlock7)},
      {RT_VERSION, MAKEINTRESOURCEW(1), version.data(), static_cast<DWORD>(version.size())},
  };
  return table;
}

}  // namespace addin::resources
