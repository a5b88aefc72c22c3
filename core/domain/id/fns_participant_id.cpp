/*
 * Stores a participant id's text unchanged with a case-insensitive comparer, and hashes the id by
 * FNV-1a over its lower-cased text.
 */
#include "core/domain/id/fns_participant_id.h"

#include "core/domain/id/fnv1a.h"
#include "foundation/zn1cutils/encoding.h"

namespace core::zendra::id {

FnsParticipantId::FnsParticipantId(std::string_view text) : text(text), comparer(text) {}

}  // namespace core::zendra::id

std::size_t std::hash<core::zendra::id::FnsParticipantId>::operator()(
    const core::zendra::id::FnsParticipantId& id) const {
  return core::zendra::id::Fnv1a(zn1cutils::to_lower(id.Text()));
}
