// The formalized titles as a host script adds them to a package send task, by
// legacy type name or by title format version: posted as the host's XML when
// added raw, and refused, adding nothing, where the host would be handed a
// content object that does not exist yet.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package_task_fixture.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using namespace package_task_test;
using ztest::CallResult;
using ztest::LateBoundObject;

// Send's error when a document's type, function and version are not in the catalogue.
constexpr HRESULT kUnsupportedType = static_cast<HRESULT>(0x8004048Eu);

class TitleDocumentsTest : public PackageTaskTest {
 protected:
  TitleDocumentsTest()
      : PackageTaskTest({"Invoice", "InvoiceRevision", "InvoiceCorrection", "InvoiceCorrectionRevision", "XmlTorg12",
                         "XmlAcceptanceCertificate", "UniversalTransferDocument", "UniversalTransferDocumentRevision",
                         "UniversalCorrectionDocument", "UniversalCorrectionDocumentRevision", "Nonformalized"}) {}
};

TEST_F(TitleDocumentsTest, EveryXmlRowAndFormatVersionAddedRawPostsTheHostsBytes) {
  struct Case {
    const char16_t* type;
    const IID& iid;
    const char* typeNamedId;  // what Type reads and the document goes out under
  };
  // Legacy row names and format versions map to the type they go out under; several share one
  // interface, and the format-version rows all answer to the legacy document interface.
  const Case cases[] = {
      {u"Invoice", IID_IInvoiceToSend, "Invoice"},
      {u"InvoiceRevision", IID_IInvoiceRevisionToSend, "InvoiceRevision"},
      {u"InvoiceCorrection", IID_IInvoiceCorrectionToSend, "InvoiceCorrection"},
      {u"InvoiceCorrectionRevision", IID_IInvoiceCorrectionRevisionToSend, "InvoiceCorrectionRevision"},
      {u"XmlTorg12", IID_IXmlTorg12ToSend, "XmlTorg12"},
      {u"XmlAcceptanceCertificate", IID_IXmlActToSend, "XmlAcceptanceCertificate"},
      {u"UniversalTransferDocument", IID_IUtdToSend, "UniversalTransferDocument"},
      {u"UniversalTransferDocumentRevision", IID_IUtdToSend, "UniversalTransferDocumentRevision"},
      {u"UniversalCorrectionDocument", IID_IUcdToSend, "UniversalCorrectionDocument"},
      {u"UniversalCorrectionDocumentRevision", IID_IUcdToSend, "UniversalCorrectionDocumentRevision"},
      {u"TovTorg", IID_ITovTorgToSend, "XmlTorg12"},
      {u"XmlAcceptanceCertificate552", IID_IXmlAct552ToSend, "XmlAcceptanceCertificate"},
      {u"UtdTorg12", IID_IUtdToSend, "XmlTorg12"},
      {u"UtdAcceptanceCertificate", IID_IUtdToSend, "XmlAcceptanceCertificate"},
      {u"UtdInvoice", IID_IUtdToSend, "Invoice"},
      {u"UcdInvoiceCorrection", IID_IUcdToSend, "InvoiceCorrection"},
      {u"utd_05_01_02", IID_ILegacyDocumentToSend, "UniversalTransferDocument"},
      {u"invoicecor_05_01_03", IID_ILegacyDocumentToSend, "InvoiceCorrection"},
      {u"act_05_01_01", IID_ILegacyDocumentToSend, "XmlAcceptanceCertificate"},
      {u"rezru_05_02_01", IID_ILegacyDocumentToSend, "XmlAcceptanceCertificate"},
      {u"invoice_05_01_01", IID_ILegacyDocumentToSend, "Invoice"},
      {u"torg12_05_01_02", IID_ILegacyDocumentToSend, "XmlTorg12"},
      {u"tovtorg_05_02_01", IID_ILegacyDocumentToSend, "XmlTorg12"},
      {u"ucd_05_01_01", IID_ILegacyDocumentToSend, "UniversalCorrectionDocument"},
  };
  const LateBoundObject task = NewTask(u"CreatePackageSendTask");
  ASSERT_TRUE(task.Put(u"CounteragentId", U16(kOtherBox)).ok());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(views_test::Utf8(c.type));
    // Each file holds distinct bytes, <t0/> to <t23/>, so each posted attachment can be matched by
    // index to the order of adding.
    const CallResult added =
        task.Call(u"AddDocumentFromFileRaw", {c.type, File("t" + std::to_string(i) + ".xml", "<t" + std::to_string(i) + "/>")});
    ASSERT_TRUE(added.ok()) << added;
    const LateBoundObject document = added.Object();
    ATL::CComPtr<IUnknown> kind;
    EXPECT_EQ(document.get()->QueryInterface(c.iid, reinterpret_cast<void**>(&kind)), S_OK);
    EXPECT_EQ(document.Get(u"Type").Text(), U16(c.typeNamedId));
    // A raw add gives the host no content object, so Content reads as empty.
    EXPECT_EQ(document.Get(u"Content").vt(), VT_EMPTY);
    if (c.iid == IID_ILegacyDocumentToSend) {
      // The version is the one named, but a correction keeps its one version.
      const std::u16string version = c.type == std::u16string(u"invoicecor_05_01_03") ? u"invoicecor_05_02_02" : c.type;
      EXPECT_EQ(document.Get(u"Version").Text(), version);
      EXPECT_EQ(document.Get(u"TypeNamedId").Text(), U16(c.typeNamedId));
    }
  }
  EXPECT_EQ(task.Get(u"DocumentsToSend").Object().Get(u"Count").Long(), static_cast<LONG>(std::size(cases)));

  const CallResult sent = task.Call(u"Send");
  ASSERT_TRUE(sent.ok()) << sent;
  const auto posted = Posted();
  ASSERT_EQ(posted.documentattachments_size(), static_cast<int>(std::size(cases)));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& document = posted.documentattachments(static_cast<int>(i));
    EXPECT_EQ(document.typenamedid(), cases[i].typeNamedId);
    // Every attachment, format-version rows included, goes out under function "default" and
    // version "v1", whatever the Version property reads.
    EXPECT_EQ(document.function(), "default");
    EXPECT_EQ(document.version(), "v1");
    EXPECT_EQ(document.signedcontent().content(), "<t" + std::to_string(i) + "/>");
    EXPECT_TRUE(document.signedcontent().has_signature());
  }
  // The host's bytes are posted as given: no generate or parse request is made.
  EXPECT_EQ(Count("/Generate"), 0u);
  EXPECT_EQ(Count("/Parse"), 0u);
}

