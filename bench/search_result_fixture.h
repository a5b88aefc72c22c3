#pragma once

// A document of a search result as the service gives it: every required
// field set and the optional ones a search result usually carries. Ids and
// keys are made from `i`, so that documents differ as real ones do.

#include <cstdint>
#include <string>

#include "zendra/api/proto/documents/document.pb.h"

namespace bench {

inline std::string SearchResultKey(int i) { return "index-key-" + std::to_string(100000 + i); }

inline void AddSearchResult(Zendra::Api::Proto::Documents::DocumentList& list, int i) {
  auto* d = list.add_documents();
  const std::string n = std::to_string(100000 + i);
  d->set_indexkey(SearchResultKey(i));
  d->set_messageid("6f1b7a3e-0c2d-4e5f-9a8b-7c6d5e" + n);
  d->set_entityid("0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a" + n);
  d->set_extranumber4(638448480000000000 + i);
  d->set_counteragentboxid("99999999-8888-7777-6666-555555" + n);
  d->set_filename("Счёт-фактура № " + n + ".xml");
  d->set_departmentid("00000000-0000-0000-0000-000000000000");
  d->set_timestampticks(638448480000000000 + i * std::int64_t{10000});
  d->set_packetid("a1b2c3d4-e5f6-a7b8-c9d0-e1f2a3" + n);
  auto* custom = d->add_customdata();
  custom->set_key("1CDocumentId");
  custom->set_value("doc-" + n);
  d->set_typenamedid("UniversalTransferDocument");
  d->set_documentfunction("СЧФДОП");
  d->set_workflowid(1);
  d->set_title("УПД");
  d->set_version("utd820_05_01_02_hyphen");
  auto* receipt = d->mutable_recipientreceiptmetadata();
  receipt->set_receiptstatus(receipt->receiptstatus());
  auto* confirmation = d->mutable_confirmationmetadata();
  confirmation->set_receiptstatus(confirmation->receiptstatus());
  confirmation->set_datetimeticks(638448480000000000);
  d->set_recipientresponsestatus(d->recipientresponsestatus());
  auto* amendment = d->mutable_amendmentrequestmetadata();
  amendment->set_amendmentflags(0);
  amendment->set_receiptstatus(amendment->receiptstatus());
  d->set_lockmode(d->lockmode());
  auto* sender = d->mutable_senderreceiptmetadata();
  sender->set_receiptstatus(sender->receiptstatus());
  auto* status = d->mutable_docflowstatus()->mutable_primarystatus();
  status->set_severity("Info");
  status->set_text("Подписан контрагентом");
}

}  // namespace bench
