// Certificate views over certificates made at test time, read back against
// what `openssl x509` says of the same certificate.

#include "objects/session/certificate_info.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "addin/details/errors/com_exception.h"
#include "addin/details/host_level.h"
#include "core/domain/certificate/verified_certificate.h"
#include "crypto/certificate.h"
#include "foundation/core/utils/exception/exception.h"
#include "objects/session/user.h"
#include "support/cert_fixtures.h"
#include "support/environment.h"
#include "support/fresh_process.h"
#include "support/platform_home.h"
#include "tests/addin/host_level_for.h"
#include "tests/objects/session/view_fixtures.h"

namespace {

namespace oid = ztest::oid;
using core::utils::crypto::Certificate;
using core::zendra::certificate::VerifiedCertificate;
using ztest::CallResult;
using ztest::LateBoundObject;

// Ten o'clock on the day both the Accountant's notBefore and the verification time use.
constexpr std::int64_t kTenOClockTicks = 638448840000000000;  // 2024-03-01 10:00 UTC
// COM date of 2024-03-01 10:00: day 45352 counted from 1899-12-30, plus 10/24 of a day for ten
// hours.
constexpr double kTenOClockDate = 45352.0 + 10.0 / 24.0;

// What `openssl x509` prints for the certificate: "sha1", "serial",
// "notBefore", "notAfter" and the subject's short names ("CN", "O", ...).
std::map<std::string, std::string> OpensslFields(const ztest::IssuedCertificate& certificate, const std::string& dir) {
  // The DER is written under the test's temporary platform home, so openssl reads a file that is
  // removed with the fixture.
  const std::string path = dir + "/certificate.der";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(certificate.der.data()), static_cast<std::streamsize>(certificate.der.size()));
  // The path is single-quoted for the shell, and stderr goes into the pipe, so openssl's errors
  // are read and do not leak to the console.
  const std::string command = "openssl x509 -inform DER -in '" + path +
                              "' -noout -fingerprint -sha1 -serial -startdate -enddate -subject"
                              " -nameopt sep_multiline,utf8,-esc_msb,sname 2>&1";
  std::map<std::string, std::string> fields;
  FILE* pipe = ::popen(command.c_str(), "r");
  // If the pipe cannot be opened the map is empty, which the caller catches through the empty
  // "sha1".
  if (pipe == nullptr) return fields;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    // The multiline subject indents its attribute lines with spaces, which must be stripped for
    // keys such as "CN" to match.
    key.erase(0, key.find_first_not_of(' '));
    // The fingerprint line's key names the digest, so it is folded into the fixed key "sha1".
    if (key.find("Fingerprint") != std::string::npos) key = "sha1";
    fields[key] = line.substr(eq + 1);
  }
  ::pclose(pipe);
  return fields;
}

