/*
 * Exposes an XSD-shaped node to late-bound callers through a hand-written IDispatch. GetIDsOfNames
 * looks a name up among the node's members, then among the two fixed methods, and encodes kind and
 * index into a DISPID. Invoke decodes that DISPID again through Address and checks it against the
 * node's counts at that moment. It then reads, writes or appends through the node. GetTypeInfo
 * builds a dispatch description from the same members once and caches it in typeInfo. GetTypeInfo,
 * GetIDsOfNames and Invoke each turn exceptions into HRESULTs.
 */
#include "objects/content/dynamic_content.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "addin/details/com_class_base.h"
#include "addin/details/conversions.h"
#include "addin/details/errors/com_exception.h"
#include "addin/details/member_result.h"
#include "addin/support/value_collection.h"
#include "core/content/representation/type_description.h"
#include "core/content/representation/xml_representation.h"
#include "foundation/zn1cutils/encoding.h"
#include "platform/oleauto.h"

namespace xsd = core::zendra::content::representation::xsd;
using xsd::Member;
using xsd::MemberKind;

namespace {

// The name under which the node's own text is listed by GetPropertiesNames and described by
// Describe.
constexpr char16_t kSimpleContentName[] = u"SimpleContentValue";
// Members past this index of their kind would alias the next kind's DISPIDs.
constexpr int kLastAddressableIndex = 999;
// 8000 and 8001 are the two fixed methods. Ids from 9000 up are never handed out, so Address
// rejects them before decoding.
constexpr DISPID kFirstFixedDispId = 8000;
constexpr DISPID kFirstInvalidDispId = 9000;

// The member a name designates on the node, when it has a DISPID; kind
// NoMember otherwise.
template <class Name>
Member FindAddressable(const xsd::XmlRepresentation& node, Name name) {
  // A member at index 1000 or more is reported as missing. This keeps GetIDsOfNames and
  // HasProperty in step with Describe and GetPropertiesNames, which stop at the same limit.
  // Otherwise attribute 1000 would encode to 1000, the DISPID of the first simple element.
  const Member member = node.FindMember(name);
  if (member.index > kLastAddressableIndex) return Member{MemberKind::NoMember, 0};
  return member;
}

// Letter case ignored as the node's own names ignore it.
bool SameName(std::u16string_view a, std::u16string_view b) {
  // Lengths are compared first. Each UTF-16 unit is then lowered on its own before comparing.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (zn1cutils::lower_case_unit(a[i]) != zn1cutils::lower_case_unit(b[i])) return false;
  }
  return true;
}

// Gives the number of members of a kind that the node has now, the bound that Address checks
// indexes against. Each Add kind uses the count of its list, because an Add DISPID carries the
// list's index. SimpleContent counts 1 only while the node has a text.
std::size_t CountOf(const xsd::XmlRepresentation& node, MemberKind kind) {
  switch (kind) {
    case MemberKind::Attribute:
      return node.GetAttributes().size();
    case MemberKind::SimpleElement:
      return node.GetSimpleElements().size();
    case MemberKind::Child:
      return node.GetChildren().size();
    case MemberKind::SimpleElementList:
    case MemberKind::AddToSimpleElementList:
      return node.GetSimpleElementLists().size();
    case MemberKind::ComplexElementList:
    case MemberKind::AddToComplexElementList:
      return node.GetComplexElementLists().size();
    case MemberKind::SimpleContent:
      return node.GetText() ? 1 : 0;
    case MemberKind::NoMember:
      break;
  }
  return 0;
}

// The member a DISPID addresses on the node as it is now; the fixed methods
// decode to NoMember. Anything else has no member: a DISPID is checked here,
// before any of its index is used.
std::optional<Member> Address(const xsd::XmlRepresentation& node, DISPID id) {
  // Negative ids, DISPID_UNKNOWN among them, and anything from 9000 up never reach the decoder.
  if (id < 0 || id >= kFirstInvalidDispId) return std::nullopt;
  const Member member = xsd::DispIdToMemberKind(id);
  if (member.kind == MemberKind::NoMember) {
    // Among the ids that do not decode, only 8000 and 8001 are accepted. They keep kind NoMember,
    // so DoInvoke sends them to the fixed-method table.
    if (id == kFirstFixedDispId || id == kFirstFixedDispId + 1) return member;
    return std::nullopt;
  }
  // The index must be below the node's current count, so an id for a list that is not there fails
  // here instead of indexing past the end. For example, 4003 on a node with three complex lists
  // decodes to index 3, which is not below 3, so the result is nullopt.
  if (static_cast<std::size_t>(member.index) >= CountOf(node, member.kind)) return std::nullopt;
  return member;
}

