/*
 * Signs data with OpenSSL through openssl_fixture and decodes the result with
 * SignedDataContentInfoDecoder. Each test checks the decoded content type, algorithms, signer
 * identifiers, attributes, certificates and CRLs against what was signed. Most cases also require
 * the DER re-encoding to match OpenSSL's octets exactly. Further cases feed streamed BER one byte
 * at a time, cut the input at every length, and compare the error codes of malformed wrappers.
 */
#include <gtest/gtest.h>

#include "crypto/asn1/pkcs7/signed_data.h"
#include "openssl_fixture.h"
#include "test_util.h"

using namespace asn1;
using namespace asn1::pkcs7;
using namespace asn1::pkix;
using namespace asn1_test;
namespace ossl = openssl_fixture;

namespace {

using Signature = ContentInfo<SignedData>;

// Members are initialized in declaration order, so ca exists before the signers it issues.
struct Parties {
    ossl::Identity ca = ossl::make_identity(ossl::cert_options("CMS CA", 1));
    ossl::Identity first = ossl::make_identity(ossl::cert_options("First signer", 0x1234), &ca);
    ossl::Identity second = ossl::make_identity(ossl::cert_options("Second signer", 0x5678), &ca);
};

// Built on first use and shared by every test, so the keys and certificates are generated once per
// run.
const Parties& parties() {
    static const Parties p;
    return p;
}

// Decodes the way a reader does: a top-level decoder without handler, one call.
Signature decode_signature(const Bytes& bytes) {
    // The whole input goes in one call, which must end Complete and consume every byte.
    SignedDataContentInfoDecoder decoder(tags::sequence, nullptr);
    const DecodeResult r = decoder.decode(bytes.data(), bytes.size());
    EXPECT_EQ(r.status, DecodeStatus::Complete);
    EXPECT_EQ(r.consumed, bytes.size());
    return decoder.value;
}

// Returns the first attribute with that OID, or null when the set is absent or holds no match.
const Attribute* find(const Optional<SetOf<Attribute>>& attributes, const std::string& oid) {
    if (!attributes) return nullptr;
    for (const Attribute& a : attributes->elements)
        if (a.attrType.to_string() == oid) return &a;
    return nullptr;
}

// Reads the certificate serial as a long and encodes it as Integer content, for comparison with
// the decoded serial octets.
Bytes serial_of(const ossl::Identity& id) { return Integer(ASN1_INTEGER_get(X509_get0_serialNumber(id.cert.get()))).bytes; }

}  // namespace

TEST(Asn1SignedData, DetachedWithCertificates) {
    // Default options: detached, certificates included, signed attributes on.
    const Bytes der = ossl::sign(parties().first, "document", {});
    Signature signature = decode_signature(der);
    EXPECT_EQ(signature.contentType.to_string(), "1.2.840.113549.1.7.2");
    ASSERT_TRUE(signature.content.has_value());
    const SignedData& sd = *signature.content;
    EXPECT_EQ(sd.version.to_int64(), 1);
    ASSERT_EQ(sd.digestAlgorithms.elements.size(), 1u);
    EXPECT_EQ(sd.digestAlgorithms.elements[0].algorithm.to_string(), "2.16.840.1.101.3.4.2.1");
    // The content type is id-data; because the signature is detached, eContent is absent.
    EXPECT_EQ(sd.encapContentInfo.eContentType.to_string(), "1.2.840.113549.1.7.1");
    EXPECT_FALSE(sd.encapContentInfo.eContent.has_value());
    ASSERT_TRUE(sd.certificates.has_value());
    ASSERT_EQ(sd.certificates->elements.size(), 1u);
    EXPECT_FALSE(sd.crls.has_value());
    ASSERT_EQ(sd.signerInfos.elements.size(), 1u);

    const SignerInfo& signer = sd.signerInfos.elements[0];
    EXPECT_EQ(signer.version.to_int64(), 1);
    EXPECT_EQ(signer.sid.serialNumber.bytes, serial_of(parties().first));
    EXPECT_EQ(signer.sid.serialNumber.to_int64(), sd.certificates->elements[0].tbs.serialNumber.to_int64());
    // Three RDNs: the C, O and CN that the fixture puts in every subject.
    EXPECT_EQ(signer.sid.issuer.elements.size(), 3u);
    EXPECT_EQ(signer.digestAlgorithm.algorithm.to_string(), "2.16.840.1.101.3.4.2.1");
    EXPECT_EQ(signer.signatureAlgorithm.algorithm.to_string(), "1.2.840.10045.4.3.2");
    EXPECT_FALSE(signer.signature.bytes.empty());
    EXPECT_FALSE(signer.unsignedAttrs.has_value());

    const Attribute* signing_time = find(signer.signedAttrs, "1.2.840.113549.1.9.5");
    ASSERT_NE(signing_time, nullptr);
    const Bytes& time_value = signing_time->attrValues.elements.at(0).bytes;
    // The stored value octets are decoded as a Time, with any_tag as the expected tag.
    const Time time = decode_value<Time, TimePairDecoder>(any_tag, time_value.data(), time_value.size());
    EXPECT_GE(time.year, 2024);
    EXPECT_TRUE(time.utc);
    const Attribute* custom = find(signer.signedAttrs, "1.2.643.100.2.1");
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->attrValues.elements.at(0).tag.number, 12u);  // UTF8String
    EXPECT_NE(find(signer.signedAttrs, "1.2.840.113549.1.9.4"), nullptr);  // message digest

    // The certificate inside re-encodes to the bytes OpenSSL made.
    EXPECT_EQ(encode<BerEncoder>(signature.content->certificates->elements[0]), ossl::der(parties().first.cert.get()));
    // Re-encoding the whole signature under DER gives OpenSSL's exact octets.
    EXPECT_EQ(encode<DerEncoder>(signature), der);
}

