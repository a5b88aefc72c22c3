#pragma once

// The four official fields (1 surname, 2 first name, 3 patronymic, 4 job
// title) that the official and the signer details messages share.

#include "core/content/common/official.h"

namespace core::zendra::content::common {

template <typename Message>
void WriteOfficialFields(const Official& official, Message& message) {
  const FullName& name = *official.FullName;
  if (name.Surname) message.set_surname(*name.Surname);
  if (name.FirstName) message.set_firstname(*name.FirstName);
  if (name.Patronymic) message.set_patronymic(*name.Patronymic);
  if (official.JobTitle) message.set_jobtitle(*official.JobTitle);
}

}  // namespace core::zendra::content::common
