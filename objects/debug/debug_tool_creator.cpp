#include "objects/debug/debug_tool_creator.h"

#include "addin/details/errors/not_implemented.h"

HRESULT CDebugToolCreator::CreateDebugTool(IDispatch*, BSTR, BOOL, IDispatch**) {
  return addin::NotImplemented(IID_IDebugToolCreator, u"DebugToolCreator.CreateDebugTool");
}
