/*
 * Reads one custom key/value pair from its message into a new shared record; this file has no
 * writer.
 */
#include "core/content/custom_data.h"

#include "zendra/api/proto/common.pb.h"

namespace core::zendra::content {

std::shared_ptr<CustomData> CustomData::FromProto(const Zendra::Api::Proto::CustomDataItem& item) {
  auto data = std::make_shared<CustomData>();
  data->Key = item.key();
  data->Value = item.value();
  return data;
}

}  // namespace core::zendra::content
