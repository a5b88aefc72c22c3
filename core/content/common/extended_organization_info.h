/*
 * Holds the organization details of the newer titles as plain strings plus a 32-bit presence mask
 * with one bit per text and one for the type. The setters assign the member and set its bit
 * through the private Set; the getters ignore the bit. IsEmpty reads the mask and the address, and
 * the serialization in the matching source file uses the mask to decide which texts to write. The
 * members are public, so assigning one directly skips its bit.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/content/common/address.h"

namespace Zendra::Api::Proto::Invoicing::Organizations {
class ExtendedOrganizationInfo;
}

namespace core::zendra::content::old::part {

// The organization details of the newer titles. Each text has a presence bit
// that its setter sets; the getters read the text whatever the bit says.
class ExtendedOrganizationInfo {
 public:
  // There are 19 distinct bits, 0x1 through 0x40000, one per power of two, so any mix of them fits
  // in presence without overlap.
  static constexpr std::uint32_t kBoxId = 0x1;
  static constexpr std::uint32_t kName = 0x2;
  static constexpr std::uint32_t kInn = 0x4;
  static constexpr std::uint32_t kKpp = 0x8;
  static constexpr std::uint32_t kFnsParticipantId = 0x10;
  // 0x20 is skipped here because kType takes it, keeping the bits in the order of the table in the
  // source file.
  static constexpr std::uint32_t kOkopf = 0x40;
  static constexpr std::uint32_t kOkpo = 0x80;
  static constexpr std::uint32_t kOkdp = 0x100;
  static constexpr std::uint32_t kPhone = 0x200;
  static constexpr std::uint32_t kEmail = 0x400;
  static constexpr std::uint32_t kCorrespondentAccount = 0x800;
  static constexpr std::uint32_t kBankAccountNumber = 0x1000;
  static constexpr std::uint32_t kBankName = 0x2000;
  static constexpr std::uint32_t kBankId = 0x4000;
  static constexpr std::uint32_t kDepartment = 0x8000;
  static constexpr std::uint32_t kAdditionalInfo = 0x10000;
  static constexpr std::uint32_t kOrganizationOrPersonInfo = 0x20000;
  static constexpr std::uint32_t kIndividualEntityRegistrationCertificate = 0x40000;
  // Set only by SetType; ToProto writes the type whether or not this bit is set.
  static constexpr std::uint32_t kType = 0x20;

  // 1 LegalEntity, 2 IndividualEntity, 3 ForeignEntity.
  std::int32_t GetType() const { return Type; }
  // No range check here; an out-of-range value is caught only when ToProto converts it.
  void SetType(std::int32_t value) {
    Type = value;
    presence |= kType;
  }
  // Returns the member even when kBoxId is unset, so an unset field reads as an empty string, the
  // same as one set to empty.
  const std::string& GetBoxId() const { return BoxId; }
  // Takes the text by value and moves it, so a caller passing an rvalue avoids a copy; the same
  // holds for every setter below.
  void SetBoxId(std::string text) { Set(BoxId, kBoxId, std::move(text)); }
  const std::string& GetName() const { return Name; }
  void SetName(std::string text) { Set(Name, kName, std::move(text)); }
  const std::string& GetInn() const { return Inn; }
  void SetInn(std::string text) { Set(Inn, kInn, std::move(text)); }
  const std::string& GetKpp() const { return Kpp; }
  void SetKpp(std::string text) { Set(Kpp, kKpp, std::move(text)); }
  const std::string& GetFnsParticipantId() const { return FnsParticipantId; }
  void SetFnsParticipantId(std::string text) { Set(FnsParticipantId, kFnsParticipantId, std::move(text)); }
  const std::string& GetOkopf() const { return Okopf; }
  void SetOkopf(std::string text) { Set(Okopf, kOkopf, std::move(text)); }
  const std::string& GetOkpo() const { return Okpo; }
  void SetOkpo(std::string text) { Set(Okpo, kOkpo, std::move(text)); }
  const std::string& GetOkdp() const { return Okdp; }
  void SetOkdp(std::string text) { Set(Okdp, kOkdp, std::move(text)); }
  const std::string& GetPhone() const { return Phone; }
  void SetPhone(std::string text) { Set(Phone, kPhone, std::move(text)); }
  const std::string& GetEmail() const { return Email; }
  void SetEmail(std::string text) { Set(Email, kEmail, std::move(text)); }
  const std::string& GetCorrespondentAccount() const { return CorrespondentAccount; }
  void SetCorrespondentAccount(std::string text) { Set(CorrespondentAccount, kCorrespondentAccount, std::move(text)); }
  const std::string& GetBankAccountNumber() const { return BankAccountNumber; }
  void SetBankAccountNumber(std::string text) { Set(BankAccountNumber, kBankAccountNumber, std::move(text)); }
  const std::string& GetBankName() const { return BankName; }
  void SetBankName(std::string text) { Set(BankName, kBankName, std::move(text)); }
  const std::string& GetBankId() const { return BankId; }
  void SetBankId(std::string text) { Set(BankId, kBankId, std::move(text)); }
  const std::string& GetDepartment() const { return Department; }
  void SetDepartment(std::string text) { Set(Department, kDepartment, std::move(text)); }
  const std::string& GetAdditionalInfo() const { return AdditionalInfo; }
  void SetAdditionalInfo(std::string text) { Set(AdditionalInfo, kAdditionalInfo, std::move(text)); }
  const std::string& GetOrganizationOrPersonInfo() const { return OrganizationOrPersonInfo; }
  void SetOrganizationOrPersonInfo(std::string text) { Set(OrganizationOrPersonInfo, kOrganizationOrPersonInfo, std::move(text)); }
  const std::string& GetIndividualEntityRegistrationCertificate() const { return IndividualEntityRegistrationCertificate; }
  void SetIndividualEntityRegistrationCertificate(std::string text) { Set(IndividualEntityRegistrationCertificate, kIndividualEntityRegistrationCertificate, std::move(text)); }
  // Returns a reference to the member pointer, so it follows a replacement made by FromProto,
  // while a copy taken earlier does not.
  const std::shared_ptr<common::Address>& GetAddress() const { return Address; }

  // No bit set and the address empty.
  bool IsEmpty() const;
  // Every text the message has, with its bit; the type always (LegalEntity
  // when the message leaves it unset) with its bit; the message's address
  // replaces ours.
  static void FromProto(const Zendra::Api::Proto::Invoicing::Organizations::ExtendedOrganizationInfo& message,
                        ExtendedOrganizationInfo& info);
  // Every text whose bit is set, an empty one included; the type always (a
  // value outside its enum raises E_UNSUPPORTED_ENUM_VALUE before anything is
  // written); the address only when it is not empty.
  void ToProto(Zendra::Api::Proto::Invoicing::Organizations::ExtendedOrganizationInfo& message) const;

  // Bitwise OR of the k constants above; zero means nothing was set through a setter or FromProto.
  std::uint32_t presence = 0;
  std::string BoxId;
  std::string Name;
  std::string Inn;
  std::string Kpp;
  // Starts non-null, and IsEmpty and ToProto dereference it, so it must stay non-null.
  std::shared_ptr<common::Address> Address = std::make_shared<common::Address>();
  std::string FnsParticipantId;
  // Default 2 while the kType bit is clear, so a fresh object is empty yet ToProto still writes
  // type 2.
  std::int32_t Type = 2;
  std::string Okopf;
  std::string Okpo;
  std::string Okdp;
  std::string Phone;
  std::string Email;
  std::string CorrespondentAccount;
  std::string BankAccountNumber;
  std::string BankName;
  std::string BankId;
  std::string Department;
  std::string AdditionalInfo;
  std::string OrganizationOrPersonInfo;
  std::string IndividualEntityRegistrationCertificate;

 private:
  // Shared by every text setter and by the FromProto table loop, so the text and its bit always
  // change together.
  void Set(std::string& field, std::uint32_t bit, std::string text) {
    field = std::move(text);
    presence |= bit;
  }
};

}  // namespace core::zendra::content::old::part
