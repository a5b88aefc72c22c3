// Titles generated and parsed by the service: each endpoint receives the
// message it declares, with the query its row gives, and its reply comes back
// as it was sent.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/box_context.h"
#include "core/api/reads/reads_fixture.h"
#include "core/domain/document_type/document_type.h"
#include "foundation/core/utils/exception/exception.h"
#include "foundation/core/utils/exception/web_exception.h"
#include "support/test_service.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

namespace {

using core::utils::exception::WebException;
using core::zendra::api::BoxContext;
using core::zendra::document::DocumentId;
using test_support::Handler;
using test_support::Received;
using test_support::Reply;
using test_support::TestService;
namespace inv = Zendra::Api::Proto::Invoicing;
namespace description = core::zendra::document::description;
using Bytes = std::vector<std::byte>;

// Copies the view's bytes unchanged and adds no terminator. The generators and parsers take
// `Bytes`, so every XML input in these tests is built this way.
Bytes ToBytes(std::string_view text) {
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return Bytes(data, data + text.size());
}

// The length comes from `size()`, not from a terminator, so embedded NUL bytes survive. The
// ParseTitleXml test depends on this because its reply starts with a zero byte.
std::string ToText(const Bytes& bytes) { return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }

// Answers `reply` only when the body decodes as T into exactly `sent`.
template <typename T>
Handler Decoding(const T& sent, std::string reply) {
  // The expected serialization is computed once, when the handler is made. The body is compared by
  // decoding it as T and serializing it again, so a body passes when it carries the same fields.
  // The partial calls allow messages whose required fields are unset. The call index is ignored.
  // Any other body gets a 400, which the table test sees as an empty `expected`.
  return [expected = sent.SerializePartialAsString(), reply](const Received& request, std::size_t) {
    T decoded;
    if (!decoded.ParsePartialFromString(request.body) || decoded.SerializePartialAsString() != expected)
      return Reply::With(400, "not the declared message");
    return Reply::With(200, reply);
  };
}

// Answers `reply` serialized, when the body is `xml`.
Handler Parsing(std::string xml, const google::protobuf::MessageLite& reply) {
  // The reply message is serialized once, up front. The body must equal `xml` byte for byte;
  // anything else gets a 400, which the context's readers turn into an error.
  return [xml, body = reply.SerializePartialAsString()](const Received& request, std::size_t) {
    return request.body == xml ? Reply::With(200, body) : Reply::With(400, "not the XML sent");
  };
}

// Builds a description whose version holds exactly one title, with the given index. The three
// strings become documentTypeNamedId, documentFunction and documentVersion in the GenerateTitleXml
// and ParseTitleXml targets, and `index` becomes titleIndex.
description::FlatDocumentTitleData Title(int index) {
  auto version = std::make_shared<description::DocumentVersion>();
  version->Titles.push_back(std::make_shared<description::DocumentTitle>());
  version->Titles.back()->Index = index;
  return description::FlatDocumentTitleData({"Utd Seller", "СЧФ/ДОП", "utd_05_01"}, version, 0);
}

class TitlesTest : public ::testing::Test {
 protected:
  // This is the path plus query of the latest request. It must only be called after at least one
  // request has been made, because `back()` on an empty list is undefined.
  std::string Target() const { return service.requests().back().target; }

