/*
 * Checks the CRL decoders against DER lists that the OpenSSL fixture builds and signs. Each test
 * decodes a CertificateList, inspects its TBS fields and re-encodes it with DerEncoder, expecting
 * the fixture's exact octets back. decode_crl drives CertificateListDecoder through a
 * ValueEventHandler and refuses anything short of a complete decode, and issuer() supplies one
 * identity for every list. The tests also cover version-1 lists with their optional parts left
 * out, the time form an entry carries, and how the encoder writes crlExtensions and leaves unset
 * optional fields out.
 */
#include <gtest/gtest.h>

#include "crypto/asn1/pkix/cert/crl.h"
#include "openssl_fixture.h"
#include "test_util.h"

using namespace asn1;
using namespace asn1::pkix;
using namespace asn1::pkix::cert;
using namespace asn1_test;
namespace ossl = openssl_fixture;

namespace {

// Decodes a whole DER list in one call. A status other than Complete throws, so truncated input
// shows up as an error code in callers that use error_code. The consumed check catches trailing
// octets. The finished value is moved out of the handler that received it.
CertificateList decode_crl(const Bytes& der) {
    ValueEventHandler<CertificateList> handler;
    CertificateListDecoder decoder(tags::sequence, &handler);
    const DecodeResult r = decoder.decode(der.data(), der.size());
    if (r.status != DecodeStatus::Complete) throw std::runtime_error("incomplete");
    EXPECT_EQ(r.consumed, der.size());
    return std::move(handler.value);
}

// A function-local static, so the identity is built once on first use and every test signs with
// the same issuer.
const ossl::Identity& issuer() {
    static const ossl::Identity id = ossl::make_identity(ossl::cert_options("CRL issuer", 3));
    return id;
}

}  // namespace

TEST(Asn1Crl, Version2WithEntriesAndExtensions) {
    // Three entries with serials 11, 12 and 13. Only the second is built with the extra flag, and
    // the checks below expect only that entry to carry entry extensions.
    const auto crl = ossl::make_crl(issuer(), true, true, {{11}, {12, true}, {13}}, true);
    const Bytes der = ossl::der(crl.get());
    CertificateList list = decode_crl(der);
    const TBSCertificateRevocationList& tbs = list.tbs;
    ASSERT_TRUE(tbs.version.has_value());
    // A version-2 list stores 1 here, because the encoded version counts from zero; a version-1
    // list omits the field, as the next test shows.
    EXPECT_EQ(tbs.version->to_int64(), 1);
    EXPECT_EQ(tbs.signature.algorithm.to_string(), "1.2.840.10045.4.3.2");
    EXPECT_EQ(tbs.issuer.elements.size(), 3u);
    EXPECT_EQ(tbs.thisUpdate.kind, Time::kind_utc_time);
    ASSERT_TRUE(tbs.nextUpdate.has_value());
    ASSERT_TRUE(tbs.revokedCertificates.has_value());
    const auto& entries = tbs.revokedCertificates->elements;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].userCertificate.to_int64(), 11);
    EXPECT_EQ(entries[1].userCertificate.to_int64(), 12);
    EXPECT_EQ(entries[2].userCertificate.to_int64(), 13);
    EXPECT_FALSE(entries[0].crlEntryExtensions.has_value());
    ASSERT_TRUE(entries[1].crlEntryExtensions.has_value());
    EXPECT_EQ(entries[1].crlEntryExtensions->elements[0].extnID.to_string(), "2.5.29.21");
    EXPECT_FALSE(entries[2].crlEntryExtensions.has_value());
    ASSERT_TRUE(tbs.crlExtensions.has_value());
    EXPECT_EQ(tbs.crlExtensions->elements[0].extnID.to_string(), "2.5.29.20");

    // Byte-for-byte equality with the fixture's DER shows that every field, the optional ones
    // included, survives decoding unchanged.
    EXPECT_EQ(encode<DerEncoder>(list), der);

    // One octet per call gives the same list.
    ValueEventHandler<CertificateList> handler;
    CertificateListDecoder bytewise(tags::sequence, &handler);
    // The return values are ignored because the decoder keeps its state between calls, and
    // completion is checked once afterwards.
    for (size_t i = 0; i < der.size(); ++i) bytewise.decode(&der[i], 1);
    ASSERT_TRUE(bytewise.is_complete());
    EXPECT_EQ(encode<DerEncoder>(handler.value), der);
}

