/*
 * Stub creator member that answers every call with E_NOTIMPL and error information naming it.
 */
#include "addin/debug/debug_tool_creator.h"

#include "addin/module/not_implemented.h"

HRESULT CDebugToolCreator::CreateDebugTool(IDispatch*, BSTR, BOOL, IDispatch**) {
  return addin::NotImplemented(IID_IDebugToolCreator, u"DebugToolCreator.CreateDebugTool");
}