// Drops colons and lowercases, so "1A:2B" becomes "1a2b", the form the view's Thumbprint and
// SerialNumber are compared in.
std::string Hex(std::string text) {
  std::string hex;
  for (char c : text)
    if (c != ':') hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

// "Jan  1 00:00:00 2024 GMT" as a COM date shifted by `hours`.
double OpensslDate(const std::string& text, int hours) {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::istringstream in(text);
  std::string month, clock;
  int day = 0, year = 0;
  in >> month >> day >> clock >> year;
  int m = 1;
  while (m <= 12 && month != months[m - 1]) ++m;
  // Days from 1899-12-30 (the COM epoch) by the civil-from-days algorithm.
  const int y = m <= 2 ? year - 1 : year;
  const int era = y / 400;
  const int yoe = y - era * 400;
  // Trace for "Mar  1 10:00:00 2024 GMT": m=3, y=2024, era=5, yoe=24, doy=0, doe=8766. The day
  // count is 730485+8766-719468+25569 = 45352, the same day as kTenOClockDate.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long days = era * 146097L + doe - 719468L + 25569L;
  const int h = std::stoi(clock.substr(0, 2)), mi = std::stoi(clock.substr(3, 2)), s = std::stoi(clock.substr(6, 2));
  // The clock and the shift are added as fractions of a day. With hours=9, 10:00 becomes 19/24.
  return static_cast<double>(days) + (h + hours) / 24.0 + mi / 1440.0 + s / 86400.0;
}

class Certificates : public ::testing::Test {
 protected:
  // Issues a certificate from the fixture's CA. If asked, it copies the issued DER out for
  // openssl, and it wraps the same bytes in a Certificate.
  std::shared_ptr<Certificate> Make(const ztest::CertificateOrder& order, ztest::IssuedCertificate* issued = nullptr) {
    ztest::IssuedCertificate certificate = ca.Issue(order);
    if (issued != nullptr) *issued = certificate;
    return std::make_shared<Certificate>(certificate.der.data(), certificate.der.size());
  }
  // An accountant of a legal entity: Russian names, INN, OGRN, SNILS and
  // "INN-KPP" as the unstructured name; encryption allowed.
  ztest::CertificateOrder Accountant() {
    ztest::CertificateOrder order = ztest::Order({{oid::kCommonName, "ООО Ромашка"},
                                                  {oid::kSurname, "Иванова"},
                                                  {oid::kGivenName, "Мария Петровна"},
                                                  {oid::kTitle, "Главный бухгалтер"},
                                                  {oid::kOrganization, "ООО Ромашка"},
                                                  {oid::kInnLegalEntity, "6671000001", ztest::StringType::Numeric},
                                                  {oid::kInn, "667100000155", ztest::StringType::Numeric},
                                                  {oid::kOgrn, "1026600000001", ztest::StringType::Numeric},
                                                  {oid::kSnils, "12345678901", ztest::StringType::Numeric},
                                                  {oid::kUnstructuredName, "6671000001-667101001"}});
    // A fixed serial and a year of validity from 10:00 UTC, the same moment kTenOClockTicks names.
    order.serial = ztest::Der{0x1a, 0x2b, 0x3c, 0x4d, 0x5e, 0x6f};
    order.notBefore = "20240301100000Z";
    order.notAfter = "20250301100000Z";
    order.extensions.push_back(ztest::KeyUsage(0xF0));
    return order;
  }

  ztest::TimeZoneFor zone{"Asia/Tokyo"};  // +09:00 all year
  // Gives OpensslFields a temporary directory to write the DER into.
  ztest::TemporaryPlatformHome home;
  ztest::TestCa ca;
};

TEST_F(Certificates, MembersKeepTheirIds) {
  const std::vector<views_test::Member> common = {
      {u"Name"},       {u"JobTitle"},     {u"OrganizationName"}, {u"Inn"},
      {u"Kpp"},        {u"OwnerType"},    {u"IssuerName"},       {u"BeginDate"},
      {u"EndDate"},    {u"Thumbprint"},   {u"SerialNumber"},     {u"IsQualifiedElectronicSignature"},
      {u"CanEncrypt"}, {u"Algorithm"},    {u"AlgorithmOID"},     {u"IsBrisel"},
      {u"SetPin"}};
  auto certificate = Make(Accountant());
  // The plain view's members are checked against their expected ids in this order.
  views_test::ExpectMemberIds(LateBoundObject(CCertificateInfo::Wrap(certificate).p), common);

  const LateBoundObject verified(
      CVerifiedCertificateInfo::Wrap(std::make_shared<VerifiedCertificate>(certificate, true, core::utils::DateTime(), 1))
          .p);
  // The verified view answers every member of the plain view under the same ids.
  views_test::ExpectMemberIds(verified, common);
  views_test::ExpectMemberIds(verified, {{u"VerificationInfo"}}, 3);
  views_test::ExpectMemberIds(verified.Get(u"VerificationInfo").Object(), {{u"VerificationDate"}});

  // The verified view answers its own interface only.
  ATL::CComPtr<IUnknown> unknown;
  // Asking the verified view for the plain interface fails with E_NOINTERFACE, so a caller must
  // not assume one view also answers the other's interface.
  EXPECT_EQ(verified.get()->QueryInterface(IID_ICertificateInfo, reinterpret_cast<void**>(&unknown)), E_NOINTERFACE);
  EXPECT_EQ(verified.get()->QueryInterface(IID_IVerifiedCertificateInfo, reinterpret_cast<void**>(&unknown)), S_OK);
}

TEST_F(Certificates, ReadBackAgainstOpenssl) {
  // The process reads its time zone once, at the first conversion: the dates
  // are in Tokyo time only where that reading is still to come.
  if (ztest::RanInFreshProcess()) return;
  ztest::IssuedCertificate issued;
  const LateBoundObject view(CCertificateInfo::Wrap(Make(Accountant(), &issued)).p);
  auto fields = OpensslFields(issued, home.path());
  ASSERT_FALSE(fields["sha1"].empty()) << "openssl x509 gave nothing";

  EXPECT_EQ(views_test::Utf8(view.Get(u"Thumbprint").Text()), Hex(fields["sha1"]));
  EXPECT_EQ(views_test::Utf8(view.Get(u"SerialNumber").Text()), Hex(fields["serial"]));
  // Validity in local time: Tokyo is nine hours ahead.
  EXPECT_DOUBLE_EQ(view.Get(u"BeginDate").Double(), OpensslDate(fields["notBefore"], 9));
  EXPECT_DOUBLE_EQ(view.Get(u"EndDate").Double(), OpensslDate(fields["notAfter"], 9));
  // Name is the surname and given names joined by one space.
  EXPECT_EQ(views_test::Utf8(view.Get(u"Name").Text()), fields["SN"] + " " + fields["GN"]);
  EXPECT_EQ(views_test::Utf8(view.Get(u"JobTitle").Text()), fields["title"]);
  EXPECT_EQ(views_test::Utf8(view.Get(u"OrganizationName").Text()), fields["O"]);
  // The certificate holds both a 10-digit legal-entity INN and a 12-digit personal INN; the view
  // returns the 10-digit one.
  EXPECT_EQ(view.Get(u"Inn").Text(), u"6671000001");  // the legal entity's INN wins
  EXPECT_EQ(view.Get(u"Kpp").Text(), u"667101001");   // the second part of "INN-KPP"
  // The Accountant carries a legal-entity INN, OGRN and company name, and the view reports
  // LegalEntity.
  EXPECT_EQ(view.Get(u"OwnerType").Text(), u"LegalEntity");
  EXPECT_FALSE(view.Get(u"IssuerName").Text().empty());
  EXPECT_EQ(view.Get(u"Algorithm").Text(), u"ECC");
  EXPECT_EQ(view.Get(u"AlgorithmOID").Text(), u"1.2.840.10045.2.1");
  EXPECT_TRUE(view.Get(u"CanEncrypt").Bool());
  EXPECT_FALSE(view.Get(u"IsQualifiedElectronicSignature").Bool());
}

TEST_F(Certificates, MissingAttributesAndUnknownAlgorithm) {
  // Only a common name and an Ed25519 key, so every other attribute is missing.
  ztest::CertificateOrder order = ztest::Order({{oid::kCommonName, "Без реквизитов"}}, ztest::KeyKind::Ed25519);
  const LateBoundObject view(CCertificateInfo::Wrap(Make(order)).p);
  EXPECT_EQ(view.Get(u"Name").Text(), u"Без реквизитов");
  // Each missing attribute, and the algorithm name the view does not know, reads as empty text
  // rather than as an error.
  for (const char16_t* member : {u"Inn", u"Kpp", u"JobTitle", u"OrganizationName", u"Algorithm"}) {
    const CallResult result = view.Get(member);
    ASSERT_TRUE(result.ok()) << result;
    EXPECT_EQ(result.Text(), u"") << views_test::Utf8(member);
  }
  // The OID is still reported when the algorithm has no name.
  EXPECT_EQ(view.Get(u"AlgorithmOID").Text(), u"1.3.101.112");
  EXPECT_FALSE(view.Get(u"CanEncrypt").Bool());
  EXPECT_EQ(view.Get(u"OwnerType").Text(), u"UNDEFINED");
}

TEST_F(Certificates, IsBriselFollowsTheHostLevel) {
  const LateBoundObject view(CCertificateInfo::Wrap(Make(Accountant())).p);
  const ztest::HostLevelFor level(2);
  // boolVal is read raw, because the encoding of true depends on the host level: VARIANT_TRUE at
  // level 2.
  EXPECT_EQ(view.Get(u"IsBrisel").value.boolVal, VARIANT_TRUE);
  level.Use(1);
  // At level 1 the same true value is stored as 1, not as VARIANT_TRUE (-1).
  EXPECT_EQ(view.Get(u"IsBrisel").value.boolVal, 1);
}

TEST_F(Certificates, VerifiedViewReportsTheServicesVerdict) {
  auto certificate = Make(Accountant());
  struct Case {
    bool qualified;
    std::int32_t ownerType;
    const char16_t* ownerName;
  };
  // Owner types 3 and 0 have names. 4 and -1 read as empty text, not as "UNDEFINED".
  for (const Case& c : {Case{true, 3, u"PhysicalPerson"}, Case{false, 0, u"UNDEFINED"}, Case{true, 4, u""},
                        Case{true, -1, u""}}) {
    const LateBoundObject view(CVerifiedCertificateInfo::Wrap(
                                   std::make_shared<VerifiedCertificate>(
                                       certificate, c.qualified,
                                       core::utils::DateTime(kTenOClockTicks, core::utils::DateTime::kUtc), c.ownerType))
                                   .p);
    EXPECT_EQ(view.Get(u"IsQualifiedElectronicSignature").Bool(), c.qualified);
    EXPECT_EQ(view.Get(u"OwnerType").Text(), c.ownerName) << c.ownerType;
    // The INN still comes from the certificate itself, whatever the service's verdict.
    EXPECT_EQ(view.Get(u"Inn").Text(), u"6671000001");
    // The service's UTC time, not turned into Tokyo time.
    const CallResult info = view.Get(u"VerificationInfo");
    EXPECT_DOUBLE_EQ(info.Object().Get(u"VerificationDate").Double(), kTenOClockDate);
    // VerificationInfo is kept, so two reads give the same dispatch pointer.
    EXPECT_EQ(info.value.pdispVal, view.Get(u"VerificationInfo").value.pdispVal);
  }
}

// An object of another server that claims the certificate view's interface.
class Impostor : public IDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_ICertificateInfo ||
        iid == IID_IVerifiedCertificateInfo) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Release never deletes, so the object can live on the stack. refs starts at 1 for that owner.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  ULONG refs = 1;
};

