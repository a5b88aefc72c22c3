/*
 * Checks invoicing titles, organizations and signers against wire bytes built by hand from field
 * numbers. The tests cover defaults that differ from presence and required fields at every depth,
 * found by IsInitialized after partial parses. They also cover enum numbers outside their
 * enumerations, which land in unknown fields and go back on the wire after the known fields, and
 * the field order of serialized golden bytes. Organization and Signer build short bodies that
 * several titles reuse.
 */
#include <gtest/gtest.h>

#include "tests/schemas/wire.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace inv = Zendra::Api::Proto::Invoicing;
namespace orgs = Zendra::Api::Proto::Invoicing::Organizations;
namespace signers = Zendra::Api::Proto::Invoicing::Signers;

namespace {

// -1 travels as a ten-byte sign-extended varint.
const std::string kMinusOne("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", 10);

// Name at field 2 and type 1 at field 7. Setting LegalEntity with a name yields these bytes below,
// so LegalEntity is written as 1.
std::string Organization(const std::string& name) { return wire::bytes(2, name) + wire::vint(7, 1); }

// Box id at 1 and a thumbprint text at 3; a full parse shows this makes a complete ExtendedSigner.
std::string Signer() { return wire::bytes(1, "box") + wire::bytes(3, "thumb"); }

}  // namespace

TEST(InvoicingSchema, ExtendedOrganizationInfoTypeDefaultsToLegalEntityUnset) {
  orgs::ExtendedOrganizationInfo info;
  // The type reads LegalEntity while absent, and the empty message fails the required check.
  EXPECT_EQ(info.type(), orgs::LegalEntity);
  EXPECT_FALSE(info.has_type());
  EXPECT_FALSE(info.IsInitialized());

  // Type 0 is not a value: it stays unset, the message is incomplete, and the
  // number survives a round trip.
  const std::string zero = wire::bytes(2, "Org") + wire::vint(7, 0);
  ASSERT_TRUE(info.ParsePartialFromString(zero));
  EXPECT_FALSE(info.has_type());
  EXPECT_FALSE(info.IsInitialized());
  // The kept 0 is written back at field 7 after the name, giving exactly the parsed bytes.
  EXPECT_EQ(info.SerializePartialAsString(), zero);

  // Clear also discards the unknown type number, so none of the old bytes reappear in the next
  // serialization.
  info.Clear();
  info.set_name("Org");
  info.set_type(orgs::PhysicalEntity);
  info.mutable_address()->set_addresscode("643");
  info.set_text21("x");
  EXPECT_TRUE(info.IsInitialized());
  // The address (5, with its code at field 3) comes out before the type (7) although it was set
  // later. PhysicalEntity is written as 4.
  EXPECT_EQ(info.SerializeAsString(),
            wire::bytes(2, "Org") + wire::bytes(5, wire::bytes(3, "643")) + wire::vint(7, 4) + wire::bytes(21, "x"));
}

