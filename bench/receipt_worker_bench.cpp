// One pass of each worker of the receipt generation process over 1,000
// pending receipts (10 pages of 100 documents in 100 messages, half of them
// inbound, half outbound) on a loopback service, against a plain loop that
// makes the same searches, receipt generations, CMS signatures and patch
// posts with one reused libcurl handle and hand-filled protobuf messages.
// Both run in the same iteration on the same service; "ratio" is the
// process's time over the plain loop's, "peak_MiB" the rise of the resident
// set over the run.

#include <benchmark/benchmark.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/pem.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/document_type_fixture.h"
#include "bench/peak_memory.h"
#include "bench/ratio_reporter.h"
#include "core/api/api.h"
#include "core/api/box_context.h"
#include "core/api/unauthorized_context.h"
#include "core/posting/receipt_worker.h"
#include "crypto/certificate.h"
#include "crypto/certificate_storage.h"
#include "document_fixtures.h"
#include "support/cert_fixtures.h"
#include "support/message_fixtures.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"
#include "zendra/api/proto/events/events.pb.h"
#include "zendra/api/proto/events/posting.pb.h"
#include "zendra/api/proto/invoicing/invoicing.pb.h"

// After the platform's headers: the system's socket header then keeps its
// own CMSG_DATA quietly.
#include <curl/curl.h>

#include "bench/bench_signer.h"
#include "bench/loopback_server.h"

