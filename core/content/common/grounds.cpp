/*
 * Reads and writes a ground's name, number, date and info against its protobuf message, marking
 * each part read with its presence bit and writing only the parts whose bit is set.
 */
#include "core/content/common/grounds.h"

#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace core::zendra::content::old::part {

void GroundInfo::FromProto(const Zendra::Api::Proto::Invoicing::GroundInfo& message, GroundInfo& ground) {
  if (message.has_name()) ground.SetName(message.name());
  if (message.has_number()) ground.SetNumber(message.number());
  // The date text is parsed with kUnspecified, and ToProto writes it back through ToString.
  if (message.has_date()) ground.SetDate(core::utils::DateTime(message.date(), core::utils::DateTime::kUnspecified));
  if (message.has_info()) ground.SetInfo(message.info());
}

void GroundInfo::ToProto(Zendra::Api::Proto::Invoicing::GroundInfo& message) const {
  if (presence & kName) message.set_name(Name);
  if (presence & kNumber) message.set_number(Number);
  if (presence & kDate) message.set_date(Date.ToString());
  if (presence & kInfo) message.set_info(Info);
}

}  // namespace core::zendra::content::old::part