  // Members are initialized in declaration order, so `service` exists before `reads::OpenBox` uses
  // it to build `context`.
  TestService service;
  std::shared_ptr<BoxContext> context = reads::OpenBox(service);
};

TEST_F(TitlesTest, EachGeneratorSendsItsDeclaredMessageAndReturnsTheXml) {
  // The V2 generators put only the box id in their query.
  const std::string box = std::string("?boxId=") + reads::kBox;
  // The generators are called with "v 1/2". The query must show the space as %20 and the slash as
  // %2F.
  const std::string version = "?documentVersion=v%201%2F2";  // "v 1/2"
  // `handler` is a factory, so each row builds its own Decoding handler. `generate` calls the
  // BoxContext method under test and returns the bytes it got back.
  struct Case {
    std::string path;
    std::string query;
    std::function<Handler()> handler;
    std::function<Bytes(BoxContext&)> generate;
  };
  // Each message gets one distinct field. An empty message would serialize to nothing and match
  // any empty body, so the field makes the Decoding check meaningful. It also tells apart the
  // pairs that share an endpoint: act552 and act, torg12 and tovTorg, utd and ucd.
  inv::AcceptanceCertificate552SellerTitleInfo act552;
  act552.set_currency("643");
  inv::AcceptanceCertificateSellerTitleInfo act;
  act.set_date("01.02.2026");
  inv::Torg12SellerTitleInfo torg12;
  torg12.set_documentdate("02.02.2026");
  inv::TovTorgSellerTitleInfo tovTorg;
  tovTorg.set_currency("840");
  inv::UniversalTransferDocumentSellerTitleInfo utd;
  utd.set_date("03.02.2026");
  inv::UniversalCorrectionDocumentSellerTitleInfo ucd;
  ucd.set_date("04.02.2026");
  inv::InvoiceInfo invoice;
  invoice.set_number("N-1");
  inv::InvoiceCorrectionInfo correction;
  correction.set_originalinvoicenumber("N-2");
  inv::ReceiptGenerationRequestV2 receipt;
  receipt.set_messageid("receipt message");
  inv::SignatureRejectionGenerationRequestV2 rejection;
  rejection.set_comment("no");
  inv::InvoiceCorrectionRequestGenerationRequestV2 correctionRequest;
  correctionRequest.set_comment("fix it");
  inv::RevocationRequestInfo revocation;
  revocation.set_comment("revoke");

  // Rows that share a path differ only in the message they must send. The ucd row adds
  // correction=true before documentVersion. The invoice type's & is sent as %26. The revocation
  // row's DocumentId parts become messageId and attachmentId, encoded as m%2F1 and e%201.
  const Case cases[] = {
      {"/GenerateAcceptanceCertificateXmlForSeller", version, [&] { return Decoding(act552, "<act552/>"); },
       [&](BoxContext& c) { return c.GenerateAcceptanceCertificate552XmlForSeller(act552, "v 1/2"); }},
      {"/GenerateAcceptanceCertificateXmlForSeller", version, [&] { return Decoding(act, "<act/>"); },
       [&](BoxContext& c) { return c.GenerateAcceptanceCertificateXmlForSeller(act, "v 1/2"); }},
      {"/GenerateTorg12XmlForSeller", version, [&] { return Decoding(torg12, "<torg12/>"); },
       [&](BoxContext& c) { return c.GenerateTorg12XmlForSeller(torg12, "v 1/2"); }},
      {"/GenerateTorg12XmlForSeller", version, [&] { return Decoding(tovTorg, "<tovtorg/>"); },
       [&](BoxContext& c) { return c.GenerateTovTorgXmlForSeller(tovTorg, "v 1/2"); }},
      {"/GenerateUniversalTransferDocumentXmlForSeller", version, [&] { return Decoding(utd, "<utd/>"); },
       [&](BoxContext& c) { return c.GenerateUniversalTransferDocumentXmlForSeller(utd, "v 1/2"); }},
      {"/GenerateUniversalTransferDocumentXmlForSeller", "?correction=true&documentVersion=v%201%2F2",
       [&] { return Decoding(ucd, "<ucd/>"); },
       [&](BoxContext& c) { return c.GenerateUniversalCorrectionDocumentXmlForSeller(ucd, "v 1/2"); }},
      {"/GenerateInvoiceXml", "?invoiceType=Invoice%26Co", [&] { return Decoding(invoice, "<invoice/>"); },
       [&](BoxContext& c) { return c.GenerateInvoiceXml(invoice, "Invoice&Co"); }},
      {"/GenerateInvoiceXml", "?invoiceType=Correction", [&] { return Decoding(correction, "<correction/>"); },
       [&](BoxContext& c) { return c.GenerateInvoiceCorrectionXml(correction, "Correction"); }},
      {"/V2/GenerateReceiptXml", box, [&] { return Decoding(receipt, "<receipt/>"); },
       [&](BoxContext& c) { return c.GenerateReceiptXml(receipt); }},
      {"/V2/GenerateSignatureRejectionXml", box, [&] { return Decoding(rejection, "<rejection/>"); },
       [&](BoxContext& c) { return c.GenerateSignatureRejectionXml(rejection); }},
      {"/V2/GenerateInvoiceCorrectionRequestXml", box, [&] { return Decoding(correctionRequest, "<request/>"); },
       [&](BoxContext& c) { return c.GenerateInvoiceCorrectionRequestXml(correctionRequest); }},
      {"/V2/GenerateRevocationRequestXml", box + "&messageId=m%2F1&attachmentId=e%201",
       [&] { return Decoding(revocation, "<revocation/>"); },
       [&](BoxContext& c) { return c.GenerateRevocationRequestXml(revocation, DocumentId("m/1", "e 1")); }},
  };
  // SCOPED_TRACE labels any failure with the row's path and query, because several rows share a
  // path.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + c.query);
    const auto handler = c.handler();
    std::string expected;
    // The wrapper records the body of a 200 reply in `expected` and stores an empty string
    // otherwise. The test can then check both that the request decoded and that the generator
    // returned exactly the reply bytes.
    service.Handle("POST", c.path, [&](const Received& request, std::size_t call) {
      const Reply reply = handler(request, call);
      expected = reply.status == 200 ? reply.body : "";
      return reply;
    });
    const Bytes xml = c.generate(*context);
    // The full target is compared, so the order of query parameters is checked as well.
    EXPECT_EQ(Target(), c.path + c.query);
    // Every reply string in the table is non-empty. An empty `expected` therefore means the
    // handler refused the body or was never called.
    EXPECT_FALSE(expected.empty()) << "the body did not decode as the declared message";
    EXPECT_EQ(ToText(xml), expected);
  }
}

