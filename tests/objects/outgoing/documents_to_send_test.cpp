// Documents to send as a host script fills them, late-bound: the common
// members, the header values of the file kinds, and the legacy document's
// type triple; what they write is checked in the attachment the task posts.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/domain/document/metadata/metadata.h"
#include "core/posting/attachment/metadata_seller_attachments.h"
#include "core/posting/message_to_post.h"
#include "foundation/core/utils/exception/exception.h"
#include "outgoing_fixture.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using namespace outgoing_test;
using namespace core::zendra::posting::attachment;
using views_test::ExpectMemberIds;
using views_test::Utf8;
using ztest::Arg;
using ztest::CallResult;
using ztest::LateBoundObject;

constexpr HRESULT kWrongVariantType = static_cast<HRESULT>(0x800406B4u);
constexpr HRESULT kOutOfRange = static_cast<HRESULT>(0x800405E8u);
// The value DocumentDate reads when no date is set, and also after a date before 1970 is written
// (see the date test below).
constexpr double kNoDate = -693593.0;
constexpr char16_t kMessageId[] = u"11111111-1111-1111-1111-111111111111";
constexpr char16_t kEntityId[] = u"22222222-2222-2222-2222-222222222222";

// Error descriptions are compared only by their tail, so whatever text comes before the variant
// details does not affect the check.
bool EndsWith(const std::u16string& text, const std::u16string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

using DocumentsToSend = OutgoingTest;

// A fresh document reads empty texts and false flags. It reads its amounts as empty text rather
// than as numbers. The legacy document reads workflow id 0 and an empty metadata list.
TEST_F(DocumentsToSend, ANewDocumentReadsTheAttachmentsInitialState) {
  const LateBoundObject torg12 = Make("Torg12");
  for (const char16_t* name : {u"comment", u"CustomDocumentId", u"FileName", u"DocumentNumber", u"Grounds"})
    EXPECT_EQ(torg12.Get(name).Text(), u"") << Utf8(name);
  for (const char16_t* name : {u"NeedReceipt", u"NeedRecipientSignature"}) {
    const CallResult flag = torg12.Get(name);
    // The flags come back typed VT_BOOL, so a host sees a boolean rather than a number.
    EXPECT_EQ(flag.vt(), VT_BOOL);
    EXPECT_FALSE(flag.Bool()) << Utf8(name);
  }
  for (const char16_t* name : {u"Total", u"Vat"}) {
    const CallResult amount = torg12.Get(name);
    // Total and Vat read as VT_BSTR even when nothing was written, the same type they have after a
    // number is stored (see the Total and Vat test).
    EXPECT_EQ(amount.vt(), VT_BSTR) << Utf8(name);
    EXPECT_EQ(amount.Text(), u"");
  }
  EXPECT_EQ(torg12.Get(u"DocumentDate").Double(), kNoDate);

  const LateBoundObject document = Make("Document");
  for (const char16_t* name : {u"TypeNamedId", u"Function", u"Version", u"EditingSettingId"})
    EXPECT_EQ(document.Get(name).Text(), u"") << Utf8(name);
  // Reads 0 although nothing was written; the attachment's optional stays empty until a put, as
  // checked further down.
  EXPECT_EQ(document.Get(u"WorkflowId").Long(), 0);
  // The metadata list exists from the start and is empty, rather than being absent.
  EXPECT_EQ(document.Get(u"Metadata").Object().Get(u"Count").Long(), 0);
}

TEST_F(DocumentsToSend, CommonSettersWriteTheAttachment) {
  const LateBoundObject torg12 = Make("Torg12");
  // Attachment() casts the attachment of created.back(), so this reference must be taken before
  // the next Make.
  auto& attachment = Attachment<SellerTitleAttachment>();
  const std::pair<const char16_t*, const char16_t*> texts[] = {
      {u"comment", u"Комментарий"}, {u"CustomDocumentId", u"1C-42"}, {u"FileName", u"счёт.pdf"}};
  for (const auto& [name, value] : texts) {
    EXPECT_TRUE(torg12.Put(name, value).ok()) << Utf8(name);
    EXPECT_EQ(torg12.Get(name).Text(), value) << Utf8(name);
  }
  EXPECT_EQ(attachment.GetComment(), "Комментарий");
  EXPECT_EQ(attachment.GetCustomDocumentId(), "1C-42");
  EXPECT_EQ(attachment.GetFileName(), "счёт.pdf");

  // Any non-zero VARIANT_BOOL is true.
  ATL::CComVariant one(static_cast<short>(1));
  // Retyping the short leaves boolVal at 1 rather than VARIANT_TRUE (-1), the value a VT_BOOL
  // normally carries.
  one.vt = VT_BOOL;
  EXPECT_TRUE(torg12.Put(u"NeedReceipt", one).ok());
  EXPECT_TRUE(torg12.Put(u"NeedRecipientSignature", true).ok());
  EXPECT_TRUE(attachment.NeedReceipt());
  EXPECT_TRUE(attachment.NeedRecipientSignature());
  EXPECT_TRUE(torg12.Get(u"NeedReceipt").Bool());
  // Writing false clears the flag again, so the setter writes both ways and does not only set it.
  EXPECT_TRUE(torg12.Put(u"NeedReceipt", false).ok());
  EXPECT_FALSE(attachment.NeedReceipt());

  const LateBoundObject document = Make("Document");
  // After Make("Document"), Attachment() reaches the new document's own attachment, a different
  // object from the Torg12's.
  auto& legacy = Attachment<SellerTitleAttachment>();
  EXPECT_TRUE(document.Put(u"EditingSettingId", u"edit-1").ok());
  EXPECT_EQ(document.Get(u"EditingSettingId").Text(), u"edit-1");
  EXPECT_EQ(legacy.GetEditingSettingId(), "edit-1");
  // A workflow id set to 0 is present, unlike one never set.
  EXPECT_FALSE(legacy.GetWorkflowId().has_value());
  EXPECT_TRUE(document.Put(u"WorkflowId", 0).ok());
  // The optional now holds 0, which tells a written zero apart from the empty state checked just
  // above.
  EXPECT_EQ(legacy.GetWorkflowId(), std::optional<int>(0));
  EXPECT_TRUE(document.Put(u"WorkflowId", 7).ok());
  EXPECT_EQ(document.Get(u"WorkflowId").Long(), 7);
}

// The put of true succeeds without error, but the flag reads false afterwards, typed VT_BOOL.
TEST_F(DocumentsToSend, EncryptionIsNeverOffered) {
  const LateBoundObject document = Make("Document");
  EXPECT_TRUE(document.Put(u"IsEncrypted", true).ok());
  const CallResult encrypted = document.Get(u"IsEncrypted");
  ASSERT_TRUE(encrypted.ok()) << encrypted;
  EXPECT_EQ(encrypted.vt(), VT_BOOL);
  EXPECT_FALSE(encrypted.Bool());
}

TEST_F(DocumentsToSend, LinkedDocumentsAreSplitIntoMessageAndEntityIds) {
  const LateBoundObject document = Make("Torg12");
  // Two 36-character ids back to back, 72 characters in all.
  const std::u16string full = std::u16string(kMessageId) + kEntityId;
  EXPECT_TRUE(document.Call(u"AddInitialDocument", {full}).ok());
  // Characters past the 72 are ignored: the expected list below records this call as the same pair
  // as the plain one.
  EXPECT_TRUE(document.Call(u"AddInitialDocument", {full + u"-tail"}).ok());
  // A message id alone, with no entity part, gives the pair (message, "").
  EXPECT_TRUE(document.Call(u"AddInitialDocument", {std::u16string(kMessageId)}).ok());
  // The package form takes the text as the entity id and checks no length, so "" gives the pair
  // ("", "").
  EXPECT_TRUE(document.Call(u"AddInitialDocumentFromPackage", {u""}).ok());
  // 35 characters, one short of a message id, are refused with out-of-range. The error source
  // names the shared DocumentToSend member, not the Torg12 interface.
  const CallResult tooShort = document.Call(u"AddInitialDocument", {full.substr(0, 35)});
  EXPECT_EQ(tooShort.error(), kOutOfRange);
  EXPECT_EQ(tooShort.source, u"DocumentToSend.AddInitialDocument");

  EXPECT_TRUE(document.Call(u"AddSubordinateDocument", {full}).ok());
  // The package form fills only the entity id, leaving the message id empty.
  EXPECT_TRUE(document.Call(u"AddSubordinateDocumentFromPackage", {u"entity-in-package"}).ok());
  const CallResult subordinateShort = document.Call(u"AddSubordinateDocument", {u"short"});
  EXPECT_EQ(subordinateShort.error(), kOutOfRange);
  EXPECT_EQ(subordinateShort.source, u"DocumentToSend.AddSubordinateDocument");

  using core::zendra::document::DocumentId;
  const std::string message = Utf8(kMessageId);
  const std::string entity = Utf8(kEntityId);
  // Refused calls add nothing: the four accepted initial calls give four pairs, and the two
  // accepted subordinate calls give two.
  EXPECT_EQ(Attachment<SellerTitleAttachment>().GetInitialDocuments(),
            (std::vector<DocumentId>{{message, entity}, {message, entity}, {message, ""}, {"", ""}}));
  EXPECT_EQ(Attachment<SellerTitleAttachment>().GetSubordinateDocuments(),
            (std::vector<DocumentId>{{message, entity}, {"", "entity-in-package"}}));
}

TEST_F(DocumentsToSend, AddedMetadataItemsAreTheAttachmentsItems) {
  const LateBoundObject document = Make("Document");
  const CallResult added = document.Call(u"AddMetadata");
  ASSERT_TRUE(added.ok()) << added;
  // The item returned is a live view of an entry in the attachment, so its later puts show up in
  // the attachment's list.
  const LateBoundObject item = added.Object();
  EXPECT_TRUE(item.Put(u"Key", u"Note").ok());
  EXPECT_TRUE(item.Put(u"Value", u"Срочно").ok());

  // A reference to the attachment's own vector, so the size checks below see items added later.
  const auto& items = Attachment<SellerTitleAttachment>().GetMetadata();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items.front()->GetKey(), "Note");
  EXPECT_EQ(items.front()->GetValue(), "Срочно");
  const LateBoundObject listed = document.Get(u"Metadata").Object();
  ASSERT_EQ(listed.Get(u"Count").Long(), 1);
  // GetItem counts from 0.
  EXPECT_EQ(listed.Call(u"GetItem", {0}).Object().Get(u"Value").Text(), u"Срочно");

  // A null result pointer still adds the item; only the caller misses it.
  ATL::CComQIPtr<ILegacyDocumentToSend> direct(document.get());
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->AddMetadata(nullptr), E_POINTER);
  // A null out pointer for the Metadata getter adds nothing, which is why the count below is 2
  // rather than 3.
  EXPECT_EQ(direct->get_Metadata(nullptr), E_POINTER);
  EXPECT_EQ(items.size(), 2u);
  EXPECT_EQ(listed.Get(u"Count").Long(), 2);
}

