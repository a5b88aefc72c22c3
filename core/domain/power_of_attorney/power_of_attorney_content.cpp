/*
 * Holds a power of attorney's content and signature as byte buffers, built from raw buffers, from
 * an id alone or from the service's message. It writes them to disk as a file plus a signature
 * file beside it.
 */
#include "core/domain/power_of_attorney/power_of_attorney_content.h"

#include <string>

#include "foundation/core/utils/fs/file.h"
#include "zendra/api/proto/powers_of_attorney/powers_of_attorney.pb.h"

namespace core::zendra::power_of_attorney {

namespace {
std::vector<std::byte> Bytes(const std::string& text) {
  // The copy is bounded by size() rather than by a terminator, so binary content with zero bytes
  // is kept whole.
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return {data, data + text.size()};
}
}  // namespace

PowerOfAttorneyContent::PowerOfAttorneyContent(POAId id, std::vector<std::byte> content,
                                               std::vector<std::byte> signature)
    : id(std::move(id)), content(std::move(content)), signature(std::move(signature)) {}

PowerOfAttorneyContent::PowerOfAttorneyContent(POAId id) : id(std::move(id)) {}

PowerOfAttorneyContent::PowerOfAttorneyContent(
    const Zendra::Api::Proto::PowersOfAttorney::PowerOfAttorneyContentV2& message)
    : id(message.fullid()), content(Bytes(message.content())), signature(Bytes(message.signature())) {}

void PowerOfAttorneyContent::Save(const core::utils::fs::File& file) const {
  // Each buffer is written with its own size, from start to end.
  file.Write(content.size(), content.data());
  const std::string name = file.GetName(true) + ".sgn";
  core::utils::fs::File(file.GetDirectory().Combine(name)).Write(signature.size(), signature.data());
}

}  // namespace core::zendra::power_of_attorney