// The argument's text, when it holds one (a reference resolved first).
std::optional<std::string> TextOf(const VARIANT& argument) {
  // DerefVariant resolves a by-reference argument, so a text passed by reference is accepted as
  // well. Any other type, numbers included, gives nullopt and is not converted.
  ATL::CComVariant plain = DerefVariant(argument);
  if (plain.vt != VT_BSTR) return std::nullopt;
  return FromBstr(plain.bstrVal);
}

// A null DISPPARAMS counts as zero arguments, so the arity checks reject it without dereferencing
// it.
UINT ArgumentCount(const DISPPARAMS* params) { return params == nullptr ? 0 : params->cArgs; }

// The fixed methods.

HRESULT GetPropertiesNames(DISPPARAMS*, VARIANT* value, xsd::XmlRepresentation& node) {
  // Lists names in this order: simple elements, attributes, simple lists, complex lists, children,
  // then SimpleContentValue. Each kind is cut after index 999, as in Describe. The collection's
  // reference is detached into the caller's VARIANT.
  auto [collection, object] = CValueCollection::CreateInstance();
  auto add = [&](const std::string& name) { object->Add(ToVariant(name)); };
  auto addRecords = [&](auto records) {
    for (std::size_t i = 0; i < records.size() && i <= kLastAddressableIndex; ++i) add(records[i].GetName());
  };
  addRecords(node.GetSimpleElements());
  addRecords(node.GetAttributes());
  addRecords(node.GetSimpleElementLists());
  addRecords(node.GetComplexElementLists());
  const auto children = node.GetChildren();
  for (std::size_t i = 0; i < children.size() && i <= kLastAddressableIndex; ++i) add(children[i]->GetName());
  if (node.GetText()) object->Add(ATL::CComVariant(kSimpleContentName));
  value->vt = VT_DISPATCH;
  value->pdispVal = collection.Detach();
  return S_OK;
}

