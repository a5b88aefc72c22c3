// The x64 DLL as a Windows script host uses it: registered with regsvr32 in a
// fresh wine prefix, created by ProgID and called by name from JScript and
// VBScript run by cscript, against the loopback service on this side. Each
// script ends with a line of its own ("END"): cscript prints nothing for a
// script error and still exits 0. The native host runs in a prefix of its
// own, where nothing is registered.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/babel/converter_cases.h"
#include "organization.h"
#include "support/cert_fixtures.h"
#include "support/message_fixtures.h"
#include "support/test_service.h"
#include "zendra/api/proto/workflows/workflows.pb.h"

namespace {

namespace fs = std::filesystem;

struct WineRun {
  std::string program;  // as wine was asked to run it
  int exit_code = -1;
  std::vector<std::string> lines;
  std::vector<std::string> errors;  // standard error's lines
  bool started = true;              // false: wine did not start the program, twice
};

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Whether wine itself did not start the program, as against a program that
// ran and failed: the loader says so on standard error before anything ran,
// or start.exe, which the loader hands a name it cannot load to, could not
// launch it (seen once: "ShellExecuteEx failed: Internal error.").
bool WineDidNotStart(const WineRun& run) {
  if (run.exit_code == 1 && run.lines.size() >= 2 &&
      run.lines[0] == "Application could not be started, or no application associated with the specified file." &&
      run.lines[1].rfind("ShellExecuteEx failed", 0) == 0)
    return true;
  if (!run.lines.empty()) return false;
  for (const std::string& line : run.errors)
    for (const char* loader : {"wine: failed to start ", "wine: failed to open ", "wine: failed to load start.exe",
                               "wine: failed to create main module ", "wine: could not load "})
      if (line.rfind(loader, 0) == 0) return true;
  return false;
}

// Runs wine64 with these arguments once, in the run's prefix or the one
// given; its standard output and error by lines (without carriage returns).
WineRun WineOnce(const std::vector<std::string>& arguments, const std::string& prefix) {
  const fs::path errors = fs::path(ZENDRA_WINE_PREFIX_DIR) / ("stderr-" + std::to_string(::getpid()));
  fs::create_directories(errors.parent_path());
  std::string command = prefix.empty() ? std::string() : "WINEPREFIX=" + Quoted(prefix) + " ";
  command += Quoted(ZENDRA_WINE64);
  for (const auto& a : arguments) command += " " + Quoted(a);
  command += " 2>" + Quoted(errors.string());
  WineRun run;
  run.program = arguments.empty() ? std::string() : arguments[0];
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::string output;
  std::array<char, 4096> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.lines = Lines(output);
  std::ostringstream text;
  text << std::ifstream(errors, std::ios::binary).rdbuf();
  run.errors = Lines(text.str());
  std::error_code ignored;
  fs::remove(errors, ignored);
  return run;
}

// As WineOnce; where wine did not start the program, once more a moment
// later, and if it still did not, a run that is not `started`.
WineRun Wine(const std::vector<std::string>& arguments, const std::string& prefix = {}) {
  WineRun run = WineOnce(arguments, prefix);
  if (!WineDidNotStart(run)) return run;
  ::sleep(1);
  run = WineOnce(arguments, prefix);
  run.started = !WineDidNotStart(run);
  return run;
}

// Passes when wine started the program; otherwise says so with wine's own
// words, so that the failure is not read as the program's.
::testing::AssertionResult Started(const WineRun& run) {
  if (run.started) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "wine did not start " << run.program << " (tried twice):";
  for (const auto* lines : {&run.lines, &run.errors})
    for (const auto& line : *lines)
      if (!line.empty()) failure << "\n  " << line;
  return failure;
}

// How a run ended, for the message of a failure about its output: a
// program that printed nothing says no more than this.
std::string Described(const WineRun& run) {
  std::string text = run.program + " exited with " + std::to_string(run.exit_code);
  if (!run.errors.empty()) text += "; standard error:";
  for (const auto& line : run.errors) text += "\n  " + line;
  return text;
}

// Stops the prefix's wineserver and what runs in it: a Unix program, which
// wine64 would look for as a Windows one.
void StopWineserver(const std::string& prefix) {
  const std::string command = "WINEPREFIX=" + Quoted(prefix) + " " + Quoted(ZENDRA_WINESERVER) + " -k 2>/dev/null";
  [[maybe_unused]] const int ignored = std::system(command.c_str());
}

// Text as the scripts show it: outside ASCII each UTF-16 unit as \uXXXX.
std::string Escaped(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const int extra = c >= 0xE0 ? 2 : 1;  // the texts here are in the BMP
    unsigned unit = c & (extra == 2 ? 0x0F : 0x1F);
    for (int k = 1; k <= extra; ++k) unit = (unit << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\u%04X", unit);
    out += hex;
    i += 1 + extra;
  }
  return out;
}

// The classes' keys that registration writes and removal must take away.
const std::vector<std::string> kRegisteredKeys = {
    "HKCR\\AddIn.ZendraInvoiceAPI",
    "HKCR\\AddIn.ZendraInvoiceAPI.1",
    "HKCR\\Zendra.Api.InvoiceApi",
    "HKCR\\Zendra.Api.InvoiceApi.1",
    "HKCR\\AddIn.Zendra.Reflector",
    "HKCR\\AddIn.Zendra.Reflector.1",
    "HKCR\\AddIn.Zendra.DebugToolCreator",
    "HKCR\\AddIn.Zendra.DebugToolCreator.1",
    "HKCR\\CLSID\\{A318E1F0-DC66-4F9F-803B-8FA5D4ACD071}",
    "HKCR\\CLSID\\{ACD13BD3-F88F-41ED-9640-0283D90467D0}",
    "HKCR\\CLSID\\{E5A38156-FB1E-4FEA-A3C4-09F8F3663C06}",
    "HKCR\\CLSID\\{5A209C3B-1302-4343-BA57-DE7AFEA98C7B}",
    "HKCR\\TypeLib\\{9C82FE1E-C8FB-4A3A-AADF-86F97E601E99}",
};

// Which of the keys (each "HKCR\\..." without blanks) exist: each parent's
// sub-keys are listed once (each wine process costs seconds to start).
std::vector<bool> KeysExist(const std::vector<std::string>& keys) {
  auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  std::map<std::string, std::set<std::string>> children;  // parent -> its sub-keys, upper-cased
  std::vector<bool> exist;
  for (const auto& key : keys) {
    const std::string parent = key.substr(0, key.rfind('\\'));
    if (!children.count(parent)) {
      auto& listed = children[parent];
      const WineRun listing = Wine({"reg", "query", parent});
      EXPECT_TRUE(Started(listing));
      for (const auto& line : listing.lines)
        if (line.rfind("HKEY_CLASSES_ROOT\\", 0) == 0) listed.insert(upper("HKCR" + line.substr(17)));
    }
    exist.push_back(children[parent].count(upper(key)) > 0);
  }
  return exist;
}

// A Unix path as the Windows side names it (wine maps / to drive Z:).
std::string WindowsPath(const fs::path& path) {
  std::string out = "Z:" + path.string();
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// One prefix for the whole run: made and the DLL registered before the first
// script, the DLL unregistered (every key checked gone) and the prefix
// removed after the last.
class WinePrefix : public ::testing::Environment {
 public:
  void SetUp() override {
    prefix_ = fs::path(ZENDRA_WINE_PREFIX_DIR) / ("prefix-" + std::to_string(::getpid()));
    fs::remove_all(prefix_);
    fs::create_directories(prefix_);
    ::setenv("WINEPREFIX", prefix_.c_str(), 1);
    ::setenv("WINEDEBUG", "-all", 1);
    // No Mono or Gecko installer dialogs for a prefix that needs neither.
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    ASSERT_TRUE(fs::exists(ZENDRA_WINDOWS_DLL)) << ZENDRA_WINDOWS_DLL << " is missing: scripts/build-windows x64 makes it";
    const WineRun boot = Wine({"wineboot", "-i"});
    ASSERT_TRUE(Started(boot));
    ASSERT_EQ(boot.exit_code, 0) << "wineboot failed in " << prefix_;
    const WineRun registration = Wine({"regsvr32", "/s", ZENDRA_WINDOWS_DLL});
    ASSERT_TRUE(Started(registration));
    ASSERT_EQ(registration.exit_code, 0) << "regsvr32 failed";
    EXPECT_EQ(KeysExist(kRegisteredKeys), std::vector<bool>(kRegisteredKeys.size(), true))
        << "registration left out keys of the scripts";
    registered_ = true;
  }

  void TearDown() override {
    if (registered_) {
      const WineRun removal = Wine({"regsvr32", "/u", "/s", ZENDRA_WINDOWS_DLL});
      EXPECT_TRUE(Started(removal));
      EXPECT_EQ(removal.exit_code, 0) << "regsvr32 /u failed";
      std::vector<std::string> keys = kRegisteredKeys;
      keys.push_back("HKCR\\CLSID");  // NoRemove
      std::vector<bool> expected(kRegisteredKeys.size(), false);
      expected.push_back(true);
      EXPECT_EQ(KeysExist(keys), expected) << "removal left keys behind, or took the CLSID key";
    }
    StopWineserver(prefix_);
    std::error_code ignored;
    fs::remove_all(prefix_, ignored);
    fs::remove_all(fs::path(ZENDRA_WINE_PREFIX_DIR) / ("scripts-" + std::to_string(::getpid())), ignored);
  }

 private:
  fs::path prefix_;
  bool registered_ = false;
};

const auto* const kPrefix = ::testing::AddGlobalTestEnvironment(new WinePrefix);

// Runs a script with cscript; a JScript file runs after common.js, which
// the two make into one file beside the prefix.
WineRun Script(const std::string& name, const std::vector<std::string>& given = {}) {
  const fs::path sources = fs::path(ZENDRA_TEST_DATA_DIR) / "scripts";
  fs::path script = sources / name;
  if (script.extension() == ".js") {
    const fs::path joined = fs::path(ZENDRA_WINE_PREFIX_DIR) / ("scripts-" + std::to_string(::getpid())) / name;
    fs::create_directories(joined.parent_path());
    std::ofstream out(joined, std::ios::binary);
    for (const fs::path& part : {sources / "common.js", script}) out << std::ifstream(part, std::ios::binary).rdbuf();
    script = joined;
  }
  std::vector<std::string> arguments{"cscript", "//nologo", WindowsPath(script)};
  arguments.insert(arguments.end(), given.begin(), given.end());
  return Wine(arguments);
}

// Only wine's own words that it could not start the program count, never a
// program that ran and failed or crashed.
TEST(WineStart, OnlyWinesOwnReportMeansTheProgramDidNotStart) {
  const std::string shell = "Application could not be started, or no application associated with the specified file.";
  struct Case {
    const char* what;
    int exit_code;
    std::vector<std::string> lines, errors;
    bool not_started;
  };
  const std::vector<Case> cases = {
      {"start.exe, internal error", 1, {shell, "ShellExecuteEx failed: Internal error.", ""}, {}, true},
      {"start.exe, no such file", 1, {shell, "ShellExecuteEx failed: File not found.", ""}, {}, true},
      {"loader, no such file", 53, {}, {"wine: failed to open \"Z:\\x.js\": c0000135"}, true},
      {"loader, no kernel32", 1, {}, {"wine: could not load kernel32.dll, status c0000135"}, true},
      {"a script that ran", 0, {"Unknown=800405E8", "END"}, {}, false},
      {"a program that failed", 1, {"Error=80040390", "END"}, {}, false},
      {"a crash", 5, {}, {"wine: Unhandled page fault on read access to 0000000000000000"}, false},
      {"the text printed by a program that ran", 0, {shell, "ShellExecuteEx failed: Internal error."}, {}, false},
      {"the loader's text after output", 1, {"Loaded=1"}, {"wine: could not load kernel32.dll"}, false},
  };
  for (const Case& c : cases) {
    WineRun run;
    run.exit_code = c.exit_code;
    run.lines = c.lines;
    run.errors = c.errors;
    EXPECT_EQ(WineDidNotStart(run), c.not_started) << c.what;
  }
}

class WineSession : public ::testing::Test {
 protected:
  WineSession() { demo::PlayOrganization(service, &unanswered); }

  test_support::TestService service;
  std::vector<std::string> unanswered;
};

TEST_F(WineSession, SettingsAndVersionsReadBack) {
  const WineRun run = Script("settings.js");
  ASSERT_TRUE(Started(run));
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           "ServerUrl=[]",
                           "ApiClientId=[]",
                           "ServerUrl=[https://api.zendra.example]",
                           "ApiClientId=[wine-client]",
                           "Version=5.52.4.991",
                           "FullVersion=AddIn x86 5.52.4.991",
                           "Reflector=object",
                           "DebugToolCreator=object",
                           "END",
                       })) << Described(run);
}