TEST_F(TitlesTest, GenerateTitleXmlLeavesOutEmptyIdsAndNeverDisablesValidation) {
  // The fixed part of the target holds the box id, the type id with its space as %20, the document
  // function percent-encoded byte by byte (its slash as %2F), the version, and titleIndex=1 from
  // Title(1).
  const std::string fixed = std::string("/GenerateTitleXml?boxId=") + reads::kBox +
                            "&documentTypeNamedId=Utd%20Seller&documentFunction=%D0%A1%D0%A7%D0%A4%2F%D0%94%D0%9E%D0%9F"
                            "&documentVersion=utd_05_01&titleIndex=1";
  // The handler wraps the request body in its reply. The result therefore shows both that the user
  // XML went out as the body and that the reply came back unchanged.
  service.Handle("POST", "/GenerateTitleXml", [](const Received& request, std::size_t) {
    return Reply::With(200, "<generated>" + request.body + "</generated>");
  });

  // An empty editing setting and empty DocumentId parts add no parameters, so the target equals
  // `fixed`. Neither call adds any parameter about validation.
  EXPECT_EQ(ToText(context->GenerateTitleXml(ToBytes("<user/>"), Title(1), "", DocumentId("", ""))),
            "<generated><user/></generated>");
  EXPECT_EQ(Target(), fixed);

  // Non-empty values are appended in the order letterId, documentId, editingSettingId, each
  // percent-encoded: & as %26, = as %3D, space as %20.
  context->GenerateTitleXml(ToBytes("<user/>"), Title(1), "setting 1", DocumentId("letter&1", "doc=2"));
  EXPECT_EQ(Target(), fixed + "&letterId=letter%261&documentId=doc%3D2&editingSettingId=setting%201");
}

