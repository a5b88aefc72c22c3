// 1,000 Sends of a signed 2 KiB one-document package: through the package
// send task, called late-bound by a DISPID asked once (the conversion, the
// catalogue lookup, the detached signature with the connection's
// certificate, the post, the core documents of the reply and their package
// object), against a plain loop that posts the same package on the same
// loopback server (the protobuf message filled by hand, an OpenSSL CMS
// detached signature, one reused libcurl handle, the reply parsed). Both
// run in the same iterations, side by side, after one warm-up Send that fills
// the box context's catalogue; "ratio" is the task's time over the plain
// loop's (goal: at most 1.3).

#include <benchmark/benchmark.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/pem.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/document_type_fixture.h"
#include "bench/bench_signer.h"
#include "bench/loopback_server.h"
#include "bench/side_by_side.h"
#include "core/api/api.h"
#include "core/api/box_context.h"
#include "core/api/unauthorized_context.h"
#include "crypto/certificate.h"
#include "crypto/certificate_storage.h"
#include "objects/session/box.h"
#include "platform/atl/atlbase.h"
#include "core/api/operations/operations_fixture.h"
#include "support/cert_fixtures.h"
#include "support/message_fixtures.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/events/events.pb.h"
#include "zendra/api/proto/events/posting.pb.h"

// After the platform's headers: the system's socket header then keeps its
// own CMSG_DATA quietly.
#include <curl/curl.h>

namespace {

using bench::Signer;

namespace events = Zendra::Api::Proto::Events;

constexpr int kSends = 1000;
constexpr std::size_t kContent = 2048;
constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";
constexpr char kCounteragentBox[] = "99999999-8888-7777-6666-555555555555";

std::string OkReply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/x-protobuf\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

std::string Catalogue() {
  Zendra::Api::Proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
  bench::FillOneTitleType(*catalogue.add_documenttypes(), "Nonformalized", "Документ", "default", "v1");
  return catalogue.SerializeAsString();
}

// The message the service made of the package: one document.
std::string Created() {
  auto entity = fixtures::Attachment("doc", "", 0, fixtures::Minute(1));
  auto* info = entity.mutable_documentinfo();
  *info = operations::WireRecord(fixtures::kMessageId, "doc");
  info->set_typenamedid("Nonformalized");
  info->set_documentfunction("default");
  info->set_version("v1");
  info->set_documentdirection(Zendra::Api::Proto::Documents::Outbound);
  info->set_counteragentboxid(kCounteragentBox);
  fixtures::MessageBuilder message;
  message.Proto().set_fromboxid(kBox);
  message.Proto().set_toboxid(kCounteragentBox);
  message.Add(std::move(entity));
  return message.Build()->SerializeAsString();
}

// A box as the service describes it, which the process's cache then keeps.
std::string ServedBox(const char* boxId, const char* orgId, const char* participantId) {
  Zendra::Api::Proto::Box box;
  *box.mutable_organization() = fixtures::OrganizationWithBox(orgId, participantId, nullptr);
  box.set_boxid(boxId);
  box.set_extratext2("");
  box.set_extratext6("");
  return box.SerializeAsString();
}

class Service {
 public:
  Service()
      : catalogue_(OkReply(Catalogue())),
        created_(OkReply(Created())),
        ownBox_(OkReply(ServedBox(kBox, "aaaaaaaa-0000-0000-0000-000000000000", "2BM-AAA"))),
        counteragentBox_(OkReply(ServedBox(kCounteragentBox, "99999999-0000-0000-0000-000000000000", "2BM-BBB"))) {}
  std::string url() const { return server_.url(); }