TEST_F(WineSession, ASessionSignsInReadsAndSends) {
  const WineRun run = Script("session.js", {service.url()});
  ASSERT_TRUE(Started(run));
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           "FullVersion=AddIn x86 5.52.4.991",
                           "AuthenticateType=Login",
                           "LastName=" + Escaped("Иванова"),
                           "Boxes=1",
                           "Box=" + Escaped("ООО Ромашка, 6671000001/667101001"),
                           "Department=" + Escaped("Бухгалтерия"),
                           "Department=" + Escaped("Отдел продаж"),
                           "Documents=1",
                           "Document=Nonformalized: " + Escaped("Договор поставки № 17"),
                           "Status=" + Escaped("Подписан контрагентом"),
                           "Content=Q29udHJhY3QgTm8uIDE3IG9mIDAxLjAzLjIwMjQ=",
                           "Sent=1",
                           std::string("SentId=") + demo::kSentId,
                           "END",
                       })) << Described(run);
  EXPECT_EQ(unanswered, std::vector<std::string>{});
  EXPECT_EQ(service.requests("/V3/PostMessage").size(), 1u);
}

TEST_F(WineSession, FailuresReachTheScriptAsTheHostSeesThem) {
  // The second sign-in is refused by the service.
  service.Script("POST", "/V3/Authenticate",
                 std::vector<test_support::Reply>{test_support::Reply::With(200, "demo-token"),
                                                  test_support::Reply::With(401, "Wrong login or password")});
  const WineRun run = Script("errors.js", {service.url()});
  ASSERT_TRUE(Started(run));
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           "ShortId=800405E8 The document id has 4 characters, not 72: it is the message id (36 "
                           "characters) followed by the entity id (36 characters)\\n1234",
                           "Unknown=800A01B6 Object doesn't support this property or method",
                           "TypeMismatch=80020005 ",
                           "WrongPassword=800405E8 ##100[" + Escaped("Ошибка сервера Зендра") +
                               "]code:401, HTTP error: Wrong login or password",
                           "END",
                       })) << Described(run);
}

