/*
 * Pins the sizes and field offsets of the platform's COM and Automation structures, and the vtable
 * slot order of IUnknown and IDispatch, so code built against the platform's headers can share
 * these objects. The expected numbers assume 8-byte pointers. Probe records which slot ran, so a
 * slot can be called by index and then checked.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/ole2.h"

// A host compiled against the platform's own headers reads these structures
// at these offsets; any drift breaks it silently.
TEST(ComLayout, StructuresKeepThePlatformShapes) {
  EXPECT_EQ(sizeof(GUID), 16u);
  EXPECT_EQ(sizeof(VARIANT), 24u);
  // VARIANT keeps its 2-byte type tag at 0 and its value union at 8, while decVal at 0 means a
  // DECIMAL overlays the whole VARIANT, tag included.
  EXPECT_EQ(offsetof(VARIANT, vt), 0u);
  EXPECT_EQ(offsetof(VARIANT, lVal), 8u);
  EXPECT_EQ(offsetof(VARIANT, pRecInfo), 16u);
  EXPECT_EQ(offsetof(VARIANT, decVal), 0u);
  EXPECT_EQ(sizeof(DECIMAL), 16u);
  // DECIMAL holds a 2-byte reserved field, then the scale and sign bytes, then the high 32 bits at
  // 4 and the low 64 bits at 8, for 16 bytes in all.
  EXPECT_EQ(offsetof(DECIMAL, scale), 2u);
  EXPECT_EQ(offsetof(DECIMAL, sign), 3u);
  EXPECT_EQ(offsetof(DECIMAL, Hi32), 4u);
  EXPECT_EQ(offsetof(DECIMAL, Lo64), 8u);
  EXPECT_EQ(sizeof(CY), 8u);
  EXPECT_EQ(sizeof(SYSTEMTIME), 16u);
  EXPECT_EQ(sizeof(DISPPARAMS), 24u);
  EXPECT_EQ(offsetof(DISPPARAMS, cArgs), 16u);
  EXPECT_EQ(sizeof(EXCEPINFO), 64u);
  EXPECT_EQ(offsetof(EXCEPINFO, bstrSource), 8u);
  EXPECT_EQ(offsetof(EXCEPINFO, dwHelpContext), 32u);
  EXPECT_EQ(offsetof(EXCEPINFO, pfnDeferredFillIn), 48u);
  // scode at 56 plus its 4 bytes, padded to pointer alignment, gives the 64-byte size.
  EXPECT_EQ(offsetof(EXCEPINFO, scode), 56u);
  EXPECT_EQ(sizeof(SAFEARRAY), 32u);
  EXPECT_EQ(offsetof(SAFEARRAY, pvData), 16u);
  EXPECT_EQ(offsetof(SAFEARRAY, rgsabound), 24u);
  EXPECT_EQ(sizeof(TYPEDESC), 16u);
  EXPECT_EQ(sizeof(IDLDESC), 16u);
  EXPECT_EQ(sizeof(PARAMDESCEX), 32u);
  EXPECT_EQ(sizeof(ELEMDESC), 32u);
  EXPECT_EQ(sizeof(TYPEATTR), 96u);
  EXPECT_EQ(offsetof(TYPEATTR, typekind), 44u);
  EXPECT_EQ(offsetof(TYPEATTR, cbSizeVft), 54u);
  EXPECT_EQ(offsetof(TYPEATTR, tdescAlias), 64u);
  EXPECT_EQ(sizeof(FUNCDESC), 88u);
  EXPECT_EQ(offsetof(FUNCDESC, oVft), 40u);
  EXPECT_EQ(offsetof(FUNCDESC, elemdescFunc), 48u);
  EXPECT_EQ(offsetof(FUNCDESC, wFuncFlags), 80u);
  EXPECT_EQ(sizeof(VARDESC), 64u);
  EXPECT_EQ(sizeof(TLIBATTR), 32u);
}

// Slots as the platform numbers them: IUnknown 0-2, IDispatch 3-6.
struct Probe : IDispatch {
  int called = -1;
  // Each method stores its slot number in called, through the comma operator, before returning.
  STDMETHODIMP QueryInterface(REFIID, void**) override { return called = 0, S_OK; }
  STDMETHODIMP_(ULONG) AddRef() override { return called = 1, 0; }
  STDMETHODIMP_(ULONG) Release() override { return called = 2, 0; }
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return called = 3, S_OK; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return called = 4, S_OK; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return called = 5, S_OK; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return called = 6, S_OK;
  }
};

TEST(ComLayout, VtableSlotsMatchThePlatform) {
  Probe probe;
  // The first pointer-sized word of the object is its vtable pointer.
  void** vtable = *reinterpret_cast<void***>(&probe);
  // Slots are called as plain functions taking the object as their first argument, and called then
  // shows which override ran.
  reinterpret_cast<ULONG (*)(void*)>(vtable[2])(&probe);
  EXPECT_EQ(probe.called, 2);
  reinterpret_cast<HRESULT (*)(void*, UINT*)>(vtable[3])(&probe, nullptr);
  EXPECT_EQ(probe.called, 3);
  reinterpret_cast<HRESULT (*)(void*, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)>(
      vtable[6])(&probe, 0, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(probe.called, 6);
  // Fixed Data1 values tie the IID constants to the platform's definitions.
  EXPECT_EQ(IID_IDispatch.Data1, 0x00020400u);
  EXPECT_EQ(IID_IErrorInfo.Data1, 0x1CF2B120u);
  // platform::interface_id must map IDispatch to the same IID.
  EXPECT_TRUE(IsEqualIID(platform::interface_id<IDispatch>::get(), IID_IDispatch));
}
