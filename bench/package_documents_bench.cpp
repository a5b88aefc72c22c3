// A document's packet of 10,000 documents in 100 pages of 100 from a
// loopback server that answers each page by the AfterIndexKey of its
// request: GetPackageDocuments called late-bound on a document object, then
// every item's DocumentId read late-bound, against a plain peer that sends
// the same 100 page requests on one reused libcurl handle and parses each
// reply with ParseFromArray. Both are timed in the same iterations; the
// "ratio" counter (and the printed ratio) is ours over the peer's, and
// "peak_MiB" the rise of the resident set over the run.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/box_context_fixture.h"
#include "bench/document_type_fixture.h"
#include "bench/loopback_server.h"
#include "bench/peak_memory.h"
#include "bench/side_by_side.h"
#include "core/api/box_operations.h"
#include "core/api/document/document.h"
#include "objects/document/document_base.h"
#include "platform/atl/atlbase.h"
#include "zendra/api/proto/common.pb.h"
#include "zendra/api/proto/docflow/docflow.pb.h"
#include "zendra/api/proto/documents/document.pb.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace {

namespace proto = Zendra::Api::Proto;

// Measures reading every document of one packet through the late-bound document object, against a
// plain libcurl loop over the same pages. PacketServer prebuilds 100 serialized pages plus a type
// catalogue and two boxes. Route picks a reply from the request line and, for page requests, from
// the protobuf body's AfterIndexKey. Each page names the next in nextindexkey, "k1" through "k99",
// and the last names none, so both readers stop after 100 requests. BM_PackageDocuments alternates
// ReadPacket and PlainLibcurl::Read through SideBySide, while BM_PlainLibcurlPages runs the peer
// alone for its memory rise.
constexpr int kDocuments = 10000;
constexpr int kPage = 100;
constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";
constexpr char kOtherBox[] = "dddddddd-dddd-dddd-dddd-dddddddddddd";
constexpr char kPacket[] = "77777777-0000-0000-0000-000000000000";
// Route matches this prefix in the request line, and the peer appends kBox to it to form its URL.
constexpr char kPath[] = "/V3/GetDocflowsByPacketId?boxId=";

// Builds a 36-character id, e.g. Guid(5, 'e') gives "00000005-0000-0000-0000-e00000000005"; the
// 37-byte buffer leaves room for the terminator, and n below 10,000 fits both zero-padded fields.
std::string Guid(int n, char tail) {
  char text[37];
  std::snprintf(text, sizeof text, "%08d-0000-0000-0000-%c%011d", n, tail, n);
  return text;
}

// A UTD of the packet, inbound from the other box, with every field the
// wire requires.
void AddDocument(proto::Docflow::GetDocflowsByPacketIdResponseV3& page, int n) {
  auto* fetched = page.add_documents();
  fetched->set_extratext2("");
  auto* document = fetched->mutable_document();
  // Message ids use n / 10, so every ten consecutive documents share one, while entity ids stay
  // unique per document.
  document->mutable_documentid()->set_messageid(Guid(n / 10, 'a'));
  document->mutable_documentid()->set_entityid(Guid(n, 'e'));
  document->mutable_lastevent()->set_eventid("event");
  document->mutable_lastevent()->mutable_timestamp()->set_ticks(638396640000000000);
  auto* info = document->mutable_documentinfo();
  info->mutable_fullversion()->set_typenamedid("UniversalTransferDocument");
  info->mutable_fullversion()->set_function("СЧФДОП");
  info->mutable_fullversion()->set_version("utd970");
  info->set_messagetype(proto::Documents::Letter);
  info->set_workflowid(0);
  info->mutable_documentparticipants()->mutable_sender()->set_boxid(kOtherBox);
  info->mutable_documentparticipants()->mutable_recipient()->set_boxid(kBox);
  info->mutable_documentparticipants()->set_extraflag4(false);
  info->set_documentdirection(proto::Documents::Inbound);
  info->set_extratext6("");
  // Calling a mutable_ accessor without setting anything still marks the submessage present, which
  // is how the empty links, attachment and status get onto the wire.
  info->mutable_documentlinks();
  info->mutable_packetinfo()->set_lockmode(proto::Events::None);
  info->mutable_packetinfo()->set_packetid(kPacket);
  info->set_isread(false);
  info->set_isdeleted(false);
  info->set_extraflag14(false);
  auto* title = document->mutable_docflow()->mutable_sendertitle();
  title->set_isfinished(false);
  title->mutable_attachment()->mutable_attachment();
  title->mutable_attachment()->set_contenttypeid("");
  title->set_sendersignaturestatus(static_cast<proto::Documents::SenderSignatureStatus>(1));
  document->mutable_docflow()->mutable_docflowstatus()->mutable_primarystatus();
}