TEST_F(WineSession, VisualBasicSeesErrAndLeavesOptionalArgumentsOut) {
  const WineRun run = Script("optional.vbs", {service.url()});
  ASSERT_TRUE(Started(run));
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           "ShortId=800405E8 The document id has 4 characters, not 72: it is the message id (36 "
                           "characters) followed by the entity id (36 characters)\\n1234",
                           "Search=0",
                           "Optional=80040652",
                           "Given=80040652",
                           "SameDescription=True",
                           "END",
                       })) << Described(run);
}

namespace docs = Zendra::Api::Proto::Documents;

// An inbound contract: the counteragent's letter to the demo box, its file
// inline and signed by `sender`, awaiting this box's signature.
constexpr char kInboundId[] = "66666666-0000-0000-0000-000000000001" "77777777-0000-0000-0000-000000000001";
constexpr char kInboundText[] = "Offer No. 5";

std::string InboundLetter(const ztest::IssuedCertificate& sender) {
  const std::string id = kInboundId;
  const std::string text = kInboundText;
  fixtures::MessageBuilder letter;
  letter.Proto().set_messageid(id.substr(0, 36));
  letter.Proto().set_fromboxid(demo::kCounteragentBoxId);
  letter.Proto().set_toboxid(demo::kBoxId);
  auto& file = letter.AddEntity(fixtures::Attachment(id.substr(36), "", 0, fixtures::Minute(1)));
  file.set_filename("offer.txt");
  file.mutable_content()->set_size(static_cast<std::int32_t>(text.size()));
  file.mutable_content()->set_data(text);
  docs::Document& record = *file.mutable_documentinfo();
  record.set_messageid(id.substr(0, 36));
  record.set_entityid(id.substr(36));
  record.set_typenamedid("Nonformalized");
  record.set_documentfunction("default");
  record.set_version("v1");
  record.set_documenttype(docs::DocumentTypeEnum::Nonformalized);
  record.set_title("Offer No. 5");
  record.set_filename("offer.txt");
  record.set_indexkey(id);
  record.set_documentdirection(docs::Inbound);
  record.set_counteragentboxid(demo::kCounteragentBoxId);
  record.set_revocationstatus(docs::RevocationStatusNone);
  record.set_sendersignaturestatus(docs::SenderSignatureCheckedAndValid);
  record.set_recipientresponsestatus(docs::WaitingForRecipientSignature);
  auto* status = record.mutable_docflowstatus()->mutable_primarystatus();
  status->set_severity("Warning");
  status->set_text("Требуется подпись");
  fixtures::MarkRequiredPresent(record);

  const ztest::Der signedBytes = ztest::SignedByAll(ztest::Der(text.begin(), text.end()), {&sender});
  auto& signature = letter.AddEntity(fixtures::Signature("88888888-0000-0000-0000-000000000001", id.substr(36),
                                                         fixtures::Minute(2)));
  signature.set_signerboxid(demo::kCounteragentBoxId);
  signature.mutable_content()->set_size(static_cast<std::int32_t>(signedBytes.size()));
  signature.mutable_content()->set_data(std::string(signedBytes.begin(), signedBytes.end()));
  return letter.Build()->SerializeAsString();
}

