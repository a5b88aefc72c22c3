/*
 * Decodes small hand-built AlgorithmIdentifier, Name and SubjectPublicKeyInfo encodings. Each test
 * checks the decoded fields and that encoding again gives the same octets, and malformed inputs
 * are checked by their error code.
 */
#include <gtest/gtest.h>

#include "crypto/asn1/pkix/common.h"
#include "test_util.h"

using namespace asn1;
using namespace asn1::pkix;
using namespace asn1_test;

namespace {

// Parses the hex text and decodes it in one call as a SEQUENCE-tagged T, using decoder D.
template <class T, class D>
T decode(const char* input) {
    const Bytes bytes = hex(input);
    return decode_value<T, D>(tags::sequence, bytes.data(), bytes.size());
}

}  // namespace

TEST(Asn1Pkix, AlgorithmIdentifier) {
    // The NULL parameters are kept as the raw octets "05 00" and written back unchanged.
    AlgorithmIdentifier with_null =
        decode<AlgorithmIdentifier, AlgorithmIdentifierDecoder>("30 0D 06 09 2A 86 48 86 F7 0D 01 01 0B 05 00");
    EXPECT_EQ(with_null.algorithm.to_string(), "1.2.840.113549.1.1.11");
    ASSERT_TRUE(with_null.parameters.has_value());
    EXPECT_EQ(to_hex(with_null.parameters->bytes), "05 00");
    EXPECT_EQ(to_hex(encode(with_null)), "30 0D 06 09 2A 86 48 86 F7 0D 01 01 0B 05 00");

    AlgorithmIdentifier bare = decode<AlgorithmIdentifier, AlgorithmIdentifierDecoder>("30 03 06 01 2A");
    EXPECT_FALSE(bare.parameters.has_value());
    EXPECT_EQ(to_hex(encode(bare)), "30 03 06 01 2A");

    // An empty SEQUENCE is accepted and gives an algorithm with no arcs and no parameters.
    AlgorithmIdentifier empty = decode<AlgorithmIdentifier, AlgorithmIdentifierDecoder>("30 00");
    EXPECT_TRUE(empty.algorithm.arcs.empty());
    EXPECT_FALSE(empty.parameters.has_value());

    // A second parameters element fails with code 3, and a SEQUENCE that starts with NULL instead
    // of an OID fails with code 4.
    EXPECT_EQ(error_code([] { decode<AlgorithmIdentifier, AlgorithmIdentifierDecoder>("30 07 06 01 2A 05 00 05 00"); }),
              3);
    EXPECT_EQ(error_code([] { decode<AlgorithmIdentifier, AlgorithmIdentifierDecoder>("30 02 05 00"); }), 4);
}

TEST(Asn1Pkix, NamesKeepTheirOrderAndStrings) {
    // One RDN with two attributes out of DER order (UTF8String then PrintableString),
    // then a BMPString attribute.
    const char* input =
        "30 29 31 16 30 09 06 03 55 04 03 0C 02 D0 AF 30 09 06 03 55 04 06 13 02 52 55"
        " 31 0F 30 0D 06 03 55 04 0A 1E 06 00 41 00 42 00 43";
    // The decoder keeps the attributes inside the RDN in stored order, so the DER encoding
    // reproduces the input instead of sorting the SET.
    Name name(decode<SequenceOf<RelativeDistinguishedName>, NameDecoder>(input));
    ASSERT_EQ(name.elements.size(), 2u);
    ASSERT_EQ(name.elements[0].elements.size(), 2u);
    EXPECT_EQ(name.elements[0].elements[0].type.to_string(), "2.5.4.3");
    EXPECT_EQ(name.elements[0].elements[1].type.to_string(), "2.5.4.6");
    // Tag number 30 is the BMPString.
    EXPECT_EQ(name.elements[1].elements[0].value.tag.number, 30u);
    EXPECT_EQ(to_hex(encode<DerEncoder>(name)), to_hex(hex(input)));

    Name empty(decode<SequenceOf<RelativeDistinguishedName>, NameDecoder>("30 00"));
    EXPECT_TRUE(empty.elements.empty());
    EXPECT_EQ(to_hex(encode(empty)), "30 00");

    // A SEQUENCE in place of the RDN's SET fails with code 3, and so does a SET nested inside the
    // RDN.
    EXPECT_EQ(error_code([] { decode<SequenceOf<RelativeDistinguishedName>, NameDecoder>("30 02 30 00"); }), 3);
    EXPECT_EQ(error_code([] { decode<SequenceOf<RelativeDistinguishedName>, NameDecoder>("30 04 31 02 31 00"); }), 3);
}

TEST(Asn1Pkix, SubjectPublicKeyInfoKeepsUnusedBits) {
    const char* input = "30 0A 30 03 06 01 2A 03 03 04 AB C0";
    // The BIT STRING's unused-bit count of 4 and its content octets both survive the round trip.
    SubjectPublicKeyInfo info = decode<SubjectPublicKeyInfo, SubjectPublicKeyInfoDecoder>(input);
    EXPECT_EQ(info.subjectPublicKey.unused_bits, 4);
    EXPECT_EQ(to_hex(info.subjectPublicKey.bytes), "AB C0");
    EXPECT_EQ(to_hex(encode(info)), to_hex(hex(input)));
}