TEST_F(Certificates, FromVariantTakesOnlyOurViews) {
  auto certificate = Make(Accountant());
  ATL::CComPtr<ICertificateInfo> plain = CCertificateInfo::Wrap(certificate);
  ATL::CComPtr<IVerifiedCertificateInfo> verified = CVerifiedCertificateInfo::Wrap(
      std::make_shared<VerifiedCertificate>(certificate, true, core::utils::DateTime(), 1));

  EXPECT_EQ(CCertificateInfo::FromVariant(ATL::CComVariant(static_cast<IDispatch*>(plain))), certificate);
  // The verified view also yields the certificate it wraps.
  EXPECT_EQ(CCertificateInfo::FromVariant(ATL::CComVariant(static_cast<IDispatch*>(verified))), certificate);
  ATL::CComVariant target(static_cast<IDispatch*>(plain));
  VARIANT byRef;
  VariantInit(&byRef);
  // A by-reference VARIANT that points at a VARIANT holding the plain view is followed to its
  // target.
  byRef.vt = VT_BYREF | VT_VARIANT;
  byRef.pvarVal = &target;
  EXPECT_EQ(CCertificateInfo::FromVariant(byRef), certificate);

  Impostor impostor;
  // The refused values are an empty VARIANT, a string, another server object and the impostor; all
  // fail with the same interface-cast error.
  const ATL::CComVariant refused[] = {ATL::CComVariant(), ATL::CComVariant(u"certificate"),
                                      ATL::CComVariant(static_cast<IDispatch*>(CRoute::Wrap({"a", "b"}).p)),
                                      ATL::CComVariant(static_cast<IDispatch*>(&impostor))};
  for (const auto& value : refused) {
    try {
      CCertificateInfo::FromVariant(value);
      ADD_FAILURE() << "accepted a VARIANT of type " << value.vt;
    } catch (const core::utils::exception::Exception& e) {
      EXPECT_STREQ(e.what(), "E_INTERFACE_CAST");
    }
  }
  try {
    // A null object is rejected differently, as a ComException carrying E_POINTER.
    CCertificateInfo::FromVariant(ATL::CComVariant(static_cast<IDispatch*>(nullptr)));
    ADD_FAILURE() << "accepted a null object";
  } catch (const addin::details::errors::ComException& e) {
    EXPECT_EQ(e.GetHresult(), E_POINTER);
  }
}