std::string PageBody(int index) {
  proto::Docflow::GetDocflowsByPacketIdResponseV3 page;
  // Page index holds documents index × 100 through index × 100 + 99, e.g. page 3 holds 300 to 399.
  for (int n = index * kPage; n < (index + 1) * kPage; ++n) AddDocument(page, n);
  // Every page but the last, index 99, points to the next as "k" plus its index; Route strips the
  // "k" to find it.
  if (index + 1 < kDocuments / kPage) page.set_nextindexkey(std::string(1, 'k').append(std::to_string(index + 1)));
  // An incomplete page aborts the process when the server is first built, before any result is
  // recorded.
  if (!page.IsInitialized()) std::abort();
  return page.SerializeAsString();
}

std::string Catalogue() {
  proto::Documents::Types::DocumentTypeDescriptionV2 type;
  bench::FillOneTitleType(type, "UniversalTransferDocument", "УПД", "СЧФДОП", "utd970");
  proto::Documents::Types::GetDocumentTypesResponseV2 catalogue;
  *catalogue.add_documenttypes() = type;
  return catalogue.SerializeAsString();
}

std::string BoxBody(const std::string& id) {
  proto::Box box;
  box.set_boxid(id);
  box.set_extratext2("");
  box.set_extratext6("");
  auto* organization = box.mutable_organization();
  // The org id reuses the last 12 characters of the box id, so the two boxes get distinct
  // organizations.
  organization->set_orgid("0000000a-0000-0000-0000-" + id.substr(24));
  organization->set_inn("7700000002");
  organization->set_shortname("Other");
  organization->set_counteragentscope(proto::AllOrganizations);
  organization->set_fnsparticipantid("2BM-OTHER");
  organization->set_isroaming(false);
  return box.SerializeAsString();
}

// Answers the packet's pages by the request body's AfterIndexKey, the type
// catalogue and the two boxes, each by its id.
class PacketServer {
 public:
  // Every reply is serialized once up front; Route hands out references to them, so no request
  // builds a reply.
  PacketServer() {
    for (int index = 0; index < kDocuments / kPage; ++index) pages_.push_back(bench::OkReply(PageBody(index)));
    catalogue_ = bench::OkReply(Catalogue());
    boxes_[kBox] = bench::OkReply(BoxBody(kBox));
    boxes_[kOtherBox] = bench::OkReply(BoxBody(kOtherBox));
    missing_ = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  }

  std::string url() const { return server_.url(); }

 private:
  // Only the request line is searched for the route; page requests also have their protobuf body
  // parsed, and an unparsable body, a key past the last page or an unknown box gets the 404.
  const std::string& Route(const std::string& request) const {
    const std::string line = request.substr(0, request.find("\r\n"));
    if (line.find(" /V2/GetDocumentTypes") != std::string::npos) return catalogue_;
    if (line.find(" /GetBox?") != std::string::npos) {
      for (const auto& [id, reply] : boxes_)
        if (line.find("boxId=" + id) != std::string::npos) return reply;
      return missing_;
    }
    if (line.find(std::string(" ") + kPath) == std::string::npos) return missing_;
    proto::Docflow::GetDocflowsByPacketIdRequest asked;
    const std::size_t body = request.find("\r\n\r\n") + 4;
    if (!asked.ParseFromArray(request.data() + body, static_cast<int>(request.size() - body))) return missing_;
    const std::string& key = asked.afterindexkey();
    // Skips the leading "k" and reads the number: "k42" gives page 42, and an empty key, as in the
    // first request, gives page 0.
    const std::size_t index = key.empty() ? 0 : std::strtoul(key.c_str() + 1, nullptr, 10);
    return index < pages_.size() ? pages_[index] : missing_;
  }