// Workflow 0, whose recipient may sign or refuse.
std::string Workflows() {
  Zendra::Api::Proto::Workflows::DocumentWorkflowSettingsList list;
  auto* workflow = list.add_workflowsettings();
  workflow->set_workflowid(0);
  auto* recipient = workflow->add_participants();
  recipient->set_participanttype(Zendra::Api::Proto::Workflows::Recipient);
  recipient->set_responsebehavior(Zendra::Api::Proto::Workflows::ResponseBehavior_2);
  return list.SerializeAsString();
}

// An RSA certificate with its key, imported from a PKCS #12 file into the
// current user's personal store of the prefix, signs in: the service's
// envelope is decrypted with the key the store links to the certificate.
// The fixture's RSA keys have dp, dq and qinv at full length: wine builds the
// key of a PKCS #12 file wrongly where one of them is short.
TEST_F(WineSession, ACertificateFromTheUsersStoreSignsIn) {
  ztest::TestCa ca;
  auto order = ztest::Order({{ztest::oid::kCommonName, "Подписант"}}, ztest::KeyKind::Rsa, "1234");
  order.serial = ztest::Der{0x51, 0x51};
  const ztest::IssuedCertificate issued = ca.Issue(order);
  // The same issuer and serial number with another key, which the store lacks.
  const ztest::IssuedCertificate otherKey = ca.Issue(order);
  const fs::path pfx = fs::path(ZENDRA_WINE_PREFIX_DIR) / ("signer-" + std::to_string(::getpid()) + ".pfx");
  {
    const ztest::Der bytes = ztest::Pkcs12For(issued, issued.pin);
    std::ofstream(pfx, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  }
  const WineRun imported = Wine({ZENDRA_IMPORT_PFX, WindowsPath(pfx), issued.pin});
  fs::remove(pfx);
  ASSERT_TRUE(Started(imported));
  ASSERT_EQ(imported.lines, (std::vector<std::string>{"Imported=1", "END"})) << Described(imported);

  const std::vector<std::uint8_t> secret = {0x5A, 0x01, 0xFF, 0x00, 0x7E};
  // Wine's CMS decryption leaves the content key at its default (zero)
  // initialization vector, whatever the envelope names: the service here
  // chooses that vector, which every decryptor reads alike.
  const ztest::Der envelope = ztest::EnvelopeWithIv(secret, issued, ztest::Der(8, 0));
  const ztest::Der forOtherKey = ztest::EnvelopeWithIv(secret, otherKey, ztest::Der(8, 0));
  const auto reply = [](const ztest::Der& body) {
    return test_support::Reply::With(200, std::string(body.begin(), body.end()));
  };
  service.Script("POST", "/V3/Authenticate", {reply(envelope), reply(envelope), reply(forOtherKey)});
  service.Script("POST", "/V2/AuthenticateConfirm", test_support::Reply::With(200, "cert-token"));

  const WineRun run = Script("certificate.js", {service.url(), issued.thumbprint, issued.pin});
  ASSERT_TRUE(Started(run));
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           "Listed=" + Escaped("Подписант"),
                           "AuthenticateType=Certificate",
                           "Token=cert-token",
                           "Login=",
                           "Certificate=" + Escaped("Подписант"),
                           "Boxes=1",
                           "Box=" + Escaped("ООО Ромашка"),
                           "Again=Certificate",
                           // The error keeps the failing decryption's code,
                           // for which wine has no system text; a code lost
                           // to the calls after it shows as "[0:Success.]".
                           "OtherKey=800405E8 " + Escaped("##300[Ошибка CryptoPro]Ошибка при расшифровке данных"),
                           "Unknown=800405E8",
                           "END",
                       })) << Described(run);
  EXPECT_EQ(unanswered, std::vector<std::string>{});
  // Each sign-in sent the certificate; the two that could decrypt confirmed
  // with the secret.
  const auto sent = service.requests("/V3/Authenticate");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].body, std::string(issued.der.begin(), issued.der.end()));
  const auto confirmed = service.requests("/V2/AuthenticateConfirm");
  ASSERT_EQ(confirmed.size(), 2u);
  EXPECT_EQ(confirmed[0].target, "/V2/AuthenticateConfirm?token=WgH%2FAH4%3D&thumbprint=" + issued.thumbprint);
}