TEST_F(DocumentsToSend, SaveContentWritesTheBytesOverAnyFile) {
  const LateBoundObject document = Make("Contract");
  const std::filesystem::path directory = std::filesystem::path(::testing::TempDir()) / "save-content";
  std::filesystem::create_directories(directory);
  const std::filesystem::path path = directory / "contract.pdf";
  // The old file is longer than the new content, so the exact match below holds only if
  // SaveContent truncates the file rather than overwriting its start.
  std::ofstream(path) << "an older and longer file";

  const std::u16string wide = path.u16string();
  // With "" as the first argument the content goes to the full path given as the second.
  const CallResult saved = document.Call(u"SaveContent", {u"", wide});
  ASSERT_TRUE(saved.ok()) << saved;
  std::ifstream in(path, std::ios::binary);
  // "file" is the content the fixture's Create gives every document.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "file");

  // A directory as the target path fails, and the error source names SaveContent on the shared
  // DocumentToSend interface.
  const CallResult intoDirectory = document.Call(u"SaveContent", {u"box", directory.u16string()});
  EXPECT_FALSE(intoDirectory.ok());
  EXPECT_EQ(intoDirectory.source, u"DocumentToSend.SaveContent");
}

// The three classes that have them share the rule: text as written, a
// number as "%f" writes it, anything else refused with the value kept.
TEST_F(DocumentsToSend, TotalAndVatTakeTextAndNumbersOnly) {
  // Owns the string, which the hand-built VARIANT below only borrows. No VariantClear is called on
  // it, so the BSTR is freed once, by this object.
  ATL::CComBSTR byReference(u"7,5");
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = byReference.m_str;
  // An unsigned int makes a VT_UI4 variant, whose type number 19 appears in the refusal details
  // below.
  ATL::CComVariant unsigned19(19u);
  // 2^40 = 1099511627776 does not fit 32 bits, yet it is stored in full by the %f format.
  ATL::CComVariant large(static_cast<LONGLONG>(1) << 40);
  // 2.25 is exact as a float, so it reads back as "2.250000" with no rounding digits.
  ATL::CComVariant single(2.25f);
  // Passed as a value, this object gives a VT_DISPATCH variant (type 9), which is refused.
  const LateBoundObject other = Make("Contract");

  struct Case {
    const char* what;
    Arg value;
    const char16_t* stored;  // null: refused with the details below
    const char16_t* details = nullptr;
  };
  // Refusal details carry the VARTYPE number of the variant: 0 is VT_EMPTY, 19 VT_UI4, 11 VT_BOOL
  // and 9 VT_DISPATCH.
  const Case cases[] = {
      {"double", Arg(12.5), u"12.500000"},
      {"int", Arg(1500), u"1500.000000"},
      {"long long", Arg(large), u"1099511627776.000000"},
      {"float", Arg(single), u"2.250000"},
      {"text that is no number", Arg(u"12,50"), u"12,50"},
      {"text by reference", Arg::Ref(&text), u"7,5"},
      {"empty", Arg(ATL::CComVariant()), nullptr, u"Unexpected VT_VARIANT: 0"},
      {"unsigned", Arg(unsigned19), nullptr, u"Unexpected VT_VARIANT: 19"},
      {"boolean", Arg(true), nullptr, u"Unexpected VT_VARIANT: 11"},
      {"object", Arg(other), nullptr, u"Unexpected VT_VARIANT: 9"},
  };
  struct Kind {
    const char* type;
    const char16_t* name;
  };
  // Each kind reports errors under its own interface name, which the source check below builds
  // from kind.name.
  for (const Kind kind : {Kind{"Torg12", u"Torg12ToSend"}, Kind{"AcceptanceCertificate", u"ActToSend"},
                          Kind{"NonformalizedProforma", u"ProformaInvoiceToSend"}}) {
    const LateBoundObject document = Make(kind.type);
    // All three kinds' attachments are viewed as TotalsFileAttachment for the checks after the
    // case loop.
    auto& attachment = Attachment<TotalsFileAttachment>();
    for (const char16_t* member : {u"Total", u"Vat"}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kind.type) + " " + Utf8(member) + " " + c.what);
        // Each case starts from "before", so a refused put can be seen to leave the old value
        // unchanged.
        ASSERT_TRUE(document.Put(member, u"before").ok());
        const CallResult put = document.Put(member, c.value);
        const CallResult read = document.Get(member);
        // Every read, after an accepted put or after a refused one, is text.
        EXPECT_EQ(read.vt(), VT_BSTR);
        if (c.stored != nullptr) {
          EXPECT_TRUE(put.ok()) << put;
          EXPECT_EQ(read.Text(), c.stored);
        } else {
          EXPECT_EQ(put.error(), kWrongVariantType);
          // The error source has the form interface name, a dot, then the member, for example
          // "ActToSend.Vat".
          EXPECT_EQ(put.source, std::u16string(kind.name) + u"." + member);
          EXPECT_TRUE(EndsWith(put.description, c.details)) << Utf8(put.description);
          EXPECT_EQ(read.Text(), u"before");
        }
      }
    }
    // Each member writes its own value.
    EXPECT_TRUE(document.Put(u"Total", u"100").ok());
    EXPECT_TRUE(document.Put(u"Vat", u"20").ok());
    // Grounds and DocumentNumber are written to the same totals attachment as the amounts.
    EXPECT_TRUE(document.Put(u"Grounds", u"Договор 5").ok());
    EXPECT_TRUE(document.Put(u"DocumentNumber", u"№ 17").ok());
    EXPECT_EQ(attachment.GetTotal(), "100");
    EXPECT_EQ(attachment.GetVat(), "20");
    EXPECT_EQ(attachment.GetGrounds(), "Договор 5");
    EXPECT_EQ(attachment.GetDocumentNumber(), "№ 17");
  }
}