 private:
  const std::string& Find(const std::string& head) const {
    if (head.rfind("GET /V2/GetDocumentTypes", 0) == 0) return catalogue_;
    if (head.rfind("GET /GetBox", 0) == 0)
      return head.find(kBox) != std::string::npos ? ownBox_ : counteragentBox_;
    return created_;
  }
  std::string catalogue_, created_, ownBox_, counteragentBox_;
  bench::LoopbackServer server_{[this](const std::string& head) -> const std::string& { return Find(head); }, 64};
};

std::shared_ptr<core::zendra::api::BoxContext> CertificateContext(const std::string& url, const Signer& signer) {
  return bench::CertificateBoxContext(
      url, signer,
      core::zendra::box::MakeBoxFromOrganization(
          fixtures::OrganizationWithBox("aaaaaaaa-0000-0000-0000-000000000000", "2BM-AAA", kBox)),
      core::zendra::api::info::BoxContextInfo::kLocalAdministrator);
}

// The plain loop's post: the message filled by hand, signed, posted through
// one reused handle, the reply parsed.
class PlainPoster {
 public:
  PlainPoster(const std::string& url, const Signer& signer, std::string content)
      : signer_(signer), content_(std::move(content)), url_(url + "/V3/PostMessage") {
    curl_ = curl_easy_init();
    headers_ = curl_slist_append(headers_, "Content-Type: application/x-protobuf");
    headers_ = curl_slist_append(headers_, "Authorization: ZendraAuth znauth_token=bench-token");
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &PlainPoster::Collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply_);
  }
  ~PlainPoster() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(curl_);
  }

  bool Post() {
    events::MessageToPost message;
    message.set_fromboxid(kBox);
    message.set_isdraft(false);
    message.set_isinternal(false);
    message.set_delaysend(false);
    message.set_lockdraft(false);
    message.set_strictdraftvalidation(false);
    message.set_lockmode(events::None);
    auto* document = message.add_documentattachments();
    document->set_typenamedid("Nonformalized");
    document->set_function("default");
    document->set_version("v1");
    auto* signedContent = document->mutable_signedcontent();
    signedContent->set_content(content_);
    signedContent->set_signature(signer_.Sign(content_));
    const std::string body = message.SerializePartialAsString();
    reply_.clear();
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    if (curl_easy_perform(curl_) != CURLE_OK) return false;
    events::Message created;
    return created.ParseFromString(reply_) && created.entities_size() == 1;
  }

 private:
  static size_t Collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
  }

  const Signer& signer_;
  std::string content_;
  std::string url_;
  std::string reply_;
  CURL* curl_ = nullptr;
  curl_slist* headers_ = nullptr;
};

DISPID IdOf(IDispatch* object, const char16_t* name) {
  LPOLESTR names = const_cast<LPOLESTR>(name);
  DISPID id = DISPID_UNKNOWN;
  return object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id) == S_OK ? id : DISPID_UNKNOWN;
}

// One late-bound call of a method without arguments.
bool Call(IDispatch* object, DISPID id, VARIANT* result) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, result, nullptr, nullptr) == S_OK;
}

void BM_PackageSend(benchmark::State& state) {
  Service service;
  Signer signer;
  const std::string content(kContent, 'c');
  const auto file = signer.home / "document.bin";
  std::ofstream(file, std::ios::binary) << content;

  ATL::CComPtr<IBox> box = CBox::Wrap(CertificateContext(service.url(), signer));
  ATL::CComPtr<IPackageSendTask> task;
  ATL::CComPtr<IDocumentToSend> document;
  ATL::CComBSTR type(u"Nonformalized");
  ATL::CComBSTR pathText(file.u16string().c_str());
  if (box->CreatePackageSendTask(&task) != S_OK) return state.SkipWithError("no task");
  if (task->AddDocumentFromFileRaw(type, pathText, &document) !=
      S_OK)
    return state.SkipWithError("no document");
  ATL::CComQIPtr<IDispatch> taskDispatch(task);
  const DISPID send = IdOf(taskDispatch, u"Send");
  {
    ATL::CComVariant warm;
    if (!Call(taskDispatch, send, &warm) || warm.vt != VT_DISPATCH) return state.SkipWithError("warm-up failed");
  }
  PlainPoster plain(service.url(), signer, content);

  // Each iteration times the task's sends and the plain loop's posts in turn.
  bench::SideBySide timing(state);
  for (auto _ : state) {
    timing.Ours([&] {
      for (int i = 0; i < kSends; ++i) {
        ATL::CComVariant package;
        if (!Call(taskDispatch, send, &package) || package.vt != VT_DISPATCH) return state.SkipWithError("Send failed");
      }
    });
    timing.Peer([&] {
      for (int i = 0; i < kSends; ++i)
        if (!plain.Post()) return state.SkipWithError("plain post failed");
    });
    if (state.error_occurred()) break;
  }
}

BENCHMARK(BM_PackageSend)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const int result = bench::RunSideBySide(argc, argv, "PackageSendTask.Send / libcurl + CMS + ParseFromString",
                                          "BM_PackageSend/iterations:3/manual_time");
  curl_global_cleanup();
  return result;
}
