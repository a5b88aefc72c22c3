// SHA-256 of our own and through CryptoAPI against OpenSSL's EVP SHA-256,
// on a short message and on 16 MiB. Compare the times of one size as ratios.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <vector>

#include "crypto/hash.h"
#include "crypto/sha256.h"

namespace {

// Deterministic bytes: byte i is i * 31 + 7 kept to its low eight bits, so i = 9 gives 286, stored
// as 30.
std::vector<std::byte> Message(std::size_t size) {
  std::vector<std::byte> data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::byte>(i * 31 + 7);
  return data;
}

void Sha256Hasher(benchmark::State& state) {
  const auto data = Message(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(core::utils::crypto::SHA256Hasher().Hash(data));
  // Counting the bytes hashed makes the report show throughput for each size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void ComputeHash(benchmark::State& state) {
  const auto data = Message(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(core::utils::crypto::ComputeHash(data.data(), data.size(), 2));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void OpenSslEvp(benchmark::State& state) {
  const auto data = Message(static_cast<std::size_t>(state.range(0)));
  // Holds the 32-byte SHA-256 digest; size receives the length that EVP_Digest writes.
  unsigned char digest[32];
  unsigned int size = 0;
  for (auto _ : state) {
    EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

// Two sizes: 64 bytes, where per-call cost dominates, and 16 << 20 = 16,777,216 bytes, where
// hashing speed dominates.
BENCHMARK(OpenSslEvp)->Arg(64)->Arg(16 << 20);
BENCHMARK(Sha256Hasher)->Arg(64)->Arg(16 << 20);
BENCHMARK(ComputeHash)->Arg(64)->Arg(16 << 20);
BENCHMARK_MAIN();
