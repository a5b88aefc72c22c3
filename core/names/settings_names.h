#pragma once

// The name tables of the connection and settings area. The values of the
// first five are kept as plain integers by their owners; the types here only
// name the tables.

#include <cstdint>

#include "core/names/enum_names.h"

// How the connection signed in (1 login and password, 2 certificate).
enum class AuthenticateType : std::int32_t {};
// The WinHTTP autologon security level; 0xFFFFFFFF leaves WinHTTP's own.
enum class AutoLogonPolicy : std::int32_t {};
// The WinHTTP access type of the proxy.
enum class ProxyMode : std::int32_t {};
// The digest of the root object's hashing methods.
enum class HashType : std::int32_t {};
// The kind of a certificate's owner.
enum class CertificateOwnerType : std::int32_t {};

namespace Zendra::Api::Proto {
enum DocumentAccessLevel : int;
}

template <>
const EnumNameTable& EnumNames<AuthenticateType>();
template <>
const EnumNameTable& EnumNames<AutoLogonPolicy>();
template <>
const EnumNameTable& EnumNames<ProxyMode>();
template <>
const EnumNameTable& EnumNames<HashType>();
template <>
const EnumNameTable& EnumNames<CertificateOwnerType>();
template <>
const EnumNameTable& EnumNames<Zendra::Api::Proto::DocumentAccessLevel>();
