#include "core/domain/document/message/entity_node_type_names.h"

#include "core/names/docflow_names.h"

// A node type is shown as the resolution kind it stands for: both are the
// service's one enumeration, so they share one table.
template <>
const EnumNameTable& EnumNames<core::zendra::document::message::EntityNodeType>() {
  return EnumNames<ResolutionType>();
}