TEST_F(DocumentsToSend, DocumentDateKeepsDatesFrom1970AndEmptiesEarlierOnes) {
  // The .5 fraction is noon. The attachment keeps only the day, as the "01.03.2024" check shows.
  const double noon = 45352.5;  // 2024-03-01 12:00
  // One day before 25569, the DATE of 1970-01-01.
  const double lastDayOf1969 = 25568.0;
  const std::pair<const char*, const char16_t*> kinds[] = {{"AcceptanceCertificate", u"ActToSend.DocumentDate"},
                                                           {"Contract", u"ContractToSend.DocumentDate"},
                                                           {"ServiceDetails", u"ServiceDetailsToSend.DocumentDate"}};
  for (const auto& [type, context] : kinds) {
    SCOPED_TRACE(type);
    const LateBoundObject document = Make(type);
    ASSERT_TRUE(document.Put(u"DocumentDate", noon).ok());
    EXPECT_EQ(document.Get(u"DocumentDate").Double(), noon);
    // The attachment's date is formatted day.month.year, with no time of day.
    EXPECT_EQ(Attachment<NumberedFileAttachment>().GetDocumentDate().ToString(), "01.03.2024");

    // Far beyond any date the setter can hold, so the put is refused. The error source names the
    // kind's own interface, and the value read afterwards is still noon.
    ATL::CComVariant pastYear9999(1e9);
    pastYear9999.vt = VT_DATE;
    const CallResult refused = document.Put(u"DocumentDate", pastYear9999);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.source, context) << refused;
    EXPECT_EQ(document.Get(u"DocumentDate").Double(), noon);

    ASSERT_TRUE(document.Put(u"DocumentDate", lastDayOf1969).ok());
    // An earlier date is not refused: the put succeeds, but the date then reads as empty, kNoDate.
    EXPECT_EQ(document.Get(u"DocumentDate").Double(), kNoDate);
  }
}

