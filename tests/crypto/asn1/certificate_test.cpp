/*
 * Tests the ASN.1 certificate types by decoding DER and checking the values and the re-encoding
 * against OpenSSL's view of the same certificates. Inputs come from OpenSSL-built identities, from
 * a CA and leaf issued once per suite, from hex literals for extension values, and from
 * TBSCertificate encodings that craft_tbs assembles out of a decoded certificate's own components.
 * decode_certificate is the common path for whole certificates: it decodes once in full and once
 * an octet at a time and requires both results to encode alike, so those tests also cover
 * resumable decoding. Malformed inputs are judged by the code error_code reports.
 */
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/objects.h>

#include "crypto/asn1/pkix/cert/certificate.h"
#include "crypto/asn1/pkix/cert/extension_values.h"
#include "openssl_fixture.h"
#include "test_util.h"

using namespace asn1;
using namespace asn1::pkix;
using namespace asn1::pkix::cert;
using namespace asn1_test;
namespace ossl = openssl_fixture;

namespace {

// Decodes a certificate whole, and again one octet per call; both must agree.
Certificate decode_certificate(const Bytes& der) {
    // First pass: the whole DER in one call must complete and consume every octet.
    ValueEventHandler<Certificate> whole;
    CertificateDecoder decoder(tags::sequence, &whole);
    const DecodeResult r = decoder.decode(der.data(), der.size());
    EXPECT_EQ(r.status, DecodeStatus::Complete);
    EXPECT_EQ(r.consumed, der.size());

    ValueEventHandler<Certificate> piecewise;
    CertificateDecoder bytewise(tags::sequence, &piecewise);
    // Second pass feeds one octet per call. Each call must take its octet and report NeedMore
    // until the last octet completes the certificate.
    for (size_t i = 0; i < der.size(); ++i) {
        const DecodeResult step = bytewise.decode(&der[i], 1);
        EXPECT_EQ(step.consumed, 1u);
        EXPECT_EQ(step.status, i + 1 == der.size() ? DecodeStatus::Complete : DecodeStatus::NeedMore);
    }
    // Both passes must produce values that encode to the same DER; the whole-input value is the
    // one returned.
    EXPECT_EQ(encode<DerEncoder>(piecewise.value), encode<DerEncoder>(whole.value));
    return std::move(whole.value);
}

std::string oid_text(const ASN1_OBJECT* object) {
    char text[128];
    // The last argument 1 asks for the dotted numeric form rather than a name, so the text
    // compares with extnID.to_string(). A text longer than 127 characters is cut to fit the
    // buffer.
    OBJ_obj2txt(text, sizeof text, object, 1);
    return text;
}

// Linear search by dotted OID, so the first match wins. Returns null when the certificate has no
// extensions or none matches.
const Extension* find_extension(const CertificateInfo& info, const std::string& oid) {
    if (!info.extensions) return nullptr;
    for (const Extension& e : info.extensions->elements)
        if (e.extnID.to_string() == oid) return &e;
    return nullptr;
}

template <class T, class D>
T decode_extension(const Extension& extension, Tag expected = tags::sequence) {
    const auto& bytes = extension.extnValue.bytes;
    return decode_value<T, D>(expected, bytes.data(), bytes.size());
}

struct Fixture : ::testing::Test {
    // Issued once per suite: a CA with serial 1, and a leaf signed by it with a fixed serial and
    // certificate policies. The authority key test relies on the leaf naming the CA's serial 1.
    static void SetUpTestSuite() {
        ca = new ossl::Identity(ossl::make_identity(ossl::cert_options("Test CA", 1)));
        ossl::CertOptions options;
        options.serial_hex = "00F1E2D3C4B5A6978877665544332211";
        options.policies = true;
        leaf = new ossl::Identity(ossl::make_identity(options, ca));
    }
    // The raw pointers are freed here, the leaf before the CA that issued it.
    static void TearDownTestSuite() {
        delete leaf;
        delete ca;
    }
    static inline ossl::Identity* ca = nullptr;
    static inline ossl::Identity* leaf = nullptr;
};

}  // namespace

