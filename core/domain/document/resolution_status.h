#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Zendra::Api::Proto::Documents {
class ResolutionStatus;
}
namespace Zendra::Api::Proto::Docflow {
class DocflowV3;
}

namespace core::zendra::document {

// A document's resolution status. Type: 0 None, 1 Approved, 2 Disapproved,
// 3 ApprovementRequested, 4 SignatureRequested, 5 SignatureDenied,
// 6 ActionsRequested. The empty record has type 0 and empty texts.
class ResolutionStatus {
 public:
  std::int32_t GetType() const { return Type; }
  const std::string& GetAuthorUserId() const { return AuthorUserId; }
  const std::string& GetTargetA() const { return TargetA; }
  const std::string& GetTargetB() const { return TargetB; }

  std::int32_t Type = 0;
  std::string AuthorUserId;
  std::string TargetA;
  std::string TargetB;
};

std::shared_ptr<ResolutionStatus> MakeResolutionStatus(const Zendra::Api::Proto::Documents::ResolutionStatus& status);
std::shared_ptr<ResolutionStatus> MakeResolutionStatus(const Zendra::Api::Proto::Docflow::DocflowV3& docflow);

}  // namespace core::zendra::document
