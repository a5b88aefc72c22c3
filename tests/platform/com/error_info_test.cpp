/*
 * Checks the error-info object made by CreateErrorInfo: the fields it reports back, its
 * QueryInterface identity, and the per-thread slot that SetErrorInfo fills and GetErrorInfo
 * empties. MakeError builds a filled object and leaves the caller holding its only reference.
 * Description copies a BSTR description out and frees it.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/oleauto.h"

namespace {

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
// void.
IErrorInfo* MakeError(const char16_t* description) {
  ICreateErrorInfo* create = nullptr;
  EXPECT_EQ(CreateErrorInfo(&create), S_OK);
  create->SetGUID(IID_IDispatch);
  create->SetSource(const_cast<LPOLESTR>(u"Box.Documents"));
  create->SetDescription(const_cast<LPOLESTR>(description));
  IErrorInfo* info = nullptr;
  EXPECT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
  // Releasing the creator leaves the returned IErrorInfo as the only reference, so a final Release
  // returns 0.
  create->Release();
  return info;
}

std::u16string Description(IErrorInfo* info) {
  BSTR text = nullptr;
  EXPECT_EQ(info->GetDescription(&text), S_OK);
  // Built from SysStringLen rather than the terminator, so embedded nulls survive.
  std::u16string result(text, SysStringLen(text));
  SysFreeString(text);
  return result;
}

}  // namespace

TEST(ErrorInfo, ObjectReportsWhatWasSet) {
  IErrorInfo* info = MakeError(u"Объект доступен только для чтения");
  GUID guid;
  ASSERT_EQ(info->GetGUID(&guid), S_OK);
  EXPECT_TRUE(IsEqualGUID(guid, IID_IDispatch));
  BSTR source = nullptr;
  ASSERT_EQ(info->GetSource(&source), S_OK);
  EXPECT_EQ(std::u16string(source), u"Box.Documents");
  SysFreeString(source);
  EXPECT_EQ(Description(info), u"Объект доступен только для чтения");
  // Sentinel values show that GetHelpFile and GetHelpContext write null and 0 for fields that were
  // never set.
  BSTR help = reinterpret_cast<BSTR>(1);
  ASSERT_EQ(info->GetHelpFile(&help), S_OK);
  EXPECT_EQ(help, nullptr);  // never set
  DWORD context = 1;
  ASSERT_EQ(info->GetHelpContext(&context), S_OK);
  EXPECT_EQ(context, 0u);

  ICreateErrorInfo* create = nullptr;
  ASSERT_EQ(info->QueryInterface(IID_ICreateErrorInfo, reinterpret_cast<void**>(&create)), S_OK);
  IUnknown* a = nullptr;
  IUnknown* b = nullptr;
  info->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
  create->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
  EXPECT_EQ(a, b);  // one identity
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(info->QueryInterface(IID_IDispatch, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  a->Release();
  b->Release();
  create->Release();
  // a, b and create were released first, so this drops the last reference.
  EXPECT_EQ(info->Release(), 0u);
}

TEST(ErrorInfo, BelongsToTheThreadAndIsReadOnce) {
  IErrorInfo* mine = MakeError(u"main thread");
  ASSERT_EQ(SetErrorInfo(0, mine), S_OK);
  mine->Release();  // the thread holds its own reference

  std::thread([] {
    IErrorInfo* none = reinterpret_cast<IErrorInfo*>(1);
    // The slot is per thread: the worker sees nothing and gets null with S_FALSE.
    EXPECT_EQ(GetErrorInfo(0, &none), S_FALSE);
    EXPECT_EQ(none, nullptr);
    IErrorInfo* other = MakeError(u"worker");
    SetErrorInfo(0, other);  // released when the thread ends
    other->Release();
  }).join();

  IErrorInfo* read = nullptr;
  // GetErrorInfo hands over the slot's reference and empties the slot, as the Release returning 0
  // and the next S_FALSE confirm.
  ASSERT_EQ(GetErrorInfo(0, &read), S_OK);
  EXPECT_EQ(Description(read), u"main thread");
  EXPECT_EQ(read->Release(), 0u);  // the caller got the last reference
  EXPECT_EQ(GetErrorInfo(0, &read), S_FALSE);

  // Setting null clears; a reserved value is refused.
  IErrorInfo* again = MakeError(u"cleared");
  SetErrorInfo(0, again);
  again->Release();
  ASSERT_EQ(SetErrorInfo(0, nullptr), S_OK);
  EXPECT_EQ(GetErrorInfo(0, &read), S_FALSE);
  // A first argument other than 0 is rejected, as is a null out pointer.
  EXPECT_EQ(SetErrorInfo(1, nullptr), E_INVALIDARG);
  EXPECT_EQ(GetErrorInfo(0, nullptr), E_INVALIDARG);
}