TEST(Asn1Crl, Version1AndOptionalParts) {
    // All flags off and no entries gives a list with no version, nextUpdate, entries or
    // extensions.
    const auto plain = ossl::make_crl(issuer(), false, false, {}, false);
    CertificateList v1 = decode_crl(ossl::der(plain.get()));
    EXPECT_FALSE(v1.tbs.version.has_value());
    EXPECT_FALSE(v1.tbs.nextUpdate.has_value());
    EXPECT_FALSE(v1.tbs.revokedCertificates.has_value());
    EXPECT_FALSE(v1.tbs.crlExtensions.has_value());
    EXPECT_EQ(encode<DerEncoder>(v1), ossl::der(plain.get()));

    const auto extensions_only = ossl::make_crl(issuer(), true, true, {}, true);
    CertificateList v2 = decode_crl(ossl::der(extensions_only.get()));
    EXPECT_FALSE(v2.tbs.revokedCertificates.has_value());
    EXPECT_TRUE(v2.tbs.crlExtensions.has_value());
    EXPECT_EQ(encode<DerEncoder>(v2), ossl::der(extensions_only.get()));

    // Without nextUpdate the time choice meets the entries and finds no alternative.
    const auto no_next_update = ossl::make_crl(issuer(), true, false, {{1}}, false);
    EXPECT_EQ(error_code([&] { decode_crl(ossl::der(no_next_update.get())); }), 10);
}

TEST(Asn1Crl, EntriesKeepTheirTimeForm) {
    const auto crl = ossl::make_crl(issuer(), true, true, {{11}}, false);
    RevokedCertificate entry = decode_crl(ossl::der(crl.get())).tbs.revokedCertificates->elements[0];
    // Kind and tag are both switched, so the encoder has to write the form the entry carries and
    // the decoder has to keep that form on the way back.
    entry.revocationDate.kind = Time::kind_generalized_time;
    entry.revocationDate.tag = tags::generalized_time;
    const Bytes bytes = encode<DerEncoder>(entry);
    RevokedCertificate decoded =
        decode_value<RevokedCertificate, RevokedCertificateDecoder>(tags::sequence, bytes.data(), bytes.size());
    EXPECT_EQ(decoded.revocationDate.tag, tags::generalized_time);
    EXPECT_EQ(decoded.revocationDate.year, entry.revocationDate.year);
    EXPECT_EQ(encode<DerEncoder>(decoded), bytes);

    // Each malformed entry is a SEQUENCE with one element missing or of the wrong type. A missing
    // required element gives code 4, and a non-time value where the date belongs gives code 10.
    struct Case {
        const char* input;
        int code;
    } failures[] = {
        {"30 03 02 01 01", 4},                          // no revocation date
        {"30 06 02 01 01 04 01 41", 10},                // not a time
        {"30 0F 17 0D 32 34 30 31 30 31 30 30 30 30 30 30 5A", 4},  // no serial
    };
    for (const auto& c : failures) {
        const Bytes input = hex(c.input);
        EXPECT_EQ(error_code([&] {
                      decode_value<RevokedCertificate, RevokedCertificateDecoder>(tags::sequence, input.data(),
                                                                                  input.size());
                  }),
                  c.code)
            << c.input;
    }
}

// The TBS is built by hand. The arcs 1.2.3 encode as 2A 03 because the first two arcs combine as
// 40*1+2=42. The empty issuer gives 30 00. The empty crlExtensions is still written inside a
// constructed [0] tag as A0 02 30 00. Version, nextUpdate and revokedCertificates are unset and
// produce no octets, so the total length 0x1B=27 is 6+2+15+4.
TEST(Asn1Crl, EncodingWritesExtensionsExplicitlyAndLeavesAbsentPartsOut) {
    TBSCertificateRevocationList tbs;
    tbs.signature.algorithm.arcs = {1, 2, 3};
    tbs.thisUpdate.kind = Time::kind_utc_time;
    tbs.thisUpdate.tag = tags::utc_time;
    tbs.thisUpdate.year = 2024;
    tbs.thisUpdate.month = 1;
    tbs.thisUpdate.day = 2;
    tbs.crlExtensions.emplace();
    EXPECT_EQ(to_hex(encode<DerEncoder>(tbs)),
              "30 1B 30 04 06 02 2A 03 30 00 17 0D 32 34 30 31 30 32 30 30 30 30 30 30 5A A0 02 30 00");
}