TEST(InvoicingSchema, SignerDetailsDefaultsAndNegativeValues) {
  signers::ExtendedSignerDetails details;
  // The details read LegalEntity, unspecified powers and unspecified status, with none of them
  // present. The posted variant defaults its type to SignerTypeUnspecified instead.
  EXPECT_EQ(details.signertype(), signers::LegalEntity);
  EXPECT_EQ(details.powers(), signers::SignerPowersUnspecified);
  EXPECT_EQ(details.status(), signers::SignerStatusUnspecified);
  EXPECT_FALSE(details.has_signertype() || details.has_powers() || details.has_status());

  signers::ExtendedSignerDetailsToPost to_post;
  EXPECT_EQ(to_post.signertype(), signers::SignerTypeUnspecified);
  EXPECT_FALSE(to_post.has_signertype());
  to_post.set_signertype(signers::SignerTypeUnspecified);
  to_post.set_powers(signers::PersonOtherPower);
  to_post.set_status(signers::SignerStatusUnspecified);
  // The unspecified type and status are -1, so fields 3 and 6 are a varint key followed by the ten
  // raw bytes. PersonOtherPower goes out as 29 at field 5.
  EXPECT_EQ(to_post.SerializeAsString(),
            wire::key(3, wire::Varint) + kMinusOne + wire::vint(5, 29) + wire::key(6, wire::Varint) + kMinusOne);

  // The reply needs names, type, powers and status.
  const std::string reply = wire::bytes(1, "Ivanov") + wire::bytes(2, "Ivan") + wire::vint(7, 3) +
                            wire::key(10, wire::Varint) + kMinusOne + wire::vint(11, 5);
  // Type 3 reads as PhysicalPerson, powers -1 as SignerPowersUnspecified and status 5 as
  // BuyerEmployee. The reply then round-trips to the same bytes.
  ASSERT_TRUE(details.ParseFromString(reply));
  EXPECT_EQ(details.signertype(), signers::PhysicalPerson);
  EXPECT_EQ(details.powers(), signers::SignerPowersUnspecified);
  // The powers value equals the default, but presence shows it was sent.
  EXPECT_TRUE(details.has_powers());
  EXPECT_EQ(details.status(), signers::BuyerEmployee);
  EXPECT_EQ(details.SerializeAsString(), reply);
  ASSERT_TRUE(details.ParsePartialFromString(wire::bytes(1, "Ivanov") + wire::bytes(2, "Ivan") + wire::vint(7, 3) +
                                             wire::vint(11, 5)));
  // Without field 10 the reply is incomplete, because powers is required.
  EXPECT_FALSE(details.IsInitialized());

  // Powers 9 is not a value: kept aside, and the reply then lacks its powers.
  ASSERT_TRUE(details.ParsePartialFromString(reply + wire::vint(10, 9)));
  // The valid -1 parsed first stays in place, and the later unknown 9 is only kept aside, so
  // powers remains set and the reply complete.
  EXPECT_EQ(details.powers(), signers::SignerPowersUnspecified);
  EXPECT_TRUE(details.IsInitialized());
  ASSERT_TRUE(details.ParsePartialFromString(wire::bytes(1, "I") + wire::bytes(2, "I") + wire::vint(7, 1) +
                                             wire::vint(10, 9) + wire::vint(11, 1)));
  EXPECT_FALSE(details.has_powers());
  EXPECT_FALSE(details.IsInitialized());
  // The kept 9 is written after status 11, outside field order.
  EXPECT_EQ(details.SerializePartialAsString(),
            wire::bytes(1, "I") + wire::bytes(2, "I") + wire::vint(7, 1) + wire::vint(11, 1) + wire::vint(10, 9));
}

TEST(InvoicingSchema, ExtendedSignerNeedsItsPowerOfAttorneyComplete) {
  signers::ExtendedSigner signer;
  ASSERT_TRUE(signer.ParseFromString(Signer()));
  // PowerOfAttorneyToPost requires its field 2.
  const std::string full_id = wire::bytes(1, "R") + wire::bytes(2, "I");
  // Field 5 holds the power of attorney. Its field 1 is the full id, with the registration number
  // at 1 and a second text at 2.
  ASSERT_TRUE(signer.ParsePartialFromString(Signer() + wire::bytes(5, wire::bytes(1, full_id))));
  EXPECT_FALSE(signer.IsInitialized());
  // Adding its field 2, even as 0, completes the signer.
  ASSERT_TRUE(signer.ParseFromString(Signer() + wire::bytes(5, wire::bytes(1, full_id) + wire::vint(2, 0))));
  EXPECT_EQ(signer.powerofattorney().fullid().registrationnumber(), "R");
}