  std::vector<std::string> pages_;
  std::map<std::string, std::string> boxes_;
  std::string catalogue_, missing_;
  // Last: it answers from the replies above until it is gone.
  bench::LoopbackServer server_{[this](const std::string& request) -> const std::string& { return Route(request); },
                                64};
};

PacketServer& Server() {
  static PacketServer server;
  return server;
}

// The plain peer: the same 100 requests with the same headers on one easy
// handle, each reply parsed from its buffer.
class PlainLibcurl {
 public:
  // The URL is kPath with the owner box appended, so Route treats every request as a page request.
  PlainLibcurl() : url_(Server().url() + kPath + kBox), curl_(curl_easy_init()) {
    headers_ = curl_slist_append(headers_, "Content-Type: application/x-protobuf");
    headers_ = curl_slist_append(headers_, ("User-Agent: " + core::utils::http_transport::MakeUserAgent("")).c_str());
    headers_ = curl_slist_append(
        headers_, "Authorization: ZendraAuth znauth_api_client_id=bench-client,znauth_token=bench-token");
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(
        curl_, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
          static_cast<std::string*>(user)->append(data, size * count);
          return size * count;
        });
  }
  // The handle is cleaned up before the header list it refers to is freed.
  ~PlainLibcurl() {
    curl_easy_cleanup(curl_);
    curl_slist_free_all(headers_);
  }

  // The documents read, 0 on failure.
  int Read() {
    // Sums documents over the pages; a failed transfer or unparsable reply returns 0 at once, so a
    // partial count is never returned.
    int documents = 0;
    proto::Docflow::GetDocflowsByPacketIdRequest request;
    request.set_packetid(kPacket);
    for (;;) {
      // Reserialized on each pass because AfterIndexKey changes; the first request carries only
      // the packet id, which Route answers with page 0.
      const std::string sent = request.SerializeAsString();
      std::string body;
      // libcurl does not copy POSTFIELDS, so sent must outlive the perform call in this same pass.
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, sent.data());
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(sent.size()));
      curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body);
      if (curl_easy_perform(curl_) != CURLE_OK) return 0;
      proto::Docflow::GetDocflowsByPacketIdResponseV3 page;
      if (!page.ParseFromArray(body.data(), static_cast<int>(body.size()))) return 0;
      // Keeps the parsed page from being optimized away, since only its count is used.
      benchmark::DoNotOptimize(page);
      documents += page.documents_size();
      if (page.nextindexkey().empty()) break;
      // Each reply's next key becomes the next request's AfterIndexKey: "k1" after page 0, and so
      // on up to "k99".
      request.set_afterindexkey(page.nextindexkey());
    }
    return documents;
  }

 private:
  std::string url_;
  CURL* curl_;
  curl_slist* headers_ = nullptr;
};

// A document of the packet, as the host holds it before asking for the rest.
ATL::CComPtr<IDocumentBase> SourceDocument(const std::shared_ptr<core::zendra::api::BoxContext>& context) {
  proto::Documents::Document record;
  record.set_messageid(Guid(0, 'a'));
  record.set_entityid(Guid(0, 'e'));
  record.set_typenamedid("UniversalTransferDocument");
  record.set_documentfunction("СЧФДОП");
  record.set_version("utd970");
  record.set_packetid(kPacket);
  std::shared_ptr<core::zendra::document::Document> document =
      core::zendra::api::BoxOperations(context).MakeDocument(record);
  // The COM object wraps a core document built from the record of the packet's first document,
  // Guid(0, ...).
  return CDocumentBase::CreateDocumentObject(document, context);
}

