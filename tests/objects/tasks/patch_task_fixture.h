/*
 * Extends BoxService with a message-patch endpoint that answers 200, or 500 "patch refused" while
 * failPosts is set. Helpers serve workflow settings and generated reply XML, re-sign the box
 * context in by certificate or by login, and build inbound UTD documents of message 1. Those
 * documents are wrapped as host document objects over the current context, so a later SignIn
 * changes the context that newly wrapped objects use. Patches decodes every recorded patch post
 * with its operation id, and ExpectDispids checks members' dispatch ids against the loaded type
 * library.
 */
#pragma once

// A box over the loopback service whose message patches are recorded and
// decoded, and the host document objects of inbound UTDs of message 1, for
// the tasks that post patches of a document.

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/api/api.h"
#include "core/api/document/document.h"
#include "core/api/info/authorized_context_info.h"
#include "core/domain/document/document_adapter.h"
#include "crypto/certificate_storage.h"
#include "foundation/core/utils/http_transport/http_settings.h"
#include "foundation/core/utils/http_transport/updatable_http_client.h"
#include "objects/document/document_base.h"
#include "operations_fixture.h"
#include "support/late_bound_host.h"
#include "zendra/api/proto/employees/employees.pb.h"
#include "zendra/api/proto/events/posting.pb.h"
#include "zendra/api/proto/workflows/workflows.pb.h"

namespace patch_tasks {

using namespace operations;

constexpr HRESULT kUnsupportedEnumValue = static_cast<HRESULT>(0x800405F8u);

// One recorded patch post: the operationId query value of its target and the patch decoded from
// its body.
struct Posted {
  std::string operationId;
  proto::Events::MessagePatchToPost patch;
};

// Each member keeps the id the host binds to in its interface's type information.
struct MemberId {
  const IID* iid;
  const char16_t* member;
  DISPID id;
};
// For each member, looks up its interface by IID in the loaded library and asks GetIDsOfNames for
// that single name. SCOPED_TRACE labels failures with the name narrowed byte-wise, which is exact
// for ASCII names. An ASSERT failure returns from the whole function, so later members go
// unchecked.
inline void ExpectDispids(std::initializer_list<MemberId> members) {
  ATL::CComPtr<ITypeLib> lib;
  ASSERT_EQ(AddInZendraAPILib_LoadTypeLib(&lib), S_OK);
  for (const auto& m : members) {
    SCOPED_TRACE(std::string(m.member, m.member + std::char_traits<char16_t>::length(m.member)));
    ATL::CComPtr<ITypeInfo> info;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(*m.iid, &info), S_OK);
    // GetIDsOfNames takes non-const name pointers, so the literal is copied into a mutable string
    // first.
    std::u16string name = m.member;
    LPOLESTR names[] = {name.data()};
    MEMBERID id = 0;
    ASSERT_EQ(info->GetIDsOfNames(names, 1, &id), S_OK);
    EXPECT_EQ(id, m.id);
  }
}

// The reply of "GetMyEmployee": user-1, no administrator, in `position`.
inline std::string EmployeeReply(const std::string& position) {
  proto::Employees::Employee employee;
  employee.mutable_user()->set_id("user-1");
  employee.mutable_user()->set_extratext2("");
  employee.mutable_user()->set_extraflag4(false);
  auto* permissions = employee.mutable_permissions();
  permissions->set_userdepartmentid("");
  permissions->set_isadministrator(false);
  permissions->set_documentaccesslevel(proto::UnknownDocumentAccessLevel);
  employee.set_position(position);
  employee.set_canbeinvitedforchat(false);
  return employee.SerializeAsString();
}

class PatchService : public BoxService {
 protected:
  // The handler reads failPosts on every request, so a test can switch refusal on or off after
  // construction. The flag is atomic because the service's handling reads it while the test body
  // may write it.
  PatchService() {
    service.Handle("POST", "/V3/PostMessagePatch", [this](const Received&, std::size_t) {
      return failPosts ? Reply::With(500, "patch refused") : Reply::With(200);
    });
  }