TEST(InvoicingSchema, UniversalTransferSellerTitleWireForm) {
  inv::UniversalTransferDocumentSellerTitleInfo title;
  // The function reads Invoice while unset. Once set explicitly it goes out as field 1 even at its
  // default.
  EXPECT_EQ(title.function(), inv::Invoice);
  title.set_function(inv::Invoice);
  title.set_date("05.03.2021");
  title.set_number("7");
  title.mutable_seller()->set_name("S");
  title.mutable_seller()->set_type(orgs::LegalEntity);
  title.mutable_buyer()->set_name("B");
  title.mutable_buyer()->set_type(orgs::LegalEntity);
  title.mutable_shipper()->set_sameasseller(true);
  for (const char* box : {"b1", "b2"}) title.add_signers()->set_boxid(box);
  auto* item = title.mutable_invoicetable()->add_items();
  item->set_product("P");
  item->set_taxrate(inv::NoVat);
  item->set_itemmark(inv::NotSpecified);
  item->set_subtotal("1.5");
  title.mutable_invoicetable()->set_vat("0");
  title.mutable_invoicetable()->set_total("1.5");
  title.set_currency("643");
  title.set_creator("C");
  ASSERT_TRUE(title.IsInitialized());

  // Line item: product at 1, NoVat as 0 at 7, subtotal at 10, NotSpecified as 0 at 12.
  const std::string line = wire::bytes(1, "P") + wire::vint(7, 0) + wire::bytes(10, "1.5") + wire::vint(12, 0);
  // The function leads as raw key and value bytes. Shipper SameAsSeller is 1 inside field 7.
  // Signers repeat at 9 in append order. The table at 11 holds items at 1, VAT at 3 and total at
  // 4; currency is at 12 and creator at 18.
  const std::string expected = std::string("\x08\x00", 2) + wire::bytes(3, "05.03.2021") + wire::bytes(4, "7") +
                               wire::bytes(5, Organization("S")) + wire::bytes(6, Organization("B")) +
                               wire::bytes(7, wire::vint(1, 1)) + wire::bytes(9, wire::bytes(1, "b1")) +
                               wire::bytes(9, wire::bytes(1, "b2")) +
                               wire::bytes(11, wire::bytes(1, line) + wire::bytes(3, "0") + wire::bytes(4, "1.5")) +
                               wire::bytes(12, "643") + wire::bytes(18, "C");
  EXPECT_EQ(title.SerializeAsString(), expected);

  inv::UniversalTransferDocumentSellerTitleInfo parsed;
  ASSERT_TRUE(parsed.ParseFromString(expected));
  // Parsing restores the function's presence although its value equals the default.
  EXPECT_TRUE(parsed.has_function());
  EXPECT_EQ(parsed.signers(1).boxid(), "b2");

  // A line without its rate is incomplete although the rate reads NoVat.
  parsed.mutable_invoicetable()->mutable_items(0)->clear_taxrate();
  EXPECT_EQ(parsed.invoicetable().items(0).taxrate(), inv::NoVat);
  EXPECT_FALSE(parsed.IsInitialized());
}

TEST(InvoicingSchema, TitlesMissingRequiredPartsAreIncomplete) {
  const std::string seller = wire::bytes(5, Organization("S"));
  const std::string buyer = wire::bytes(6, Organization("B"));
  // The head carries function 0, date, number, seller and buyer; the tail carries currency and
  // creator.
  const std::string head = wire::vint(1, 0) + wire::bytes(3, "d") + wire::bytes(4, "n") + seller + buyer;
  const std::string tail = wire::bytes(12, "643") + wire::bytes(18, "C");
  struct Case {
    const char* what;
    std::string bytes;
    bool complete;
  };
  // Each case breaks one part of the minimal title. In "function 3", substr(2) drops the head's
  // two-byte field 1 and an out-of-range 3 takes its place, leaving the required function unset.
  // The signer details sit at field 4 of a signer. In transfer info (17), parts 4, 6 and 8 each
  // lack a required text, while the other issuer at 9 needs only names. The shipper's organization
  // sits at field 2 of field 7.
  const Case cases[] = {
      {"minimal", head + tail, true},
      {"no currency", head + wire::bytes(18, "C"), false},
      {"function 3", wire::vint(1, 3) + head.substr(2) + tail, false},
      {"seller without type",
       wire::vint(1, 0) + wire::bytes(3, "d") + wire::bytes(4, "n") + wire::bytes(5, wire::bytes(2, "S")) + buyer +
           tail,
       false},
      {"signer details without first name",
       head +
           wire::bytes(9,
                       wire::bytes(4, wire::bytes(1, "S") + wire::vint(7, 1) + wire::vint(10, 1) + wire::vint(11, 1))) +
           tail,
       false},
      {"payment document without number", head + wire::bytes(10, wire::bytes(1, "d")) + tail, false},
      {"transfer base without name",
       head + tail + wire::bytes(17, wire::bytes(1, "op") + wire::bytes(4, wire::bytes(2, "n"))), false},
      {"waybill without date",
       head + tail + wire::bytes(17, wire::bytes(1, "op") + wire::bytes(6, wire::bytes(1, "n"))), false},
      {"employee without position",
       head + tail + wire::bytes(17, wire::bytes(1, "op") + wire::bytes(8, wire::bytes(4, "S") + wire::bytes(5, "F"))),
       false},
      {"other issuer with names only",
       head + tail + wire::bytes(17, wire::bytes(1, "op") + wire::bytes(9, wire::bytes(6, "S") + wire::bytes(7, "F"))),
       true},
      {"additional info without value",
       head + tail + wire::bytes(16, wire::bytes(1, "file") + wire::bytes(2, wire::bytes(1, "k"))), false},
      {"shipper organization without type", head + wire::bytes(7, wire::bytes(2, wire::bytes(2, "Sh"))) + tail, false},
  };
  // A fresh title per case keeps state from leaking, and the partial parse must succeed since only
  // required fields are missing.
  for (const auto& c : cases) {
    inv::UniversalTransferDocumentSellerTitleInfo title;
    ASSERT_TRUE(title.ParsePartialFromString(c.bytes)) << c.what;
    EXPECT_EQ(title.IsInitialized(), c.complete) << c.what;
  }

  inv::UniversalTransferDocumentBuyerTitleInfo buyer_title;
  // The creator alone is incomplete, and adding field 4 lets the full parse succeed.
  ASSERT_TRUE(buyer_title.ParsePartialFromString(wire::bytes(1, "C")));
  EXPECT_FALSE(buyer_title.IsInitialized());
  ASSERT_TRUE(buyer_title.ParseFromString(wire::bytes(1, "C") + wire::bytes(4, "accepted")));
}

