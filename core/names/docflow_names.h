#pragma once

// The name tables of docflow: patch actions, reply types, lock modes,
// resolutions, external statuses, severities, counteragent statuses,
// template refusals and custom-data patch operations.
// The types only name the tables; the values are kept by the code that
// holds them.

#include <cstdint>

#include "core/names/enum_names.h"

// What a patch task does with the documents given to it.
enum class PatchAction : std::int32_t {};
// Which reply to a document a reply task sends.
enum class ReplyType : std::int32_t {};
// How a sent package or template is locked.
enum class LockMode : std::int32_t {};
// Whether a document belongs to a letter, a draft or a template.
enum class MessageType : std::int32_t {};
// The kind of a resolution or resolution request.
enum class ResolutionType : std::int32_t {};
// The actions that a resolution request allows.
enum class ResolutionAction : std::int32_t {};
// The kind of resolution request to send.
enum class ResolutionRequestType : std::int32_t {};
// A document's resolution state.
enum class ResolutionStatusType : std::int32_t {};
// The kind of an external status of a document.
enum class ExternalStatusType : std::int32_t {};
// The weight of a status message.
enum class Severity : std::int32_t {};
// The state of sending a document to another operator.
enum class RoamingSendingStatusCode : std::int32_t {};
// The relation between the box and a counteragent.
enum class CounteragentStatus : std::int32_t {};
// How a template was refused.
enum class TemplateRefusalType : std::int32_t {};
// What a custom-data patch item does with its key.
enum class CustomDataPatchOperation : std::int32_t {};

template <>
const EnumNameTable& EnumNames<PatchAction>();
template <>
const EnumNameTable& EnumNames<ReplyType>();
template <>
const EnumNameTable& EnumNames<LockMode>();
template <>
const EnumNameTable& EnumNames<MessageType>();
template <>
const EnumNameTable& EnumNames<ResolutionType>();
template <>
const EnumNameTable& EnumNames<ResolutionAction>();
template <>
const EnumNameTable& EnumNames<ResolutionRequestType>();
template <>
const EnumNameTable& EnumNames<ResolutionStatusType>();
template <>
const EnumNameTable& EnumNames<ExternalStatusType>();
template <>
const EnumNameTable& EnumNames<Severity>();
template <>
const EnumNameTable& EnumNames<RoamingSendingStatusCode>();
template <>
const EnumNameTable& EnumNames<CounteragentStatus>();
template <>
const EnumNameTable& EnumNames<TemplateRefusalType>();
template <>
const EnumNameTable& EnumNames<CustomDataPatchOperation>();
