/*
 * Builds a debug tool over one box of a connection made by this component. It checks that the
 * host's connection object is one of this component's, then turns the box id text and the flag
 * into a box context taken from that connection.
 */
#include "objects/debug/debug_tool_creator.h"

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/details/own_object.h"
#include "core/api/authorized_context.h"
#include "core/domain/id/zendra_id.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/errors/errors.h"
#include "objects/debug/debug_tool.h"
#include "objects/session/zendra_connection.h"

using addin::details::ReturnObject;
using addin::details::RunMember;

HRESULT CDebugToolCreator::CreateDebugTool(IZendraConnection* in_interface, BSTR in_value_1, BOOL in_value_2,
                                           IDebugTool** result) {
  return RunMember<CDebugToolCreator>(u"DebugToolCreator.CreateDebugTool", [&]() -> HRESULT {
    const core::zendra::id::BoxId boxId(FromBstr(in_value_1));
    if (in_interface == nullptr) return E_POINTER;
    // The connection must be one of ours: its core context is taken from it.
    auto* connection = OwnObject<CZendraConnection>(in_interface);
    // An interface from any other implementation yields null here and fails with E_INTERFACE_CAST,
    // not E_POINTER.
    if (connection == nullptr) throw core::utils::exception::Exception(addin::errors::E_INTERFACE_CAST);
    // The flag only chooses which of two values is passed on. The box context comes from the
    // connection's own context, and the creator keeps no state.
    auto context = connection->GetContext()->GetBoxContext(boxId, in_value_2 ? 1 : 2);
    ATL::CComPtr<IDebugTool> tool = CDebugTool::Create(std::move(context));
    return ReturnObject(tool.p, result);
  });
}