namespace {

using bench::Signer;

namespace proto = Zendra::Api::Proto;

// Used both in the requests the plain loop builds and in the box the service serves and the
// context is made from.
constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";
// Per category, 5 pages of 10 messages of 10 documents; over the 2 categories, 2 × 5 × 10 × 10 =
// 1,000 receipts, the count that the plain loop must return.
constexpr int kPagesPerCategory = 5;
constexpr int kMessagesPerPage = 10;
constexpr int kDocumentsPerMessage = 10;
// Find takes any category other than the first as the second.
constexpr const char* kCategories[2] = {"Any.InboundHaveToCreateReceipt", "Any.OutboundHaveToCreateReceipt"};
constexpr char kReceiptXml[] = "<receipt/>";

// "Connection: close" makes the server end each connection after its reply, so even the reused
// libcurl handle connects anew for every request.
std::string OkReply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/x-protobuf\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// Numbers a message (category × 5 + page) × 100 + message, unique while there are fewer than 100
// messages per page: category 1, page 2, message 3 gives 703,
// "00000703-1111-1111-1111-111111111111".
std::string MessageIdOf(int category, int page, int message) {
  char id[48];
  std::snprintf(id, sizeof id, "%08d-1111-1111-1111-111111111111", (category * kPagesPerCategory + page) * 100 + message);
  return id;
}

// Takes the running document count, 0 to 999 across both categories, so every entity id is
// distinct.
std::string EntityIdOf(int document) {
  char id[48];
  std::snprintf(id, sizeof id, "%08d-eeee-eeee-eeee-eeeeeeeeeeee", document);
  return id;
}

// Names a page by its category and index: LastKeyOf(1, 4) is "c1p4", the key that the service
// matches in afterIndexKey.
std::string LastKeyOf(int category, int page) {
  std::string key(1, 'c');
  key += std::to_string(category);
  key += 'p';
  key += std::to_string(page);
  return key;
}

// An inbound UTD that owes its receipt, with every field the wire requires.
proto::Documents::Document Owing(const std::string& messageId, const std::string& entityId) {
  auto record = document_fixtures::Record(messageId, entityId, 1);
  // Setting a field, even to its default or to its own current value, marks it present, so it is
  // serialized.
  record.set_extranumber4(0);
  record.set_workflowid(0);
  record.set_title("");
  record.mutable_recipientreceiptmetadata()->set_receiptstatus(proto::Documents::HaveToCreateReceipt);
  auto* confirmation = record.mutable_confirmationmetadata();
  confirmation->set_receiptstatus(confirmation->receiptstatus());
  confirmation->set_datetimeticks(0);
  record.set_recipientresponsestatus(record.recipientresponsestatus());
  auto* amendment = record.mutable_amendmentrequestmetadata();
  amendment->set_amendmentflags(0);
  amendment->set_receiptstatus(amendment->receiptstatus());
  record.set_lockmode(record.lockmode());
  record.mutable_senderreceiptmetadata()->set_receiptstatus(record.senderreceiptmetadata().receiptstatus());
  // Creating the empty primary status makes the submessage present on the wire.
  record.mutable_docflowstatus()->mutable_primarystatus();
  return record;
}

// The body of the GetBox reply: the organization with the bench box and kBox as the box id.
std::string ServedBox() {
  proto::Box box;
  *box.mutable_organization() =
      fixtures::OrganizationWithBox("aaaaaaaa-0000-0000-0000-000000000000", "2BM-AAA", nullptr);
  box.set_boxid(kBox);
  box.set_extratext2("");
  box.set_extratext6("");
  return box.SerializeAsString();
}

// The service: pages of the two categories by their last index key, the
// messages behind them, receipt generation and patches. Every route is a
// reply made beforehand; the passes that ended are counted.
class Service {
 public:
  // Every reply is serialized here, once, so serving a request costs only a route match and a
  // lookup.
  Service() {
    proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
    bench::FillOneTitleType(*catalogue.add_documenttypes(), "UniversalTransferDocument", "УПД", "СЧФДОП", "utd970");
    catalogue_ = OkReply(catalogue.SerializeAsString());
    box_ = OkReply(ServedBox());
    generated_ = OkReply(kReceiptXml);
    proto::Documents::DocumentList none;
    none.set_totalcount(0);
    empty_ = OkReply(none.SerializeAsString());
    // The entity counter runs across both categories and all pages, which keeps the entity ids
    // unique.
    int entity = 0;
    for (int category = 0; category < 2; ++category) {
      for (int page = 0; page < kPagesPerCategory; ++page) {
        proto::Documents::DocumentList list;
        for (int message = 0; message < kMessagesPerPage; ++message) {
          const auto messageId = MessageIdOf(category, page, message);
          fixtures::MessageBuilder letter;
          letter.Proto().set_messageid(messageId);
          for (int document = 0; document < kDocumentsPerMessage; ++document) {
            const auto entityId = EntityIdOf(entity++);
            auto record = Owing(messageId, entityId);
            auto& added = letter.AddEntity(fixtures::Attachment(entityId, "", 41, fixtures::Minute(document + 1)));
            *added.mutable_documentinfo() = record;
            // Set after the copy into the message, so only the list's entry carries an index key.
            record.set_indexkey(entityId);
            *list.add_documents() = record;
          }
          messages_[messageId] = OkReply(letter.Build()->SerializeAsString());
        }
        // The page's last entry gets the page's key in place of its entity id, so the client's
        // next afterIndexKey names this page: after "c0p1" the service returns page 2.
        list.mutable_documents(list.documents_size() - 1)->set_indexkey(LastKeyOf(category, page));
        list.set_totalcount(list.documents_size());
        pages_[category].push_back(OkReply(list.SerializeAsString()));
      }
    }
  }

  std::string url() const { return server_.url(); }
  int passesEnded() const { return ended_; }
  std::set<std::string> unknown() const {
    std::lock_guard guard(lock_);
    return unknown_;
  }

 private:
  // The value of key= up to the next '&' or the space before the HTTP version, or the rest of the
  // line when neither follows; empty when the key is absent.
  static std::string Query(const std::string& line, const std::string& key) {
    const auto at = line.find(key + "=");
    if (at == std::string::npos) return {};
    const auto from = at + key.size() + 1;
    return line.substr(from, line.find_first_of("& ", from) - from);
  }