TEST_F(DocumentsToSend, ContractPriceAndPriceAreOneValue) {
  const LateBoundObject contract = Make("Contract");
  EXPECT_TRUE(contract.Put(u"ContractType", u"Поставка").ok());
  EXPECT_TRUE(contract.Put(u"ContractPrice", u"1000").ok());
  // ContractPrice and Price are two names for one stored value, so writing either changes what
  // both read.
  EXPECT_EQ(contract.Get(u"Price").Text(), u"1000");
  EXPECT_TRUE(contract.Put(u"Price", u"2000").ok());
  EXPECT_EQ(contract.Get(u"ContractPrice").Text(), u"2000");
  EXPECT_EQ(Attachment<ContractSellerAttachment>().GetContractPrice(), "2000");
  EXPECT_EQ(Attachment<ContractSellerAttachment>().GetContractType(), "Поставка");
}

TEST_F(DocumentsToSend, TheLegacyDocumentNamesTheTripleItIsPostedUnder) {
  const LateBoundObject document = Make("Document");
  auto& attachment = Attachment<OldSellerTitleAttachment>();
  EXPECT_TRUE(document.Put(u"TypeNamedId", u"Contract").ok());
  EXPECT_TRUE(document.Put(u"Function", u"default").ok());
  EXPECT_TRUE(document.Put(u"Version", u"v1").ok());
  EXPECT_EQ(document.Get(u"TypeNamedId").Text(), u"Contract");
  EXPECT_EQ(document.Get(u"Function").Text(), u"default");
  EXPECT_EQ(document.Get(u"Version").Text(), u"v1");
  // Type reads "Document" whatever TypeNamedId holds.
  EXPECT_EQ(document.Get(u"Type").Text(), u"Document");
  // The fixture's catalogue has Contract with function "default" and version "v1", so this triple
  // prepares.
  EXPECT_NO_THROW(attachment.Prepare(false));

  // A Function or Version the catalogue lacks is refused, not replaced by
  // the catalogue's first; so is an empty type name.
  const std::pair<const char16_t*, const char16_t*> refused[] = {
      {u"Version", u"v2"}, {u"Function", u"other"}, {u"TypeNamedId", u""}};
  // Each case restores the valid triple first, then spoils one member, so only that member can be
  // the cause of the refusal.
  for (const auto& [member, value] : refused) {
    SCOPED_TRACE(Utf8(member));
    ASSERT_TRUE(document.Put(u"TypeNamedId", u"Contract").ok());
    ASSERT_TRUE(document.Put(u"Function", u"default").ok());
    ASSERT_TRUE(document.Put(u"Version", u"v1").ok());
    // The setter accepts the value; the check against the catalogue happens only in Prepare, which
    // throws an exception with id 654.
    ASSERT_TRUE(document.Put(member, value).ok());
    try {
      attachment.Prepare(false);
      ADD_FAILURE() << "prepared";
    } catch (const core::utils::exception::Exception& e) {
      EXPECT_EQ(e.GetId(), 654);
    }
  }

  // One context for the six accessors; a text that is no UTF-16 fails.
  const char16_t lone[] = {0xD800, 0};
  const CallResult broken = document.Put(u"Version", lone);
  EXPECT_FALSE(broken.ok());
  EXPECT_EQ(broken.source, u"LegacyDocumentToSend.Type");
}

