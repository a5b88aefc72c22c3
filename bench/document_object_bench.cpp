// A document object's DocumentId read late-bound, by a DISPID asked once:
// on a CUcdRevision, whose common members go through the document bridge to
// the one CDocumentBase, against the same read on a class of the one COM
// skeleton that does the same work in its own getter. Prints the ratio
// (goal: at most 1.1).

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "addin/details/com_class_base.h"
#include "addin/details/member_result.h"
#include "addin/typelib/addin_zendra_api.h"
#include "bench/bench_module.h"
#include "bench/box_context_fixture.h"
#include "bench/document_type_fixture.h"
#include "bench/late_bound_get.h"
#include "bench/ratio_reporter.h"
#include "bench/search_result_fixture.h"
#include "core/api/document/document.h"
#include "core/domain/document/document_adapter.h"
#include "core/domain/document_type/document_type.h"
#include "objects/document/document_base.h"
#include "platform/atl/atlbase.h"
#include "zendra/api/proto/documents/types/document_types.pb.h"

namespace {

constexpr char kBoxId[] = "cccccccc-cccc-cccc-cccc-cccccccccccc";
constexpr char kTypeName[] = "UniversalCorrectionDocumentRevision";

// The type with its one title, as the catalogue describes it.
core::zendra::document::description::FlatDocumentTypeInfo TypeInfo() {
  namespace description = core::zendra::document::description;
  Zendra::Api::Proto::Documents::Types::DocumentTypeDescriptionV2 type;
  bench::FillOneTitleType(type, kTypeName, "УКД исправление", "КСЧФДИС", "ucd736");
  auto [name, made] = description::MakeDocumentType(type);
  auto data = std::make_shared<description::FlatDocumentTypeData>();
  data->Id = {name, "КСЧФДИС", "ucd736"};
  data->Type = made;
  data->Function = made->Functions.at("КСЧФДИС");
  data->Version = data->Function->Versions.at("ucd736");
  return description::FlatDocumentTypeInfo(data);
}

std::shared_ptr<core::zendra::document::Document> MakeDocument() {
  Zendra::Api::Proto::Documents::DocumentList list;
  bench::AddSearchResult(list, 1);
  auto& record = *list.mutable_documents(0);
  record.set_typenamedid(kTypeName);
  core::zendra::document::DocumentAdapter adapter(record);
  auto box = bench::BenchBox(kBoxId);
  return std::make_shared<core::zendra::document::Document>(std::move(adapter), TypeInfo(), box, box, box, nullptr,
                                                            nullptr);
}

const std::shared_ptr<core::zendra::api::BoxContext>& Context() {
  // Nothing is sent: the address only has to parse.
  static const auto context = bench::MakeBoxContext("http://127.0.0.1:9", bench::BenchBox(kBoxId));
  return context;
}

// The peer: a class of the one skeleton whose getter does the work of
// DocumentBase.DocumentId (the document taken under a lock, its id as text),
// on the component's type library, through IKeyValue's Key.
class CSkeletonDocument : public ComClassBase<CSkeletonDocument, IKeyValue> {
 public:
  STDMETHOD(get_Key)(BSTR* value) override {
    return addin::details::RunMember<CSkeletonDocument>(u"Skeleton.DocumentId", [&] {
      return addin::details::ReturnText(Document()->GetDocumentId().ToString(), value);
    });
  }
  STDMETHOD(get_Value)(BSTR* value) override { return addin::details::ReturnText("", value); }

  std::shared_ptr<core::zendra::document::Document> document;

 private:
  std::shared_ptr<core::zendra::document::Document> Document() const {
    const std::lock_guard hold(lock);
    return document;
  }
  mutable std::mutex lock;
};

void UcdRevisionDocumentId(benchmark::State& state) {
  ATL::CComPtr<IDocumentBase> object = CDocumentBase::CreateDocumentObject(MakeDocument(), Context());
  bench::LateBoundGet(state, object, u"DocumentId");
}
BENCHMARK(UcdRevisionDocumentId);

void SkeletonDocumentId(benchmark::State& state) {
  auto [itf, object] = CSkeletonDocument::CreateInstance();
  object->document = MakeDocument();
  bench::LateBoundGet(state, itf, u"Key");
}
BENCHMARK(SkeletonDocumentId);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("document DocumentId: CUcdRevision / one-skeleton class", "UcdRevisionDocumentId",
                      "SkeletonDocumentId");
  benchmark::Shutdown();
  return 0;
}