  // Routes on the request line alone. GetDocuments with no afterIndexKey gets page 0, and with
  // page p's key (p < 4) gets page p + 1. Any other key, such as "c0p4", ends that category's
  // pass: it is counted and answered with an empty list.
  const std::string& Find(const std::string& head) {
    const std::string line = head.substr(0, head.find("\r\n"));
    if (line.rfind("GET /V3/GetDocuments", 0) == 0) {
      const int category = Query(line, "filterCategory") == kCategories[0] ? 0 : 1;
      const auto after = Query(line, "afterIndexKey");
      if (after.empty()) return pages_[category][0];
      for (int page = 0; page + 1 < kPagesPerCategory; ++page)
        if (after == LastKeyOf(category, page)) return pages_[category][page + 1];
      ++ended_;
      return empty_;
    }
    if (line.rfind("POST /V2/GenerateReceiptXml", 0) == 0) return generated_;
    if (line.rfind("POST /V3/PostMessagePatch", 0) == 0) return ok_;
    // A message id with no prepared reply falls through the remaining routes and ends up recorded
    // as unknown.
    if (line.rfind("GET /V5/GetMessage", 0) == 0) {
      const auto found = messages_.find(Query(line, "messageId"));
      if (found != messages_.end()) return found->second;
    }
    if (line.rfind("GET /V2/GetDocumentTypes", 0) == 0) return catalogue_;
    if (line.rfind("GET /GetBox", 0) == 0) return box_;
    // The set is read from the benchmark thread through unknown(), so both sides hold lock_; the
    // query is cut off so that one route is recorded once.
    std::lock_guard guard(lock_);
    unknown_.insert(line.substr(0, line.find('?')));
    return ok_;
  }

  std::vector<std::string> pages_[2];
  std::map<std::string, std::string> messages_;
  std::string catalogue_, box_, generated_, empty_, ok_ = OkReply("");
  // Atomic, because the benchmark thread polls it while requests are being answered.
  std::atomic<int> ended_{0};
  mutable std::mutex lock_;
  std::set<std::string> unknown_;
  // Declared last, so it is destroyed first, and its handler never reaches replies that are
  // already gone.
  bench::LoopbackServer server_{[this](const std::string& head) -> const std::string& { return Find(head); }, 128,
                                16};
};

// The context the process runs in: signing with the bench signer, as a local employee, on the box
// made from the organization with kBox.
std::shared_ptr<core::zendra::api::BoxContext> CertificateContext(const std::string& url, const Signer& signer) {
  return bench::CertificateBoxContext(
      url, signer,
      core::zendra::box::MakeBoxFromOrganization(
          fixtures::OrganizationWithBox("aaaaaaaa-0000-0000-0000-000000000000", "2BM-AAA", kBox)),
      core::zendra::api::info::BoxContextInfo::kLocalEmployee);
}

// The plain loop: each category's pages in turn, each message's receipts
// generated one by one, signed and posted as one patch.
class PlainLoop {
 public:
  // One handle for the whole benchmark, with its headers, proxy setting and reply buffer set once;
  // Get and Post change only the URL and the method.
  PlainLoop(std::string url, const Signer& signer) : url_(std::move(url)), signer_(signer) {
    curl_ = curl_easy_init();
    headers_ = curl_slist_append(headers_, "Content-Type: application/x-protobuf");
    headers_ = curl_slist_append(headers_, "Authorization: ZendraAuth znauth_token=bench-token");
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &PlainLoop::Collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply_);
  }
  ~PlainLoop() {
    curl_slist_free_all(headers_);
    curl_easy_cleanup(curl_);
  }