TEST_F(TitleDocumentsTest, AFormatVersionDocumentGoesOutOnlyUnderATripleTheHostChangedWhenTheCatalogueHasIt) {
  const LateBoundObject task = NewTask(u"CreatePackageSendTask");
  ASSERT_TRUE(task.Put(u"CounteragentId", U16(kOtherBox)).ok());
  const CallResult added = task.Call(u"AddDocumentFromFileRaw", {u"utd_05_01_05", File("u.xml", "<u/>")});
  ASSERT_TRUE(added.ok()) << added;
  const LateBoundObject document = added.Object();

  // Unchanged, a version the catalogue lacks resolves to its first; once the
  // host names it, it is refused.
  ASSERT_TRUE(task.Call(u"Send").ok());
  // Left unchanged, utd_05_01_05, a version the catalogue lacks, resolves to its first version,
  // "v1".
  EXPECT_EQ(Posted().documentattachments(0).version(), "v1");
  ASSERT_TRUE(document.Put(u"Version", u"utd_05_01_05").ok());
  // Once the host puts that version itself, Send refuses the triple and posts nothing.
  EXPECT_EQ(task.Call(u"Send").error(), kUnsupportedType);
  ASSERT_TRUE(document.Put(u"Version", u"v1").ok());
  // Changing TypeNamedId changes what Type reads too, and the document then goes out under the new
  // type with the same bytes.
  ASSERT_TRUE(document.Put(u"TypeNamedId", u"UniversalTransferDocumentRevision").ok());
  EXPECT_EQ(document.Get(u"Type").Text(), u"UniversalTransferDocumentRevision");
  ASSERT_TRUE(task.Call(u"Send").ok());
  EXPECT_EQ(Posted().documentattachments(0).typenamedid(), "UniversalTransferDocumentRevision");
  EXPECT_EQ(Posted().documentattachments(0).signedcontent().content(), "<u/>");
  // Two posts for three Sends: the refused Send made no request.
  EXPECT_EQ(Count("/V3/PostMessage"), 2u);
}

}  // namespace
