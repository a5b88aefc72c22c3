// The resources compiled into the component, found as a host finds them.

#include "platform/resources.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "component/module/guids.h"
#include "platform/atl/atlcomcli.h"
#include "platform/objbase.h"
#include "platform/typeinfo.h"

namespace {

class ComponentResources : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(module_, nullptr) << ::dlerror(); }
  void TearDown() override { ::dlclose(module_); }

  // Copies the resource's bytes, sized by SizeofResource. A missing resource gives an empty
  // string, so callers cannot tell it from an empty resource.
  std::string Bytes(LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(module_, name, type);
    if (found == nullptr) return {};
    return std::string(static_cast<const char*>(LockResource(LoadResource(module_, found))),
                       SizeofResource(module_, found));
  }

  // Loaded during construction with RTLD_NOW; SetUp reports dlerror if this is null.
  HMODULE module_ = ::dlopen(ZENDRA_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
};

GUID Guid(const char16_t* text) {
  GUID guid{};
  EXPECT_EQ(CLSIDFromString(text, &guid), S_OK);
  return guid;
}

TEST_F(ComponentResources, TypeLibraryDeclaresTheClassesTheScriptsRegister) {
  const std::string data = Bytes(MAKEINTRESOURCEW(1), u"TYPELIB");
  ASSERT_FALSE(data.empty());
  ATL::CComPtr<ITypeLib> library;
  ASSERT_EQ(LoadTypeLibFromMemory(data.data(), data.size(), &library), S_OK);
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(library->GetLibAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, Guid(u"{" ZENDRA_LIBID_TEXT "}"));
  EXPECT_EQ(attr->wMajorVerNum, 1);
  EXPECT_EQ(attr->wMinorVerNum, 0);
  library->ReleaseTLibAttr(attr);
  for (const char16_t* clsid : {u"{" ZENDRA_CLSID_ADDIN_TEXT "}", u"{" ZENDRA_CLSID_ROOT_TEXT "}",
                                u"{" ZENDRA_CLSID_REFLECTOR_TEXT "}", u"{" ZENDRA_CLSID_DEBUG_TOOL_CREATOR_TEXT "}"}) {
    ATL::CComPtr<ITypeInfo> info;
    EXPECT_EQ(library->GetTypeInfoOfGuid(Guid(clsid), &info), S_OK);
    // Skips the opening brace and takes the 36 characters of the GUID, narrowing each unit to char
    // so it can be searched for in the raw script bytes.
    const std::string script_clsid(clsid + 1, clsid + 37);
    bool in_a_script = false;
    // Registry script resources 102 to 105; the class passes if any one of them names it.
    for (WORD id = 102; id <= 105; ++id)
      in_a_script |= Bytes(MAKEINTRESOURCEW(id), u"REGISTRY").find(script_clsid) != std::string::npos;
    EXPECT_TRUE(in_a_script) << script_clsid;
  }
}

TEST_F(ComponentResources, ManifestsScriptsStringAndVersion) {
  const std::string assembly = Bytes(MAKEINTRESOURCEW(3), RT_MANIFEST);
  for (const char* text : {"name=\"AddInZendraAPI\" version=\"1.0.0.0\"", "progid=\"Zendra.Api.InvoiceApi\"",
                           "progid=\"AddIn.Zendra.Reflector\"", "progid=\"AddIn.Zendra.DebugToolCreator\"",
                           "description=\"AddIn Zendra Api RootObject\"", "threadingModel=\"Both\""})
    EXPECT_NE(assembly.find(text), std::string::npos) << text;
  EXPECT_EQ(assembly.find("AddIn.ZendraInvoiceAPI"), std::string::npos);
  // The same manifest is where a dependency on the assembly finds it.
  EXPECT_EQ(Bytes(MAKEINTRESOURCEW(1), RT_MANIFEST), assembly);
  EXPECT_NE(Bytes(MAKEINTRESOURCEW(106), RT_MANIFEST).find("<dependentAssembly>"), std::string::npos);
  EXPECT_EQ(Bytes(MAKEINTRESOURCEW(101), u"REGISTRY"), "HKCR\r\n{\r\n}\r\n");

  // String 100: the fifth of block 7, a length and its units.
  const std::string block = Bytes(MAKEINTRESOURCEW(7), RT_STRING);
  // A string block holds 16 entries, each a length unit followed by that many units. String 100
  // lies in block 100/16+1 = 7 at index 100%16 = 4. Entries 0 to 3 are empty (units 0 to 3), entry
  // 4 is a length of 16 plus 16 units (units 4 to 20), and the other eleven are empty: 4+17+11 =
  // 32 units, or 64 bytes.
  ASSERT_EQ(block.size(), 64u);
  std::u16string units(32, u'\0');
  std::memcpy(units.data(), block.data(), block.size());
  EXPECT_EQ(units.substr(4, 17), std::u16string(1, char16_t{16}) + u"ZendraInvoiceApi");

  // The version resource: the fixed information after the root's key.
  const std::string version = Bytes(MAKEINTRESOURCEW(1), RT_VERSION);
  // VS_VERSIONINFO holds its length at byte 0 and its value length at byte 2, then the key padded
  // up to byte 40, then the 52-byte VS_FIXEDFILEINFO, which ends at byte 92.
  ASSERT_GT(version.size(), 92u);
  // Reads a little-endian 16-bit word at the given byte offset.
  auto word = [&](std::size_t offset) {
    return static_cast<unsigned>(static_cast<unsigned char>(version[offset]) |
                                 (static_cast<unsigned char>(version[offset + 1]) << 8));
  };
  EXPECT_EQ(word(0), version.size());
  EXPECT_EQ(word(2), 52u);
  // The fixed information's signature, read as two words.
  EXPECT_EQ(word(40) | (word(42) << 16), 0xFEEF04BDu);
  // Each version is two DWORDs, most significant first, and each DWORD is stored low word first.
  // So the word at 50 is the major part and the word at 48 the minor part, which gives 5.52.4.991.
  const unsigned file[4] = {word(50), word(48), word(54), word(52)};
  const unsigned product[4] = {word(58), word(56), word(62), word(60)};
  for (const unsigned* v : {file, product}) {
    EXPECT_EQ(v[0], 5u);
    EXPECT_EQ(v[1], 52u);
    EXPECT_EQ(v[2], 4u);
    EXPECT_EQ(v[3], 991u);
  }
  // Reads the whole resource as UTF-16 units, dropping an odd trailing byte, so the string table's
  // keys and values can be searched.
  std::u16string text((version.size()) / 2, u'\0');
  std::memcpy(text.data(), version.data(), text.size() * 2);
  EXPECT_NE(text.find(u"FileDescription"), std::u16string::npos);
  EXPECT_NE(text.find(u"Внешняя компонента для 1С"), std::u16string::npos);
  EXPECT_NE(text.find(u"5.52.4.991"), std::u16string::npos);
}

}  // namespace
