#pragma once

// A box signed in by a test certificate over the loopback service, for the
// tasks that sign the sender's own documents: a type catalogue whose UTD
// versions take a simple signer ("utd970", no content patching; "patch-simple")
// extended signers ("patch-extended") or a signers schema ("patch-dynamic"), drafts and delayed documents of it,
// a service that prepares documents to sign and sends drafts, and the
// requests decoded from the wire.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <thread>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/api/document/document.h"
#include "core/api/get_documents.h"
#include "crypto/cms.h"
#include "objects/document/document_package.h"
#include "objects/session/box.h"
#include "patch_task_fixture.h"
#include "support/cert_fixtures.h"
#include "support/platform_home.h"
#include "zendra/api/proto/employees/employees.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace signing_tasks {

using namespace patch_tasks;
using ztest::CallResult;
using ztest::LateBoundObject;

constexpr char kNoPatching[] = "utd970";
constexpr char kSimple[] = "patch-simple";
constexpr char kExtended[] = "patch-extended";
constexpr char kDynamic[] = "patch-dynamic";
constexpr char kEntityBytes[] = "<the draft document/>";
constexpr char kThirdBox[] = "33333333-0000-0000-0000-000000000003";
constexpr HRESULT kCommonError = static_cast<HRESULT>(0x80040525u);

inline std::vector<std::byte> Bytes(const std::string& text) {
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return std::vector<std::byte>(data, data + text.size());
}

inline bool SignedOver(const std::string& signature, const std::string& content) {
  return core::utils::crypto::VerifyDetachedSignature(Bytes(signature), Bytes(content));
}

// The object's IUnknown, which tells two references to one object apart from two objects.
inline IUnknown* Identity(IDispatch* object) {
  ATL::CComPtr<IUnknown> unknown;
  if (object == nullptr || FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)))) return nullptr;
  return unknown.p;
}

inline std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

inline std::vector<LateBoundObject> Elements(const LateBoundObject& collection) {
  std::vector<LateBoundObject> elements;
  const LONG count = collection.Get(u"Count").Long();
  for (LONG i = 0; i < count; ++i) elements.push_back(collection.Call(u"GetItem", {static_cast<int>(i)}).Object());
  return elements;
}

using PreparedEntries = std::vector<proto::Events::DocumentPatchedContent>;

// What the service prepares for an entity: "<prepared ENTITY/>" under content id "pc-ENTITY".
inline std::string PreparedBytes(const std::string& entity) { return "<prepared " + entity + "/>"; }

inline std::string Answer(const PreparedEntries& entries) {
  proto::Events::PrepareDocumentsToSignResponse response;
  for (const auto& entry : entries) *response.add_documentpatchedcontents() = entry;
  return response.SerializeAsString();
}

class SigningService : public PatchService {
 protected:
  SigningService() {
    ztest::Install(issued, ztest::StoreLocation::User);
    proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
    auto* type = catalogue.add_documenttypes();
    *type = document_fixtures::UtdType();
    auto* versions = type->mutable_functions(0)->mutable_versions();
    for (auto [name, signerType] : {std::pair{kSimple, 1}, std::pair{kExtended, 2}, std::pair{kDynamic, 1}}) {
      auto* version = versions->Add();
      *version = versions->Get(0);
      version->set_version(name);
      version->set_supportscontentpatching(true);
      version->mutable_titles(0)->mutable_signerinfo()->set_signertype(signerType);
      if (name == kDynamic)
        version->mutable_titles(0)->mutable_signerinfo()->set_signeruserdataxsdurl(service.url() + "/xsd/signers.xsd");
    }
    service.Script("GET", "/xsd/signers.xsd",
                   Reply::With(200,
                               "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                               "<xs:element name=\"Signers\" type=\"xs:string\"/></xs:schema>"));
    service.Script("GET", "/V2/GetDocumentTypes", Reply::With(200, catalogue.SerializeAsString()));
    service.Script("GET", "/GetMyEmployee", Reply::With(200, EmployeeReply("Главный бухгалтер")));
    service.Script("GET", "/V4/GetEntityContent", Reply::With(200, kEntityBytes));
    service.Script("POST", "/SendDraft", Reply::With(200, Letter(MessageId(9), {9}).SerializeAsString()));
    Connect(true);
  }

