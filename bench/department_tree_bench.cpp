// The department tree of an organization with 10,000 departments (ten
// children per department, listed in scrambled order, ids as GUID texts),
// built from the parsed message, against parsing that message from its bytes
// in the same iterations.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/side_by_side.h"
#include "core/domain/box/department.h"
#include "zendra/api/proto/common.pb.h"

namespace {

constexpr int kDepartments = 10000;

std::string Guid(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-1111-2222-3333-%012x", static_cast<unsigned>(n * 2654435761u), n + 1);
  return text;
}

const std::string& Bytes() {
  static const std::string bytes = [] {
    Zendra::Api::Proto::Organization organization;
    organization.set_orgid(Guid(-1));
    organization.set_inn("7700000001");
    organization.set_shortname("Ромашка");
    organization.set_counteragentscope(Zendra::Api::Proto::AllOrganizations);
    auto& address = *organization.mutable_address()->mutable_russianaddress();
    address.set_regioncode("66");
    address.set_city("Нижний Тагил");
    for (int i = 0; i < kDepartments; ++i) {
      const int n = (i * 7919) % kDepartments;  // scrambled, every number once
      auto& department = *organization.add_departments();
      department.set_id(Guid(n));
      department.set_parentdepartmentid(n == 0 ? std::string("00000000-0000-0000-0000-000000000000") : Guid((n - 1) / 10));
      department.set_name("Отдел " + std::to_string(n));
      department.set_abbreviation("О" + std::to_string(n));
      department.set_kpp("770001001");
    }
    return organization.SerializeAsString();
  }();
  return bytes;
}

// Each iteration builds the tree and, beside it, parses the bytes.
void BM_BuildDepartmentTree(benchmark::State& state) {
  const std::string& bytes = Bytes();
  Zendra::Api::Proto::Organization organization;
  if (!organization.ParseFromString(bytes)) std::abort();
  bench::SideBySide timing(state);
  for (auto _ : state) {
    timing.Ours([&] {
      auto map = core::zendra::box::BuildDepartmentTree(organization);
      benchmark::DoNotOptimize(map.size());
    });
    timing.Peer([&] {
      Zendra::Api::Proto::Organization parsed;
      if (!parsed.ParseFromString(bytes)) std::abort();
      benchmark::DoNotOptimize(parsed.departments_size());
    });
  }
}

BENCHMARK(BM_BuildDepartmentTree)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::RunSideBySide(argc, argv, "BuildDepartmentTree / ParseOrganization",
                              "BM_BuildDepartmentTree/manual_time");
}