TEST_F(Fixture, Version3CertificateDecodesAndReencodesByteForByte) {
    const Bytes der = ossl::der(leaf->cert.get());
    Certificate cert = decode_certificate(der);
    const CertificateInfo& info = cert.tbs;

    // X.509 stores the version minus one, so 2 is a version 3 certificate.
    EXPECT_EQ(info.version.to_int64(), 2);
    const BIGNUM* serial = nullptr;
    BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(leaf->cert.get()), nullptr);
    Bytes expected_serial(static_cast<size_t>(BN_num_bytes(bn)));
    BN_bn2bin(bn, expected_serial.data());
    BN_free(bn);
    (void)serial;
    Bytes serial_bytes = info.serialNumber.bytes;
    // A DER INTEGER whose first magnitude octet has its high bit set carries a leading 00, as this
    // serial's F1 does. BN_bn2bin writes the magnitude only, so the 00 is dropped to compare.
    if (!serial_bytes.empty() && serial_bytes[0] == 0) serial_bytes.erase(serial_bytes.begin());
    EXPECT_EQ(serial_bytes, expected_serial);

    EXPECT_EQ(info.signature.algorithm.to_string(), "1.2.840.10045.4.3.2");
    EXPECT_FALSE(info.signature.parameters.has_value());
    EXPECT_EQ(info.subjectPublicKeyInfo.algorithm.algorithm.to_string(), "1.2.840.10045.2.1");
    ASSERT_TRUE(info.subjectPublicKeyInfo.algorithm.parameters.has_value());
    EXPECT_EQ(to_hex(info.subjectPublicKeyInfo.algorithm.parameters->bytes), "06 08 2A 86 48 CE 3D 03 01 07");
    EXPECT_EQ(info.subjectPublicKeyInfo.subjectPublicKey.bytes.size(), 65u);
    ASSERT_EQ(info.subject.elements.size(), 3u);
    EXPECT_EQ(info.subject.elements[2].elements[0].type.to_string(), "2.5.4.3");
    EXPECT_EQ(to_hex(info.subject.elements[1].elements[0].value.bytes).substr(0, 5), "0C 0C");  // UTF8String
    EXPECT_EQ(info.validity.notBefore.kind, Time::kind_utc_time);

    const X509* x = leaf->cert.get();
    ASSERT_TRUE(info.extensions.has_value());
    // Every extension, in OpenSSL's order, must match by OID, criticality and raw value octets.
    ASSERT_EQ(info.extensions->elements.size(), static_cast<size_t>(X509_get_ext_count(x)));
    for (int i = 0; i < X509_get_ext_count(x); ++i) {
        X509_EXTENSION* ext = X509_get_ext(x, i);
        const Extension& e = info.extensions->elements[static_cast<size_t>(i)];
        EXPECT_EQ(e.extnID.to_string(), oid_text(X509_EXTENSION_get_object(ext)));
        EXPECT_EQ(e.critical.value, X509_EXTENSION_get_critical(ext) != 0);
        const ASN1_OCTET_STRING* data = X509_EXTENSION_get_data(ext);
        EXPECT_EQ(e.extnValue.bytes, Bytes(data->data, data->data + data->length));
    }
    EXPECT_EQ(cert.signatureValue.unused_bits, 0);

    // The decoded certificate must re-encode to the exact input under both the BER and the DER
    // encoder.
    EXPECT_EQ(encode<BerEncoder>(cert), der);
    EXPECT_EQ(encode<DerEncoder>(cert), der);
}

