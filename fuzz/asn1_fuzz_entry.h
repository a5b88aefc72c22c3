#pragma once
// The one entry of the ASN.1 decoder fuzz target, shared with the regression test
// that replays the seed corpus. Every decoder of the library reads the input whole
// and again in two pieces split at a point taken from the input; only the library's
// own exception may come out, and both feeds must end the same way with the same
// value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "crypto/asn1/pkcs7/signed_data.h"
#include "crypto/asn1/pkix/cert/extension_values.h"

namespace asn1_fuzz {

struct Outcome {
    int status = -1;  // -1 threw, else the DecodeStatus of the last call
    uint32_t consumed = 0;
    std::vector<uint8_t> ber;
    std::vector<uint8_t> der;
};

template <class T>
void reencode(T& value, Outcome& outcome) {
    // A structure completed early by an end-of-contents marker may hold default
    // components that cannot be written; that is the library's error, not a fault.
    try {
        asn1::BerEncoder ber;
        asn1::io::BufferedWriter writer;
        value.encode(ber, writer);
        outcome.ber = std::move(writer.buffer);
    } catch (const asn1::Asn1Exception&) {
    }
    try {
        asn1::DerEncoder der;
        asn1::io::BufferedWriter writer;
        value.encode(der, writer);
        outcome.der = std::move(writer.buffer);
    } catch (const asn1::Asn1Exception&) {
    }
}

template <class D>
Outcome run(const asn1::Tag& tag, const uint8_t* data, size_t size, size_t split) {
    Outcome outcome;
    asn1::ValueEventHandler<typename D::value_type> handler;
    D decoder(tag, &handler);
    try {
        asn1::DecodeResult r = decoder.decode(data, split);
        outcome.consumed = r.consumed;
        if (r.status == asn1::DecodeStatus::NeedMore && split < size) {
            r = decoder.decode(data + split, size - split);
            outcome.consumed += r.consumed;
        }
        outcome.status = static_cast<int>(r.status);
    } catch (const asn1::Asn1Exception&) {
        outcome.status = -1;
        return outcome;
    }
    if (outcome.status == static_cast<int>(asn1::DecodeStatus::Complete)) reencode(handler.value, outcome);
    return outcome;
}

template <class D>
void check(const char* name, const asn1::Tag& tag, const uint8_t* data, size_t size, size_t split) {
    const Outcome whole = run<D>(tag, data, size, size);
    const Outcome pieces = run<D>(tag, data, size, split);
    if (whole.status != pieces.status || (whole.status >= 0 && whole.consumed != pieces.consumed) ||
        whole.ber != pieces.ber || whole.der != pieces.der) {
        std::fprintf(stderr, "%s: whole and split (%zu) feeds differ\n", name, split);
        std::abort();
    }
}

inline void run_one(const uint8_t* data, size_t size) {
    using namespace asn1;
    const size_t split = size == 0 ? 0 : (static_cast<size_t>(data[0]) * 7919u) % (size + 1);
    check<pkcs7::SignedDataContentInfoDecoder>("ContentInfo", tags::sequence, data, size, split);
    check<pkix::cert::CertificateSequenceDecoder>("certificate list", tags::sequence, data, size, split);
    check<pkix::cert::CertificateDecoder>("certificate", tags::sequence, data, size, split);
    check<pkix::cert::CertificateListDecoder>("CRL", tags::sequence, data, size, split);
    check<pkix::cert::AuthorityKeyIdentifierDecoder>("authority key identifier", tags::sequence, data, size, split);
    check<pkix::cert::CertificatePoliciesDecoder>("certificate policies", tags::sequence, data, size, split);
    check<TimePairDecoder>("time", any_tag, data, size, split);
    check<SequenceOfDecoder<AnyDecoder, Any>>("sequence of any", tags::sequence, data, size, split);
    check<AnyDecoder>("any", any_tag, data, size, split);
    check<BitStringDecoder>("bit string", tags::bit_string, data, size, split);
    check<OctetStringDecoder>("octet string", tags::octet_string, data, size, split);
}

}  // namespace asn1_fuzz
