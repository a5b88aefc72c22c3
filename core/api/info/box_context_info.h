#pragma once

#include <future>
#include <memory>

#include "core/api/info/authorized_context_info.h"

namespace core::zendra::box {
class Box;
}
namespace core::zendra::user::employee {
class EmployeeV2;
}

namespace core::zendra::api::info {

// What a box context knows of itself: the connection's record at the moment
// the box was opened, the box, and where "my employee in this box" comes from.
class BoxContextInfo : public AuthorizedContextInfo {
 public:
  // Where MyEmployee comes from: the service, or a made-up record with the
  // administrator right set or cleared (the diagnostics object's boxes).
  static constexpr int kEmployeeFromService = 0;
  static constexpr int kLocalAdministrator = 1;
  static constexpr int kLocalEmployee = 2;

  using EmployeeFuture = std::shared_future<std::shared_ptr<user::employee::EmployeeV2>>;

  BoxContextInfo(const AuthorizedContextInfo& info, std::shared_ptr<box::Box> box, int employeeSource,
                 EmployeeFuture myEmployee)
      : AuthorizedContextInfo(info),
        Box(std::move(box)),
        EmployeeSource(employeeSource),
        MyEmployee(std::move(myEmployee)) {}

  std::shared_ptr<box::Box> Box;
  int EmployeeSource;
  // Computed on first demand, on the thread that first waits for it.
  EmployeeFuture MyEmployee;
};

}  // namespace core::zendra::api::info