TEST(InvoicingSchema, CorrectionTitleAndItsParts) {
  // Values carry tax rate 4 at 5 and a text at 8. An item has product 1, original values 2 and
  // corrected values 3. The event content keeps empty texts and an empty nested block at 5. The
  // head uses function 2, and its invoices at 5 hold a revision at 3 with date and number.
  const std::string values = wire::vint(5, 4) + wire::bytes(8, "10");
  const std::string item = wire::bytes(1, "P") + wire::bytes(2, values) + wire::bytes(3, values);
  const std::string event = wire::bytes(2, "") + wire::bytes(3, "") + wire::bytes(5, wire::bytes(1, ""));
  const std::string head = wire::vint(1, 2) + wire::bytes(3, "d") + wire::bytes(4, "n") +
                           wire::bytes(5, wire::bytes(1, "d0") + wire::bytes(2, "n0") +
                                              wire::bytes(3, wire::bytes(1, "rd") + wire::bytes(2, "rn"))) +
                           wire::bytes(6, Organization("S")) + wire::bytes(7, Organization("B"));
  const std::string tail = wire::bytes(11, "643") + wire::bytes(16, "C");

  inv::UniversalCorrectionDocumentSellerTitleInfo title;
  ASSERT_TRUE(title.ParseFromString(head + wire::bytes(9, event) + wire::bytes(10, wire::bytes(1, item)) + tail));
  // Function 2 reads as InvoiceAndBasic, and tax rate 4 in the corrected values reads as
  // Percent_20.
  EXPECT_EQ(title.function(), inv::InvoiceAndBasic);
  EXPECT_EQ(title.invoices(0).invoicerevisions(0).revisionnumber(), "rn");
  EXPECT_TRUE(title.eventcontent().has_operationcontent());
  EXPECT_EQ(title.invoicecorrectiontable().items(0).correctedvalues().taxrate(), inv::Percent_20);

  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each case lacks one required part: event content (9), correction table (10), corrected values,
  // the corrected tax rate, the increase totals' total, or a revision number. The last case also
  // uses function 0.
  const Case cases[] = {
      {"no event content", head + wire::bytes(10, "") + tail},
      {"no correction table", head + wire::bytes(9, event) + tail},
      {"item without corrected values",
       head + wire::bytes(9, event) + wire::bytes(10, wire::bytes(1, wire::bytes(1, "P") + wire::bytes(2, values))) +
           tail},
      {"values without tax rate",
       head + wire::bytes(9, event) +
           wire::bytes(10, wire::bytes(1, wire::bytes(1, "P") + wire::bytes(2, values) +
                                              wire::bytes(3, wire::bytes(8, "10")))) +
           tail},
      {"increase totals without total",
       head + wire::bytes(9, event) + wire::bytes(10, wire::bytes(2, wire::bytes(2, "1"))) + tail},
      {"revision without number",
       wire::vint(1, 0) + wire::bytes(3, "d") + wire::bytes(4, "n") +
           wire::bytes(5, wire::bytes(1, "d0") + wire::bytes(2, "n0") + wire::bytes(3, wire::bytes(1, "rd"))) +
           wire::bytes(6, Organization("S")) + wire::bytes(7, Organization("B")) + wire::bytes(9, event) +
           wire::bytes(10, "") + tail},
  };
  for (const auto& c : cases) {
    // The title is reused; each partial parse clears the previous case first.
    ASSERT_TRUE(title.ParsePartialFromString(c.bytes)) << c.what;
    EXPECT_FALSE(title.IsInitialized()) << c.what;
  }
}

