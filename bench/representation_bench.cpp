// The representation tree of a 2,000-node schema against pugixml doing the
// nearest plain-XML work: building the tree against parsing the schema,
// Clone against copying a document, ToXml against saving it and FillFromXml
// against loading it.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "bench/ratio_reporter.h"
#include "core/content/representation/schema_reader.h"
#include "core/content/representation/xml_representation.h"

namespace {

namespace xsd = core::zendra::content::representation::xsd;

constexpr int kGroups = 49;
constexpr int kLeavesPerGroup = 40;

// Doc holds 49 groups of 40 leaves: 2,011 nodes with the root.
const std::string& Schema() {
  // Built once, on first call: the Group type holds elements e0 to e39 of type Leaf, and Doc holds
  // elements g0 to g48 of type Group, so the text grows with both constants.
  static const std::string schema = [] {
    std::string text =
        "<?xml version=\"1.0\"?><xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
        "<xs:element name=\"Doc\" type=\"Doc\"/>"
        "<xs:complexType name=\"Leaf\"><xs:sequence><xs:element name=\"x\" type=\"xs:string\"/>"
        "<xs:element name=\"y\" type=\"xs:string\"/></xs:sequence><xs:attribute name=\"a\" use=\"required\"/>"
        "<xs:attribute name=\"b\"/></xs:complexType><xs:complexType name=\"Group\"><xs:sequence>";
    for (int i = 0; i < kLeavesPerGroup; ++i) text += "<xs:element name=\"e" + std::to_string(i) + "\" type=\"Leaf\"/>";
    text += "</xs:sequence></xs:complexType><xs:complexType name=\"Doc\"><xs:sequence>";
    for (int i = 0; i < kGroups; ++i) text += "<xs:element name=\"g" + std::to_string(i) + "\" type=\"Group\"/>";
    return text + "</xs:sequence></xs:complexType></xs:schema>";
  }();
  return schema;
}

// Views the string's bytes without copying, so the span is valid only while the string lives;
// every caller passes one of the function-local statics.
std::span<const std::byte> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

// Parsed from the schema once and kept; each benchmark that needs a blank tree clones it rather
// than parsing again.
const xsd::XmlRepresentationPtr& Empty() {
  static const auto tree = xsd::BuildRepresentationFromXsd(Bytes(Schema()));
  return tree;
}

// Fills a clone, not the shared empty tree, so Empty stays blank for FillTreeFromXml. The first
// child of the clone is descended into, then each of its groups and each leaf of a group. n rises
// once per leaf, after the third value, so one leaf's three values share a number: the first leaf
// gets "attribute 0", "first value 0" and "second value 0", and n becomes 1.
const xsd::XmlRepresentationPtr& Filled() {
  static const auto tree = [] {
    auto filled = Empty()->Clone();
    int n = 0;
    for (const auto& group : filled->GetChildren()[0]->GetChildren()) {
      for (const auto& leaf : group->GetChildren()) {
        leaf->GetAttributes()[0].SetValue("attribute " + std::to_string(n));
        leaf->GetSimpleElements()[0].SetValue("first value " + std::to_string(n));
        leaf->GetSimpleElements()[1].SetValue("second value " + std::to_string(n++));
      }
    }
    return filled;
  }();
  return tree;
}

// The filled tree's own ToXml output, so pugixml copies, saves and loads the same XML that the
// tree writes and reads.
const std::string& Document() {
  static const std::string document = [] {
    const auto bytes = Filled()->ToXml();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }();
  return document;
}

void BuildFromSchema(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(xsd::BuildRepresentationFromXsd(Bytes(Schema())));
}

void PugiParseSchema(benchmark::State& state) {
  for (auto _ : state) {
    pugi::xml_document document;
    // pugixml builds a plain DOM of the schema text, the closest XML-only work to building the
    // representation tree.
    benchmark::DoNotOptimize(document.load_buffer(Schema().data(), Schema().size()));
  }
}

void CloneTree(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Filled()->Clone());
}

void PugiCopyDocument(benchmark::State& state) {
  // Loaded outside the timing loop, so only the copy is timed.
  pugi::xml_document source;
  source.load_buffer(Document().data(), Document().size());
  for (auto _ : state) {
    pugi::xml_document copy;
    copy.reset(source);
    // Reading the copy's first child keeps the copy from being discarded as unused.
    benchmark::DoNotOptimize(copy.first_child());
  }
}

void TreeToXml(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Filled()->ToXml());
}

void PugiSaveDocument(benchmark::State& state) {
  pugi::xml_document source;
  source.load_buffer(Document().data(), Document().size());
  for (auto _ : state) {
    std::ostringstream out;
    source.save(out, "\t", pugi::format_indent, pugi::encoding_auto);
    benchmark::DoNotOptimize(out.str());
  }
}

void FillTreeFromXml(benchmark::State& state) {
  for (auto _ : state) {
    // Every iteration starts from a blank clone, so FillFromXml never fills a tree that is already
    // filled; the clone's time is counted in this benchmark.
    const auto tree = Empty()->Clone();
    xsd::XmlRepresentation::FillFromXml(Bytes(Document()), *tree);
    benchmark::DoNotOptimize(tree);
  }
}

void PugiLoadDocument(benchmark::State& state) {
  for (auto _ : state) {
    pugi::xml_document document;
    benchmark::DoNotOptimize(document.load_buffer(Document().data(), Document().size(), 372));
  }
}

BENCHMARK(BuildFromSchema)->Unit(benchmark::kMicrosecond);
BENCHMARK(PugiParseSchema)->Unit(benchmark::kMicrosecond);
BENCHMARK(CloneTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(PugiCopyDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK(TreeToXml)->Unit(benchmark::kMicrosecond);
BENCHMARK(PugiSaveDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK(FillTreeFromXml)->Unit(benchmark::kMicrosecond);
BENCHMARK(PugiLoadDocument)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Builds the schema, both trees and the document before any benchmark runs. Without it,
  // whichever benchmark touched them first would pay for building them inside its timed loop.
  Document();
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Each ratio divides the first named benchmark's result by the second's: the representation tree
  // over pugixml.
  reporter.PrintRatio("build from schema / pugixml parse of the schema", "BuildFromSchema", "PugiParseSchema");
  reporter.PrintRatio("Clone / pugixml copy of the document", "CloneTree", "PugiCopyDocument");
  reporter.PrintRatio("ToXml / pugixml save of the document", "TreeToXml", "PugiSaveDocument");
  reporter.PrintRatio("FillFromXml / pugixml load of the document", "FillTreeFromXml", "PugiLoadDocument");
  benchmark::Shutdown();
  return 0;
}
