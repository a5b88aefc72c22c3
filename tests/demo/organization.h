#pragma once

// The small organization that the loopback test service plays for the demo
// and for the README's first session: one box with two departments, a signed-
// in user, and two documents (a nonformalized contract and an invoice).

#include <string>
#include <vector>

#include "support/test_service.h"

namespace demo {

inline constexpr char kBoxId[] = "11111111-0000-0000-0000-000000000001";
inline constexpr char kContractId[] =
    "22222222-0000-0000-0000-000000000001" "33333333-0000-0000-0000-000000000001";
// The document the service makes of what the session sends.
inline constexpr char kSentId[] =
    "44444444-0000-0000-0000-000000000001" "55555555-0000-0000-0000-000000000001";
inline constexpr char kCounteragentBoxId[] = "b0000000-0000-0000-0000-000000000001";
// The contract's file, as the service hands it out.
inline constexpr char kContractText[] = "Contract No. 17 of 01.03.2024";

// Scripts every endpoint the sessions use. Requests the organization does not
// answer get 404, and `unanswered` (when given) collects their targets.
void PlayOrganization(test_support::TestService& service, std::vector<std::string>* unanswered = nullptr);

}  // namespace demo