TEST(InvoicingSchema, InvoiceWithOnlyRequiredFields) {
  inv::InvoiceInfo invoice;
  // The version is not written while unset, so the golden below has no version field.
  EXPECT_EQ(invoice.invoiceversion(), inv::DefaultInvoiceFormatVersion);
  invoice.set_total("0");
  invoice.mutable_signer()->set_signercertificate(std::string("\x30\x00", 2));
  invoice.mutable_buyer()->set_boxid("b");
  invoice.mutable_seller()->set_boxid("s");
  invoice.set_number("1");
  invoice.set_date("01.02.2023");
  EXPECT_TRUE(invoice.IsInitialized());
  // Output follows field numbers regardless of setter order: date 1, number 2, seller 3, buyer 4,
  // signer 7 with its certificate at 1, and total 13.
  EXPECT_EQ(invoice.SerializeAsString(), wire::bytes(1, "01.02.2023") + wire::bytes(2, "1") +
                                             wire::bytes(3, wire::bytes(1, "s")) + wire::bytes(4, wire::bytes(1, "b")) +
                                             wire::bytes(7, wire::bytes(1, std::string("\x30\x00", 2))) +
                                             wire::bytes(13, "0"));

  auto* item = invoice.add_items();
  item->set_product("P");
  item->set_total("1");
  // An item with product and total stays incomplete until its tax rate is set.
  EXPECT_FALSE(invoice.IsInitialized());
  item->set_taxrate(inv::NoVat);
  EXPECT_TRUE(invoice.IsInitialized());
  invoice.set_invoiceversion(inv::v5_02);
  invoice.mutable_seller()->mutable_organization()->set_name("S");
  EXPECT_FALSE(invoice.IsInitialized());  // an organization needs its address

  // Undeclared numbers stay out of the fields and go back on the wire unchanged.
  inv::InvoiceItem parsed_item;
  const std::string bytes = wire::bytes(1, "P") + wire::vint(8, 9) + wire::bytes(11, "1");
  ASSERT_TRUE(parsed_item.ParsePartialFromString(bytes));
  EXPECT_FALSE(parsed_item.has_taxrate());
  EXPECT_FALSE(parsed_item.IsInitialized());
  // 9 at field 8 is not stored as tax rate, and it is written back after field 11.
  EXPECT_EQ(parsed_item.SerializePartialAsString(), wire::bytes(1, "P") + wire::bytes(11, "1") + wire::vint(8, 9));
  inv::InvoiceCorrectionInfo correction;
  ASSERT_TRUE(correction.ParsePartialFromString(wire::vint(18, 3)));
  EXPECT_FALSE(correction.has_invoiceversion());
  // Likewise 3 at field 18 is not taken as the version and returns unchanged.
  EXPECT_EQ(correction.SerializePartialAsString(), wire::vint(18, 3));
}