TEST_F(Certificates, SetPinReachesTheSharedRecord) {
  auto certificate = Make(Accountant());
  const LateBoundObject plain(CCertificateInfo::Wrap(certificate).p);
  const LateBoundObject verified(
      CVerifiedCertificateInfo::Wrap(std::make_shared<VerifiedCertificate>(certificate, true, core::utils::DateTime(), 1))
          .p);
  // Both views set the PIN on the one Certificate, so the change shows through the shared pointer.
  ASSERT_TRUE(plain.Call(u"SetPin", {u"1234"}).ok());
  EXPECT_EQ(certificate->GetPin().get(), "1234");
  // Member names are matched without regard to case, and an empty PIN is stored as empty.
  ASSERT_TRUE(verified.Call(u"setpin", {u""}).ok());
  EXPECT_EQ(certificate->GetPin().get(), "");
}

TEST_F(Certificates, WrapRefusesAnEmptyCertificate) {
  // A null certificate fails whether it is passed directly or held inside a VerifiedCertificate.
  const std::function<void()> wraps[] = {
      [] { CCertificateInfo::Wrap(nullptr); },
      [] { CVerifiedCertificateInfo::Wrap(nullptr); },
      [] {
        CVerifiedCertificateInfo::Wrap(std::make_shared<VerifiedCertificate>(nullptr, true, core::utils::DateTime(), 1));
      }};
  for (const auto& wrap : wraps) {
    try {
      wrap();
      ADD_FAILURE() << "wrapped an empty certificate";
    } catch (const core::utils::exception::Exception& e) {
      EXPECT_STREQ(e.what(), "E_COM_CREATE_APP_DISPATCH");
    }
  }
}

// Getters, including the verified view's own VerificationInfo, return E_POINTER for a null
// out-pointer.
TEST_F(Certificates, NullResultPointers) {
  auto certificate = Make(Accountant());
  ATL::CComPtr<IVerifiedCertificateInfo> view = CVerifiedCertificateInfo::Wrap(
      std::make_shared<VerifiedCertificate>(certificate, true, core::utils::DateTime(), 1));
  EXPECT_EQ(view->get_Name(nullptr), E_POINTER);
  EXPECT_EQ(view->get_BeginDate(nullptr), E_POINTER);
  EXPECT_EQ(view->get_IsBrisel(nullptr), E_POINTER);
  EXPECT_EQ(view->get_OwnerType(nullptr), E_POINTER);
  EXPECT_EQ(view->get_VerificationInfo(nullptr), E_POINTER);
}

}  // namespace
