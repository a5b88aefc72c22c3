#pragma once

// The catalogue of the service's operations as data (endpoint_table.inc), and
// the one composer that turns a row's target and the call's values into the
// relative text of a request.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "foundation/libhttp/http_client.h"

namespace core::zendra::api {

enum class Operation : std::uint8_t {
#define ZENDRA_ENDPOINT(operation, method, target, body, reply) operation,
#include "core/api/endpoint_table.inc"
#undef ZENDRA_ENDPOINT
};

struct Endpoint {
  std::string_view operation;
  libhttp::HttpMethod method;
  std::string_view target;  // the template described in endpoint_table.inc
  std::string_view body;  // "none", "raw" or the message's full name
  std::string_view reply;
};

const Endpoint& EndpointOf(Operation operation);
std::span<const Endpoint> Endpoints();

// The text of a flag value: a bracketed flag piece is written when it is set.
constexpr std::string_view Flag(bool set) { return set ? "1" : ""; }

// UTF-8 bytes with every byte but the RFC 3986 unreserved characters (letters,
// digits, "-", ".", "_", "~") written as "%" and two upper-case hex digits.
std::string EncodeQueryValue(std::string_view value);

// The target with the values put in, in order, each percent-encoded. A number
// of values other than the target's holes is a fault of the caller and raises
// std::logic_error.
std::string ComposeTarget(std::string_view target, std::initializer_list<std::string_view> values);

}  // namespace core::zendra::api