TEST_F(Fixture, AuthorityKeyIdentifierAndPolicies) {
    const Certificate cert = decode_certificate(ossl::der(leaf->cert.get()));
    const Certificate ca_cert = decode_certificate(ossl::der(ca->cert.get()));

    // The leaf's authority key identifier must point back at the CA. Its key identifier equals the
    // CA's subject key identifier, its issuer is one directory name, and its serial is the CA's 1.
    const Extension* aki_ext = find_extension(cert.tbs, "2.5.29.35");
    ASSERT_NE(aki_ext, nullptr);
    const AuthorityKeyIdentifier aki = decode_extension<AuthorityKeyIdentifier, AuthorityKeyIdentifierDecoder>(*aki_ext);
    const Extension* ski_ext = find_extension(ca_cert.tbs, "2.5.29.14");
    ASSERT_NE(ski_ext, nullptr);
    const OctetString ski = decode_extension<OctetString, OctetStringDecoder>(*ski_ext, tags::octet_string);
    ASSERT_TRUE(aki.keyIdentifier.has_value());
    EXPECT_EQ(aki.keyIdentifier->bytes, ski.bytes);
    ASSERT_TRUE(aki.authorityCertIssuer.has_value());
    ASSERT_EQ(aki.authorityCertIssuer->elements.size(), 1u);
    EXPECT_EQ(aki.authorityCertIssuer->elements[0].tag, context_tag(4, true));  // directoryName
    ASSERT_TRUE(aki.authorityCertSerialNumber.has_value());
    EXPECT_EQ(aki.authorityCertSerialNumber->to_int64(), 1);
    // Encoding a copy checks that a copied value keeps everything needed to reproduce the
    // extension's octets.
    AuthorityKeyIdentifier copy = aki;
    EXPECT_EQ(encode(copy), aki_ext->extnValue.bytes);

    const Extension* policies_ext = find_extension(cert.tbs, "2.5.29.32");
    ASSERT_NE(policies_ext, nullptr);
    CertificatePolicies policies = decode_extension<CertificatePolicies, CertificatePoliciesDecoder>(*policies_ext);
    // The leaf carries two policies: the first with two qualifiers of different kinds, the second
    // with none.
    ASSERT_EQ(policies.elements.size(), 2u);
    EXPECT_EQ(policies.elements[0].policyIdentifier.to_string(), "1.2.643.100.113.1");
    ASSERT_TRUE(policies.elements[0].policyQualifiers.has_value());
    const auto& qualifiers = policies.elements[0].policyQualifiers->elements;
    ASSERT_EQ(qualifiers.size(), 2u);
    EXPECT_EQ(qualifiers[0].policyQualifierId.to_string(), "1.3.6.1.5.5.7.2.1");
    EXPECT_EQ(qualifiers[0].qualifier.tag.number, 22u);  // IA5String
    EXPECT_EQ(qualifiers[1].policyQualifierId.to_string(), "1.3.6.1.5.5.7.2.2");
    EXPECT_EQ(qualifiers[1].qualifier.tag, tags::sequence);
    EXPECT_EQ(policies.elements[1].policyIdentifier.to_string(), "2.5.29.32.0");
    EXPECT_FALSE(policies.elements[1].policyQualifiers.has_value());
    EXPECT_EQ(encode(policies), policies_ext->extnValue.bytes);
}

