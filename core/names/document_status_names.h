#pragma once

// The name tables of a document's statuses and direction, read from value
// to name only.
// The types only name the tables; the values are kept by the code that
// holds them.

#include <cstdint>

#include "core/names/enum_names.h"

// The docflow status of bilateral documents (contracts, price lists, ...).
enum class BilateralDocumentStatus : std::int32_t {};
// The docflow status of acceptance certificates.
enum class AcceptanceCertificateDocumentStatus : std::int32_t {};
// The docflow status of invoices and their revisions and corrections.
enum class InvoiceStatus : std::int32_t {};
// The docflow status of universal transfer and correction documents.
enum class UniversalTransferDocumentStatus : std::int32_t {};
// The docflow status of nonformalized documents.
enum class NonformalizedDocumentStatus : std::int32_t {};
// The docflow status of unilateral documents (proforma invoices, service details).
enum class UnilateralDocumentStatus : std::int32_t {};
// Whether a document is inbound, outbound or internal to the box.
enum class DocumentDirection : std::int32_t {};
// The state of the sender's signature.
enum class SenderSignatureStatus : std::int32_t {};
// The state of the recipient's response.
enum class RecipientResponseStatus : std::int32_t {};
// The state of the proxy's signature.
enum class ProxySignatureStatus : std::int32_t {};
// The state of a document's revocation.
enum class RevocationStatus : std::int32_t {};
// The state of the roaming notification.
enum class RoamingNotificationStatus : std::int32_t {};
// The state of a receipt.
enum class GeneralReceiptStatus : std::int32_t {};

template <>
const EnumNameTable& EnumNames<BilateralDocumentStatus>();
template <>
const EnumNameTable& EnumNames<AcceptanceCertificateDocumentStatus>();
template <>
const EnumNameTable& EnumNames<InvoiceStatus>();
template <>
const EnumNameTable& EnumNames<UniversalTransferDocumentStatus>();
template <>
const EnumNameTable& EnumNames<NonformalizedDocumentStatus>();
template <>
const EnumNameTable& EnumNames<UnilateralDocumentStatus>();
template <>
const EnumNameTable& EnumNames<DocumentDirection>();
template <>
const EnumNameTable& EnumNames<SenderSignatureStatus>();
template <>
const EnumNameTable& EnumNames<RecipientResponseStatus>();
template <>
const EnumNameTable& EnumNames<ProxySignatureStatus>();
template <>
const EnumNameTable& EnumNames<RevocationStatus>();
template <>
const EnumNameTable& EnumNames<RoamingNotificationStatus>();
template <>
const EnumNameTable& EnumNames<GeneralReceiptStatus>();
