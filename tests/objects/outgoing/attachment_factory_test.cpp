// The attachment factory: which type texts make which document to send, and
// the refusals the package send task reports for the others.

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "addin/details/errors/error_handler.h"
#include "core/posting/attachment/title_attachment.h"
#include "outgoing_fixture.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

using namespace outgoing_test;
using ztest::CallResult;
using ztest::LateBoundObject;

constexpr HRESULT kUnsupportedDocumentType = static_cast<HRESULT>(0x8004048Eu);

// What the error handler made of a failure: its HRESULT and the description left in the thread's
// error info, empty when none was set.
struct Refusal {
  HRESULT hr = S_OK;
  std::u16string description;
};

// What the task would report for the factory's failure.
class Factory : public OutgoingTest {
 protected:
  // Calls Create and passes whatever it throws through the handler with the task's interface and
  // source, then reads the description back; if Create returns normally, the test fails and an
  // S_OK refusal is returned.
  Refusal Refuse(const std::string& type, const std::optional<std::vector<std::byte>>& content) {
    try {
      Create(type, content);
    } catch (...) {
      Refusal refusal;
      refusal.hr = addin::details::errors::HandleException(std::current_exception(), IID_IDocumentToSend,
                                                           u"PackageSendTask.AddDocument");
      ATL::CComPtr<IErrorInfo> info;
      // GetErrorInfo hands over the thread's error info and clears it, so it is read once for each
      // refusal.
      if (GetErrorInfo(0, &info) == S_OK) {
        ATL::CComBSTR description;
        info->GetDescription(&description);
        if (description.m_str != nullptr) refusal.description = description.m_str;
      }
      return refusal;
    }
    ADD_FAILURE() << type << " was made";
    return {};
  }
};

TEST_F(Factory, TheFileKindsAreMadeFromBytesAsTheirOwnClass) {
  struct Case {
    const char* name;
    const IID& iid;
    const char16_t* type;
  };
  // The name given to Create and the Type the object reports differ for NonformalizedProforma,
  // which reports ProformaInvoice.
  const Case cases[] = {
      {"Nonformalized", IID_INonformalizedDocumentToSend, u"Nonformalized"},
      {"Torg12", IID_ITorg12ToSend, u"Torg12"},
      {"AcceptanceCertificate", IID_IActToSend, u"AcceptanceCertificate"},
      {"NonformalizedProforma", IID_IProformaInvoiceToSend, u"ProformaInvoice"},
      {"PriceListAgreement", IID_IPriceListAgreementToSend, u"PriceListAgreement"},
      {"CertificateRegistry", IID_ICertificateRegistryToSend, u"CertificateRegistry"},
      {"ReconciliationAct", IID_IReconciliationActToSend, u"ReconciliationAct"},
      {"Contract", IID_IContractToSend, u"Contract"},
      {"ServiceDetails", IID_IServiceDetailsToSend, u"ServiceDetails"},
      {"Document", IID_ILegacyDocumentToSend, u"Document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CreatedDocumentToSend made = Create(c.name, Bytes("the file"));
    ASSERT_TRUE(made.object);
    ASSERT_TRUE(made.attachment);
    ATL::CComPtr<IUnknown> kind;
    // Each kind answers QueryInterface for its own interface.
    EXPECT_EQ(made.object->QueryInterface(c.iid, reinterpret_cast<void**>(&kind)), S_OK);

    const LateBoundObject object(made.object.p);
    EXPECT_EQ(object.Get(u"Type").Text(), c.type);
    const CallResult content = object.Get(u"Content");
    ASSERT_TRUE(content.ok()) << content;
    // Content reads as empty even though bytes were given, because the bytes live in the
    // attachment.
    EXPECT_EQ(content.vt(), VT_EMPTY);
    // The object writes the attachment the task gets, which holds the bytes.
    EXPECT_TRUE(object.Put(u"comment", u"shared").ok());
    EXPECT_EQ(made.attachment->GetComment(), "shared");
    EXPECT_EQ(posting_fixtures::Text(made.attachment->GetContentBytes()), "the file");
    // Made from bytes alone, the attachment has no file name.
    EXPECT_EQ(made.attachment->GetFileName(), "");
  }
}

TEST_F(Factory, NamesOfNoKindThatCanBeMadeAreUnsupportedDocumentTypes) {
  struct Case {
    const char* name;
    bool withBytes;
  };
  // Kinds made from files are refused without bytes, and other names are refused too, including
  // empty and wrong-case ones such as "torg12", all with the same code and text.
  const Case cases[] = {
      {"Torg12", false},   {"Document", false}, {"Contract", false},    {"invoice", true},
      {"torg12", true},    {"Receipt", true},   {"Unknown", true},      {"PrepareToSign", true},
      {"Documents", true}, {"", true},          {"UTD_05_01_01", true}, {"utd_05_01_0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Refusal refusal = Refuse(c.name, c.withBytes ? std::optional(Bytes("x")) : std::nullopt);
    EXPECT_EQ(refusal.hr, kUnsupportedDocumentType);
    EXPECT_EQ(refusal.description, u"Неверный тип документа");
  }
}

TEST(LegacyDocumentTypes, AreLookedUpByExactName) {
  // Lookup is exact, so a different case or a trailing space gives no value, while "Unknown" is a
  // listed name with its own value -1, which is not nullopt.
  EXPECT_EQ(CDocumentToSend::FindLegacyDocumentType("Document"), 68);
  EXPECT_EQ(CDocumentToSend::FindLegacyDocumentType("UcdInvoiceCorrection"), 1006);
  EXPECT_EQ(CDocumentToSend::FindLegacyDocumentType("Unknown"), -1);
  EXPECT_EQ(CDocumentToSend::FindLegacyDocumentType("document"), std::nullopt);
  EXPECT_EQ(CDocumentToSend::FindLegacyDocumentType("Document "), std::nullopt);
}

}  // namespace