TEST(Asn1ExtensionValues, EdgeCases) {
    // Each input is hex for a whole AuthorityKeyIdentifier SEQUENCE; absent optional fields decode
    // as empty optionals.
    auto aki = [](const char* input) {
        const Bytes bytes = hex(input);
        return decode_value<AuthorityKeyIdentifier, AuthorityKeyIdentifierDecoder>(tags::sequence, bytes.data(),
                                                                                   bytes.size());
    };
    AuthorityKeyIdentifier key_only = aki("30 04 80 02 AB CD");
    EXPECT_EQ(to_hex(key_only.keyIdentifier->bytes), "AB CD");
    EXPECT_FALSE(key_only.authorityCertIssuer.has_value());
    EXPECT_FALSE(key_only.authorityCertSerialNumber.has_value());
    AuthorityKeyIdentifier empty = aki("30 00");
    EXPECT_FALSE(empty.keyIdentifier.has_value());
    AuthorityKeyIdentifier names = aki("30 0B A1 06 82 01 61 86 01 62 82 01 07");
    ASSERT_EQ(names.authorityCertIssuer->elements.size(), 2u);
    EXPECT_EQ(to_hex(names.authorityCertIssuer->elements[1].bytes), "86 01 62");
    EXPECT_EQ(names.authorityCertSerialNumber->to_int64(), 7);
    EXPECT_EQ(error_code([&] { aki("30 07 82 01 07 80 02 AB CD"); }), 3);  // out of order
    EXPECT_EQ(error_code([&] { aki("30 03 04 01 00"); }), 3);              // foreign component
    EXPECT_EQ(error_code([&] { aki("31 00"); }), 2);

    auto policies = [](const char* input) {
        const Bytes bytes = hex(input);
        return decode_value<CertificatePolicies, CertificatePoliciesDecoder>(tags::sequence, bytes.data(),
                                                                              bytes.size());
    };
    EXPECT_TRUE(policies("30 00").elements.empty());
    EXPECT_EQ(error_code([&] { policies("30 04 30 00 05 00"); }), 3);
    EXPECT_EQ(error_code([&] { policies("30 05 30 03 30 01 00"); }), 4);           // no identifier
    EXPECT_EQ(error_code([&] { policies("30 0A 30 08 06 01 2A 30 03 30 03 06 01 2A"); }), 3);
    EXPECT_EQ(error_code([&] { policies("30 0B 30 09 06 01 2A 30 04 30 02 06 00"); }), 8);
    EXPECT_EQ(error_code([&] { policies("30 0A 30 08 06 01 2A 30 03 30 01 06"); }), 3);
    // Truncated value: the decoder stays incomplete and throws nothing.
    const Bytes truncated = hex("30 0B 30 09 06 03 2A 03 04 30");
    // No handler is given because no value is expected to come out; a caller that stops feeding
    // input must check the status itself.
    CertificatePoliciesDecoder decoder(tags::sequence, nullptr);
    EXPECT_EQ(decoder.decode(truncated.data(), truncated.size()).status, DecodeStatus::NeedMore);
    EXPECT_FALSE(decoder.is_complete());
}

TEST(Asn1Certificate, Version1AndGeneralizedTimes) {
    // The version 1 certificate has no extensions and reports version 0. Generalized time is
    // requested so notAfter decodes as GeneralizedTime rather than UTCTime.
    ossl::CertOptions options;
    options.version1 = true;
    options.generalized_time = true;
    const ossl::Identity id = ossl::make_identity(options);
    const Bytes der = ossl::der(id.cert.get());
    Certificate cert = decode_certificate(der);
    EXPECT_EQ(cert.tbs.version.to_int64(), 0);
    EXPECT_FALSE(cert.tbs.extensions.has_value());
    EXPECT_EQ(cert.tbs.serialNumber.to_int64(), 1001);
    EXPECT_EQ(cert.tbs.validity.notAfter.kind, Time::kind_generalized_time);
    EXPECT_EQ(cert.tbs.validity.notAfter.year, 2061);
    EXPECT_EQ(cert.tbs.validity.notAfter.second, 5);
    EXPECT_EQ(encode<BerEncoder>(cert), der);
}

namespace {

// Encodes a TBSCertificate from a base certificate's components, in the order and
// with the wrappers given.
Bytes craft_tbs(CertificateInfo& base, std::vector<EncodeElement> extra_before, std::vector<EncodeElement> extra_after) {
    // Elements go in order: `extra_before` first, such as an explicit [0] version, then the six
    // mandatory components of `base`, then `extra_after`. The components pass with any_tag, so
    // each keeps its own tag.
    std::vector<EncodeElement> elements = std::move(extra_before);
    for (Asn1Value* v : std::initializer_list<Asn1Value*>{&base.serialNumber, &base.signature, &base.issuer,
                                                          &base.validity, &base.subject, &base.subjectPublicKeyInfo})
        elements.push_back({any_tag, v});
    elements.insert(elements.end(), extra_after.begin(), extra_after.end());
    DerEncoder der;
    io::BufferedWriter writer;
    der.encode_collection(writer, tags::sequence, elements);
    // The DER encoder writes the outer SEQUENCE, so the result is a complete TBSCertificate
    // encoding.
    return writer.buffer;
}

// Throws when the bytes do not complete a TBSCertificate, so a crafted input that stops short
// fails loudly instead of returning a half-built value.
CertificateInfo decode_tbs(const Bytes& bytes) {
    ValueEventHandler<CertificateInfo> handler;
    CertificateInfoDecoder decoder(tags::sequence, &handler);
    if (decoder.decode(bytes.data(), bytes.size()).status != DecodeStatus::Complete)
        throw std::runtime_error("incomplete");
    return std::move(handler.value);
}

}  // namespace

