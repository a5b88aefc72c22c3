#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Zendra::Api::Proto {
class DocflowStatusModelV3;
class DocflowStatusV3;
}  // namespace Zendra::Api::Proto

namespace core::zendra::document {
class DocumentGeneralStatus;
}

namespace core::zendra::status_model {

// One docflow status as the host reads it: "Severity" and "Text".
class DocflowStatusModel {
 public:
  DocflowStatusModel(std::int32_t severity, std::string text) : Severity(severity), Text(std::move(text)) {}

  std::int32_t GetSeverity() const { return Severity; }
  const std::string& GetText() const { return Text; }

  std::int32_t Severity;  // 0 Unknown, 1 Info, 2 Success, 3 Warning, 4 Error
  std::string Text;
};

// The severity is looked up by its name, case included; an absent name reads
// as 0 ("Unknown"), a name not in the table raises E_UNSUPPORTED_ENUM_VALUE.
// Each record and its count are one allocation. A status of the primary part
// alone may be the one the thread made last, shared: statuses are never
// changed once made.
std::shared_ptr<DocflowStatusModel> MakeDocflowStatusModel(const Zendra::Api::Proto::DocflowStatusModelV3& model);
std::shared_ptr<document::DocumentGeneralStatus> MakeDocflowStatus(const Zendra::Api::Proto::DocflowStatusV3& status);

}  // namespace core::zendra::status_model