// Usage is counted for the encryption flag; the legacy document's own
// triple getters send nothing.
TEST_F(DocumentsToSend, OnlyTheEncryptionFlagsReadIsCounted) {
  // Collects the usage events sent while it lives; Take() returns them.
  views_test::RecordedEvents events;
  const LateBoundObject document = Make("Document");
  for (const char16_t* name :
       {u"Type", u"TypeNamedId", u"Function", u"Version", u"FileName", u"IsEncrypted", u"WorkflowId", u"IsEncrypted"})
    EXPECT_TRUE(document.Get(name).ok()) << Utf8(name);
  EXPECT_TRUE(document.Put(u"IsEncrypted", true).ok());
  // Two reads of IsEncrypted give two entries. The put of IsEncrypted and every other read here
  // add none.
  EXPECT_EQ(events.Take(), (std::vector<std::string>{"DocumentToSend.IsEncrypted", "DocumentToSend.IsEncrypted"}));
}

TEST_F(DocumentsToSend, MembersKeepTheirIds) {
  const std::vector<views_test::Member> common = {{u"Type"},
                                                  {u"NeedReceipt", true},
                                                  {u"NeedRecipientSignature", true},
                                                  {u"Content"},
                                                  {u"comment", true},
                                                  {u"CustomDocumentId", true},
                                                  {u"AddInitialDocument"},
                                                  {u"AddSubordinateDocument"},
                                                  {u"AddInitialDocumentFromPackage"},
                                                  {u"AddSubordinateDocumentFromPackage"},
                                                  {u"SaveContent"}};
  const LateBoundObject act = Make("AcceptanceCertificate");
  // The act is checked twice: first for the members every kind shares, then for its own members
  // with the extra argument 3.
  ExpectMemberIds(act, common);
  ExpectMemberIds(act,
                  {{u"FileName", true},
                   {u"DocumentDate", true},
                   {u"DocumentNumber", true},
                   {u"Total", true},
                   {u"Vat", true},
                   {u"Grounds", true}},
                  3);
  ExpectMemberIds(Make("Document"),
                  {{u"FileName"},
                   {u"TypeNamedId", true},
                   {u"Function", true},
                   {u"Version", true},
                   {u"Metadata"},
                   {u"WorkflowId", true},
                   {u"EditingSettingId", true},
                   {u"IsEncrypted", true},
                   {u"AddMetadata"}},
                  3);
}