TEST(Asn1SignedData, EncapsulatedContentAndNoAttributes) {
    ossl::SignOptions options;
    options.detached = false;
    options.signed_attributes = false;
    options.certificates = false;
    // Content embedded, with no signed attributes and no certificates.
    const Bytes der = ossl::sign(parties().first, "inline content", options);
    Signature signature = decode_signature(der);
    const SignedData& sd = *signature.content;
    ASSERT_TRUE(sd.encapContentInfo.eContent.has_value());
    const Bytes& content = sd.encapContentInfo.eContent->bytes;
    EXPECT_EQ(std::string(content.begin(), content.end()), "inline content");
    EXPECT_FALSE(sd.certificates.has_value());
    ASSERT_EQ(sd.signerInfos.elements.size(), 1u);
    const SignerInfo& signer = sd.signerInfos.elements[0];
    EXPECT_FALSE(signer.signedAttrs.has_value());
    EXPECT_EQ(signer.signatureAlgorithm.algorithm.to_string(), "1.2.840.10045.4.3.2");
    EXPECT_EQ(encode<DerEncoder>(signature), der);
}

TEST(Asn1SignedData, CertificatesAndCrlsInOrder) {
    // A v2 CRL with nextUpdate, revoked serials 7 and 8, and a CRL number. The signer's
    // certificate plus the two extra ones make three certificates.
    const auto crl = ossl::make_crl(parties().ca, true, true, {{7}, {8}}, true);
    std::vector<const X509*> extra{parties().second.cert.get(), parties().ca.cert.get()};
    ossl::SignOptions options;
    options.crl = crl.get();
    options.extra_certificates = &extra;
    const Bytes der = ossl::sign(parties().first, "document", options);
    Signature signature = decode_signature(der);
    const SignedData& sd = *signature.content;
    ASSERT_TRUE(sd.certificates.has_value());
    ASSERT_EQ(sd.certificates->elements.size(), 3u);
    ASSERT_TRUE(sd.crls.has_value());
    ASSERT_EQ(sd.crls->elements.size(), 1u);
    EXPECT_EQ(sd.crls->elements[0].tbs.revokedCertificates->elements.size(), 2u);
    EXPECT_EQ(sd.signerInfos.elements.size(), 1u);
    EXPECT_EQ(encode<DerEncoder>(signature), der);

    // CRLs without certificates go to `crls`.
    ossl::SignOptions crl_only;
    crl_only.crl = crl.get();
    crl_only.certificates = false;
    Signature without_certs = decode_signature(ossl::sign(parties().first, "document", crl_only));
    EXPECT_FALSE(without_certs.content->certificates.has_value());
    ASSERT_TRUE(without_certs.content->crls.has_value());
    EXPECT_EQ(without_certs.content->signerInfos.elements.size(), 1u);
}

TEST(Asn1SignedData, TwoSignersWithUnsignedAttributes) {
    ossl::SignOptions options;
    // Both signers carry the certificate-values attribute and the custom attribute with two
    // values.
    options.second_signer = &parties().second;
    options.unsigned_attributes = true;
    const Bytes der = ossl::sign(parties().first, "document", options);
    Signature signature = decode_signature(der);
    const SignedData& sd = *signature.content;
    ASSERT_EQ(sd.signerInfos.elements.size(), 2u);
    // DER sorts the SET OF signers by encoding, so either may come first.
    const bool first_is_first = sd.signerInfos.elements[0].sid.serialNumber.bytes == serial_of(parties().first);
    EXPECT_EQ(sd.signerInfos.elements[first_is_first ? 1 : 0].sid.serialNumber.bytes, serial_of(parties().second));

    for (size_t i = 0; i < 2; ++i) {
        const SignerInfo& signer = sd.signerInfos.elements[i];
        EXPECT_TRUE(signer.signedAttrs.has_value());
        const Attribute* values = find(signer.unsignedAttrs, "1.2.840.113549.1.9.16.2.23");
        ASSERT_NE(values, nullptr);
        const Bytes& list = values->attrValues.elements.at(0).bytes;
        // The certificate-values octets are a SEQUENCE holding one certificate. It is decoded on
        // its own and matched to the signer by serial.
        SequenceOf<cert::Certificate> certificates =
            decode_value<SequenceOf<cert::Certificate>, cert::CertificateSequenceDecoder>(tags::sequence, list.data(),
                                                                                        list.size());
        ASSERT_EQ(certificates.elements.size(), 1u);
        EXPECT_EQ(certificates.elements[0].tbs.serialNumber.to_int64(), signer.sid.serialNumber.to_int64());
        // When signer 0 is the first party, i = 0 maps to first and i = 1 to second; otherwise the
        // mapping is reversed.
        const auto& id = (i == 0) == first_is_first ? parties().first : parties().second;
        EXPECT_EQ(encode<BerEncoder>(certificates.elements[0]), ossl::der(id.cert.get()));

        const Attribute* two_values = find(signer.unsignedAttrs, "1.2.643.100.2.2");
        ASSERT_NE(two_values, nullptr);
        ASSERT_EQ(two_values->attrValues.elements.size(), 2u);
        EXPECT_EQ(to_hex(two_values->attrValues.elements[0].bytes), "02 01 07");
        // 300 = 0x012C needs two content octets.
        EXPECT_EQ(to_hex(two_values->attrValues.elements[1].bytes), "02 02 01 2C");
    }
    EXPECT_EQ(encode<DerEncoder>(signature), der);
}