TEST(Asn1Certificate, CraftedVariants) {
    ossl::CertOptions v1_options = ossl::cert_options("Version 1", 77);
    v1_options.version1 = true;
    const ossl::Identity id = ossl::make_identity(v1_options);
    // A version 1 base supplies components with no version or extensions, so each variant below
    // adds exactly the wrapped fields it tests.
    CertificateInfo base = decode_certificate(ossl::der(id.cert.get())).tbs;

    BitString issuer_id;
    issuer_id.bytes = hex("01 02");
    // The unique ids use implicit context tags [1] and [2] in primitive form. The subject id has 4
    // unused bits, to check that the count survives decoding.
    issuer_id.tag = context_tag(1, false);
    BitString subject_id;
    subject_id.bytes = hex("03");
    subject_id.unused_bits = 4;
    subject_id.tag = context_tag(2, false);
    Integer v3(2);
    // An explicit [0] version 2 followed by both unique ids decodes and re-encodes to the same
    // bytes.
    Bytes both = craft_tbs(base, {{context_tag(0, true), &v3}}, {{any_tag, &issuer_id}, {any_tag, &subject_id}});
    CertificateInfo with_ids = decode_tbs(both);
    ASSERT_TRUE(with_ids.issuerUniqueID.has_value());
    ASSERT_TRUE(with_ids.subjectUniqueID.has_value());
    EXPECT_EQ(to_hex(with_ids.issuerUniqueID->bytes), "01 02");
    EXPECT_EQ(with_ids.subjectUniqueID->unused_bits, 4);
    EXPECT_EQ(encode(with_ids), both);

    // The subject id placed before the issuer id breaks the component order and is rejected.
    Bytes swapped = craft_tbs(base, {}, {{any_tag, &subject_id}, {any_tag, &issuer_id}});
    EXPECT_EQ(error_code([&] { decode_tbs(swapped); }), 3);

    // An explicit version 0 decodes but is not written back.
    Integer v1(0);
    Bytes explicit_v1 = craft_tbs(base, {{context_tag(0, true), &v1}}, {});
    CertificateInfo decoded_v1 = decode_tbs(explicit_v1);
    EXPECT_EQ(encode(decoded_v1), craft_tbs(base, {}, {}));

    // Empty extension list: kept present and written back the same.
    SequenceOf<Extension> no_extensions;
    Bytes empty_list = craft_tbs(base, {{context_tag(0, true), &v3}}, {{context_tag(3, true), &no_extensions}});
    CertificateInfo decoded_empty = decode_tbs(empty_list);
    ASSERT_TRUE(decoded_empty.extensions.has_value());
    EXPECT_TRUE(decoded_empty.extensions->elements.empty());
    EXPECT_EQ(encode(decoded_empty), empty_list);

    // Wrappers with the right number but primitive form, or with bytes left inside.
    Bytes primitive_version = craft_tbs(base, {{context_tag(0, false), &v3}}, {});
    EXPECT_EQ(error_code([&] { decode_tbs(primitive_version); }), 2);
    Bytes padded = craft_tbs(base, {}, {{context_tag(3, true), &no_extensions}});
    // A0/A3 wrappers: lengthen the [3] wrapper by an octet that the list leaves over.
    padded[padded.size() - 3] = 3;
    // The appended 00 becomes the extra octet inside [3], after the empty list. The outer length
    // then grows by one, so only the inner wrapper is wrong.
    padded.push_back(0x00);
    padded[1 + 1] = static_cast<uint8_t>(padded[2] + 1);  // outer length (long form, one octet)
    EXPECT_EQ(error_code([&] { decode_tbs(padded); }), 3);

    // A component after the extensions.
    Integer trailing(1);
    Bytes after = craft_tbs(base, {}, {{context_tag(3, true), &no_extensions}, {any_tag, &trailing}});
    EXPECT_EQ(error_code([&] { decode_tbs(after); }), 3);

    // Critical FALSE written out (not DER) is dropped on writing.
    ObjectIdentifier oid;
    oid.arcs = {2, 5, 29, 19};
    Boolean no;
    OctetString value;
    value.bytes = hex("30 00");
    DerEncoder der;
    io::BufferedWriter writer;
    // The Extension is encoded with an explicit critical FALSE, which DER omits because FALSE is
    // the default.
    der.encode_collection(writer, tags::sequence, {{any_tag, &oid}, {any_tag, &no}, {any_tag, &value}});
    Extension extension = decode_value<Extension, ExtensionDecoder>(tags::sequence, writer.buffer.data(),
                                                                    writer.buffer.size());
    EXPECT_FALSE(extension.critical.value);
    // Re-encoded, the extension holds only the OID and the value octets, with no BOOLEAN between
    // them.
    EXPECT_EQ(to_hex(encode(extension)), "30 09 06 03 55 1D 13 04 02 30 00");
}

