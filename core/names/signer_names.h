#pragma once

// The name tables of signers, document titles, powers of attorney and their
// permissions, and the enumerated fields of formalized contents.
// The types only name the tables; the values are kept by the code that
// holds them.

#include <cstdint>

#include "core/names/enum_names.h"

// The kind of person who signs.
enum class SignerType : std::int32_t {};
// How the signer relates to the document's parties.
enum class SignerStatus : std::int32_t {};
// The signer's powers.
enum class SignerPowers : std::int32_t {};
// The formalized title for which extended signer details are meant.
enum class DocumentTitleType : std::int32_t {};
// The VAT rate of an item line; two names are Russian texts, matched byte for byte.
enum class TaxRate : std::int32_t {};
// What an invoice item is (property, a job, a service, ...).
enum class ItemMark : std::int32_t {};
// The legal form of an organization in a formalized document.
enum class OrganizationType : std::int32_t {};
// The function of a universal transfer or correction document.
enum class SellerTitleFunction : std::int32_t {};
// The kind of issuer of a power of attorney.
enum class IssuerType : std::int32_t {};
// Whether a power of attorney is exercised alone or jointly; matched
// without regard to case.
enum class JointPermissions : std::int32_t {};
// Whether the powers may be passed on, and whether they are lost then;
// matched without regard to case.
enum class TransferPermission : std::int32_t {};
// Whether a permission is given as text or in machine-readable form.
enum class PermissionType : std::int32_t {};
// For which reply a power of attorney is attached to a document.
enum class PowerOfAttorneyAffiliation : std::int32_t {};
// How a power of attorney travels with a document.
enum class SendingType : std::int32_t {};
// The kind of signature under which a power of attorney is attached.
enum class PowerOfAttorneySignatureType : std::int32_t {};
// The result of checking a power of attorney.
enum class PowerOfAttorneyValidationStatus : std::int32_t {};

template <>
const EnumNameTable& EnumNames<SignerType>();
template <>
const EnumNameTable& EnumNames<SignerStatus>();
template <>
const EnumNameTable& EnumNames<SignerPowers>();
template <>
const EnumNameTable& EnumNames<DocumentTitleType>();
template <>
const EnumNameTable& EnumNames<TaxRate>();
template <>
const EnumNameTable& EnumNames<ItemMark>();
template <>
const EnumNameTable& EnumNames<OrganizationType>();
template <>
const EnumNameTable& EnumNames<SellerTitleFunction>();
template <>
const EnumNameTable& EnumNames<IssuerType>();
template <>
const EnumNameTable& EnumNames<JointPermissions>();
template <>
const EnumNameTable& EnumNames<TransferPermission>();
template <>
const EnumNameTable& EnumNames<PermissionType>();
template <>
const EnumNameTable& EnumNames<PowerOfAttorneyAffiliation>();
template <>
const EnumNameTable& EnumNames<SendingType>();
template <>
const EnumNameTable& EnumNames<PowerOfAttorneySignatureType>();
template <>
const EnumNameTable& EnumNames<PowerOfAttorneyValidationStatus>();
