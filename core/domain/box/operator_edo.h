#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Zendra::Api::Proto {
class RoamingOperator;
class ResolutionRoute;
}  // namespace Zendra::Api::Proto

namespace core::zendra::box {

// A roaming operator of electronic document exchange, with its features.
class OperatorEdo {
 public:
  explicit OperatorEdo(const Zendra::Api::Proto::RoamingOperator& message);

  const std::string& GetId() const { return id; }
  const std::string& GetName() const { return name; }
  bool IsActive() const { return active; }
  // {name, description} in the service's order.
  const std::vector<std::pair<std::string, std::string>>& GetFeatures() const { return features; }

 private:
  std::string id;
  std::string name;
  bool active;
  std::vector<std::pair<std::string, std::string>> features;
};

// A resolution route: {name, id}.
class Route : public std::pair<std::string, std::string> {
 public:
  explicit Route(const Zendra::Api::Proto::ResolutionRoute& message);

  const std::string& GetName() const { return first; }
  const std::string& GetId() const { return second; }
};

}  // namespace core::zendra::box
