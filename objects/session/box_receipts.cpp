// The box's receipt generation process.

#include "addin/details/member_result.h"
#include "objects/session/box.h"
#include "objects/tasks/receipt_generation_process.h"

using addin::details::ReturnObject;
using addin::details::RunMember;

// Each call makes a new process object over the box's context; no usage event is sent.
STDMETHODIMP CBox::GetReceiptGenerationProcess(IMagic** result) {
  return RunMember<CBox>(u"Box.GetReceiptGenerationProcess", [&] {
    ATL::CComPtr<IMagic> process = CMagic::Create(context);
    // The host gets its own reference to the object; the local CComPtr releases its own reference
    // when the lambda returns.
    return ReturnObject(process.p, result);
  });
}
