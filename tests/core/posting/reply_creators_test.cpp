// What each reply creator makes of a document's docflow state: which kind of
// attachment, for which entity, or nothing; the workflow's response
// behaviour comes from the service, the message from the loopback box.

#include "core/posting/patch/reply_creators.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/api/document/document.h"
#include "core/domain/document/document_adapter.h"
#include "core/posting/attachment/buyer_title_attachment.h"
#include "core/posting/attachment/reply_attachments.h"
#include "core/posting/attachment/signature_attachment.h"
#include "foundation/core/utils/exception/exception.h"
#include "operations_fixture.h"
#include "tests/core/api/unique_ids.h"
#include "zendra/api/proto/workflows/workflows.pb.h"

namespace {

using core::zendra::document::Document;
using core::zendra::patch::IPatchItemCreator;
using core::zendra::patch::PatchContent;
using namespace operations;

// Casts the plain number to whatever type the field's getter returns before calling the setter, so
// a case can give an enum as an int; SET_ENUM(record, lockmode, 1) becomes
// record.set_lockmode(static_cast<decltype(record.lockmode())>(1)).
#define SET_ENUM(message, field, value) (message).set_##field(static_cast<decltype((message).field())>(value))

// Messages served: 1 holds the document with a title and the counteragent's
// revocation request; 2 the document alone; 3 the document, which asks for
// the recipient's signature; 4 the document and a revocation request this
// box has signed already.
constexpr int kFull = 1, kBare = 2, kNeedsSignature = 3, kAnswered = 4;

// Docflow fields one case sets. Each test starts from these defaults and changes only the fields
// its case is about: direction 1 (inbound, so Make makes the own box the recipient), message
// kFull, not a template, a type that takes correction requests.
struct State {
  // Make treats 1 as inbound and every other value as outbound. That includes 3, which the tests
  // use for internal documents: the own box becomes the sender.
  int direction = 1;
  bool proxy = false;  // the own box is the document's proxy
  int sender = 3;      // SenderSignatureStatus
  int recipient = 2;   // RecipientResponseStatus
  int proxyStatus = 0;
  // Cast to the record's revocation status enum. In the revocation tests, 3 marks a counteragent's
  // pending request and 5 an earlier rejected one.
  int revocation = 1;
  int lockMode = 1;
  // Workflow id stored on the record. Ids not produced by Workflow() have no entry in the served
  // settings.
  int workflow = 0;
  // Which served message the record points at, and so which title, request and signature entities
  // the creators can find.
  int message = kFull;
  bool isTemplate = false;
  bool titleType = false;      // the type supports a predefined recipient title
  bool correctionType = true;  // the type takes correction requests
  int amendmentFlags = 0;
  int recipientReceipt = 0;  // receipt statuses: 2 is due
  int senderReceipt = 0;
};

// Before each test the constructor scripts the workflow settings reply and serves the four
// messages. Make turns a State into a Document, and Check runs one creator over a list of cases.
class ReplyCreators : public BoxService {
 protected:
  // The workflow whose recipient and proxy answer with behaviour `n`; any
  // other workflow is not listed (behaviour 0). The process keeps the
  // settings it fetched until a workflow it lacks is asked for, so each test
  // lists workflows of its own.
  int Workflow(int behaviour) const { return workflows + behaviour; }
  // Base for this instance's workflow ids: 1000 times a fresh serial, plus the behaviour. A serial
  // of 4 gives 4000 to 4003. The field is set before the constructor body calls Workflow().
  const int workflows = 1000 * api_test::NextSerial();