// The HRESULT of GetIDsOfNames is not checked, so an unknown name leaves DISPID_UNKNOWN.
DISPID IdOf(IDispatch* object, const char16_t* member) {
  LPOLESTR name = const_cast<LPOLESTR>(member);
  DISPID id = DISPID_UNKNOWN;
  object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
  return id;
}

// GetPackageDocuments(), then every item's DocumentId, late-bound; the
// number of ids read.
int ReadPacket(IDispatch* document) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  ATL::CComVariant listed;
  // A failed call, or a result that is not a dispatch object, counts as zero ids read.
  if (document->Invoke(IdOf(document, u"GetPackageDocuments"), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none,
                       &listed, nullptr, nullptr) != S_OK ||
      listed.vt != VT_DISPATCH)
    return 0;
  // Not AddRef'd: the pointer stays valid because listed holds the collection until the function
  // returns.
  IDispatch* collection = listed.pdispVal;
  ATL::CComVariant count;
  collection->Invoke(IdOf(collection, u"Count"), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &count,
                     nullptr, nullptr);
  // Looked up once for the collection and reused for every zero-based index.
  const DISPID getItem = IdOf(collection, u"GetItem");
  DISPID documentId = DISPID_UNKNOWN;
  int read = 0;
  for (int index = 0; index < count.intVal; ++index) {
    ATL::CComVariant argument(index);
    DISPPARAMS args{&argument, nullptr, 1, 0};
    ATL::CComVariant item;
    if (collection->Invoke(getItem, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &args, &item, nullptr, nullptr) !=
            S_OK ||
        item.vt != VT_DISPATCH)
      return 0;
    // The DocumentId DISPID is resolved on the first item and reused for all the others.
    if (documentId == DISPID_UNKNOWN) documentId = IdOf(item.pdispVal, u"DocumentId");
    ATL::CComVariant id;
    item.pdispVal->Invoke(documentId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &id, nullptr,
                          nullptr);
    // An id counts only when it comes back as a BSTR of exactly 72 characters, so an empty or
    // differently sized id lowers the total and fails the check against kDocuments.
    if (id.vt == VT_BSTR && SysStringLen(id.bstrVal) == 72) ++read;
  }
  return read;
}

// The peer alone, for its peak memory.
void BM_PlainLibcurlPages(benchmark::State& state) {
  PlainLibcurl peer;
  bench::PeakMemory peak;
  for (auto _ : state)
    if (peer.Read() != kDocuments) state.SkipWithError("short packet");
  state.counters["peak_MiB"] = peak.RiseMiB();
}

// Each iteration times one read through the document object and one of the
// peer, so that the ratio compares runs under the same load.
void BM_PackageDocuments(benchmark::State& state) {
  // The context points at the same loopback server as the peer and uses kBox as its box.
  const auto context = bench::MakeBoxContext(Server().url(), bench::BenchBox(kBox));
  const ATL::CComPtr<IDocumentBase> document = SourceDocument(context);
  PlainLibcurl peer;
  bench::PeakMemory peak;
  {
    bench::SideBySide timing(state);
    for (auto _ : state) {
      timing.Ours([&] {
        if (ReadPacket(document) != kDocuments) state.SkipWithError("short packet");
      });
      timing.Peer([&] {
        if (peer.Read() != kDocuments) state.SkipWithError("short packet");
      });
    }
  }
  state.counters["peak_MiB"] = peak.RiseMiB();
}

BENCHMARK(BM_PlainLibcurlPages)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PackageDocuments)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  // The name must match the manual-time benchmark as the library prints it, suffixes included.
  return bench::RunSideBySide(argc, argv, "GetPackageDocuments + DocumentId / libcurl + ParseFromArray",
                              "BM_PackageDocuments/iterations:10/manual_time");
}
