#pragma once

// A document posted with a signature of the box's certificate (or the test
// mark), and the power of attorney that goes with that signature.

#include <cstddef>
#include <memory>
#include <vector>

#include "core/posting/attachment/binary_attachment.h"

namespace core::zendra::power_of_attorney {
class PowerOfAttorneyToAttach;
}

namespace core::zendra::posting::attachment {

class SignableAttachment : public BinaryAttachment {
 public:
  SignableAttachment(std::shared_ptr<api::BoxContext> context, bool isTest,
                     std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney);
  SignableAttachment(std::shared_ptr<api::BoxContext> context, std::vector<std::byte> content, bool isTest,
                     std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney);
  ~SignableAttachment() override;

  bool IsTest() const { return isTest; }
  void SetIsTest(bool value) { isTest = value; }
  bool NeedSign() const { return needSign; }
  void SetNeedSign(bool value) { needSign = value; }

  const std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach>& GetPowerOfAttorneyToAttach() const {
    return powerOfAttorneyToAttach;
  }
  // A null pointer keeps the current one, so signing never meets none.
  void SetPowerOfAttorneyToAttach(std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorney);

 private:
  bool needSign = true;
  bool isTest;
  std::shared_ptr<power_of_attorney::PowerOfAttorneyToAttach> powerOfAttorneyToAttach;
};

}  // namespace core::zendra::posting::attachment