TEST_F(TitlesTest, ParseTitleXmlSendsTheXmlAndReturnsTheReplyBytes) {
  service.Handle("POST", "/ParseTitleXml", [](const Received& request, std::size_t) {
    // The two-argument string constructor is needed because a plain literal would stop at the
    // leading NUL. The prefix shows the reply is returned as raw bytes, not read as text.
    return Reply::With(200, std::string("\x00\x01", 2) + request.body);
  });
  // The six bytes are the two prefix bytes plus the four of "<t/>". titleIndex=0 is still sent, so
  // a zero index is not dropped.
  EXPECT_EQ(ToText(context->ParseTitleXml(ToBytes("<t/>"), Title(0))), std::string("\x00\x01<t/>", 6));
  EXPECT_EQ(Target(), std::string("/ParseTitleXml?boxId=") + reads::kBox +
                          "&documentTypeNamedId=Utd%20Seller&documentFunction=%D0%A1%D0%A7%D0%A4%2F%D0%94%D0%9E%D0%9F"
                          "&documentVersion=utd_05_01&titleIndex=0");
}

TEST_F(TitlesTest, TypedParsersReadTheirReplyMessages) {
  // The buyer titles come back whole; the seller titles, whose messages need
  // much more, as empty replies.
  inv::AcceptanceCertificate552BuyerTitleInfo actBuyer;
  actBuyer.set_documentcreator("act buyer");
  actBuyer.set_operationcontent("accepted");
  inv::TovTorgBuyerTitleInfo torgBuyer;
  torgBuyer.set_documentcreator("torg buyer");
  torgBuyer.set_operationcontent("received");
  inv::UniversalTransferDocumentBuyerTitleInfo utdBuyer;
  utdBuyer.set_creator("utd buyer");
  utdBuyer.set_operationcontent("received");
  // The correction buyer title uses the UTD buyer message type, which is also the type
  // ParseUniversalCorrectionDocumentBuyerTitleXml returns below.
  inv::UniversalTransferDocumentBuyerTitleInfo ucdBuyer;
  ucdBuyer.set_creator("ucd buyer");
  ucdBuyer.set_operationcontent("agreed");
  // One empty message serializes to an empty body and serves all four seller endpoints. An empty
  // reply reads as the empty message of whatever type each parser returns.
  const inv::UniversalTransferDocumentSellerTitleInfo empty;

  service.Handle("POST", "/ParseAcceptanceCertificateBuyerTitleXml", Parsing("<a/>", actBuyer));
  service.Handle("POST", "/ParseTorg12BuyerTitleXml", Parsing("<b/>", torgBuyer));
  service.Handle("POST", "/ParseUniversalTransferDocumentBuyerTitleXml", Parsing("<c/>", utdBuyer));
  service.Handle("POST", "/ParseUniversalCorrectionDocumentBuyerTitleXml", Parsing("<d/>", ucdBuyer));
  // The seller endpoints answer only the body "<s/>".
  for (const char* seller : {"/ParseAcceptanceCertificateSellerTitleXml", "/ParseTorg12SellerTitleXml",
                             "/ParseUniversalTransferDocumentSellerTitleXml",
                             "/ParseUniversalCorrectionDocumentSellerTitleXml"})
    service.Handle("POST", seller, Parsing("<s/>", empty));

  // A parser that takes a version puts it in documentVersion; "v 2" goes out as v%202 two lines
  // below.
  EXPECT_EQ(context->ParseAcceptanceCertificateBuyerTitleXml(ToBytes("<a/>"), "v1").documentcreator(), "act buyer");
  EXPECT_EQ(Target(), "/ParseAcceptanceCertificateBuyerTitleXml?documentVersion=v1");
  EXPECT_EQ(context->ParseTorg12BuyerTitleXml(ToBytes("<b/>"), "v 2").documentcreator(), "torg buyer");
  EXPECT_EQ(Target(), "/ParseTorg12BuyerTitleXml?documentVersion=v%202");
  // The parsers without a version argument send no query at all.
  EXPECT_EQ(context->ParseUniversalTransferDocumentBuyerTitleXml(ToBytes("<c/>")).creator(), "utd buyer");
  EXPECT_EQ(Target(), "/ParseUniversalTransferDocumentBuyerTitleXml");
  const inv::UniversalTransferDocumentBuyerTitleInfo corrected =
      context->ParseUniversalCorrectionDocumentBuyerTitleXml(ToBytes("<d/>"));
  EXPECT_EQ(corrected.creator(), "ucd buyer");
  EXPECT_EQ(Target(), "/ParseUniversalCorrectionDocumentBuyerTitleXml");

  // A `ByteSizeLong()` of zero means no field was set in the parsed message.
  EXPECT_EQ(context->ParseAcceptanceCertificateSellerTitleXml(ToBytes("<s/>"), "v1").ByteSizeLong(), 0u);
  EXPECT_EQ(Target(), "/ParseAcceptanceCertificateSellerTitleXml?documentVersion=v1");
  EXPECT_EQ(context->ParseTorg12SellerTitleXml(ToBytes("<s/>"), "v1").ByteSizeLong(), 0u);
  EXPECT_EQ(Target(), "/ParseTorg12SellerTitleXml?documentVersion=v1");
  // An empty version string leaves the documentVersion parameter out entirely.
  EXPECT_EQ(context->ParseUniversalTransferDocumentSellerTitleXml(ToBytes("<s/>"), "").ByteSizeLong(), 0u);
  EXPECT_EQ(Target(), "/ParseUniversalTransferDocumentSellerTitleXml");
  EXPECT_EQ(context->ParseUniversalCorrectionDocumentSellerTitleXml(ToBytes("<s/>"), "v3").ByteSizeLong(), 0u);
  EXPECT_EQ(Target(), "/ParseUniversalCorrectionDocumentSellerTitleXml?documentVersion=v3");
}