  void Connect(bool byCertificate) {
    SignIn(byCertificate, issued.thumbprint);
    box = LateBoundObject(CBox::Wrap(context).p);
  }

  // Message `m` holding UTDs of `version` sent to the other box, entities
  // `entities`; a draft, or a letter whose documents wait for this box's
  // signature.
  void ServeOwn(int m, const std::vector<int>& entities, const char* version, bool draft) {
    auto letter = Letter(MessageId(m), entities);
    if (draft) letter.set_messagetype(proto::Documents::Draft);
    for (auto& entity : *letter.mutable_entities()) {
      auto* record = entity.mutable_documentinfo();
      record->set_version(version);
      record->set_documentdirection(proto::Documents::Outbound);
      record->set_counteragentboxid(document_fixtures::kOtherBox);
      if (!draft) record->set_sendersignaturestatus(proto::Documents::WaitingForSenderSignature);
    }
    Serve(letter);
  }

  // Entity `n` of message `m`, as the service serves it (the loopback
  // service answers a message whatever entity is asked for).
  std::shared_ptr<core::zendra::document::Document> Fetched(int m, int n) {
    for (auto& document : core::zendra::api::GetDocuments(context).GetByMessageId(MessageId(m)))
      if (document->GetDocumentId().entityId == EntityId(n)) return document;
    ADD_FAILURE() << "no entity " << n;
    return nullptr;
  }

  LateBoundObject Package(std::list<std::shared_ptr<core::zendra::document::Document>> documents) {
    ATL::CComPtr<IDocumentPackage> package = CDocumentPackage::Wrap(std::move(documents), context);
    return LateBoundObject(package.p);
  }

  // Every prepare request answered with one entry per document it names,
  // in its order, as `shape` then changes them.
  void ServePrepared(std::function<void(PreparedEntries&)> shape = {}) {
    service.Handle("POST", "/PrepareDocumentsToSign", [shape](const Received& received, std::size_t) {
      proto::Events::PrepareDocumentsToSignRequest request;
      request.ParseFromString(received.body);
      PreparedEntries entries;
      auto add = [&entries](const proto::DocumentId& id) {
        auto& entry = entries.emplace_back();
        *entry.mutable_documentid() = id;
        entry.set_patchedcontentid("pc-" + id.entityid());
        entry.set_content(PreparedBytes(id.entityid()));
      };
      for (const auto& document : request.draftdocumentstopatch()) add(document.documentid());
      for (const auto& document : request.documentstopatch()) add(document.documentid());
      if (shape) shape(entries);
      return Reply::With(200, Answer(entries));
    });
  }

  // Each signature is over what the service prepared for its entity.
  template <class Signatures>
  static void ExpectSignedAsPrepared(const Signatures& signatures, int count) {
    ASSERT_EQ(signatures.size(), count);
    for (const auto& signature : signatures) {
      EXPECT_EQ(signature.patchedcontentid(), "pc-" + signature.parententityid());
      EXPECT_TRUE(SignedOver(signature.signature(), PreparedBytes(signature.parententityid())));
    }
  }

  std::vector<proto::Events::PrepareDocumentsToSignRequest> Prepares() const {
    std::vector<proto::Events::PrepareDocumentsToSignRequest> requests;
    for (const auto& request : Sent("/PrepareDocumentsToSign")) {
      EXPECT_TRUE(requests.emplace_back().ParseFromString(request.body));
    }
    return requests;
  }

  std::vector<proto::Events::DraftToSend> Drafts() const {
    std::vector<proto::Events::DraftToSend> drafts;
    for (const auto& request : Sent("/SendDraft")) EXPECT_TRUE(drafts.emplace_back().ParseFromString(request.body));
    return drafts;
  }

  // Its Result once it completed (within 30 s).
  static CallResult Await(const LateBoundObject& pending) {
    using namespace std::chrono_literals;
    for (auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(5ms))
      if (pending.Get(u"IsCompleted").Long() != 0) break;
    return pending.Get(u"Result");
  }

  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
  ztest::IssuedCertificate issued = ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Signer"}}));
  LateBoundObject box;
};

}  // namespace signing_tasks
