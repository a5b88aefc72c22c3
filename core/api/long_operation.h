#pragma once

// Reading one reply of a long operation: a reply that carries "Retry-After",
// whatever its status, asks the client to wait and ask again; any other reply
// is final and is read as the operation's result.

#include <chrono>
#include <cstddef>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/libhttp/http_client.h"

namespace Zendra::Api::Proto {
class AcquireCounteragentResult;
namespace Documents {
class DocumentProtocol;
class DocumentZipGenerationResult;
}  // namespace Documents
}  // namespace Zendra::Api::Proto

namespace core::zendra::api {

// Alternative 0: the delay in whole seconds to wait before asking again.
// Alternative 1: the finished operation's result.
template <typename T>
using LongOperationReply = std::variant<int, T>;

// No single wait is longer than this, whatever the service asks for.
inline constexpr std::chrono::seconds kLongestRetryWait{60};

// The delay that a "Retry-After" value asks for, in whole seconds within
// [0, kLongestRetryWait]: decimal seconds (leading blanks skipped, a sign
// taken, whatever follows the digits ignored; a negative value is 0, a huge
// one the longest wait), or an HTTP date (the time left until it, rounded up;
// a date past is 0). Anything else raises std::invalid_argument
// "invalid stoi argument".
int ReadRetryAfter(std::string_view value, std::chrono::system_clock::time_point now);

// One instance per result type: the body bytes, or one of the three messages.
// The body is read only for a final reply; the response gives it up then.
template <typename T>
LongOperationReply<T> ReadLongOperationReply(libhttp::HttpResponse& response);

extern template LongOperationReply<std::vector<std::byte>> ReadLongOperationReply(libhttp::HttpResponse&);
extern template LongOperationReply<Zendra::Api::Proto::Documents::DocumentProtocol> ReadLongOperationReply(
    libhttp::HttpResponse&);
extern template LongOperationReply<Zendra::Api::Proto::Documents::DocumentZipGenerationResult>
ReadLongOperationReply(libhttp::HttpResponse&);
extern template LongOperationReply<Zendra::Api::Proto::AcquireCounteragentResult> ReadLongOperationReply(
    libhttp::HttpResponse&);

}  // namespace core::zendra::api
