/*
 * Copies a roaming operator's id, name, active flag and features, and a resolution route's name
 * and id, out of their proto messages.
 */
#include "core/domain/box/operator_edo.h"

#include "zendra/api/proto/common.pb.h"

namespace core::zendra::box {

OperatorEdo::OperatorEdo(const Zendra::Api::Proto::RoamingOperator& message)
    : id(message.id()), name(message.name()), active(message.isactive()) {
  features.reserve(message.features_size());
  // The features keep the reply's order.
  for (const auto& feature : message.features()) features.emplace_back(feature.name(), feature.description());
}

Route::Route(const Zendra::Api::Proto::ResolutionRoute& message)
    : std::pair<std::string, std::string>(message.name(), message.id()) {}

}  // namespace core::zendra::box
