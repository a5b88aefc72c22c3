/*
 * Turns one reply of a long operation into either a wait or a result. ReadLongOperationReply looks
 * only at the "Retry-After" header to choose: when the header is present, ReadRetryAfter reads it
 * as decimal seconds first and as an HTTP date second. When the header is absent, ReadFinal reads
 * the body as raw bytes or as one of the explicitly instantiated messages. Every wait is clamped
 * to kLongestRetryWait.
 */
#include "core/api/long_operation.h"

#include <date/date.h>

#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/api/reply.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/documents/document.pb.h"

namespace core::zendra::api {

namespace {

// The clamp as a plain int, so that seconds and dates are compared against the same bound.
constexpr int kLongest = static_cast<int>(kLongestRetryWait.count());

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Decimal digits after blanks and a sign; none gives nothing. Saturates at
// the longest wait, so that no count of digits can overflow.
std::optional<int> ReadSeconds(std::string_view value) {
  std::size_t at = 0;
  while (at < value.size() && IsBlank(value[at])) ++at;
  bool negative = false;
  if (at < value.size() && (value[at] == '+' || value[at] == '-')) negative = value[at++] == '-';
  const std::size_t first = at;
  long long seconds = 0;
  // Once the value passes the bound, later digits are skipped rather than accumulated, so the
  // total stays below 610. For example, "12345" stops growing at 1234 and is then clamped to 60.
  for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at)
    if (seconds <= kLongest) seconds = seconds * 10 + (value[at] - '0');
  if (at == first) return std::nullopt;
  // Digits after a minus sign give no wait, while a lone sign with no digits falls through to
  // nothing.
  if (negative) return 0;
  return static_cast<int>(seconds < kLongest ? seconds : kLongest);
}

// The three forms of an HTTP date: IMF-fixdate, the obsolete RFC 850 form
// and asctime's.
std::optional<std::chrono::system_clock::time_point> ReadHttpDate(std::string_view value) {
  // Each format gets a fresh stream, and the first format that parses wins.
  for (const char* format : {"%a, %d %b %Y %H:%M:%S GMT", "%A, %d-%b-%y %H:%M:%S GMT", "%a %b %e %H:%M:%S %Y"}) {
    std::istringstream in{std::string(value)};
    // The classic locale keeps English day and month names parseable whatever the global locale
    // is.
    in.imbue(std::locale::classic());
    date::sys_seconds moment;
    in >> std::ws >> date::parse(format, moment);
    if (!in.fail()) return moment;
  }
  return std::nullopt;
}

template <typename T>
T ReadFinal(libhttp::HttpResponse& response) {
  if constexpr (std::is_same_v<T, std::vector<std::byte>>)
    return ReadReplyBytes(response);
  else
    return ParseReply<T>(response);
}

}  // namespace

int ReadRetryAfter(std::string_view value, std::chrono::system_clock::time_point now) {
  if (const auto seconds = ReadSeconds(value)) return *seconds;
  if (const auto moment = ReadHttpDate(value)) {
    if (*moment <= now) return 0;
    // Rounds up, so a date 10.2 seconds ahead waits 11 seconds rather than 10.
    const auto left = std::chrono::ceil<std::chrono::seconds>(*moment - now);
    return left < kLongestRetryWait ? static_cast<int>(left.count()) : kLongest;
  }
  throw std::invalid_argument("invalid stoi argument");
}

template <typename T>
LongOperationReply<T> ReadLongOperationReply(libhttp::HttpResponse& response) {
  // The header wins whatever the status is, so a non-200 reply that carries it is never read as an
  // error.
  if (const auto retryAfter = response.headers.get("Retry-After"))
    return LongOperationReply<T>(std::in_place_index<0>, ReadRetryAfter(*retryAfter, std::chrono::system_clock::now()));
  return LongOperationReply<T>(std::in_place_index<1>, ReadFinal<T>(response));
}

template LongOperationReply<std::vector<std::byte>> ReadLongOperationReply(libhttp::HttpResponse&);
template LongOperationReply<Zendra::Api::Proto::Documents::DocumentProtocol> ReadLongOperationReply(
    libhttp::HttpResponse&);
template LongOperationReply<Zendra::Api::Proto::Documents::DocumentZipGenerationResult> ReadLongOperationReply(
    libhttp::HttpResponse&);
template LongOperationReply<Zendra::Api::Proto::AcquireCounteragentResult> ReadLongOperationReply(
    libhttp::HttpResponse&);

}  // namespace core::zendra::api