TEST(InvoicingSchema, OrganizationInfoNeedsNameAndCompleteAddress) {
  inv::OrganizationInfo org;
  ASSERT_TRUE(org.ParsePartialFromString(wire::bytes(1, "Org") + wire::vint(5, 1)));
  // A name and the sole-proprietor flag at 5 without an address leave the organization incomplete.
  EXPECT_FALSE(org.IsInitialized());
  ASSERT_TRUE(
      org.ParsePartialFromString(wire::bytes(1, "Org") + wire::bytes(4, wire::bytes(1, wire::bytes(1, "zip")))));
  EXPECT_FALSE(org.IsInitialized());  // a Russian address needs its region code
  // A region code at field 2 of the Russian address completes it. The FNS participant id is at
  // field 15.
  ASSERT_TRUE(org.ParseFromString(wire::bytes(1, "Org") + wire::bytes(4, wire::bytes(1, wire::bytes(2, "77"))) +
                                  wire::vint(5, 1) + wire::bytes(15, "fns")));
  EXPECT_TRUE(org.issoleproprietor());
  EXPECT_EQ(org.fnsparticipantid(), "fns");
}

TEST(InvoicingSchema, GoodsAndWorkItemsDefaultToEighteenPercent) {
  inv::TovTorgItem goods;
  // Fields 7, 12 and 18 are enough for a complete goods line. With field 16 absent, the rate reads
  // Percent_18.
  ASSERT_TRUE(goods.ParseFromString(wire::bytes(7, "kg") + wire::bytes(12, "1") + wire::bytes(18, "2")));
  EXPECT_FALSE(goods.has_taxrate());
  EXPECT_EQ(goods.taxrate(), inv::Percent_18);
  ASSERT_TRUE(
      goods.ParseFromString(wire::bytes(7, "kg") + wire::bytes(12, "1") + wire::vint(16, 0) + wire::bytes(18, "2")));
  // An explicit 0 at field 16 is NoVat, which differs from what an absent rate reads.
  EXPECT_TRUE(goods.has_taxrate());
  EXPECT_EQ(goods.taxrate(), inv::NoVat);

  inv::AcceptanceCertificate552WorkItem work;
  // A work item with only field 1 is complete, and its rate also defaults to Percent_18.
  ASSERT_TRUE(work.ParseFromString(wire::bytes(1, "w")));
  EXPECT_FALSE(work.has_taxrate());
  EXPECT_EQ(work.taxrate(), inv::Percent_18);
  // Additional info at field 10 holding only a key is incomplete.
  ASSERT_TRUE(work.ParsePartialFromString(wire::bytes(10, wire::bytes(1, "k"))));
  EXPECT_FALSE(work.IsInitialized());

  // A goods line without Net spoils the table and the title.
  inv::TovTorgSellerTitleInfo title;
  // Seller 1, buyer 2, currency 8, date 10, transfer info 14 with its operation at 1, creator 15
  // and field 21.
  const std::string head = wire::bytes(1, Organization("S")) + wire::bytes(2, Organization("B")) +
                           wire::bytes(8, "643") + wire::bytes(10, "d") + wire::bytes(14, wire::bytes(1, "op")) +
                           wire::bytes(15, "C") + wire::bytes(21, "N");
  // An empty table at 19 still gives a complete title. The following line lacks field 12.
  ASSERT_TRUE(title.ParseFromString(head + wire::bytes(19, "")));
  ASSERT_TRUE(title.ParsePartialFromString(
      head + wire::bytes(19, wire::bytes(1, wire::bytes(7, "kg") + wire::bytes(18, "2")))));
  EXPECT_FALSE(title.IsInitialized());
}