TEST(Asn1SignedData, StreamedBerMatchesDer) {
    ossl::SignOptions options;
    options.streamed = true;
    options.detached = false;
    // 3000 bytes of embedded content, written with the streaming flag.
    const Bytes ber = ossl::sign(parties().first, std::string(3000, 'x'), options);
    ASSERT_EQ(ber[1], 0x80);  // indefinite length
    Signature whole = decode_signature(ber);
    const SignedData& sd = *whole.content;
    ASSERT_TRUE(sd.encapContentInfo.eContent.has_value());
    EXPECT_EQ(sd.encapContentInfo.eContent->bytes, Bytes(3000, 'x'));
    ASSERT_EQ(sd.signerInfos.elements.size(), 1u);
    EXPECT_TRUE(sd.certificates.has_value());

    // A fresh decoder fed one byte per call must take each byte, end complete, and give the same
    // DER re-encoding as the one-call decode.
    SignedDataContentInfoDecoder bytewise(tags::sequence, nullptr);
    for (size_t i = 0; i < ber.size(); ++i) {
        const DecodeResult r = bytewise.decode(&ber[i], 1);
        EXPECT_EQ(r.consumed, 1u);
    }
    ASSERT_TRUE(bytewise.is_complete());
    EXPECT_EQ(encode<DerEncoder>(bytewise.value), encode<DerEncoder>(whole));
}

TEST(Asn1SignedData, TruncatedInputStaysIncompleteWithoutError) {
    const Bytes der = ossl::sign(parties().first, "document", {});
    // Every cut shorter than the full encoding, zero included, must leave the decoder waiting for
    // more input without throwing.
    for (size_t cut = 0; cut < der.size(); ++cut) {
        SignedDataContentInfoDecoder decoder(tags::sequence, nullptr);
        EXPECT_NO_THROW(decoder.decode(der.data(), cut)) << cut;
        EXPECT_FALSE(decoder.is_complete()) << cut;
    }
}

TEST(Asn1SignedData, MalformedSignatures) {
    auto code_of = [](const Bytes& bytes) {
        return error_code([&] {
            SignedDataContentInfoDecoder decoder(tags::sequence, nullptr);
            decoder.decode(bytes.data(), bytes.size());
        });
    };
    // A SET at the top level instead of a SEQUENCE fails with code 2.
    EXPECT_EQ(code_of(hex("31 03 06 01 2A")), 2);
    EXPECT_EQ(code_of(hex("30 08 06 01 2A 80 03 02 01 01")), 2);        // [0] primitive
    EXPECT_EQ(code_of(hex("30 08 06 01 2A A0 03 04 01 41")), 2);        // content not a SEQUENCE
    // The [0] declares 4 content octets, but the inner SEQUENCE uses only 2, which leaves a NULL
    // inside the wrapper.
    EXPECT_EQ(code_of(hex("30 09 06 01 2A A0 04 30 00 05 00")), 3);     // bytes left in the wrapper
    // Any content type is accepted and the [0] is always read as SignedData.
    Signature odd = decode_signature(hex("30 07 06 01 2A A0 02 30 00"));
    EXPECT_EQ(odd.contentType.to_string(), "1.2");
    EXPECT_TRUE(odd.content.has_value());

    // A signer identified by subject key identifier is not supported.
    const ossl::Identity& id = parties().first;
    ossl::Ptr<BIO> data(BIO_new_mem_buf("document", 8));
    // CMS_USE_KEYID identifies the signer by subject key identifier. Without CMS_PARTIAL, CMS_sign
    // finishes the structure in this one call.
    ossl::Ptr<CMS_ContentInfo> cms(CMS_sign(id.cert.get(), id.key.get(), nullptr, data.get(),
                                            CMS_DETACHED | CMS_BINARY | CMS_USE_KEYID));
    ASSERT_NE(cms, nullptr);
    // Decoding that signer identifier fails with code 4.
    EXPECT_EQ(code_of(ossl::der(cms.get())), 4);
}
