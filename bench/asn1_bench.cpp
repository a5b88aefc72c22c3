// Decoding a certificate and a three-certificate CMS signature with the ASN.1
// library, against OpenSSL's d2i_X509 and d2i_CMS_ContentInfo; the summary gives
// each of ours as a ratio of OpenSSL's time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/ratio_reporter.h"
#include "crypto/asn1/pkcs7/signed_data.h"
#include "tests/crypto/asn1/openssl_fixture.h"

namespace {

namespace ossl = openssl_fixture;

// The DER bytes that every benchmark decodes. They are built once and reused.
struct Inputs {
    ossl::Bytes certificate;
    ossl::Bytes signature;
};

const Inputs& inputs() {
    static const Inputs in = [] {
        const ossl::Identity ca = ossl::make_identity(ossl::cert_options("Bench CA", 1));
        ossl::CertOptions leaf_options = ossl::cert_options("Bench signer", 0x123456789);
        leaf_options.policies = true;
        const ossl::Identity leaf = ossl::make_identity(leaf_options, &ca);
        const ossl::Identity other = ossl::make_identity(ossl::cert_options("Bench other", 77), &ca);
        // Raw pointers owned by ca and other, which both live until the lambda returns. The
        // signature then carries these two certificates along with the leaf, three in all.
        std::vector<const X509*> extra{ca.cert.get(), other.cert.get()};
        ossl::SignOptions options;
        options.extra_certificates = &extra;
        Inputs result;
        result.certificate = ossl::der(leaf.cert.get());
        // The leaf signs the text "document"; the leaf's own DER is the input for the certificate
        // benchmarks.
        result.signature = ossl::sign(leaf, "document", options);
        return result;
    }();
    return in;
}

void Asn1Certificate(benchmark::State& state) {
    const auto& der = inputs().certificate;
    for (auto _ : state) {
        // The handler and decoder are made anew in each iteration, just as d2i_X509 allocates a
        // new object each time, so setup is timed on both sides.
        asn1::ValueEventHandler<asn1::pkix::cert::Certificate> handler;
        asn1::pkix::cert::CertificateDecoder decoder(asn1::tags::sequence, &handler);
        decoder.decode(der.data(), der.size());
        // Using a decoded field keeps the decoding from being optimized away.
        benchmark::DoNotOptimize(handler.value.tbs.serialNumber.bytes.data());
    }
}

void OpenSslCertificate(benchmark::State& state) {
    const auto& der = inputs().certificate;
    for (auto _ : state) {
        const unsigned char* p = der.data();
        // d2i_X509 advances p, so p is reset to the start in each iteration. The free is timed
        // with the decode.
        X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
        benchmark::DoNotOptimize(cert);
        X509_free(cert);
    }
}

void Asn1Signature(benchmark::State& state) {
    const auto& der = inputs().signature;
    for (auto _ : state) {
        // There is no handler here; the decoded value is read from decoder.value.
        asn1::pkcs7::SignedDataContentInfoDecoder decoder(asn1::tags::sequence, nullptr);
        decoder.decode(der.data(), der.size());
        benchmark::DoNotOptimize(decoder.value.content->signerInfos.elements.data());
    }
}

void OpenSslSignature(benchmark::State& state) {
    const auto& der = inputs().signature;
    for (auto _ : state) {
        const unsigned char* p = der.data();
        CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size()));
        benchmark::DoNotOptimize(cms);
        CMS_ContentInfo_free(cms);
    }
}

BENCHMARK(Asn1Certificate);
BENCHMARK(OpenSslCertificate);
BENCHMARK(Asn1Signature);
BENCHMARK(OpenSslSignature);

}  // namespace

int main(int argc, char** argv) {
    inputs();  // make the inputs before any timing
    benchmark::Initialize(&argc, argv);
    // Times are taken on the CPU clock.
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each ratio is printed after all runs and pairs the two benchmarks by name.
    reporter.PrintRatio("certificate: asn1 / OpenSSL", "Asn1Certificate", "OpenSslCertificate");
    reporter.PrintRatio("three-certificate signature: asn1 / OpenSSL", "Asn1Signature", "OpenSslSignature");
    benchmark::Shutdown();
    return 0;
}
