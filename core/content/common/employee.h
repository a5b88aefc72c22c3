#pragma once

// The persons of the newer titles who took part in an operation: an employee
// of a party, or someone acting for another organization.

#include <memory>
#include <optional>
#include <string>

#include "core/content/common/full_name.h"

namespace Zendra::Api::Proto::Invoicing {
class Employee;
class OtherIssuer;
}  // namespace Zendra::Api::Proto::Invoicing

namespace core::zendra::content::old::part {

// The messages of both parts: each field the message has makes its text (or
// name part) present, the others stay as they are; each present text and name
// part is written, an empty one included. A part is empty when none of its
// texts is present and its full name is empty; owners then leave it out.

class Employee {
 public:
  void SetEmployeePosition(std::string text) { EmployeePosition = std::move(text); }
  void SetEmployeeInfo(std::string text) { EmployeeInfo = std::move(text); }
  void SetEmployeeBase(std::string text) { EmployeeBase = std::move(text); }
  const std::shared_ptr<common::FullName>& GetFullName() const { return FullName; }

  bool IsEmpty() const;
  static void FromProto(const Zendra::Api::Proto::Invoicing::Employee& message, Employee& employee);
  void ToProto(Zendra::Api::Proto::Invoicing::Employee& message) const;

  std::optional<std::string> EmployeePosition;
  std::optional<std::string> EmployeeInfo;
  std::optional<std::string> EmployeeBase;
  std::shared_ptr<common::FullName> FullName = std::make_shared<common::FullName>();
};

class OtherIssuer {
 public:
  void SetEmployeePosition(std::string text) { EmployeePosition = std::move(text); }
  void SetEmployeeInfo(std::string text) { EmployeeInfo = std::move(text); }
  void SetOrganizationName(std::string text) { OrganizationName = std::move(text); }
  void SetOrganizationBase(std::string text) { OrganizationBase = std::move(text); }
  void SetEmployeeBase(std::string text) { EmployeeBase = std::move(text); }
  const std::shared_ptr<common::FullName>& GetFullName() const { return FullName; }

  bool IsEmpty() const;
  static void FromProto(const Zendra::Api::Proto::Invoicing::OtherIssuer& message, OtherIssuer& issuer);
  void ToProto(Zendra::Api::Proto::Invoicing::OtherIssuer& message) const;

  std::optional<std::string> EmployeePosition;
  std::optional<std::string> EmployeeInfo;
  std::optional<std::string> OrganizationName;
  std::optional<std::string> OrganizationBase;
  std::optional<std::string> EmployeeBase;
  std::shared_ptr<common::FullName> FullName = std::make_shared<common::FullName>();
};

}  // namespace core::zendra::content::old::part
