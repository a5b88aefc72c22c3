#pragma once

// The name tables of the kinds of documents, attachments, entities, titles,
// comments and metadata items.
// The types only name the tables; the values are kept by the code that
// holds them.

#include <cstdint>

#include "core/names/enum_names.h"

// The type of an entity's attachment as the service reports it. Values 7 and
// 25 are named "EancomInvoic" and "ResolutionRequestDenia": the host reads them so.
enum class AttachmentType : std::int32_t {};
// The kinds of documents the host may add to a package to send.
enum class DocumentToSendType : std::int32_t {};
// The numbered type of a document.
enum class DocumentKind : std::int32_t {};
// Whether an entity of a message is an attachment or a signature.
enum class EntityType : std::int32_t {};
// Which comment of a document to return.
enum class CommentType : std::int32_t {};
// Which title of a two-sided formalized document is meant.
enum class TitleIndex : std::int32_t {};
// The kinds of docflow a document type supports.
enum class DocflowType : std::int32_t {};
// Where a metadata item of a document type comes from.
enum class MetadataItemSource : std::int32_t {};
// The value type of a metadata item of a document type.
enum class MetadataItemType : std::int32_t {};

template <>
const EnumNameTable& EnumNames<AttachmentType>();
template <>
const EnumNameTable& EnumNames<DocumentToSendType>();
template <>
const EnumNameTable& EnumNames<DocumentKind>();
template <>
const EnumNameTable& EnumNames<EntityType>();
template <>
const EnumNameTable& EnumNames<CommentType>();
template <>
const EnumNameTable& EnumNames<TitleIndex>();
template <>
const EnumNameTable& EnumNames<DocflowType>();
template <>
const EnumNameTable& EnumNames<MetadataItemSource>();
template <>
const EnumNameTable& EnumNames<MetadataItemType>();