TEST(InvoicingSchema, AcceptanceCertificates) {
  // Field 5 of the format-552 buyer title is not declared: kept and written back.
  inv::AcceptanceCertificate552BuyerTitleInfo buyer;
  const std::string bytes = wire::bytes(2, "C") + wire::bytes(5, "x") + wire::bytes(6, "ok");
  ASSERT_TRUE(buyer.ParseFromString(bytes));
  // The undeclared field 5 comes back after field 6.
  EXPECT_EQ(buyer.SerializeAsString(), wire::bytes(2, "C") + wire::bytes(6, "ok") + wire::bytes(5, "x"));

  inv::AcceptanceCertificate552SellerTitleInfo seller;
  const std::string head = wire::bytes(1, Organization("S")) + wire::bytes(2, Organization("B")) +
                           wire::bytes(5, "643") + wire::bytes(8, "d") + wire::bytes(12, "C") + wire::bytes(18, "N");
  // The head alone is incomplete, so field 19 is required. Inside it, field 2 alone still fails,
  // while field 1 completes the title.
  ASSERT_TRUE(seller.ParsePartialFromString(head));
  EXPECT_FALSE(seller.IsInitialized());
  ASSERT_TRUE(seller.ParsePartialFromString(head + wire::bytes(19, wire::bytes(2, "d"))));
  EXPECT_FALSE(seller.IsInitialized());
  ASSERT_TRUE(seller.ParseFromString(head + wire::bytes(19, wire::bytes(1, "op"))));

  // Older format: Quantity is field 6, between the price and the amounts.
  inv::AcceptanceCertificateSellerTitleInfo title;
  title.mutable_buyer()->set_boxid("b");
  title.set_date("d");
  auto* work = title.add_works();
  work->set_total("0");
  auto* item = work->add_items();
  item->set_total("3");
  item->set_vat("2");
  item->set_totalwithvatexcluded("1");
  item->set_quantity("q");
  item->set_price("p");
  // The work's total is at 5 and its items at 6. The item's fields come out 5 to 9 (price,
  // quantity, total without VAT, VAT, total), in number order rather than setter order.
  EXPECT_EQ(title.SerializePartialAsString(),
            wire::bytes(2, wire::bytes(1, "b")) + wire::bytes(3, "d") +
                wire::bytes(6, wire::bytes(5, "0") +
                                   wire::bytes(6, wire::bytes(5, "p") + wire::bytes(6, "q") + wire::bytes(7, "1") +
                                                      wire::bytes(8, "2") + wire::bytes(9, "3"))));
  title.mutable_seller()->set_boxid("s");
  title.set_title("T");
  title.mutable_signatureinfo();
  title.mutable_signer();
  // Seller, title and the empty signature info and signer complete the title, so those two nested
  // blocks have no required fields of their own here.
  EXPECT_TRUE(title.IsInitialized());
  work->clear_total();
  // The work's total is required.
  EXPECT_FALSE(title.IsInitialized());

  inv::AcceptanceCertificateSignatureInfo signature;
  signature.set_signaturedate("01.01.2020");
  // The date alone completes signature info, but an attorney issuer with only a surname makes it
  // incomplete.
  EXPECT_TRUE(signature.IsInitialized());
  signature.mutable_attorney()->mutable_issuer()->set_surname("S");
  EXPECT_FALSE(signature.IsInitialized());
}

TEST(InvoicingSchema, Torg12AndReplyRequestsWriteEmptyTextsThatAreSet) {
  inv::Torg12Item item;
  item.set_taxrate("");
  // A tax rate set to an empty text is written at field 14 with length 0.
  EXPECT_EQ(item.SerializePartialAsString(), wire::bytes(14, ""));

  inv::Torg12SellerTitleInfo title;
  title.mutable_grounds()->set_date("01.01.2020");
  title.set_total("0");
  // The grounds date sits at field 3 inside field 9 and the total at 23. The title remains
  // incomplete.
  EXPECT_EQ(title.SerializePartialAsString(), wire::bytes(9, wire::bytes(3, "01.01.2020")) + wire::bytes(23, "0"));
  EXPECT_FALSE(title.IsInitialized());

  inv::InvoiceCorrectionRequestGenerationRequestV2 correction;
  correction.set_comment("");
  correction.set_messageid("m");
  correction.set_attachmentid("a");
  correction.set_signerxml("<Signer/>");
  // The empty comment is written at field 1 because it was set.
  EXPECT_EQ(correction.SerializeAsString(),
            wire::bytes(1, "") + wire::bytes(2, "m") + wire::bytes(3, "a") + wire::bytes(4, "<Signer/>"));

  inv::RevocationRequestInfo revocation;
  // With no field set and none required, the message serializes to nothing and is complete.
  EXPECT_EQ(revocation.SerializeAsString(), "");
  EXPECT_TRUE(revocation.IsInitialized());

  inv::FnsRegistrationMessageInfo registration;
  registration.add_certificates(std::string("\x30\x82", 2));
  // Each certificate is a repeated bytes entry at field 1, written as given.
  EXPECT_EQ(registration.SerializeAsString(), wire::bytes(1, std::string("\x30\x82", 2)));
}
