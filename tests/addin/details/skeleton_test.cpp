/*
 * Checks ComClassBase through two small COM classes, CTestItem and CTestPart, which wrap the
 * shared core structs Item and Part. Wrap creates the object, sets its read-only flag and its
 * core, and the item wraps its part once, passing the same flag down. A setter throws through
 * ThrowIfReadOnly before touching the core, and ReportError turns the exception into an HRESULT
 * and error information with a "Class.Member" source. The tests cover identity under
 * QueryInterface, OwnObject casts, read-only failures seen through late binding, the shared child,
 * module locks and the starting reference count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "addin/details/com_class_base.h"
#include "addin/details/conversions.h"
#include "foundation/errors/errors.h"
#include "support/late_bound_host.h"
#include "tests/addin/details/skeleton_test.h"

namespace {

// The program's module: its type library is the test classes'.
class CSkeletonTestModule : public ATL::CAtlDllModuleT<CSkeletonTestModule> {
 public:
  // The module loads its type library through the test library's loader instead of its own, so the
  // test classes' dispatch members resolve against the test interfaces.
  DECLARE_LIBID(LIBID_ZSkeletonTestLib)
  HRESULT LoadModuleTypeLib(ITypeLib** pptlib) override { return ZSkeletonTestLib_LoadTypeLib(pptlib); }
};
// The one module instance; ATL's _pAtlModule points at it, and Locks reads its lock count.
CSkeletonTestModule module;

// The core objects the test classes show.
struct Part {
  std::string text;
};
struct Item {
  std::string name;
  // Each Item makes its own Part on creation, so CTestItem::Wrap can wrap core->part without a
  // null check.
  std::shared_ptr<Part> part = std::make_shared<Part>();
};

void ThrowIfReadOnly(bool readOnly) {
  // ReportError maps this error to 0x800406B2 with the text the read-only test expects.
  if (readOnly) throw core::utils::exception::Exception(addin::errors::E_ZENDRA_CLIENT_READ_ONLY);
}

class CTestPart : public ComClassBase<CTestPart, ITestPart> {
 public:
  static ATL::CComPtr<ITestPart> Wrap(const std::shared_ptr<Part>& core, bool readOnly) {
    // CreateInstance returns both the interface and the object, so private fields can be set
    // before the interface is handed out.
    auto [itf, object] = CreateInstance();
    object->readOnly_ = readOnly;
    object->core_ = core;
    return itf;
  }
  STDMETHOD(get_Text)(BSTR* value) override {
    try {
      *value = ToBstr(core_->text, "UTF-8");
      return S_OK;
    } catch (...) {
      // The getter and the setter report under the same "TestPart.Text" context, so a failure
      // names the property whatever the call direction.
      return ReportError(std::current_exception(), u"TestPart.Text");
    }
  }
  STDMETHOD(put_Text)(BSTR value) override {
    try {
      // The check comes before the assignment, so a read-only object leaves its core unchanged;
      // the test checks that the "kept" value survives.
      ThrowIfReadOnly(readOnly_);
      core_->text = FromBstr(value);
      return S_OK;
    } catch (...) {
      return ReportError(std::current_exception(), u"TestPart.Text");
    }
  }

 private:
  bool readOnly_ = false;
  std::shared_ptr<Part> core_;
};

class CTestItem : public ComClassBase<CTestItem, ITestItem> {
 public:
  static ATL::CComPtr<ITestItem> Wrap(const std::shared_ptr<Item>& core, bool readOnly) {
    auto [itf, object] = CreateInstance();
    object->readOnly_ = readOnly;
    object->core_ = core;
    // The part is wrapped once, here, and cached; every get_Part returns this same object, and it
    // shares the core's Part.
    object->part_ = CTestPart::Wrap(core->part, readOnly);
    return itf;
  }
  STDMETHOD(get_Name)(BSTR* value) override {
    try {
      *value = ToBstr(core_->name, "UTF-8");
      return S_OK;
    } catch (...) {
      return ReportError(std::current_exception(), u"TestItem.Name");
    }
  }
  STDMETHOD(put_Name)(BSTR value) override {
    try {
      ThrowIfReadOnly(readOnly_);
      core_->name = FromBstr(value);
      return S_OK;
    } catch (...) {
      return ReportError(std::current_exception(), u"TestItem.Name");
    }
  }
  STDMETHOD(get_Part)(ITestPart** value) override {
    // Nothing here can throw, so no try block is needed; a null out pointer gets E_POINTER.
    if (value == nullptr) return E_POINTER;
    *value = ATL::CComPtr<ITestPart>(part_).Detach();
    return S_OK;
  }

 private:
  bool readOnly_ = false;
  std::shared_ptr<Item> core_;
  ATL::CComPtr<ITestPart> part_;
};

LONG Locks() { return ATL::_pAtlModule->GetLockCount(); }

TEST(ComClassBase, OneIdentityForEveryInterface) {
  ATL::CComPtr<ITestItem> item = CTestItem::Wrap(std::make_shared<Item>(), false);
  IUnknown* asItem = item;
  void* unknown = nullptr;
  void* dispatch = nullptr;
  void* itf = nullptr;
  ASSERT_EQ(item->QueryInterface(IID_IUnknown, &unknown), S_OK);
  ASSERT_EQ(item->QueryInterface(IID_IDispatch, &dispatch), S_OK);
  ASSERT_EQ(item->QueryInterface(IID_ITestItem, &itf), S_OK);
  EXPECT_EQ(unknown, static_cast<void*>(asItem));
  EXPECT_EQ(dispatch, static_cast<void*>(asItem));
  EXPECT_EQ(itf, static_cast<void*>(asItem));
  // Each successful QueryInterface added a reference, and each is given back here.
  for (void* p : {unknown, dispatch, itf}) static_cast<IUnknown*>(p)->Release();

  // A non-null start value shows that a refused QueryInterface writes null to its output.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(item->QueryInterface(IID_IEnumVARIANT, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);

  ATL::CComPtr<ISupportErrorInfo> support;
  ASSERT_EQ(item->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITestItem), S_OK);
  // S_FALSE for IDispatch shows error information is claimed for the class's own interface only.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
}

TEST(ComClassBase, OnlyOurOwnObjectsAreCast) {
  ATL::CComPtr<ITestItem> item = CTestItem::Wrap(std::make_shared<Item>(), false);
  EXPECT_NE(OwnObject<CTestItem>(item), nullptr);
  EXPECT_EQ(OwnObject<CTestPart>(item), nullptr);  // ours, but another class
  ATL::CComPtr<ICreateErrorInfo> foreign;
  ASSERT_EQ(CreateErrorInfo(&foreign), S_OK);
  // An error object made by the system rather than by ComClassBase is not cast.
  EXPECT_EQ(OwnObject<CTestItem>(foreign), nullptr);
  EXPECT_EQ(OwnObject<CTestItem>(nullptr), nullptr);
}

TEST(ComClassBase, ReadOnlySetterFailsWithTheMembersContext) {
  auto core = std::make_shared<Item>();
  core->name = "kept";
  core->part->text = "part";
  ztest::LateBoundObject item(ATL::CComQIPtr<IDispatch>(CTestItem::Wrap(core, true)));

  EXPECT_EQ(item.Get(u"Name").Text(), u"kept");
  ztest::CallResult put = item.Put(u"Name", u"changed");
  EXPECT_EQ(put.error(), static_cast<HRESULT>(0x800406B2)) << put;
  EXPECT_EQ(put.source, u"TestItem.Name");
  EXPECT_EQ(put.description, u"Объект доступен только для чтения");
  EXPECT_EQ(core->name, "kept");

  // The child carries its parent's flag.
  ztest::LateBoundObject part = item.Get(u"Part").Object();
  ztest::CallResult putPart = part.Put(u"Text", u"changed");
  EXPECT_EQ(putPart.error(), static_cast<HRESULT>(0x800406B2)) << putPart;
  EXPECT_EQ(putPart.source, u"TestPart.Text");
  EXPECT_EQ(core->part->text, "part");
}

TEST(ComClassBase, CachedChildIsOneObjectOverTheParentsCore) {
  auto core = std::make_shared<Item>();
  ztest::LateBoundObject item(ATL::CComQIPtr<IDispatch>(CTestItem::Wrap(core, false)));
  ztest::LateBoundObject first = item.Get(u"Part").Object();
  ztest::LateBoundObject second = item.Get(u"Part").Object();
  ASSERT_TRUE(first);
  EXPECT_EQ(first.get(), second.get());
  ASSERT_TRUE(first.Put(u"Text", u"через ребёнка").ok());
  EXPECT_EQ(core->part->text, "через ребёнка");
}

TEST(ComClassBase, LastReleaseGivesTheModuleLockBack) {
  const LONG before = Locks();
  {
    ATL::CComPtr<ITestItem> item = CTestItem::Wrap(std::make_shared<Item>(), false);
    // Each live object holds one module lock, so an item with its cached part adds 2.
    EXPECT_EQ(Locks(), before + 2);  // the item and its cached part
    ATL::CComPtr<ITestPart> part;
    ASSERT_EQ(item->get_Part(&part), S_OK);
    item.Release();
    // Releasing the item drops its hold on part_, but the caller's reference keeps the part and
    // its lock alive.
    EXPECT_EQ(Locks(), before + 1);  // the part outlives its parent
  }
  EXPECT_EQ(Locks(), before);
}

TEST(ComClassBase, CreatedObjectsStartWithOneReference) {
  ATL::CComPtr<ITestItem> item = CTestItem::Wrap(std::make_shared<Item>(), false);
  // The reference from CreateInstance is the only one, so releasing item frees the object.
  EXPECT_EQ(ztest::RefCount(item), 1u);
}

}  // namespace