// True for the node's members and their "Add" names, not for the fixed
// methods; VARIANT_TRUE whatever the host level.
HRESULT HasProperty(DISPPARAMS* params, VARIANT* value, xsd::XmlRepresentation& node) {
  // CallFixed has already required exactly one argument and DoInvoke a non-null array, so
  // rgvarg[0] exists here.
  const auto name = TextOf(params->rgvarg[0]);
  value->vt = VT_BOOL;
  value->boolVal = name && FindAddressable(node, *name).kind != MemberKind::NoMember ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// One row of the fixed-method table. It holds the name that GetIDsOfNames matches ignoring case,
// the DISPID it answers, and the result and parameter types that Describe declares. parameterTypes
// holds a single entry, so parameterCount must stay at most 1.
struct FixedMethod {
  std::u16string_view name;
  DISPID id;
  VARTYPE result;
  // The declared types of the parameters; the count is what Invoke checks.
  UINT parameterCount;
  VARTYPE parameterTypes[1];
  HRESULT (*handler)(DISPPARAMS* params, VARIANT* value, xsd::XmlRepresentation& node);
};

// "HasProperty" declares its parameter a VARIANT: it takes any value and
// answers false for one that holds no text.
constexpr FixedMethod kFixedMethods[] = {
    {u"GetPropertiesNames", kFirstFixedDispId, VT_DISPATCH, 0, {}, GetPropertiesNames},
    {u"HasProperty", kFirstFixedDispId + 1, VT_BOOL, 1, {VT_VARIANT}, HasProperty},
};

// Hands a read's value to the host. Without a place for it the value is
// dropped and the read counts as not found.
HRESULT HandOver(ATL::CComVariant value, VARIANT* result) {
  if (result == nullptr) return DISP_E_MEMBERNOTFOUND;
  return addin::details::ReturnVariant(std::move(value), result);
}

HRESULT CallFixed(const FixedMethod& method, DISPPARAMS* params, VARIANT* result, xsd::XmlRepresentation& node) {
  // The argument count must match the declared count exactly. HasProperty reads rgvarg[0] and
  // relies on that.
  if (ArgumentCount(params) != method.parameterCount) return DISP_E_BADPARAMCOUNT;
  ATL::CComVariant value;
  HRESULT hr = E_FAIL;
  try {
    // The handler writes into a local VARIANT, so a failing or throwing handler leaves the host's
    // result untouched.
    hr = method.handler(params, &value, node);
  } catch (...) {
    hr = E_FAIL;
  }
  // A handler that fails leaves no method for the DISPID.
  if (FAILED(hr)) return DISP_E_MEMBERNOTFOUND;
  // Without a place for the result, a successful call still returns the handler's HRESULT. The
  // value is then released with the local.
  if (result == nullptr) return hr;
  return addin::details::ReturnVariant(std::move(value), result);
}

// The description of the node's members as a dispatch interface named after
// its element, with the node's GUID, implementing IDispatch. Members past
// index 999 of their kind have no DISPID and are left out.
HRESULT Describe(const xsd::XmlRepresentation& node, ATL::CComPtr<ITypeInfo>& out) {
  // Works in a fresh, unnamed in-memory type library: one TKIND_DISPATCH type named after the
  // element, given the node's GUID, with IDispatch as its implemented interface. `index` numbers
  // the function slots in the order they are added. Each member's MEMBERID is its encoded DISPID,
  // so the described ids are the ones Invoke answers.
  ATL::CComPtr<ICreateTypeLib2> library;
  HRESULT hr = CreateTypeLib2(SYS_WIN32, platform::as_wide(u""), &library);
  if (FAILED(hr)) return hr;
  std::u16string name = zn1cutils::utf8_to_utf16(node.GetName());
  ATL::CComPtr<ICreateTypeInfo> type;
  if (FAILED(hr = library->CreateTypeInfo(platform::as_wide(name.data()), TKIND_DISPATCH, &type))) return hr;
  if (FAILED(hr = type->SetGuid(node.GetId()))) return hr;
  ATL::CComPtr<ITypeInfo> dispatch;
  if (FAILED(hr = xsd::LoadDispatchTypeInfo(&dispatch))) return hr;
  HREFTYPE reference = 0;
  if (FAILED(hr = type->AddRefTypeInfo(dispatch, &reference))) return hr;
  if (FAILED(hr = type->AddImplType(0, reference))) return hr;

  UINT index = 0;
  using Helper = HRESULT (*)(ICreateTypeInfo*, UINT, MEMBERID, const std::u16string&);
  // Runs the helpers in turn until one fails.
  auto add = [&](Helper helper, MemberKind kind, std::size_t i, const std::string& member, std::u16string prefix = {}) {
    // After the first failure the later calls do nothing, so that first failure is the one
    // returned.
    if (FAILED(hr)) return;
    const MEMBERID id = xsd::MemberKindToDispId(kind, static_cast<int>(i));
    hr = helper(type, index++, id, prefix + zn1cutils::utf8_to_utf16(member));
  };
  // Each kind is capped at 1000 members, indexes 0 to 999. With 1200 attributes, only the first
  // 1000 are described.
  auto count = [](std::size_t size) { return std::min<std::size_t>(size, kLastAddressableIndex + 1); };

  const auto attributes = node.GetAttributes();
  for (std::size_t i = 0; i < count(attributes.size()); ++i) {
    add(xsd::AddStringPropertyGet, MemberKind::Attribute, i, attributes[i].GetName());
    add(xsd::AddStringPropertyPut, MemberKind::Attribute, i, attributes[i].GetName());
  }
  const auto simpleElements = node.GetSimpleElements();
  for (std::size_t i = 0; i < count(simpleElements.size()); ++i) {
    add(xsd::AddStringPropertyGet, MemberKind::SimpleElement, i, simpleElements[i].GetName());
    add(xsd::AddStringPropertyPut, MemberKind::SimpleElement, i, simpleElements[i].GetName());
  }
  const auto children = node.GetChildren();
  for (std::size_t i = 0; i < count(children.size()); ++i) {
    add(xsd::AddDispatchPropertyGet, MemberKind::Child, i, children[i]->GetName());
  }
  const auto simpleLists = node.GetSimpleElementLists();
  for (std::size_t i = 0; i < count(simpleLists.size()); ++i) {
    add(xsd::AddDispatchPropertyGet, MemberKind::SimpleElementList, i, simpleLists[i].GetName());
    // An Add method keeps the list's index under its own kind and is named after the list with
    // "Add" in front. A list named Item gives AddItem.
    add(xsd::AddStringMethod, MemberKind::AddToSimpleElementList, i, simpleLists[i].GetName(), u"Add");
  }
  const auto complexLists = node.GetComplexElementLists();
  for (std::size_t i = 0; i < count(complexLists.size()); ++i) {
    add(xsd::AddDispatchPropertyGet, MemberKind::ComplexElementList, i, complexLists[i].GetName());
    add(xsd::AddDispatchMethod, MemberKind::AddToComplexElementList, i, complexLists[i].GetName(), u"Add");
  }
  if (node.GetText()) {
    const std::string simpleContent = zn1cutils::utf16_to_utf8(kSimpleContentName);
    add(xsd::AddStringPropertyGet, MemberKind::SimpleContent, 0, simpleContent);
    add(xsd::AddStringPropertyPut, MemberKind::SimpleContent, 0, simpleContent);
  }
  for (const auto& method : kFixedMethods) {
    if (FAILED(hr)) break;
    // Only the declared parameters are copied: none for GetPropertiesNames, one VT_VARIANT for
    // HasProperty.
    const std::vector<VARTYPE> parameters(method.parameterTypes, method.parameterTypes + method.parameterCount);
    hr = xsd::AddMethod(type, index++, {std::u16string(method.name), method.id, method.result, parameters});
  }
  if (FAILED(hr)) return hr;
  // LayOut completes the type before it is handed out through ITypeInfo.
  if (FAILED(hr = type->LayOut())) return hr;
  ATL::CComPtr<ITypeInfo> info;
  if (FAILED(hr = type->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&info)))) return hr;
  out = std::move(info);
  return S_OK;
}

}  // namespace