  ReplyCreators() {
    proto::Workflows::DocumentWorkflowSettingsList settings;
    // Four workflows, one per behaviour from 0 to 3. In each, the recipient and the proxy
    // participant get that same behaviour.
    for (int behaviour = 0; behaviour <= 3; ++behaviour) {
      auto* workflow = settings.add_workflowsettings();
      workflow->set_workflowid(Workflow(behaviour));
      for (auto type : {proto::Workflows::Recipient, proto::Workflows::Proxy}) {
        auto* participant = workflow->add_participants();
        participant->set_participanttype(type);
        participant->set_responsebehavior(static_cast<proto::Workflows::ResponseBehavior>(behaviour));
      }
    }
    // Every GetWorkflowsSettings request gets status 200 with this list serialized as the body.
    service.Script("GET", "/GetWorkflowsSettings", Reply::With(200, settings.SerializeAsString()));

    // The kFull message adds entity 2 and entity 3 under entity 1, which Outcome names the title
    // and the request.
    auto full = Letter(MessageId(kFull), {1});
    *full.add_entities() = fixtures::Attachment(EntityId(2), EntityId(1), 68, fixtures::Minute(5));
    *full.add_entities() = fixtures::Attachment(EntityId(3), EntityId(1), 29, fixtures::Minute(6));
    Serve(full);
    Serve(Letter(MessageId(kBare), {1}));
    auto needs = Letter(MessageId(kNeedsSignature), {1});
    // Marks the message's first entity as needing the recipient's signature. The revocation case
    // with behaviour 3 turns from "8 doc" to "none" on this.
    needs.mutable_entities(0)->set_needrecipientsignature(true);
    Serve(needs);
    auto answered = Letter(MessageId(kAnswered), {1});
    *answered.add_entities() = fixtures::Attachment(EntityId(3), EntityId(1), 29, fixtures::Minute(6));
    // Signature entity 4 on the request (entity 3), signed by the own box. With it, the revocation
    // request in kAnswered counts as already answered by us, and both revocation creators return
    // nothing.
    auto signature = fixtures::Signature(EntityId(4), EntityId(3), fixtures::Minute(7));
    signature.set_signerboxid(document_fixtures::kOwnBox);
    *answered.add_entities() = signature;
    Serve(answered);
  }

  // Builds the record from the State and wraps it in a DocumentAdapter. Then it constructs the
  // Document, with the sender and recipient boxes picked by direction, and only then sets the
  // type's title and correction flags.
  static std::shared_ptr<Document> Make(const State& s) {
    auto record = document_fixtures::Record(MessageId(s.message), EntityId(1), s.direction);
    SET_ENUM(record, sendersignaturestatus, s.sender);
    SET_ENUM(record, recipientresponsestatus, s.recipient);
    SET_ENUM(record, proxysignaturestatus, s.proxyStatus);
    SET_ENUM(record, revocationstatus, s.revocation);
    SET_ENUM(record, lockmode, s.lockMode);
    record.set_workflowid(s.workflow);
    // Origin message type 3 marks a template; anything else is written as 1.
    SET_ENUM(*record.mutable_origin(), messagetype, s.isTemplate ? 3 : 1);
    record.mutable_amendmentrequestmetadata()->set_amendmentflags(s.amendmentFlags);
    SET_ENUM(*record.mutable_recipientreceiptmetadata(), receiptstatus, s.recipientReceipt);
    SET_ENUM(*record.mutable_senderreceiptmetadata(), receiptstatus, s.senderReceipt);
    // The proxy box id is set only when the own box is the proxy. Otherwise the record keeps the
    // fixture's value.
    if (s.proxy) record.set_proxyboxid(document_fixtures::kOwnBox);
    core::zendra::document::DocumentAdapter adapter(record);
    auto own = document_fixtures::MakeBox(document_fixtures::kOwnBox);
    auto other = document_fixtures::MakeBox(document_fixtures::kOtherBox);
    const bool outbound = s.direction != 1;
    // Arguments in order: the own box, sender, recipient, proxy (the own box or null), and a final
    // null.
    auto document =
        std::make_shared<Document>(std::move(adapter), document_fixtures::TypeInfo(2), own, outbound ? own : other,
                                   outbound ? other : own, s.proxy ? own : nullptr, nullptr);
    // The type flags are written into the type info's version after construction, so the flags
    // apply to the document that is returned.
    auto& version = *document->GetTypeInfo().GetData()->Version;
    version.SupportsTemplateRecipientTitle = s.titleType;
    version.SupportsCorrectionRequest = s.correctionType;
    return document;
  }

  // "none", or the variant's index and the entity the attachment answers:
  // "0 doc", "7 request", ...
  static std::string Outcome(const std::optional<PatchContent>& made) {
    if (!made) return "none";
    // Maps entity ids 1, 2 and 3 to doc, title and request; any other id gets a "?" prefix.
    const auto name = [](const core::zendra::document::DocumentId& id) -> std::string {
      const char* const names[] = {"doc", "title", "request"};
      for (int n = 1; n <= 3; ++n)
        if (id.entityId == EntityId(n)) return names[n - 1];
      return "?" + id.entityId;
    };
    const auto& content = *made;
    // Only the variant indices the tests expect get a name; any other index is reported as "index
    // N" so a mismatch stays readable.
    switch (content.index()) {
      case 0:
        return "0 " + name(std::get<0>(content)->GetDocumentId());
      case 1:
        return "1 " + name(std::get<1>(content)->GetDocumentId());
      case 5: {
        // Variant 5 also lists the entity of each receipt it holds, e.g. "5 doc [ title ]", and "5
        // doc [ ]" when the collection is empty.
        std::string text = "5 " + name(std::get<5>(content)->GetDocumentId()) + " [";
        for (const auto& receipt : std::get<5>(content)->GetReceipts()) text += " " + name(receipt->GetDocumentId());
        return text + " ]";
      }
      case 6:
        return "6 " + name(std::get<6>(content)->GetDocumentId());
      case 7:
        return "7 " + name(std::get<7>(content)->GetDocumentId());
      case 8:
        return "8 " + name(std::get<8>(content)->GetDocumentId());
      default:
        return "index " + std::to_string(content.index());
    }
  }

