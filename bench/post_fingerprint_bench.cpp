// The fingerprint of a 16 MiB post against OpenSSL's SHA-256 (EVP) of the
// same bytes, both in the same iterations (goal: at most 1.5). Two shapes of
// post: the 16 MiB inside the message (a recipient title's content, hashed
// as the message serializes), and a small message followed by 16 MiB of
// bytes as a piece of its own (a signature's content). The work runs on one
// thread, so the ratios are of the thread's CPU time.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "bench/side_by_side.h"
#include "core/posting/operation_id_keeper.h"
#include "zendra/api/proto/events/posting.pb.h"

namespace {

namespace events = Zendra::Api::Proto::Events;
using core::zendra::posting::PostFingerprint;

constexpr std::size_t kContent = 16 << 20;

const std::string& Content() {
  static const std::string content = [] {
    std::string bytes(kContent, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + i / 4093);
    return bytes;
  }();
  return content;
}

events::MessagePatchToPost Patch(bool withContent) {
  events::MessagePatchToPost patch;
  patch.set_boxid("11111111-2222-3333-4444-555555555555");
  patch.set_messageid("6f1b7a3e-0c2d-4e5f-9a8b-7c6d5e4f3a2b");
  auto* title = patch.add_recipienttitles();
  title->set_parententityid("0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d");
  if (withContent) title->mutable_signedcontent()->set_content(Content());
  return patch;
}

std::span<const std::byte> Bytes(const std::string& text) { return std::as_bytes(std::span(text)); }

// OpenSSL's SHA-256 over the pieces, each framed by its length as the
// fingerprint frames it.
std::string EvpSha256(const std::vector<const std::string*>& pieces) {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
  for (const std::string* piece : pieces) {
    unsigned char frame[8];
    std::uint64_t length = piece->size();
    for (auto& octet : frame) {
      octet = static_cast<unsigned char>(length & 0xFF);
      length >>= 8;
    }
    EVP_DigestUpdate(context, frame, sizeof(frame));
    EVP_DigestUpdate(context, piece->data(), piece->size());
  }
  unsigned char digest[32];
  unsigned int size = 0;
  EVP_DigestFinal_ex(context, digest, &size);
  EVP_MD_CTX_free(context);
  return std::string(reinterpret_cast<const char*>(digest), size);
}

// The 16 MiB content inside the message, or beside it as a piece of its own.
void BM_Fingerprint(benchmark::State& state, bool asPiece) {
  const auto patch = Patch(!asPiece);
  const std::string serialized = patch.SerializePartialAsString();
  std::vector<const std::string*> pieces{&serialized};
  if (asPiece) pieces.push_back(&Content());
  std::int64_t bytes = 0;
  for (const std::string* piece : pieces) bytes += static_cast<std::int64_t>(piece->size());
  bench::SideBySide timing(state, bench::SideBySide::Clock::ThreadCpu);
  for (auto _ : state) {
    timing.Ours([&] {
      PostFingerprint fingerprint;
      fingerprint.Add(patch);
      if (asPiece) fingerprint.Add(Bytes(Content()));
      benchmark::DoNotOptimize(fingerprint.Finish());
    });
    timing.Peer([&] { benchmark::DoNotOptimize(EvpSha256(pieces)); });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

BENCHMARK_CAPTURE(BM_Fingerprint, in_message, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fingerprint, as_piece, true)->UseManualTime()->Unit(benchmark::kMillisecond);

// Both sides must reach the same digest, or the comparison means nothing.
void CheckSameDigests() {
  const auto withContent = Patch(true);
  const auto without = Patch(false);
  PostFingerprint inMessage, asPiece;
  inMessage.Add(withContent);
  asPiece.Add(without);
  asPiece.Add(Bytes(Content()));
  const std::string serialized = withContent.SerializePartialAsString();
  const std::string small = without.SerializePartialAsString();
  if (inMessage.Finish() != EvpSha256({&serialized}) || asPiece.Finish() != EvpSha256({&small, &Content()})) {
    std::fprintf(stderr, "the fingerprint is not the SHA-256 of the post\n");
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  CheckSameDigests();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("fingerprint / EVP SHA-256, 16 MiB in the message", "BM_Fingerprint/in_message/manual_time");
  reporter.PrintRatio("fingerprint / EVP SHA-256, 16 MiB as a piece", "BM_Fingerprint/as_piece/manual_time");
  benchmark::Shutdown();
  return 0;
}