// An inbound document, read with its sender's signature (the CMS read
// through the system's CryptoAPI); its reply task is made, and its send
// refused as the component refuses a reply outside a certificate session,
// before anything is posted.
TEST_F(WineSession, AnInboundDocumentShowsItsSignerAndItsReplyWaitsForACertificate) {
  ztest::TestCa ca;
  const ztest::IssuedCertificate sender =
      ca.Issue(ztest::Order({{ztest::oid::kCommonName, "Контрагент"}}, ztest::KeyKind::Rsa));
  service.Script("GET", "/V5/GetMessage", test_support::Reply::With(200, InboundLetter(sender)));
  service.Script("GET", "/GetWorkflowsSettings", test_support::Reply::With(200, Workflows()));
  service.Script("GET", "/V4/GetEntityContent", test_support::Reply::With(200, kInboundText));

  const WineRun run = Script("reply.js", {service.url(), kInboundId});
  ASSERT_TRUE(Started(run));
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           "Title=Offer No. 5",
                           "Status=" + Escaped("Требуется подпись"),
                           "SenderSignatureStatus=SenderSignatureCheckedAndValid",
                           "Signer=" + Escaped("Контрагент"),
                           "Content=1",
                           "Error=80040390 " + Escaped("Для выполнения операции необходимо авторизоваться по сертификату"),
                           "END",
                       })) << Described(run);
  EXPECT_EQ(unanswered, std::vector<std::string>{});
  EXPECT_EQ(service.requests("/V3/PostMessagePatch").size(), 0u);
}