ATL::CComPtr<IDispatch> CDynamicContent::Wrap(std::shared_ptr<Node> node) {
  auto [itf, object] = CreateComObject<CDynamicContent, IDispatch>();
  object->node = std::move(node);
  return itf;
}

CDynamicContent::CDynamicContent() = default;
CDynamicContent::~CDynamicContent() = default;

// There is always exactly one description, which GetTypeInfo builds on demand.
STDMETHODIMP CDynamicContent::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 1;
  return S_OK;
}

STDMETHODIMP CDynamicContent::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  try {
    // The description reflects the node as it is at the first call. Later changes to which members
    // the node has do not rebuild it.
    if (!typeInfo) {
      ATL::CComPtr<ITypeInfo> built;
      const HRESULT hr = Describe(*node, built);
      if (FAILED(hr)) return hr;
      typeInfo = std::move(built);
    }
    // QueryInterface adds the reference the caller will release; the cached pointer keeps its own.
    return typeInfo->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(info));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP CDynamicContent::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  try {
    return DoGetIDsOfNames(names, count, ids);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    // Any other exception is answered as an unknown name, not as a general failure.
    return DISP_E_UNKNOWNNAME;
  }
}

HRESULT CDynamicContent::DoGetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return DISP_E_UNKNOWNNAME;
  // The first id is defined before any lookup, so every failing path after this point leaves
  // DISPID_UNKNOWN there.
  ids[0] = DISPID_UNKNOWN;
  // Named arguments are not supported.
  for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  if (names[0] == nullptr) return DISP_E_UNKNOWNNAME;
  const std::u16string_view name(platform::as_u16(names[0]));
  DISPID id = DISPID_UNKNOWN;
  // Node members are tried before the fixed methods. A node member named GetPropertiesNames or
  // HasProperty therefore hides that method on this object.
  if (const Member member = FindAddressable(*node, name); member.kind != MemberKind::NoMember) {
    id = xsd::MemberKindToDispId(member.kind, member.index);
  } else {
    for (const auto& method : kFixedMethods) {
      if (SameName(name, method.name)) {
        id = method.id;
        break;
      }
    }
  }
  if (id == DISPID_UNKNOWN) return DISP_E_UNKNOWNNAME;
  ids[0] = id;
  return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

