// A letter of 5,000 entities: building its entity trees and running the six
// classifying walks over every tree, against parsing the same bytes with
// ParseFromString. The ratio is printed after the runs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/ratio_reporter.h"
#include "core/domain/message/entities_tree.h"
#include "core/domain/message/entity.h"
#include "core/domain/message/message.h"
#include "zendra/api/proto/events/events.pb.h"

namespace {

namespace events = Zendra::Api::Proto::Events;
using core::zendra::document::message::EntityNodeType;
using core::zendra::message::EntitiesTree;
using core::zendra::message::Entity;

// Bytes builds groups of ten entities while ten more still fit, so 5,000 gives exactly 500
// documents; a count that is not a multiple of ten leaves the remainder unbuilt.
constexpr int kEntities = 5000;

// An empty parent leaves the parent id unset, making the entity a root. The attachment type is set
// only for entity type 1, so callers pass 0 for type 2. Each step of minute adds 600,000,000 to
// the creation ticks, so later entities of a group get later times.
events::Entity* Add(events::Message& message, const std::string& id, const std::string& parent, int entityType,
                    int attachmentType, int minute) {
  events::Entity* entity = message.add_entities();
  entity->set_entitytype(static_cast<events::EntityType>(entityType));
  entity->set_entityid(id);
  if (!parent.empty()) entity->set_parententityid(parent);
  if (entityType == 1) entity->set_attachmenttype(static_cast<events::AttachmentType>(attachmentType));
  entity->set_creationtimeticks(638396640000000000LL + minute * 600000000LL);
  return entity;
}

// Both power-of-attorney entities of a document get the same registration number and issuer.
void FullId(events::Entity* entity) {
  auto* id = entity->mutable_powerofattorneyinfo()->mutable_fullid();
  id->set_registrationnumber("N-1");
  id->set_issuerinn("7700000000");
}

// Documents of ten entities each: a signature, a resolution, a request, a
// denial, a rejection with its signature, an external status and a power of
// attorney with one part. Ids are GUID-sized, as the service sends them.
const std::string& Bytes() {
  // The static lambda builds the bytes once, on first call. main calls Bytes() before the runs, so
  // neither benchmark times the build.
  static const std::string bytes = [] {
    events::Message message;
    message.set_messageid("11111111-1111-1111-1111-111111111111");
    message.set_timestampticks(638396640000000000LL);
    message.set_extraticks3(0);
    message.set_fromboxid("aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa");
    message.set_extratext5("");
    message.set_toboxid("bbbbbbbb-bbbb-bbbb-bbbb-bbbbbbbbbbbb");
    message.set_lockmode(events::None);
    message.set_messagetype(Zendra::Api::Proto::Documents::Letter);
    // id() writes n into both hex fields and then increments it, so ids never repeat. Each group
    // calls it exactly ten times, so at the top of the loop n equals the entities added so far,
    // and minute = n keeps each group's ten minutes apart from the next.
    int n = 0;
    auto id = [&n] {
      char text[40];
      std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", n, n);
      ++n;
      return std::string(text);
    };
    while (n + 10 <= kEntities) {
      const int minute = n;
      const std::string document = id();
      Add(message, document, "", 1, 41, minute)->set_filename("document.xml");
      Add(message, id(), document, 2, 0, minute + 1);
      auto* resolution = Add(message, id(), document, 1, 23, minute + 2)->mutable_resolutioninfo();
      resolution->set_resolutiontype(events::Disapprove);
      resolution->set_author("author");
      auto* request = Add(message, id(), document, 1, 24, minute + 3)->mutable_resolutionrequestinfo();
      request->set_requesttype(events::SignatureRequest);
      request->set_author("author");
      Add(message, id(), document, 1, 25, minute + 4);
      const std::string rejection = id();
      Add(message, rejection, document, 1, 28, minute + 5)->set_filename("rejection.xml");
      Add(message, id(), rejection, 2, 0, minute + 6);
      Add(message, id(), document, 1, 75, minute + 7);
      const std::string attorney = id();
      FullId(Add(message, attorney, document, 1, 77, minute + 8));
      FullId(Add(message, id(), attorney, 1, 78, minute + 9));
    }
    // Serializes without checking that required fields are set.
    return message.SerializePartialAsString();
  }();
  return bytes;
}

// A fresh message in each iteration makes every parse start empty. DoNotOptimize on the result
// keeps the parse from being dropped.
void ParseFromString(benchmark::State& state) {
  const std::string& bytes = Bytes();
  for (auto _ : state) {
    events::Message message;
    benchmark::DoNotOptimize(message.ParseFromString(bytes));
  }
}

// The bytes are parsed once, outside the loop, so each iteration times only building the trees
// from the shared message and the six walks.
void TreeAndWalks(benchmark::State& state) {
  auto parsed = std::make_shared<events::Message>();
  parsed->ParseFromString(Bytes());
  std::shared_ptr<const events::Message> message = parsed;
  std::size_t reported = 0;
  // The callback only counts, so the walks themselves dominate the time. The count is kept alive
  // by DoNotOptimize after the loop.
  const EntitiesTree::Callback count = [&reported](std::shared_ptr<Entity>, EntityNodeType) { ++reported; };
  for (auto _ : state) {
    core::zendra::message::Message built(message);
    for (const auto& tree : built.GetTrees()) {
      tree->ForEachExternalStatus(count);
      tree->ForEachPowerOfAttorney(count);
      tree->ForEachResolutionRequest(count);
      tree->ForEachResolutionRequestDenial(count);
      tree->ForEachFile(count);
      tree->ForEachResolution(count);
    }
  }
  benchmark::DoNotOptimize(reported);
}

BENCHMARK(ParseFromString)->Unit(benchmark::kMicrosecond);
BENCHMARK(TreeAndWalks)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Bytes();
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names must match the registrations at 683 and 684, numerator first.
  reporter.PrintRatio("trees and six walks / ParseFromString", "TreeAndWalks", "ParseFromString");
  benchmark::Shutdown();
  return 0;
}