  struct Case {
    const char* name;
    State state;
    std::string expected;
  };

  template <class Creator>
  void Check(const std::vector<Case>& cases) {
    // One creator, on the fixture's context, serves every case in the list; each case gets a
    // freshly made document, and its name is printed when the comparison fails.
    Creator creator(context);
    for (const auto& c : cases) {
      const auto document = Make(c.state);
      EXPECT_EQ(Outcome(creator.Create(document)), c.expected) << c.name;
    }
  }

  // The exception's code name and details.
  template <class Creator>
  std::string Failure(const State& state) {
    Creator creator(context);
    try {
      creator.Create(Make(state));
    } catch (const core::utils::exception::Exception& error) {
      // Only the text after the first line feed is kept as details, narrowed by casting each
      // char16_t to char. With no line feed the result ends in a bare space, as in
      // "E_UNSUPPORTED_ENUM_VALUE ".
      const std::u16string& message = error.message;
      const auto lineFeed = message.find(u'\n');
      std::string details;
      if (lineFeed != std::u16string::npos)
        for (char16_t c : message.substr(lineFeed + 1)) details += static_cast<char>(c);
      return std::string(error.what()) + " " + details;
    }
    // Returned when Create returns without throwing, whatever it made.
    return "no exception";
  }
};

// Awaited role 3 (the recipient's signature) under the given workflow.
State AwaitingUs(int workflow) {
  State s;
  s.workflow = workflow;
  return s;
}

// Signing follows whose turn it is: the sender's or proxy's turn always yields a signature on the
// document. On the recipient's turn, behaviour 0 or an unlisted workflow yields none, and
// behaviours 2 and 3 sign the document. A template with a predefined title signs the title, entity
// 2.
TEST_F(ReplyCreators, SignatureFollowsTheAwaitedRoleAndTheRecipientsResponseBehaviour) {
  State outbound;
  outbound.direction = 2;
  outbound.sender = 1;
  outbound.recipient = 0;
  State proxy;
  proxy.proxy = true;
  proxy.proxyStatus = 2;
  // Recipient status 3 means nothing is awaited from us, even under behaviour 2.
  State signedAlready = AwaitingUs(Workflow(2));
  signedAlready.recipient = 3;
  State templateTitle = AwaitingUs(Workflow(1));
  templateTitle.isTemplate = true;
  templateTitle.titleType = true;
  Check<core::zendra::patch::InboundDocumentSignatureCreator>({
      {"awaits the sender", outbound, "0 doc"},
      {"awaits the proxy", proxy, "0 doc"},
      {"recipient, behaviour 0", AwaitingUs(Workflow(0)), "none"},
      {"recipient, workflow not listed", AwaitingUs(99), "none"},
      {"recipient, behaviour 2", AwaitingUs(Workflow(2)), "0 doc"},
      {"recipient, behaviour 3", AwaitingUs(Workflow(3)), "0 doc"},
      {"recipient, template with a predefined title", templateTitle, "0 title"},
      {"nothing awaited", signedAlready, "none"},
  });
}

// Under behaviour 1 a title of variant 6 is made for the document in each of three cases. The
// document is not a template, its type lacks predefined titles, or its message (kBare) holds no
// title entity.
TEST_F(ReplyCreators, ARecipientTitleIsMadeWhereTheWorkflowAsksForOneAndNoPredefinedTitleExists) {
  State letter = AwaitingUs(Workflow(1));
  letter.titleType = true;
  State typeWithoutTitle = AwaitingUs(Workflow(1));
  typeWithoutTitle.isTemplate = true;
  State templateWithoutTitle = AwaitingUs(Workflow(1));
  templateWithoutTitle.isTemplate = true;
  templateWithoutTitle.titleType = true;
  templateWithoutTitle.message = kBare;
  Check<core::zendra::patch::InboundDocumentSignatureCreator>({
      {"a letter", letter, "6 doc"},
      {"a template of a type without a predefined title", typeWithoutTitle, "6 doc"},
      {"a template whose message holds no title", templateWithoutTitle, "6 doc"},
  });
}

// Rejection, variant 7, is made only on the proxy's or recipient's turn, and only if that
// participant's behaviour is not 0. The sender's own turn and a revocation status of 2 give
// nothing.
TEST_F(ReplyCreators, RejectionNeedsTheProxysOrRecipientsTurnAndAWorkflowThatLetsItAnswer) {
  State sender;
  sender.direction = 2;
  sender.sender = 1;
  sender.workflow = Workflow(3);
  State proxy;
  proxy.proxy = true;
  proxy.proxyStatus = 5;
  proxy.workflow = Workflow(1);
  State proxySilent = proxy;
  proxySilent.workflow = Workflow(0);
  State notAwaited = AwaitingUs(Workflow(3));
  notAwaited.revocation = 2;
  Check<core::zendra::patch::DocumentRejectionCreator>({
      {"awaits the sender", sender, "none"},
      {"proxy, behaviour 1", proxy, "7 doc"},
      {"proxy, behaviour 0", proxySilent, "none"},
      {"recipient, behaviour 3", AwaitingUs(Workflow(3)), "7 doc"},
      {"recipient, behaviour 0", AwaitingUs(Workflow(0)), "none"},
      {"revocation requested by us", notAwaited, "none"},
  });
}

TEST_F(ReplyCreators, CorrectionRequestForAnInboundDocumentOfATypeThatTakesIt) {
  std::vector<Case> cases;
  for (int status : {0, 1, 2, 3, 4, 5, 6}) {
    State s;
    s.recipient = status;
    // Statuses 0 and 4 yield no correction request; for example status 5 gives "1 doc" and status
    // 4 gives "none".
    const bool takes = status != 0 && status != 4;
    cases.push_back({"recipient response status", s, takes ? "1 doc" : "none"});
  }
  State outbound;
  outbound.direction = 2;
  State requested;
  requested.amendmentFlags = 1;
  // Amendment flag 1 blocks a new request, while flag 2 alone still lets one be made.
  State revised;
  revised.amendmentFlags = 2;
  State otherType;
  otherType.correctionType = false;
  cases.push_back({"outbound", outbound, "none"});
  cases.push_back({"already requested", requested, "none"});
  cases.push_back({"revised only", revised, "1 doc"});
  cases.push_back({"type without correction requests", otherType, "none"});
  Check<core::zendra::patch::CorrectionRequestCreator>(cases);
}

State Revocable(int direction, int recipient) {
  State s;
  s.direction = direction;
  s.recipient = recipient;
  return s;
}

TEST_F(ReplyCreators, RevocationIsRequestedOnlyWhereTheDocflowAllowsIt) {
  std::vector<Case> cases;
  // Takes the State by value, applies the change to that copy and returns it, so every case starts
  // from Revocable's defaults.
  const auto with = [](State s, auto change) {
    change(s);
    return s;
  };
  cases.push_back({"internal", Revocable(3, 3), "none"});
  // Revocation statuses 0, 2 and 4 each forbid a request, while 5 (rejected before) still allows
  // one.
  for (int revocation : {0, 2, 4})
    cases.push_back({"revocation status", with(Revocable(2, 3), [&](State& s) { s.revocation = revocation; }), "none"});
  cases.push_back({"revocation rejected before", with(Revocable(2, 3), [](State& s) { s.revocation = 5; }), "8 doc"});
  cases.push_back({"awaits the sender", with(Revocable(2, 3), [](State& s) { s.sender = 1; }), "none"});
  cases.push_back({"invalid sender signature", with(Revocable(2, 3), [](State& s) { s.sender = 4; }), "none"});
  cases.push_back({"awaits the proxy, outbound", with(Revocable(2, 3), [](State& s) { s.proxyStatus = 2; }), "8 doc"});
  cases.push_back({"awaits the proxy, inbound", with(Revocable(1, 3), [](State& s) { s.proxyStatus = 2; }), "none"});
  cases.push_back({"proxy rejected", with(Revocable(2, 3), [](State& s) { s.proxyStatus = 4; }), "none"});
  cases.push_back({"proxy signature invalid", with(Revocable(2, 3), [](State& s) { s.proxyStatus = 5; }), "none"});
  cases.push_back({"awaits the recipient, outbound", Revocable(2, 2), "8 doc"});
  cases.push_back({"awaits the recipient, inbound", Revocable(1, 2), "none"});
  cases.push_back({"recipient refused", Revocable(2, 4), "none"});
  cases.push_back({"signed by the recipient", Revocable(1, 3), "8 doc"});
  // An invalid recipient signature still allows revocation when the own box is the proxy and its
  // status is 3.
  cases.push_back({"invalid recipient signature, we are the proxy",
                   with(Revocable(1, 5),
                        [](State& s) {
                          s.proxy = true;
                          s.proxyStatus = 3;
                        }),
                   "8 doc"});
  // For an outbound document with recipient status 5, the workflow decides: behaviours 1 and 2
  // give none, 3 gives a revocation. Behaviour 3 gives none when the message asks for the
  // recipient's signature.
  cases.push_back({"invalid recipient signature, behaviour 1",
                   with(Revocable(2, 5), [this](State& s) { s.workflow = Workflow(1); }), "none"});
  cases.push_back({"invalid recipient signature, behaviour 2",
                   with(Revocable(2, 5), [this](State& s) { s.workflow = Workflow(2); }), "none"});
  cases.push_back({"invalid recipient signature, behaviour 3",
                   with(Revocable(2, 5), [this](State& s) { s.workflow = Workflow(3); }), "8 doc"});
  cases.push_back({"invalid recipient signature, behaviour 3, the recipient must sign",
                   with(Revocable(2, 5),
                        [this](State& s) {
                          s.workflow = Workflow(3);
                          s.message = kNeedsSignature;
                        }),
                   "none"});
  Check<core::zendra::patch::RevocationCreator>(cases);

  // With the workflow left at 0 the same state makes Create throw, and the exception's message
  // carries no second line.
  EXPECT_EQ(Failure<core::zendra::patch::RevocationCreator>(Revocable(2, 5)), "E_UNSUPPORTED_ENUM_VALUE ");
}

TEST_F(ReplyCreators, ACounterpartysRevocationRequestIsSignedToAcceptItOrRefused) {
  // An inbound document signed by the recipient, with revocation status 3, pointing at the given
  // message.
  const auto requested = [](int message) {
    State s = Revocable(1, 3);
    s.revocation = 3;
    s.message = message;
    return s;
  };
  State notRequested = Revocable(3, 3);  // no request rule for an internal document
  Check<core::zendra::patch::RevocationCreator>({
      {"pending request", requested(kFull), "0 request"},
      {"request answered by us", requested(kAnswered), "none"},
      {"no request in the message", requested(kBare), "none"},
      {"internal, nothing requested", notRequested, "none"},
  });
  // Rejection still answers the request on an internal document, where RevocationCreator made
  // nothing.
  State internalRequested = requested(kFull);
  internalRequested.direction = 3;
  Check<core::zendra::patch::RevocationRejectionCreator>({
      {"pending request", requested(kFull), "7 request"},
      {"internal document, pending request", internalRequested, "7 request"},
      {"request answered by us", requested(kAnswered), "none"},
      {"no request in the message", requested(kBare), "none"},
  });
  // Status 5 with a request entity in the message: neither creator answers it.
  State notRequestedWithRequest = requested(kFull);
  notRequestedWithRequest.revocation = 5;
  notRequestedWithRequest.recipient = 4;  // and no revocation request either
  Check<core::zendra::patch::RevocationRejectionCreator>(
      {{"status not RequestsMyRevocation", notRequestedWithRequest, "none"}});
  Check<core::zendra::patch::RevocationCreator>({{"status not RequestsMyRevocation", notRequestedWithRequest, "none"}});
}

// Variant 5 holds the document's own id, plus the receipts owed. Inbound, that is a receipt on the
// document. Outbound, it is one on the title, or none at all when the message has no title.
TEST_F(ReplyCreators, ReceiptsAreTheCollectionOfWhatTheDocumentStillOwesUnderItsOwnId) {
  State inbound;
  inbound.recipientReceipt = 2;
  State outbound;
  outbound.direction = 2;
  outbound.senderReceipt = 2;
  State outboundWithoutTitle = outbound;
  outboundWithoutTitle.message = kBare;
  // Same due recipient receipt as the inbound case, but with the own box as proxy, which yields
  // nothing.
  State proxy = inbound;
  proxy.proxy = true;
  Check<core::zendra::patch::ReceiptsCreator>({
      {"nothing owed", State{}, "none"},
      {"recipient receipt due", inbound, "5 doc [ doc ]"},
      {"sender receipt due: the title", outbound, "5 doc [ title ]"},
      {"sender receipt due, no title: an empty collection", outboundWithoutTitle, "5 doc [ ]"},
      {"proxy owes no receipt", proxy, "none"},
  });
}

}  // namespace
