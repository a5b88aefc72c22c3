#pragma once

// The one way a failure crosses the COM boundary: every member of every
// host-visible class catches all and returns
// HandleException(std::current_exception(), IID_IX, u"Class.Member").

#include <exception>
#include <string>

#include "platform/guid.h"
#include "platform/win_types.h"

namespace addin::details::errors {

// Maps the exception to an HRESULT and a text, sends the error event, sets the
// thread's error information (source = context, description = text,
// interface = iid) and returns the HRESULT. An empty pointer gives
// 0x800405E8 and nothing else.
HRESULT HandleException(std::exception_ptr error, REFIID iid, const std::u16string& context);

// Sends the error event and sets the thread's error information; returns `hr`,
// or the failure of the error-information calls. Never throws.
HRESULT SetComErrorInfo(HRESULT hr, REFIID iid, const std::u16string& source, const std::u16string& description);

// Reports the failure to the telemetry when the source is "Class.Member".
void SendErrorEvent(const std::u16string& source, const std::u16string& description);

}  // namespace addin::details::errors