TEST_F(DocumentsToSend, ErrorInformationIsForTheKindsInterface) {
  const std::pair<const char*, const IID*> kinds[] = {
      {"Torg12", &IID_ITorg12ToSend}, {"Contract", &IID_IContractToSend}, {"Document", &IID_ILegacyDocumentToSend}};
  for (const auto& [type, iid] : kinds) {
    SCOPED_TRACE(type);
    ATL::CComQIPtr<ISupportErrorInfo> info(Make(type).get());
    ASSERT_TRUE(info);
    // Error information is declared for the kind's own interface only. The shared IDocumentToSend
    // answers S_FALSE, although the common members' errors name DocumentToSend.
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(*iid), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IDocumentToSend), S_FALSE);
  }
}

// A change from the host waits while a send on another thread converts the
// message the document belongs to.
TEST_F(DocumentsToSend, SettersWaitForTheMessagesLock) {
  core::zendra::posting::MessageToPost message(context);
  const LateBoundObject torg12 = Make("Torg12");
  // Adding each attachment right after its Make ties that document to the message whose lock is
  // taken below.
  message.AddAttachment(created.back().attachment);
  const LateBoundObject document = Make("Document");
  message.AddAttachment(created.back().attachment);
  // The item is made before the lock is taken, so its put is one of the calls that must wait.
  const LateBoundObject item = document.Call(u"AddMetadata").Object();

  std::atomic<int> done{0};
  std::vector<std::thread> hosts;
  {
    // The lock is held until the end of this block, which stands in the path of every host thread
    // started inside it.
    auto converting = message.Lock();
    hosts.emplace_back([&] { done += torg12.Put(u"comment", u"late").ok(); });
    hosts.emplace_back([&] { done += torg12.Put(u"Total", 3.0).ok(); });
    hosts.emplace_back([&] { done += document.Put(u"Version", u"v1").ok(); });
    hosts.emplace_back([&] { done += document.Call(u"AddMetadata").ok(); });
    hosts.emplace_back([&] { done += item.Put(u"Value", u"x").ok(); });
    // Gives the threads time to reach the lock; a count of 0 then shows none of them got past it.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(done.load(), 0);
  }
  // Joined only after the block has released the lock. All five calls then finish and succeed.
  for (auto& host : hosts) host.join();
  EXPECT_EQ(done.load(), 5);
  EXPECT_EQ(item.Get(u"Value").Text(), u"x");
  EXPECT_EQ(torg12.Get(u"comment").Text(), u"late");
  // A number written while waiting is still stored through the %f format.
  EXPECT_EQ(torg12.Get(u"Total").Text(), u"3.000000");
  EXPECT_EQ(document.Get(u"Version").Text(), u"v1");
}

}  // namespace
