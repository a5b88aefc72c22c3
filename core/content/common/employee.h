#pragma once

// The persons of the newer titles who took part in an operation: an employee
// of a party, or someone acting for another organization.

#include <memory>
#include <optional>
#include <string>

#include "core/content/common/full_name.h"

namespace core::zendra::content::old::part {

class Employee {
 public:
  void SetEmployeePosition(std::string text) { EmployeePosition = std::move(text); }
  void SetEmployeeInfo(std::string text) { EmployeeInfo = std::move(text); }
  void SetEmployeeBase(std::string text) { EmployeeBase = std::move(text); }
  const std::shared_ptr<common::FullName>& GetFullName() const { return FullName; }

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

  std::optional<std::string> EmployeePosition;
  std::optional<std::string> EmployeeInfo;
  std::optional<std::string> OrganizationName;
  std::optional<std::string> OrganizationBase;
  std::optional<std::string> EmployeeBase;
  std::shared_ptr<common::FullName> FullName = std::make_shared<common::FullName>();
};

}  // namespace core::zendra::content::old::part