TEST_F(TitlesTest, EmptyBodiesAreEmptyResultsAndOtherStatusesAreHttpErrors) {
  // Both endpoints answer 200 with no body.
  service.Script("POST", "/GenerateInvoiceXml", Reply::With(200));
  service.Script("POST", "/ParseTorg12BuyerTitleXml", Reply::With(200));
  // An empty 200 body gives empty bytes from a generator. A parser gives the empty message, even
  // for TovTorgBuyerTitleInfo, whose required fields make a non-empty partial reply fail below.
  EXPECT_TRUE(context->GenerateInvoiceXml(inv::InvoiceInfo(), "Invoice").empty());
  EXPECT_EQ(context->ParseTorg12BuyerTitleXml(ToBytes("<x/>"), "v1").ByteSizeLong(), 0u);

  // A 500 must surface as a WebException carrying the status and the reply body as details.
  service.Script("POST", "/V2/GenerateReceiptXml", Reply::With(500, "generator is down"));
  try {
    context->GenerateReceiptXml(inv::ReceiptGenerationRequestV2());
    ADD_FAILURE() << "no error";
  } catch (const WebException& e) {
    // `rfind` at position 0 returning 0 is a starts-with check on the message.
    EXPECT_EQ(std::string(e.what()).rfind("HTTP error", 0), 0u) << e.what();
    EXPECT_EQ(e.status, 500);
    EXPECT_EQ(e.details, "generator is down");
  }

  // A reply without the message's required fields.
  inv::TovTorgBuyerTitleInfo partial;
  // SerializePartialAsString writes the message even though its required fields are unset.
  partial.set_documentcreatorbase("base");
  service.Script("POST", "/ParseTorg12BuyerTitleXml", Reply::With(200, partial.SerializePartialAsString()));
  try {
    context->ParseTorg12BuyerTitleXml(ToBytes("<x/>"), "v1");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    // The error is a `std::runtime_error` whose text starts with this prefix; the names of the
    // missing fields follow it.
    EXPECT_EQ(std::string(e.what()).rfind("Protobuf parse error: required fields missing: ", 0), 0u) << e.what();
  }
}

TEST_F(TitlesTest, ADescriptionWithoutATitleFailsBeforeSending) {
  // A default FlatDocumentTitleData has no title. The call must throw before sending anything,
  // which the request count of zero confirms.
  EXPECT_THROW(context->GenerateTitleXml(ToBytes("<u/>"), description::FlatDocumentTitleData(), "", DocumentId("", "")),
               core::utils::exception::Exception);
  EXPECT_EQ(service.request_count(), 0u);
}

}  // namespace