TEST(Asn1Certificate, CertificateLists) {
    const ossl::Identity a = ossl::make_identity(ossl::cert_options("A", 5));
    ossl::CertOptions b_options = ossl::cert_options("B", 6);
    b_options.generalized_time = true;
    const ossl::Identity b = ossl::make_identity(b_options);
    // A SEQUENCE header with a two-octet long-form length, filled in once both certificates are
    // appended.
    Bytes list{0x30, 0x82, 0, 0};
    for (const Bytes& der : {ossl::der(a.cert.get()), ossl::der(b.cert.get())}) list.insert(list.end(), der.begin(), der.end());
    // The length counts everything after the four header octets, high octet first: 900 octets of
    // certificates would give 3 and 132.
    list[2] = static_cast<uint8_t>((list.size() - 4) >> 8);
    list[3] = static_cast<uint8_t>(list.size() - 4);
    Bytes with_trailing = list;
    // Two extra octets after the list, which the decoder must leave unread rather than reject.
    with_trailing.insert(with_trailing.end(), {0xDE, 0xAD});

    using List = SequenceOf<Certificate>;
    // Decoding stops at the end of the outer SEQUENCE, so the trailing octets are ignored and both
    // certificates come back in order.
    const List decoded = decode_value<List, CertificateSequenceDecoder>(tags::sequence, with_trailing.data(),
                                                                        with_trailing.size());
    ASSERT_EQ(decoded.elements.size(), 2u);
    EXPECT_EQ(decoded.elements[0].tbs.serialNumber.to_int64(), 5);
    EXPECT_EQ(decoded.elements[1].tbs.serialNumber.to_int64(), 6);
    List copy = decoded;
    // Re-encoding gives the list without the trailing octets.
    EXPECT_EQ(encode(copy), list);

    // No input at all, and input one octet short, both fail with code 17.
    EXPECT_EQ(error_code([&] { decode_value<List, CertificateSequenceDecoder>(tags::sequence, list.data(), 0); }), 17);
    EXPECT_EQ(error_code([&] {
                  decode_value<List, CertificateSequenceDecoder>(tags::sequence, list.data(), list.size() - 1);
              }),
              17);
    const Bytes foreign = hex("30 05 A1 03 02 01 01");  // another CertificateChoices alternative
    EXPECT_EQ(error_code([&] {
                  decode_value<List, CertificateSequenceDecoder>(tags::sequence, foreign.data(), foreign.size());
              }),
              3);
}
