/*
 * Wraps one box context for the host. Create builds both the box object and the operations from
 * the same context; get_Organization hands out that box object, and GetPreviousEventId passes its
 * two texts to the operations and returns their answer.
 */
#include "objects/debug/debug_tool.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "core/api/box_operations.h"
#include "objects/session/box.h"

using addin::details::ReturnObject;
using addin::details::ReturnText;
using addin::details::RunMember;

CDebugTool::CDebugTool() = default;
CDebugTool::~CDebugTool() = default;

ATL::CComPtr<IDebugTool> CDebugTool::Create(std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  // The operations get a copy of the context before it is moved into the box wrapper; swapping
  // these two lines would give the operations an empty pointer.
  object->operations = std::make_unique<core::zendra::api::BoxOperations>(context);
  object->box = CBox::Wrap(std::move(context));
  return itf;
}

STDMETHODIMP CDebugTool::get_Organization(IBox** value) { return ReturnObject(box.p, value); }

STDMETHODIMP CDebugTool::GetPreviousEventId(BSTR in_value_1, BSTR in_value_2, BSTR* result) {
  return RunMember<CDebugTool>(u"DebugTool.GetPreviousEventId", [&] {
    return ReturnText(operations->GetPreviousEventId(FromBstr(in_value_1), FromBstr(in_value_2)), result);
  });
}
