// Verifying 50 certificates through one box context, each request answered
// after 50 ms, against the ideal of a single delay: one certificate verified
// the same way. The server serves 64 connections at once, so the ratio
// measures the client's fan-out, not the server's.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/box_context_fixture.h"
// The socket headers' macro; the platform's CryptoAPI header names a
// constant so.
#undef CMSG_DATA
#include "core/api/box_context.h"
#include "core/api/certificate_verification.h"
#include "crypto/certificate.h"
#include "zendra/api/proto/certificates/certificates.pb.h"

namespace {

constexpr int kCertificates = 50;
constexpr auto kDelay = std::chrono::milliseconds(50);
constexpr char kBox[] = "11111111-2222-3333-4444-555555555555";

std::string Reply() {
  Zendra::Api::Proto::Certificates::CertificateVerificationResponse response;
  response.set_extraflag1(true);
  response.mutable_verificationtimestamp()->set_ticks(638396640000000000LL);
  return bench::OkReply(response.SerializeAsString());
}

bench::DelayingServer& Server() {
  static bench::DelayingServer server(Reply(), kDelay, 128, 64);
  return server;
}

// A self-signed P-256 certificate, DER.
std::vector<unsigned char> SelfSigned(int serial) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
  X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
  auto* name = X509_get_subject_name(certificate);  // X509_NAME is also a CryptoAPI constant
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("bench"), -1, -1, 0);
  X509_set_issuer_name(certificate, name);
  X509_set_pubkey(certificate, key);
  if (!key || X509_sign(certificate, key, EVP_sha256()) == 0) std::abort();
  unsigned char* der = nullptr;
  const int size = i2d_X509(certificate, &der);
  std::vector<unsigned char> result(der, der + size);
  OPENSSL_free(der);
  X509_free(certificate);
  EVP_PKEY_free(key);
  return result;
}

std::vector<std::shared_ptr<core::utils::crypto::Certificate>> Certificates(int count) {
  std::vector<std::shared_ptr<core::utils::crypto::Certificate>> list;
  for (int i = 0; i < count; ++i) {
    const auto der = SelfSigned(i + 1);
    list.push_back(std::make_shared<core::utils::crypto::Certificate>(der.data(), der.size()));
  }
  return list;
}

void Verify(benchmark::State& state, int count) {
  const auto context = bench::MakeBoxContext(Server().url(), bench::BenchBox(kBox));
  const auto certificates = Certificates(count);
  for (auto _ : state) {
    const auto results = core::zendra::certificate::VerifyCertificates(context, certificates);
    if (static_cast<int>(results.size()) != count) state.SkipWithError("short list");
  }
}

void BM_VerifyOne(benchmark::State& state) { Verify(state, 1); }
void BM_VerifyFifty(benchmark::State& state) { Verify(state, kCertificates); }

BENCHMARK(BM_VerifyOne)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_VerifyFifty)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatio(argc, argv, "50 certificates verified / one (ideal 1.00)",
                             "BM_VerifyFifty/iterations:20/real_time", "BM_VerifyOne/iterations:20/real_time");
}