STDMETHODIMP CDynamicContent::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) {
  try {
    return DoInvoke(id, flags, params, result);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const addin::details::errors::ComException& error) {
    // A ComException is answered with the HRESULT it was raised with.
    return error.GetHresult();
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT CDynamicContent::DoInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
  const auto member = Address(*node, id);
  if (!member) return DISP_E_MEMBERNOTFOUND;
  // A DISPPARAMS that claims arguments but has no array is refused before any branch reads rgvarg.
  if (params != nullptr && params->cArgs > 0 && params->rgvarg == nullptr) return DISP_E_BADPARAMCOUNT;
  const auto index = static_cast<std::size_t>(member->index);

  // A method call and a property get are both treated as reads. The Add members and the fixed
  // methods are reached this way too.
  if ((flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) != 0) {
    switch (member->kind) {
      case MemberKind::Attribute:
        return HandOver(ToVariant(node->GetAttributes()[index].GetValue()), result);
      case MemberKind::SimpleElement:
        return HandOver(ToVariant(node->GetSimpleElements()[index].GetValue()), result);
      case MemberKind::Child:
        // Each read wraps the child anew, so two reads give two distinct objects over the same
        // shared node.
        return HandOver(ToVariant(Wrap(node->GetChildren()[index])), result);
      case MemberKind::SimpleElementList: {
        // A list read returns a new collection filled from the list at that moment, texts as
        // strings and complex items wrapped. Changing that collection does not change the node;
        // the Add member is what appends.
        auto [collection, object] = CValueCollection::CreateInstance();
        for (const auto& text : node->GetSimpleElementLists()[index].GetValues()) object->Add(ToVariant(text));
        return HandOver(ATL::CComVariant(static_cast<IDispatch*>(collection.p)), result);
      }
      case MemberKind::ComplexElementList: {
        auto [collection, object] = CValueCollection::CreateInstance();
        for (const auto& item : node->GetComplexElementLists()[index].GetItems()) object->Add(ToVariant(Wrap(item)));
        return HandOver(ATL::CComVariant(static_cast<IDispatch*>(collection.p)), result);
      }
      case MemberKind::AddToSimpleElementList: {
        if (ArgumentCount(params) != 1) return DISP_E_BADPARAMCOUNT;
        auto text = TextOf(params->rgvarg[0]);
        // A value that holds no text is refused with DISP_E_BADVARTYPE.
        if (!text) return DISP_E_BADVARTYPE;
        node->GetSimpleElementLists()[index].AddValue(std::move(*text));
        return S_OK;
      }
      case MemberKind::AddToComplexElementList: {
        // Adding to a complex list takes no argument. The item that AddItem appends is returned
        // wrapped when the caller asks for a result, so it can be filled in.
        if (ArgumentCount(params) != 0) return DISP_E_BADPARAMCOUNT;
        const auto item = node->GetComplexElementLists()[index].AddItem();
        // The append has already happened, so a call with no result place still succeeds instead
        // of counting as not found.
        if (result == nullptr) return S_OK;
        return addin::details::ReturnVariant(ToVariant(Wrap(item)), result);
      }
      case MemberKind::SimpleContent:
        // Address admits SimpleContent only while GetText() holds a value, so this dereference has
        // one.
        return HandOver(ToVariant(*node->GetText()), result);
      case MemberKind::NoMember:
        for (const auto& method : kFixedMethods) {
          if (method.id == id) return CallFixed(method, params, result, *node);
        }
        return DISP_E_MEMBERNOTFOUND;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

  // Flags that include a get or method bit were taken as a read above, so a put is recognized only
  // when it is the sole flag.
  if (flags == DISPATCH_PROPERTYPUT) {
    if (ArgumentCount(params) != 1) return DISP_E_BADPARAMCOUNT;
    auto text = TextOf(params->rgvarg[0]);
    // The new value must be text; a number is refused, not converted.
    if (!text) return DISP_E_BADVARTYPE;
    switch (member->kind) {
      case MemberKind::Attribute:
        node->GetAttributes()[index].SetValue(std::move(*text));
        return S_OK;
      case MemberKind::SimpleElement:
        node->GetSimpleElements()[index].SetValue(std::move(*text));
        return S_OK;
      case MemberKind::SimpleContent:
        node->SetText(std::move(*text));
        return S_OK;
      // Lists, children, Add members and fixed methods cannot be assigned.
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

  // DISPATCH_PROPERTYPUTREF, or flags that name no read: nothing changes.
  if (result != nullptr) return addin::details::ReturnVariant(ATL::CComVariant(), result);
  // Any result place has been reset to VT_EMPTY before the failure is returned.
  return flags == DISPATCH_PROPERTYPUTREF ? DISP_E_TYPEMISMATCH : DISP_E_MEMBERNOTFOUND;
}

STDMETHODIMP CDynamicContent::InterfaceSupportsErrorInfo(REFIID iid) { return iid == IID_IDispatch ? S_OK : S_FALSE; }
