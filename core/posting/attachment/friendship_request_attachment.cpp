/*
 * Builds an AcquireCounteragentRequest for inviting a counteragent. The counteragent is named
 * either by INN or by box, and SetInn and SetCounteragentBoxId keep the box id, organization id,
 * INN and test flag consistent with one another. ToProto prefers the organization id and attaches
 * a signed document only when there are content bytes.
 */
#include "core/posting/attachment/friendship_request_attachment.h"

#include <utility>

#include "core/api/box_context.h"
#include "core/api/box_operations.h"
#include "core/domain/box/box.h"
#include "core/posting/power_of_attorney_to_attach.h"
#include "foundation/core/utils/fs/file.h"
#include "zendra/api/proto/counteragent_invitation.pb.h"

namespace core::zendra::posting::attachment {

// Both constructors start with the test flag false and empty ids, so ToProto sends the INN until a
// box is named.
FriendshipRequestAttachment::FriendshipRequestAttachment(std::shared_ptr<api::BoxContext> context)
    : SignableAttachment(std::move(context), false, std::make_shared<power_of_attorney::PowerOfAttorneyToAttach>()),
      counteragentBoxId(""),
      counteragentOrgId("") {}

FriendshipRequestAttachment::FriendshipRequestAttachment(std::shared_ptr<api::BoxContext> context,
                                                         const utils::fs::File& file)
    : SignableAttachment(std::move(context), file.Read(), false,
                         std::make_shared<power_of_attorney::PowerOfAttorneyToAttach>()),
      counteragentBoxId(""),
      counteragentOrgId(""),
      fileName(file.GetName(true)) {}

FriendshipRequestAttachment::~FriendshipRequestAttachment() = default;

void FriendshipRequestAttachment::SetInn(const std::string& value) {
  // The same INN returns early, so the box, organization and test flag set with it are kept.
  if (value == inn) return;
  inn = value;
  counteragentBoxId = id::BoxId("");
  counteragentOrgId = id::OrgId("");
  // The flag came with the box just forgotten: the organization of another
  // INN is not known to be a test one.
  SetIsTest(false);
}

void FriendshipRequestAttachment::SetCounteragentBoxId(const id::BoxId& boxId) {
  const auto& context = GetContext();
  const auto box = context->GetBoxById(boxId, 0);
  if (!box) api::ThrowCounteragentNotFound("BOXID: \"" + boxId.Text() + "\"");
  SetIsTest(box->IsTest() || context->GetBox()->IsTest());
  // The ids and the INN all come from the found box, not from the argument, and they are assigned
  // only after the lookup succeeds.
  counteragentBoxId = box->GetBoxId();
  counteragentOrgId = box->GetOrgId();
  inn = box->GetInn();
}

Zendra::Api::Proto::AcquireCounteragentRequest FriendshipRequestAttachment::ToProto() const {
  Zendra::Api::Proto::AcquireCounteragentRequest request;
  // After SetCounteragentBoxId the organization id is set and is sent. After a later SetInn with a
  // different INN it is empty again, so the INN goes instead.
  if (!counteragentOrgId.IsEmpty())
    request.set_orgid(counteragentOrgId.Text());
  else
    request.set_inn(inn);
  request.set_messagetocounteragent(message);
  // With no content, the request has no invitation document and no signing check is run.
  if (GetContent().empty()) return request;
  // Refused before a large document goes to the shelf: a login session may
  // not send it unless the test signature is allowed.
  CheckSignable();
  auto* document = request.mutable_invitationdocument();
  FillSignedContent(*document->mutable_signedcontent());
  document->set_filename(fileName);
  document->set_signaturerequested(signatureRequested);
  return request;
}

}  // namespace core::zendra::posting::attachment
