/*
 * Checks the BER and DER encoders against byte strings worked out by hand. It covers identifier
 * and length octets, two's-complement INTEGER content, the primitive types, OBJECT IDENTIFIER
 * packing and checking, collections with explicit wrappers, raw Any values, the text forms of
 * times, and the state of moved-from values. Each case encodes a value and compares the hex text
 * from to_hex with the expected octets. Failing cases compare the number that error_code returns
 * for the lambda that throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "crypto/asn1/encoder.h"
#include "crypto/asn1/value.h"
#include "test_util.h"

using namespace asn1;
using namespace asn1_test;

// Tag 30 fits the low-tag form, 0x80 (context) | 30 = 0x9E. Tag 31 switches to the high form, 0x9F
// 0x1F. Tag 200, private and constructed, gives 0xFF followed by the base-128 digits 0x81 0x48
// (1·128 + 72). A length up to 127 takes one octet, 128 becomes 0x81 0x80, 256 becomes 0x82 01 00,
// and indefinite_length is the single octet 0x80.
TEST(Asn1Encoder, IdentifierAndLengthOctets) {
    struct Case {
        Tag tag;
        uint64_t length;
        const char* expected;
    } cases[] = {
        {Tag{form_primitive, class_context, 30}, 0, "9E 00"},
        {Tag{form_primitive, class_context, 31}, 0, "9F 1F 00"},
        {Tag{form_constructed, class_private, 200}, 0, "FF 81 48 00"},
        {tags::sequence, 127, "30 7F"},
        {tags::sequence, 128, "30 81 80"},
        {tags::sequence, 256, "30 82 01 00"},
        {tags::set, indefinite_length, "31 80"},
        {Tag{form_primitive, class_application, 5}, 0x1000000, "45 84 01 00 00 00"},
    };
    for (const Case& c : cases) {
        BerEncoder ber;
        io::BufferedWriter writer;
        // write_header returns the number of octets it wrote, so that count has to match the
        // buffer size.
        const uint64_t n = ber.write_header(writer, c.tag, c.length);
        EXPECT_EQ(to_hex(writer.buffer), c.expected);
        EXPECT_EQ(n, writer.buffer.size());
    }
    DerEncoder der;
    io::NullWriter sink;
    // DER refuses an indefinite length, and no header can be written for any_tag; each failure has
    // its own code.
    EXPECT_EQ(error_code([&] { der.write_header(sink, tags::sequence, indefinite_length); }), 19);
    EXPECT_EQ(error_code([&] { der.write_header(sink, any_tag, 0); }), 2);
}

// INTEGER content is the shortest two's-complement form. 128 needs a leading 00 so that its top
// bit is not read as a sign, while -128 fits in 0x80 and -129 needs FF 7F.
TEST(Asn1Encoder, IntegerFromInt64AndBack) {
    struct Case {
        int64_t value;
        const char* content;
    } cases[] = {
        {0, "00"}, {1, "01"}, {127, "7F"}, {128, "00 80"}, {256, "01 00"}, {-1, "FF"},
        {-128, "80"}, {-129, "FF 7F"}, {INT64_MAX, "7F FF FF FF FF FF FF FF"}, {INT64_MIN, "80 00 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        Integer value(c.value);
        EXPECT_EQ(to_hex(value.bytes), c.content) << c.value;
        EXPECT_EQ(value.to_int64(), c.value);
    }
    // A default Integer has no content octets, so it reads as 0 and encodes with a zero length.
    Integer empty;
    EXPECT_EQ(empty.to_int64(), 0);
    EXPECT_EQ(to_hex(encode(empty)), "02 00");
    Integer long_value;
    long_value.bytes = hex("01 02 03 04 05 06 07 08 09");  // only the low 64 bits count
    EXPECT_EQ(long_value.to_int64(), 0x0203040506070809);
    // context_tag(2, false) replaces the universal INTEGER tag 02 with 0x82 and keeps the content
    // 05.
    Integer tagged(5, context_tag(2, false));
    EXPECT_EQ(to_hex(encode(tagged)), "82 01 05");
}

TEST(Asn1Encoder, PrimitiveValues) {
    Boolean yes;
    yes.value = true;
    EXPECT_EQ(to_hex(encode(yes)), "01 01 FF");
    Boolean no;
    EXPECT_EQ(to_hex(encode(no)), "01 01 00");

    // BitString content starts with the count of unused bits. With 7 unused bits, only the top bit
    // of 0x80 counts. An empty string under DER still writes that count octet, 00.
    BitString bits;
    bits.bytes = hex("80");
    bits.unused_bits = 7;
    EXPECT_EQ(to_hex(encode(bits)), "03 02 07 80");
    BitString empty_bits;
    EXPECT_EQ(to_hex(encode<DerEncoder>(empty_bits)), "03 01 00");

    OctetString octets;
    octets.bytes = hex("41 42");
    EXPECT_EQ(to_hex(encode(octets)), "04 02 41 42");

    // The first two arcs pack into one octet, 40·1 + 2 = 0x2A. Later arcs go in base 128, with the
    // high bit set on all but the last digit: 840 = 6·128 + 72 gives 86 48, and 113549 = 6·16384 +
    // 119·128 + 13 gives 86 F7 0D.
    ObjectIdentifier oid;
    oid.arcs = {1, 2, 840, 113549};
    EXPECT_EQ(to_hex(encode(oid)), "06 06 2A 86 48 86 F7 0D");
    // Under first arc 2 the second arc may be above 39: 80 + 999 = 1079 = 8·128 + 55, which gives
    // 88 37.
    oid.arcs = {2, 999, 0};
    EXPECT_EQ(to_hex(encode(oid)), "06 03 88 37 00");
}

TEST(Asn1Encoder, InvalidObjectIdentifiersAreRefused) {
    // Each of these is refused: no arcs, a single arc, a second arc of 40 under first arc 0 or 1,
    // and a first arc above 2.
    const std::vector<std::vector<uint64_t>> invalid = {{}, {1}, {0, 40}, {1, 40}, {3, 1}};
    for (const auto& arcs : invalid) {
        ObjectIdentifier oid;
        oid.arcs = arcs;
        EXPECT_EQ(error_code([&] { encode(oid); }), 8);
    }
}

// Neither encoder reorders a SET OF, so the DER output keeps the stored order 3, 1, 2 rather than
// sorting by encoding.
TEST(Asn1Encoder, CollectionsKeepStoredOrderUnderBothEncoders) {
    SetOf<Integer> set;
    set.elements.emplace_back(3);
    set.elements.emplace_back(1);
    set.elements.emplace_back(2);
    EXPECT_EQ(to_hex(encode<BerEncoder>(set)), "31 09 02 01 03 02 01 01 02 01 02");
    EXPECT_EQ(to_hex(encode<DerEncoder>(set)), "31 09 02 01 03 02 01 01 02 01 02");

    // An explicit wrapper around an element.
    Integer five(5);
    OctetString text;
    text.bytes = hex("41");
    BerEncoder ber;
    io::BufferedWriter writer;
    // The constructed context tag [0] wraps the whole INTEGER encoding (A0 03 02 01 05). any_tag
    // leaves the OctetString with its own tag 04. The sequence length 8 is 5 + 3.
    ber.encode_collection(writer, tags::sequence, {{context_tag(0, true), &five}, {any_tag, &text}});
    EXPECT_EQ(to_hex(writer.buffer), "30 08 A0 03 02 01 05 04 01 41");

    // A null value pointer in the element list raises std::invalid_argument rather than a coded
    // error.
    EXPECT_THROW(ber.encode_collection(writer, tags::sequence, {{any_tag, nullptr}}), std::invalid_argument);
}

// Any octets are written exactly as stored, so even an indefinite-length form passes through the
// DER encoder. An Any with no octets fails instead.
TEST(Asn1Encoder, AnyIsWrittenBackUnchanged) {
    Any any;
    any.bytes = hex("30 80 02 01 01 00 00");
    EXPECT_EQ(to_hex(encode<DerEncoder>(any)), "30 80 02 01 01 00 00");
    Any empty;
    EXPECT_EQ(error_code([&] { encode(empty); }), 12);
}

namespace {

// The universal tag is chosen from kind: kind_utc_time gets tags::utc_time, and every other kind,
// kind_undecided included, gets tags::generalized_time. The offset counts minutes, as the cases
// below show (90 prints as +0130).
Time make_time(uint8_t kind, uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
               uint8_t second, int16_t offset = 0) {
    Time t;
    t.tag = kind == Time::kind_utc_time ? tags::utc_time : tags::generalized_time;
    t.kind = kind;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.zone_offset = offset;
    return t;
}

// Skips the first two octets, the tag and a one-octet length, which is only right for contents
// shorter than 128 bytes.
std::string text_of(const Bytes& encoding) { return std::string(encoding.begin() + 2, encoding.end()); }

}  // namespace

TEST(Asn1Encoder, TimeTexts) {
    // BER leaves out seconds that are zero ("2401312359Z"), while DER always writes them. Both end
    // in Z here even though utc is false.
    Time utc = make_time(Time::kind_utc_time, 2024, 1, 31, 23, 59, 0);
    utc.utc = false;
    EXPECT_EQ(text_of(encode<BerEncoder>(utc)), "2401312359Z");
    EXPECT_EQ(text_of(encode<DerEncoder>(utc)), "240131235900Z");
    // With a +90 minute offset, BER keeps local time and writes +0130. DER subtracts the offset
    // and prints UTC: 23:30 minus 1:30 is 22:00.
    Time utc_offset = make_time(Time::kind_utc_time, 1999, 12, 31, 23, 30, 15, 90);
    EXPECT_EQ(text_of(encode<BerEncoder>(utc_offset)), "991231233015+0130");
    EXPECT_EQ(text_of(encode<DerEncoder>(utc_offset)), "991231220015Z");

    // A -60 offset adds an hour under DER, which carries 23:59:59 on 31 January over to 00:59:59
    // on 1 February.
    Time gen = make_time(Time::kind_generalized_time, 2024, 1, 31, 23, 59, 59, -60);
    EXPECT_EQ(text_of(encode<BerEncoder>(gen)), "20240131235959-0100");
    EXPECT_EQ(text_of(encode<DerEncoder>(gen)), "20240201005959Z");
    // Taking 60 minutes from 00:30 on 1 March 2024 borrows back into 29 February, the leap day.
    Time leap = make_time(Time::kind_generalized_time, 2024, 3, 1, 0, 30, 0, 60);
    EXPECT_EQ(text_of(encode<DerEncoder>(leap)), "20240229233000Z");
    // Adding two hours to 23:00 on 31 December 2023 carries through the month and the year to
    // 2024-01-01 01:00.
    Time year_end = make_time(Time::kind_generalized_time, 2023, 12, 31, 23, 0, 0, -120);
    EXPECT_EQ(text_of(encode<DerEncoder>(year_end)), "20240101010000Z");

    // With minute and second both zero and no zone set, BER writes only the date and the hour.
    Time hour_only = make_time(Time::kind_generalized_time, 2024, 5, 6, 7, 0, 0);
    EXPECT_EQ(text_of(encode<BerEncoder>(hour_only)), "2024050607");
    hour_only.utc = true;
    // A fraction of 5 prints as ".5" until fraction_digits is set. With 3 digits the same fraction
    // pads to ".005", and DER puts back the zero minutes and seconds.
    hour_only.fraction = 5;
    EXPECT_EQ(text_of(encode<BerEncoder>(hour_only)), "2024050607.5Z");
    hour_only.fraction_digits = 3;
    EXPECT_EQ(text_of(encode<DerEncoder>(hour_only)), "20240506070000.005Z");

    // The undecided kind takes its text form from the tag, so generalized_time gives a four-digit
    // year.
    Time undecided = make_time(Time::kind_undecided, 2030, 1, 2, 3, 4, 5);
    undecided.tag = tags::generalized_time;
    EXPECT_EQ(text_of(encode<DerEncoder>(undecided)), "20300102030405Z");
}

// A move resets its source: the tag reads as any, the content octets or fields are cleared, and a
// moved-from Optional reports no value.
TEST(Asn1Encoder, MovedFromValuesKeepTheAnyTagAndNoContents) {
    Integer a(300);
    Integer b(std::move(a));
    EXPECT_TRUE(a.tag.is_any());
    EXPECT_TRUE(a.bytes.empty());
    EXPECT_EQ(b.to_int64(), 300);
    Time t = make_time(Time::kind_utc_time, 2024, 1, 2, 3, 4, 5);
    Time u;
    u = std::move(t);
    EXPECT_TRUE(t.tag.is_any());
    EXPECT_EQ(t.year, 0);
    EXPECT_EQ(u.year, 2024);
    Optional<Integer> present = Integer(1);
    Optional<Integer> taken(std::move(present));
    EXPECT_FALSE(present.has_value());
    EXPECT_TRUE(taken.has_value());
}