  // The number of receipts posted, or -1 on a failure.
  int Run() {
    int receipts = 0;
    // Walks a category until an empty page, following each page's last index key, as the service
    // expects.
    for (const char* category : kCategories) {
      std::string after;
      for (;;) {
        std::string target = url_ + "/V3/GetDocuments?boxId=" + kBox + "&filterCategory=" + category +
                             "&sortDirection=Descending";
        if (!after.empty()) target += "&afterIndexKey=" + after;
        if (!Get(target)) return -1;
        proto::Documents::DocumentList page;
        if (!page.ParseFromString(reply_)) return -1;
        if (page.documents_size() == 0) break;
        after = page.documents(page.documents_size() - 1).indexkey();
        // std::map groups the page's entities by message, so each message gets one patch with its
        // 10 receipts.
        std::map<std::string, std::vector<std::string>> byMessage;
        for (const auto& document : page.documents()) byMessage[document.messageid()].push_back(document.entityid());
        for (const auto& [messageId, entities] : byMessage) {
          proto::Events::MessagePatchToPost patch;
          patch.set_boxid(kBox);
          patch.set_messageid(messageId);
          for (const auto& entityId : entities) {
            proto::Invoicing::ReceiptGenerationRequestV2 request;
            request.set_messageid(messageId);
            request.set_attachmentid(entityId);
            request.set_signerxml("<signer/>");
            if (!Post(url_ + "/V2/GenerateReceiptXml?boxId=" + kBox, request.SerializeAsString())) return -1;
            auto* receipt = patch.add_receipts();
            receipt->set_parententityid(entityId);
            // After the Post, reply_ holds the generated receipt XML; it becomes the receipt's
            // content and is signed as is.
            receipt->mutable_signedcontent()->set_content(reply_);
            receipt->mutable_signedcontent()->set_signature(signer_.Sign(reply_));
            ++receipts;
          }
          // The partial serialization skips the check that required fields are set.
          if (!Post(url_ + "/V3/PostMessagePatch", patch.SerializePartialAsString())) return -1;
        }
      }
    }
    return receipts;
  }

 private:
  // Appends each chunk to the reply; returning the whole size tells libcurl that all of it was
  // taken.
  static size_t Collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
  }
  bool Get(const std::string& target) {
    reply_.clear();
    curl_easy_setopt(curl_, CURLOPT_URL, target.c_str());
    // Needed because the same handle was last used to POST: without it, the GET would go out as a
    // POST again.
    curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
    return curl_easy_perform(curl_) == CURLE_OK;
  }
  bool Post(const std::string& target, const std::string& body) {
    reply_.clear();
    curl_easy_setopt(curl_, CURLOPT_URL, target.c_str());
    // libcurl does not copy POSTFIELDS, so body must live until curl_easy_perform returns, which
    // it does here.
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    return curl_easy_perform(curl_) == CURLE_OK;
  }

  std::string url_;
  const Signer& signer_;
  std::string reply_;
  CURL* curl_ = nullptr;
  curl_slist* headers_ = nullptr;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_ReceiptWorkerPass(benchmark::State& state) {
  Service service;
  Signer signer;
  PlainLoop plain(service.url(), signer);
  // Taken after the service, signer and plain loop exist, so the rise covers both sides' passes.
  const bench::PeakMemory peak;
  double seconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      // The count before the pass: the pass is over once both categories have hit an empty page,
      // two more endings.
      const int ended = service.passesEnded();
      core::zendra::patch::ReceiptGenerationProcess process(CertificateContext(service.url(), signer));
      process.Start(nullptr);
      // Polls every 200 µs, and gives up after 600 s measured from the start of the iteration.
      while (service.passesEnded() < ended + 2) {
        if (Seconds(start) > 600) return state.SkipWithError("the passes did not end");
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      // Only the first error's message is reported.
      if (!process.GetErrors().empty())
        return state.SkipWithError(("the process failed: " + process.GetErrors().begin()->second).c_str());
    }
    // Read after the block closes, so the process's destruction counts toward its time.
    const double took = Seconds(start);
    seconds += took;
    // With manual time, the reported time per iteration is the process's alone; the plain loop is
    // timed only for the ratio.
    state.SetIterationTime(took);
    start = std::chrono::steady_clock::now();
    // The plain loop must post all 2 × 5 × 10 × 10 = 1,000 receipts, or the ratio would compare
    // unequal work.
    if (plain.Run() != 2 * kPagesPerCategory * kMessagesPerPage * kDocumentsPerMessage)
      return state.SkipWithError("the plain loop failed");
    plainSeconds += Seconds(start);
  }
  for (const auto& line : service.unknown()) std::fprintf(stderr, "unrouted: %s\n", line.c_str());
  // A ratio of the totals over all iterations, not an average of the per-iteration ratios.
  state.counters["ratio"] = seconds / plainSeconds;
  state.counters["peak_MiB"] = peak.RiseMiB();
}

BENCHMARK(BM_ReceiptWorkerPass)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  // Initialized before any handle is made and cleaned up after every benchmark has ended.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