  // Workflow 0 whose recipient may sign or refuse, and every reply the
  // service generates answered with `generated`.
  void ServeReplies(const std::string& generated) {
    // Each settings request is answered with one workflow, id 0, whose only participant is a
    // recipient with ResponseBehavior_2.
    service.Handle("GET", "/GetWorkflowsSettings", [](const Received&, std::size_t) {
      proto::Workflows::DocumentWorkflowSettingsList list;
      auto* workflow = list.add_workflowsettings();
      workflow->set_workflowid(0);
      auto* recipient = workflow->add_participants();
      recipient->set_participanttype(proto::Workflows::Recipient);
      recipient->set_responsebehavior(proto::Workflows::ResponseBehavior_2);
      return Reply::With(200, list.SerializeAsString());
    });
    // All four generation endpoints return the same body, so every reply kind the task generates
    // carries identical XML.
    for (const char* generation : {"/V2/GenerateReceiptXml", "/V2/GenerateSignatureRejectionXml",
                                   "/V2/GenerateInvoiceCorrectionRequestXml", "/V2/GenerateRevocationRequestXml"})
      service.Script("POST", generation, Reply::With(200, generated));
  }

  // The box's context signed in by the certificate of `thumbprint`, or by
  // login when `byCertificate` is false.
  void SignIn(bool byCertificate, const std::string& thumbprint) {
    namespace info = core::zendra::api::info;
    // A new client per sign-in, so earlier contexts keep their own client.
    auto client = std::make_shared<core::utils::http_transport::UpdatableHttpClient>(
        std::make_shared<core::utils::http_transport::HttpSettings>());
    client->SetBaseUrl(service.url());
    const info::UnauthorizedContextInfo none;
    // By certificate, the personal certificate is looked up by thumbprint; otherwise fixed login
    // and password credentials are used. Both carry the token "token".
    auto authorized =
        byCertificate
            ? info::AuthorizedContextInfo(none, "token", core::utils::crypto::FindPersonalCertificate(thumbprint))
            : info::AuthorizedContextInfo(none, "token", info::Credentials{"login", "password"});
    // Replaces the fixture's context; objects wrapped earlier are not rebuilt.
    context = std::make_shared<core::zendra::api::BoxContext>(
        std::make_shared<core::zendra::api::Api>(client), authorized,
        document_fixtures::MakeBox(document_fixtures::kOwnBox), info::BoxContextInfo::kEmployeeFromService);
  }

  // An inbound UTD of message 1, entity `entity`.
  static std::shared_ptr<core::zendra::document::Document> MakeDocument(int entity) {
    // The final 1 is the record's direction, the value the task tests treat as inbound.
    core::zendra::document::DocumentAdapter adapter(document_fixtures::Record(MessageId(1), EntityId(entity), 1));
    auto own = document_fixtures::MakeBox(document_fixtures::kOwnBox);
    return std::make_shared<core::zendra::document::Document>(std::move(adapter), document_fixtures::TypeInfo(), own,
                                                              document_fixtures::MakeBox(document_fixtures::kOtherBox),
                                                              own, nullptr, nullptr);
  }

  ztest::LateBoundObject Object(std::shared_ptr<core::zendra::document::Document> document) {
    ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(document, context);
    return ztest::LateBoundObject(object.p);
  }

  // Every patch posted so far, decoded.
  std::vector<Posted> Patches() const {
    // Sent narrows the recorded requests to patch posts. A body that fails to parse adds a
    // non-fatal failure but is still kept, with whatever fields were decoded.
    std::vector<Posted> patches;
    for (const auto& request : Sent("/V3/PostMessagePatch")) {
      Posted posted{QueryValue(request.target, "operationId"), {}};
      EXPECT_TRUE(posted.patch.ParseFromString(request.body));
      patches.push_back(posted);
    }
    return patches;
  }

  // Off by default, so posts succeed until a test sets it.
  std::atomic<bool> failPosts{false};
};

}  // namespace patch_tasks