// A prefix of its own, where nothing is registered, for one test.
class UnregisteredPrefix {
 public:
  UnregisteredPrefix() : path_(fs::path(ZENDRA_WINE_PREFIX_DIR) / ("unregistered-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
    boot_ = Wine({"wineboot", "-i"}, path_);
  }
  ~UnregisteredPrefix() {
    StopWineserver(path_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  UnregisteredPrefix(const UnregisteredPrefix&) = delete;
  UnregisteredPrefix& operator=(const UnregisteredPrefix&) = delete;

  const WineRun& boot() const { return boot_; }
  const std::string& path() const { return path_.native(); }

 private:
  fs::path path_;
  WineRun boot_;
};

// The host's native path, where nothing is registered: Init activates the
// DLL's context, in which the root object's ProgID resolves to the DLL's
// class, and Done deactivates it.
TEST(WineNativeHost, LoadsTheDllAndCallsTheNativeObjectAsTheHostDoes) {
  const UnregisteredPrefix prefix;
  ASSERT_TRUE(Started(prefix.boot()));
  ASSERT_EQ(prefix.boot().exit_code, 0) << "wineboot failed in " << prefix.path();
  const WineRun run = Wine({ZENDRA_NATIVE_HOST, WindowsPath(ZENDRA_WINDOWS_DLL)}, prefix.path());
  ASSERT_TRUE(Started(run));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           "Loaded=1",
                           "Exports=1",
                           "ClassNames=AddInZendraApiNative",
                           "SetPlatformCapabilities=1",
                           "GetClassObject=non-zero",
                           "GetClassObjectAgain=0",
                           "GetInfo=2000",
                           "RegisterWithoutManager=0",
                           "NameWithoutManager=null",
                           "setMemManager=1",
                           "RegisterExtensionAs=1",
                           "Extension=AddInZendraApiNative",
                           "Allocated=42",
                           "GetNProps=0",
                           "FindProp=-1",
                           "GetPropName=",
                           "GetNMethods=0",
                           "FindMethod=-1",
                           "GetNParams=-1",
                           "HasRetVal=0",
                           "CallAsProc=0",
                           "CallAsFunc=0",
                           "CoInitialize=00000000",
                           "ProgIDBeforeInit=800401F3",
                           "Init=1",
                           "ProgID=00000000",
                           "Created=00000000",
                           "GetVersion=5.52.4.991",
                           "ProgIDAfterDone=800401F3",
                           "DestroyObject=0",
                           "Destroyed=null",
                           "END",
                       })) << Described(run);
}

// The Windows converter (over the system's code pages) gives the iconv
// converter's results and errors on the same table of inputs; a code page
// that only one of the systems has opens there and fails as unknown here.
TEST(WineConverter, TheSystemsCodePagesGiveTheIconvResults) {
  const WineRun run = Wine({ZENDRA_WINDOWS_CONVERTER_TABLE});
  ASSERT_TRUE(Started(run));
  std::vector<std::string> expected = converter_cases::Run();
  expected.push_back("END");
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.lines.size(), expected.size()) << ::testing::PrintToString(run.lines);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].rfind("system ", 0) == 0) {
      const std::string opened = expected[i].substr(0, expected[i].find(':') + 2);
      EXPECT_TRUE(run.lines[i] == opened + "ok" || run.lines[i] == opened + "error 5") << run.lines[i];
    } else {
      EXPECT_EQ(run.lines[i], expected[i]);
    }
  }
}

}  // namespace
