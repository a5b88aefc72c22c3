// Reading an item of an object through InvokeComGetter.

#include "objects/session/invoke_com_getter.h"

#include <gtest/gtest.h>

#include "addin/support/value_collection.h"
#include "foundation/core/utils/exception/win32_exception.h"
#include "support/late_bound_host.h"

namespace {

TEST(InvokeComGetter, GivesTheItemOrRaisesTheFailingHresult) {
  // CreateInstance returns both the interface pointer and the implementing object. Add stores the
  // string as item 0.
  auto [collection, object] = CValueCollection::CreateInstance();
  object->Add(ATL::CComVariant(u"первый"));

  // Given a raw pointer, InvokeComGetter calls the getter with index 0 and returns the variant it
  // filled.
  const ATL::CComVariant item = InvokeComGetter(collection.p, &IValueCollection::GetItem, 0);
  ASSERT_EQ(item.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(item.bstrVal), u"первый");

  ATL::CComVariant failing;
  // Calling the getter directly records which failing HRESULT index 5 gives, so the thrown code
  // can be compared with it.
  const HRESULT expected = collection->GetItem(5, &failing);
  ASSERT_TRUE(FAILED(expected));
  try {
    InvokeComGetter(collection, &IValueCollection::GetItem, 5);  // the owning form
    ADD_FAILURE() << "no exception";
  } catch (const core::utils::exception::Win32Exception& e) {
    // On failure, a Win32Exception is thrown with the text E_COM_ERROR and the HRESULT carried as
    // a DWORD code.
    EXPECT_STREQ(e.what(), "E_COM_ERROR");
    EXPECT_EQ(e.code, static_cast<DWORD>(expected));
  }
  EXPECT_EQ(ztest::RefCount(collection), 1u);  // the owning form gave its reference back
}

}  // namespace
