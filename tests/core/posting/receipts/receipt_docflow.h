#pragma once

// A box over the loopback service, signed in by certificate, whose inbound
// documents owe receipts: the service generates each receipt's XML, takes
// the patches, and counts the receipts each document gets; a document stops
// needing receipts once it got as many as it was served to ask for.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/document/document.h"
#include "core/api/get_documents.h"
#include "core/api/info/authorized_context_info.h"
#include "crypto/certificate_storage.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "operations_fixture.h"
#include "support/cert_fixtures.h"
#include "support/jump_clock.h"
#include "support/platform_home.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace receipts_test {

// Polls `done` for up to thirty seconds: a loaded machine can hold the
// service's requests for more than ten.
inline bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 6000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

using namespace operations;

// How a served document asks for receipts.
struct Owing {
  int rounds = 1;             // receipts it asks for, one per patch; < 0: never stops
  bool targetMissing = false;  // owes the confirmation of a receipt its message lacks
  bool badSenderSignature = false;  // encrypted, its sender's signature over other bytes
};

inline constexpr char kReceiptXml[] = "<receipt/>";

// The own box over the service at `url`, signed in by `certificate`.
inline std::shared_ptr<core::zendra::api::BoxContext> CertificateContext(
    const std::string& url, std::shared_ptr<core::utils::crypto::Certificate> certificate) {
  auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(
      std::make_shared<core::utils::http_transport::HttpSettings>());
  client->SetBaseUrl(url);
  namespace info = core::zendra::api::info;
  return std::make_shared<core::zendra::api::BoxContext>(
      std::make_shared<core::zendra::api::Api>(client),
      info::AuthorizedContextInfo(info::UnauthorizedContextInfo(), "token", std::move(certificate)),
      document_fixtures::MakeBox(document_fixtures::kOwnBox), info::BoxContextInfo::kLocalEmployee);
}

class ReceiptDocflow : public BoxService {
 protected:
  ReceiptDocflow() {
    ztest::Install(recipient, ztest::StoreLocation::User);
    context = CertificateContext(service.url(), core::utils::crypto::FindPersonalCertificate(recipient.thumbprint));
    context->SetClock(clock);
    service.Handle("POST", "/V2/GenerateReceiptXml",
                   [](const Received&, std::size_t) { return Reply::With(200, kReceiptXml); });
    service.Handle("GET", "/V4/GetEntityContent", [this](const Received& request, std::size_t) {
      std::lock_guard guard(lock);
      const auto found = downloads.find(QueryValue(request.target, "entityId"));
      if (found == downloads.end()) return Reply::With(404, "no content");
      return Reply::With(200, found->second);
    });
    service.Handle("POST", "/V3/PostMessagePatch", [this](const Received& request, std::size_t) {
      proto::Events::MessagePatchToPost patch;
      patch.ParsePartialFromString(request.body);
      std::lock_guard guard(lock);
      if (failing.count(patch.messageid())) return Reply::With(500, "patch refused");
      for (const auto& receipt : patch.receipts()) Answered(patch.messageid(), receipt.parententityid());
      auto reply = Reply::With(200);
      if (hold) reply.Until(*hold);
      return reply;
    });
  }

  // Serves message `m` with document n + 1 owing as owing[n] says, and
  // returns the documents as the service first gives them.
  std::list<std::shared_ptr<core::zendra::document::Document>> Serve(int m, const std::vector<Owing>& owing) {
    std::vector<int> numbers;
    for (std::size_t n = 1; n <= owing.size(); ++n) numbers.push_back(static_cast<int>(n));
    auto letter = Letter(MessageId(m), numbers);
    for (std::size_t i = 0; i < owing.size(); ++i) {
      auto& entity = *letter.mutable_entities(static_cast<int>(i));
      auto& record = *entity.mutable_documentinfo();
      auto* metadata = record.mutable_recipientreceiptmetadata();
      if (owing[i].targetMissing) {
        auto* confirmation = metadata->mutable_confirmationmetadata();
        confirmation->set_receiptstatus(proto::Documents::HaveToCreateReceipt);
        confirmation->set_datetimeticks(0);
      } else if (owing[i].rounds != 0) {
        metadata->set_receiptstatus(proto::Documents::HaveToCreateReceipt);
      }
      if (owing[i].badSenderSignature) SignOverOtherBytes(letter, static_cast<int>(i));
      std::lock_guard guard(lock);
      left[{MessageId(m), entity.entityid()}] = owing[i].rounds;
    }
    BoxService::Serve(letter);
    return core::zendra::api::GetDocuments(context).GetByMessageId(MessageId(m));
  }

  std::vector<proto::Events::MessagePatchToPost> Posted() const {
    std::vector<proto::Events::MessagePatchToPost> patches;
    for (const auto& request : Sent("/V3/PostMessagePatch")) {
      patches.emplace_back();
      EXPECT_TRUE(patches.back().ParsePartialFromString(request.body));
    }
    return patches;
  }

  // The entities that got a receipt, in the order they got it.
  std::vector<std::string> Receipted() const {
    std::vector<std::string> entities;
    for (const auto& patch : Posted())
      for (const auto& receipt : patch.receipts()) entities.push_back(receipt.parententityid());
    return entities;
  }

  void Fail(int m) {
    std::lock_guard guard(lock);
    failing.insert(MessageId(m));
  }

  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  // RSA: an envelope for an EC key offers no recipient key to decrypt with.
  ztest::IssuedCertificate recipient =
      ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Recipient"}}, ztest::KeyKind::Rsa));
  ztest::IssuedCertificate sender = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Sender"}}));
  test_support::JumpClock clock;
  // When set, patches are answered only once it opens.
  std::optional<test_support::Gate> hold;

 private:
  // Called under the lock: one receipt less for the entity's document.
  void Answered(const std::string& messageId, const std::string& entityId) {
    auto& rounds = left[{messageId, entityId}];
    if (rounds < 0 || --rounds > 0) return;
    for (auto& entity : *messages[messageId].mutable_entities())
      if (entity.entityid() == entityId)
        entity.mutable_documentinfo()->mutable_recipientreceiptmetadata()->set_receiptstatus(
            proto::Documents::Finished);
  }

  // An unchecked sender signature over encrypted content, made over bytes
  // other than the content.
  void SignOverOtherBytes(proto::Events::Message& letter, int index) {
    auto& document = *letter.mutable_entities(index);
    auto& record = *document.mutable_documentinfo();
    record.set_isencryptedcontent(true);
    record.set_sendersignaturestatus(static_cast<proto::Documents::SenderSignatureStatus>(2));
    const ztest::Der content{'a', 'c', 't'};
    const auto envelope = ztest::EnvelopeFor(content, {&recipient});
    const auto signature = ztest::SignedByAll(ztest::Der{'x'}, {&sender});
    const std::string entityId = document.entityid();
    auto& signatureEntity = *letter.add_entities() = fixtures::Signature("s" + entityId, entityId, fixtures::Minute(9));
    signatureEntity.set_signerboxid(fixtures::kSenderBox);
    std::lock_guard guard(lock);
    downloads[entityId] = std::string(envelope.begin(), envelope.end());
    downloads["s" + entityId] = std::string(signature.begin(), signature.end());
  }

  std::map<std::pair<std::string, std::string>, int> left;  // receipts still asked, by document
  std::map<std::string, std::string> downloads;
  std::set<std::string> failing;
};

}  // namespace receipts_test
