#pragma once

// The host's names of the timeline node types ("SignatureRequest", ...):
// EnumToString(nodeType) gives "" for a value without a row.

#include "core/domain/document/message/entity_node_type.h"
#include "core/names/enum_names.h"

template <>
const EnumNameTable& EnumNames<core::zendra::document::message::EntityNodeType>();
