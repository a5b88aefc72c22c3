/*
 * Exercises the streaming BER decoders: the header reader, the primitive decoders for INTEGER,
 * BOOLEAN, BIT STRING, OCTET STRING, OBJECT IDENTIFIER, ANY and the two time types, and the
 * collection decoders for SEQUENCE, SET, SEQUENCE OF, SET OF and explicit tags. decode() reports
 * NeedMore, Complete or EndOfContents together with the octets it consumed. Tests drive it either
 * whole through decode_value or in small chunks through feed, to show that splitting the input
 * changes nothing. Failures are compared by the numeric code error_code takes from a thrown error,
 * and -1 means nothing was thrown. A local Pair type with its PairDecoder shows how a structured
 * decoder registers element decoders and receives finished elements through set_element.
 */
#include <gtest/gtest.h>

#include "crypto/asn1/collection_decoders.h"
#include "crypto/asn1/decoder.h"
#include "crypto/asn1/primitive_decoders.h"
#include "test_util.h"

using namespace asn1;
using namespace asn1_test;

namespace {

// The expected tag defaults to the tag a default-constructed value carries, so callers pass
// any_tag only where the input's tag differs from that default.
template <class D>
typename D::value_type decode_whole(const Bytes& bytes, Tag expected = typename D::value_type().tag) {
    return decode_value<typename D::value_type, D>(expected, bytes.data(), bytes.size());
}

// Feeds `bytes` in chunks of `chunk` octets; returns the last status.
DecodeStatus feed(BerDecoder& decoder, const Bytes& bytes, size_t chunk) {
    DecodeResult r;
    size_t pos = 0;
    // pos advances only by what each call consumed. A Complete result may consume less than it was
    // offered and still ends the loop. While the status is NeedMore, the decoder must have taken
    // the whole chunk.
    do {
        const size_t n = std::min(chunk, bytes.size() - pos);
        r = decoder.decode(bytes.data() + pos, n);
        pos += r.consumed;
        if (r.status != DecodeStatus::NeedMore) break;
        EXPECT_EQ(r.consumed, n);
    } while (pos < bytes.size());
    return r.status;
}

}  // namespace

TEST(Asn1HeaderReader, ReadsTagsAndLengths) {
    struct Case {
        const char* input;
        DecodeStatus status;
        Tag tag;
        // Header cases. "1F 81 00" is a high tag number, (1<<7)|0 = 128, still waiting for its
        // length octet. "82 01 00" is a two-octet long length of 256. "84 00 00 00 10" shows that
        // leading zero length octets are accepted. "00 00" reads as end-of-contents.
        uint64_t length;
    } cases[] = {
        {"1F 81 00", DecodeStatus::NeedMore, Tag{form_primitive, class_universal, 128}, 0},
        {"1F 81 00 05", DecodeStatus::Complete, Tag{form_primitive, class_universal, 128}, 5},
        {"30 80", DecodeStatus::Complete, tags::sequence, indefinite_length},
        {"30 82 01 00", DecodeStatus::Complete, tags::sequence, 256},
        {"30 84 00 00 00 10", DecodeStatus::Complete, tags::sequence, 16},
        {"A3 03", DecodeStatus::Complete, context_tag(3, true), 3},
        {"00 00", DecodeStatus::EndOfContents, any_tag, 0},
    };
    for (const Case& c : cases) {
        details::HeaderReader reader;
        const Bytes input = hex(c.input);
        const DecodeResult r = reader.read(input.data(), input.size());
        EXPECT_EQ(r.status, c.status) << c.input;
        EXPECT_EQ(r.consumed, input.size()) << c.input;
        // raw holds exactly the header octets consumed, including those of a header that is still
        // incomplete.
        EXPECT_EQ(reader.raw, input) << c.input;
        if (c.status == DecodeStatus::Complete) {
            EXPECT_EQ(reader.header_tag, c.tag) << c.input;
            EXPECT_EQ(reader.length, c.length) << c.input;
        }
    }
}

TEST(Asn1HeaderReader, RefusesMalformedHeaders) {
    struct Case {
        const char* input;
        // Code 1 is an end-of-contents header with a nonzero length, code 2 a tag number that does
        // not fit, and code 3 a length that does not fit or collides with the indefinite marker.
        int code;
    } cases[] = {
        {"00 01", 1},
        {"1F 82 80 80 80 80 80 80 80 80 00", 2},                   // tag number past 64 bits
        {"1F 80 80 80 80 80 80 80 80 80 80 80 01", 2},             // endless tag octets
        {"04 89 01 00 00 00 00 00 00 00 00", 3},                   // length past 64 bits
        {"04 88 FF FF FF FF FF FF FF FF", 3},                      // would read as indefinite
    };
    for (const Case& c : cases) {
        details::HeaderReader reader;
        const Bytes input = hex(c.input);
        EXPECT_EQ(error_code([&] { reader.read(input.data(), input.size()); }), c.code) << c.input;
    }
}

TEST(Asn1Decoder, CallingContract) {
    IntegerDecoder decoder;
    const Bytes input = hex("02 01 05 FF");
    // A zero count and a null pointer both return NeedMore without touching the decoder's state.
    EXPECT_EQ(decoder.decode(input.data(), 0).status, DecodeStatus::NeedMore);
    EXPECT_EQ(decoder.decode(nullptr, 3).status, DecodeStatus::NeedMore);
    DecodeResult r = decoder.decode(input.data(), input.size());
    EXPECT_EQ(r.status, DecodeStatus::Complete);
    EXPECT_EQ(r.consumed, 3u);
    // Once Complete, further input is left unconsumed and the stored value stays. reset() clears
    // both the completion flag and the bytes.
    r = decoder.decode(input.data() + 3, 1);
    EXPECT_EQ(r.status, DecodeStatus::Complete);
    EXPECT_EQ(r.consumed, 0u);
    EXPECT_EQ(decoder.value.to_int64(), 5);
    decoder.reset();
    EXPECT_FALSE(decoder.is_complete());
    EXPECT_TRUE(decoder.value.bytes.empty());
}

TEST(Asn1Decoder, PrimitiveValues) {
    // A single 80 octet reads as two's complement, so the result is -128.
    EXPECT_EQ(decode_whole<IntegerDecoder>(hex("02 01 80")).to_int64(), -128);
    EXPECT_TRUE(decode_whole<IntegerDecoder>(hex("02 00")).bytes.empty());
    EXPECT_EQ(to_hex(decode_whole<IntegerDecoder>(hex("02 03 00 00 01")).bytes), "00 00 01");  // kept as received
    EXPECT_TRUE(decode_whole<BooleanDecoder>(hex("01 01 01")).value);
    EXPECT_FALSE(decode_whole<BooleanDecoder>(hex("01 01 00")).value);

    // The first content octet is the unused-bit count, so 07 80 leaves one data octet with seven
    // padding bits.
    BitString bits = decode_whole<BitStringDecoder>(hex("03 02 07 80"));
    EXPECT_EQ(to_hex(bits.bytes), "80");
    EXPECT_EQ(bits.unused_bits, 7);
    // The constructed segments are joined in order, and the unused-bit count comes from the last
    // segment. The value's tag is the primitive BIT STRING tag, not the constructed 23 that
    // arrived.
    bits = decode_whole<BitStringDecoder>(hex("23 80 03 02 00 AA 03 02 04 B0 00 00"));
    EXPECT_EQ(to_hex(bits.bytes), "AA B0");
    EXPECT_EQ(bits.unused_bits, 4);
    EXPECT_EQ(bits.tag, tags::bit_string);
    bits = decode_whole<BitStringDecoder>(hex("23 08 03 02 00 AA 03 02 04 B0"));
    EXPECT_EQ(to_hex(bits.bytes), "AA B0");

    // Indefinite, definite and nested constructed forms, with mixed length styles, all flatten to
    // the same two octets.
    for (const char* input : {"24 80 04 01 41 04 01 42 00 00", "24 06 04 01 41 04 01 42",
                              "24 80 24 80 04 01 41 00 00 24 03 04 01 42 00 00"}) {
        OctetString octets = decode_whole<OctetStringDecoder>(hex(input));
        EXPECT_EQ(to_hex(octets.bytes), "41 42") << input;
        EXPECT_EQ(octets.tag, tags::octet_string) << input;
    }

    // 2A is 42 = 40*1+2, giving arcs 1.2, and 86 48 is (6<<7)|0x48 = 840.
    ObjectIdentifier oid = decode_whole<ObjectIdentifierDecoder>(hex("06 03 2A 86 48"));
    EXPECT_EQ(oid.to_string(), "1.2.840");
    // The first octet 78 is 120, which is at least 80, so the first arc is 2 and the second is
    // 120-80=40.
    EXPECT_EQ(decode_whole<ObjectIdentifierDecoder>(hex("06 01 78")).to_string(), "2.40");
    EXPECT_EQ(decode_whole<ObjectIdentifierDecoder>(hex("06 06 2A 86 48 86 F7 0D")).to_string(), "1.2.840.113549");
    EXPECT_EQ(decode_whole<ObjectIdentifierDecoder>(hex("06 03 2A 03 84")).to_string(), "1.2.3");  // unfinished arc dropped
    EXPECT_EQ(ObjectIdentifier().to_string(), "");

    // ANY keeps the whole encoding, including the end-of-contents octets, and stops before the
    // trailing FF.
    Any any = decode_whole<AnyDecoder>(hex("30 80 02 01 01 00 00 FF"), any_tag);
    EXPECT_EQ(to_hex(any.bytes), "30 80 02 01 01 00 00");
    EXPECT_EQ(any.tag, tags::sequence);
    any = decode_whole<AnyDecoder>(hex("A0 80 30 80 04 00 00 00 31 00 00 00"), any_tag);
    EXPECT_EQ(to_hex(any.bytes), "A0 80 30 80 04 00 00 00 31 00 00 00");
    // A high tag number survives in ANY: context class, primitive form, number 128.
    any = decode_whole<AnyDecoder>(hex("9F 81 00 02 AB CD"), any_tag);
    EXPECT_EQ(to_hex(any.bytes), "9F 81 00 02 AB CD");
    EXPECT_EQ(any.tag, (Tag{form_primitive, class_context, 128}));
}

TEST(Asn1Decoder, PrimitiveErrors) {
    struct Case {
        const char* input;
        int code;
    };
    // For INTEGER, a foreign tag or the constructed form gives 2, and an indefinite length on a
    // primitive gives 3.
    const Case integer_cases[] = {{"04 01 00", 2}, {"22 01 00", 2}, {"02 80 01 00 00", 3}};
    for (const Case& c : integer_cases)
        EXPECT_EQ(error_code([&] { decode_whole<IntegerDecoder>(hex(c.input)); }), c.code) << c.input;
    // BOOLEAN must have exactly one content octet, so a length of 2 or 0 gives 3.
    const Case boolean_cases[] = {{"01 02 00 00", 3}, {"01 00", 3}, {"02 01 00", 2}};
    for (const Case& c : boolean_cases)
        EXPECT_EQ(error_code([&] { decode_whole<BooleanDecoder>(hex(c.input)); }), c.code) << c.input;
    const Case bit_cases[] = {
        {"03 02 08 00", 7},
        {"03 00", 3},
        {"03 80 00 00 00", 3},
        {"23 80 03 02 04 A0 03 02 00 B0 00 00", 1},  // unused bits before the last segment
        {"23 06 03 02 00 AA 00 00", 1},              // end-of-contents inside a definite string
        {"23 03 03 02 00 AA", 1},                    // segment runs past the string
        {"04 01 00", 2},
    };
    for (const Case& c : bit_cases)
        EXPECT_EQ(error_code([&] { decode_whole<BitStringDecoder>(hex(c.input)); }), c.code) << c.input;
    // End-of-contents inside a definite constructed string gives 1, an INTEGER segment gives 2,
    // and a primitive with indefinite length gives 3.
    const Case octet_cases[] = {{"24 04 04 01 41 00 00", 1}, {"24 80 02 01 41 00 00", 2}, {"04 80 41 00 00", 3}};
    for (const Case& c : octet_cases)
        EXPECT_EQ(error_code([&] { decode_whole<OctetStringDecoder>(hex(c.input)); }), c.code) << c.input;
    // Every bad arc encoding gives code 8, and the constructed form gives 2.
    const Case oid_cases[] = {{"06 01 80", 8},
                              {"06 00", 8},
                              {"06 02 88 37", 8},
                              {"06 0C 2A 82 80 80 80 80 80 80 80 80 80 00", 8},  // arc past 64 bits
                              {"26 01 2A", 2}};
    for (const Case& c : oid_cases)
        EXPECT_EQ(error_code([&] { decode_whole<ObjectIdentifierDecoder>(hex(c.input)); }), c.code) << c.input;
}

TEST(Asn1Decoder, TimeTexts) {
    struct Case {
        const char* text;
        bool generalized;
        uint16_t year;
        uint8_t month, day, hour, minute, second;
        uint64_t fraction;
        int16_t offset;
        bool utc;
    } cases[] = {
        {"4912312359Z", false, 2049, 12, 31, 23, 59, 0, 0, 0, true},
        {"500101000000Z", false, 1950, 1, 1, 0, 0, 0, 0, 0, true},
        {"2401312359", false, 2024, 1, 31, 23, 59, 0, 0, 0, true},
        {"240131235958z", false, 2024, 1, 31, 23, 59, 58, 0, 0, true},
        {"2401312359-0130", false, 2024, 1, 31, 23, 59, 0, 0, -90, true},
        {"20240131235959.5+0300", true, 2024, 1, 31, 23, 59, 59, 5, 180, false},
        {"2024013112", true, 2024, 1, 31, 12, 0, 0, 0, 0, false},
        {"202401311230Z", true, 2024, 1, 31, 12, 30, 0, 0, 0, true},
        {"20240131123045.120Z", true, 2024, 1, 31, 12, 30, 45, 120, 0, true},
        {"2024013112.25", true, 2024, 1, 31, 12, 0, 0, 25, 0, false},
        {"20240131123045.18446744073709551615Z", true, 2024, 1, 31, 12, 30, 45, 18446744073709551615ull, 0, true},
    };
    for (const Case& c : cases) {
        // The length fits in one short-form octet because every text is shorter than 128
        // characters.
        Bytes encoding{static_cast<uint8_t>(c.generalized ? 0x18 : 0x17), static_cast<uint8_t>(strlen(c.text))};
        encoding.insert(encoding.end(), c.text, c.text + strlen(c.text));
        const Time t = decode_whole<TimePairDecoder>(encoding, any_tag);
        EXPECT_EQ(t.kind, c.generalized ? Time::kind_generalized_time : Time::kind_utc_time) << c.text;
        EXPECT_EQ(t.year, c.year) << c.text;
        EXPECT_EQ(t.month, c.month) << c.text;
        EXPECT_EQ(t.day, c.day) << c.text;
        EXPECT_EQ(t.hour, c.hour) << c.text;
        EXPECT_EQ(t.minute, c.minute) << c.text;
        EXPECT_EQ(t.second, c.second) << c.text;
        EXPECT_EQ(t.fraction, c.fraction) << c.text;
        EXPECT_EQ(t.zone_offset, c.offset) << c.text;
        EXPECT_EQ(t.utc, c.utc) << c.text;
        // A generalized time read from its own decoder gives the same.
        if (c.generalized) {
            EXPECT_EQ(decode_whole<TimeDecoder>(encoding, tags::generalized_time).year, c.year);
        }
    }
}

TEST(Asn1Decoder, BadTimeTextsFailWithTheLibraryError) {
    // Every bad time text, of either kind, fails with the same code 1.
    const char* utc_texts[] = {
        "240131235",        // too short
        "240131235900",     // seconds without a zone
        "2401312359+01",    // zone cut short
        "2401312359Z0",     // after the zone
        "24013123590",      // half a seconds pair
        "2401312359.5Z",    // no fraction in UTCTime
        " 401312359Z",      // not a digit
        "+401312359Z",      // a sign is not a digit
        "-401312359Z",
        "2413312359Z",      // month 13
        "2401322359Z",      // day 32
        "2401312459Z",      // hour 24
        "2401312360Z",      // minute 60
        "240131235960Z",    // second 60
        "2401312359+2400",  // zone hour 24
        "24013123590000Z",  // two seconds pairs
    };
    for (const char* text : utc_texts) {
        Bytes encoding{0x17, static_cast<uint8_t>(strlen(text))};
        encoding.insert(encoding.end(), text, text + strlen(text));
        EXPECT_EQ(error_code([&] { decode_whole<TimePairDecoder>(encoding, any_tag); }), 1) << text;
    }
    const char* generalized_texts[] = {
        "20240131123045.",                        // no fraction digits
        "20240131123045.1.2Z",                    // two fractions
        "20240131123045.18446744073709551616Z",   // fraction past 64 bits
        "2024013112304501Z",                      // a third pair
        "20240131123045Zz",
        "2024013112x",
        "202401311230+01000",
    };
    for (const char* text : generalized_texts) {
        Bytes encoding{0x18, static_cast<uint8_t>(strlen(text))};
        encoding.insert(encoding.end(), text, text + strlen(text));
        EXPECT_EQ(error_code([&] { decode_whole<TimePairDecoder>(encoding, any_tag); }), 1) << text;
    }
    // A time whose tag fits neither alternative.
    EXPECT_EQ(error_code([&] { decode_whole<TimePairDecoder>(hex("04 0D 32 34 30 31 33 31 32 33 35 39 30 30 5A"), any_tag); }),
              10);
    // A time read from an OCTET STRING tag by an any-tag time decoder.
    EXPECT_EQ(error_code([&] { decode_whole<TimeDecoder>(hex("04 0B 32 34 30 31 33 31 32 33 35 39 5A"), any_tag); }),
              1);
}

TEST(Asn1Decoder, DecodeValueNeedsACompleteValue) {
    // Every prefix shorter than the whole sequence, including the empty one, gives 17, because
    // decode_value requires a Complete result.
    const Bytes sequence = hex("30 06 02 01 01 02 01 02");
    using Decoder = SequenceOfDecoder<AnyDecoder, Any>;
    for (size_t cut = 0; cut < sequence.size(); ++cut)
        EXPECT_EQ(error_code([&] { decode_value<SequenceOf<Any>, Decoder>(tags::sequence, sequence.data(), cut); }),
                  17)
            << cut;
    // An octet after a complete value is not an error; the value ends before it.
    Bytes trailing = sequence;
    trailing.push_back(0xFF);
    const SequenceOf<Any> value = decode_value<SequenceOf<Any>, Decoder>(tags::sequence, trailing.data(), trailing.size());
    ASSERT_EQ(value.elements.size(), 2u);
    EXPECT_EQ(to_hex(value.elements[1].bytes), "02 01 02");
}

TEST(Asn1Decoder, DeclaredLengthsReserveOnlyWhatArrives) {
    // A string that claims 2 GiB but brings four octets.
    const Bytes input = hex("04 84 7F FF FF FF 41 42 43 44");
    OctetStringDecoder octets;
    EXPECT_EQ(octets.decode(input.data(), input.size()).status, DecodeStatus::NeedMore);
    EXPECT_LT(octets.value.bytes.capacity(), 1024u);
    EXPECT_EQ(octets.value.bytes.size(), 4u);

    IntegerDecoder integer;
    // The INTEGER claims a length with seven FF octets, far beyond the single octet that follows.
    const Bytes int_input = hex("02 88 00 FF FF FF FF FF FF FF 01");
    EXPECT_EQ(integer.decode(int_input.data(), int_input.size()).status, DecodeStatus::NeedMore);
    EXPECT_LT(integer.value.bytes.capacity(), 1024u);

    AnyDecoder any;
    const Bytes any_input = hex("30 84 7F FF FF FF 02 01");
    EXPECT_EQ(any.decode(any_input.data(), any_input.size()).status, DecodeStatus::NeedMore);
    EXPECT_LT(any.value.bytes.capacity(), 1024u);
}

TEST(Asn1Decoder, NestingHasALimit) {
    // Wraps the leaf in depth levels of indefinite constructed headers and matching
    // end-of-contents pairs.
    auto nested = [](uint8_t tag, unsigned depth, const char* leaf) {
        Bytes out;
        for (unsigned i = 0; i < depth; ++i) out.insert(out.end(), {tag, 0x80});
        const Bytes inner = hex(leaf);
        out.insert(out.end(), inner.begin(), inner.end());
        for (unsigned i = 0; i < depth; ++i) out.insert(out.end(), {0x00, 0x00});
        return out;
    };
    EXPECT_EQ(to_hex(decode_whole<OctetStringDecoder>(nested(0x24, max_nesting_depth, "04 01 41")).bytes), "41");
    EXPECT_EQ(error_code([&] { decode_whole<OctetStringDecoder>(nested(0x24, max_nesting_depth + 1, "04 01 41")); }), 1);
    EXPECT_EQ(decode_whole<BitStringDecoder>(nested(0x23, max_nesting_depth, "03 01 00")).unused_bits, 0);
    EXPECT_EQ(error_code([&] { decode_whole<BitStringDecoder>(nested(0x23, max_nesting_depth + 1, "03 01 00")); }), 1);
    // Each level adds 4 octets (2 header and 2 end-of-contents) around the 2-octet leaf. One level
    // past max_nesting_depth fails with code 1 for every decoder tried.
    EXPECT_EQ(decode_whole<AnyDecoder>(nested(0x30, max_nesting_depth, "05 00"), any_tag).bytes.size(),
              4 * max_nesting_depth + 2);
    // Far deeper than the limit: refused, not a stack overflow.
    EXPECT_EQ(error_code([&] { decode_whole<AnyDecoder>(nested(0x30, 100000, "05 00"), any_tag); }), 1);
}

TEST(Asn1Decoder, ByteAtATimeGivesTheSameValue) {
    // Mixes an indefinite sequence, a constructed OCTET STRING, a BIT STRING and nested context
    // tags, so one-octet feeding crosses every kind of header and terminator.
    const Bytes input = hex("30 80 24 80 04 01 41 04 02 42 43 00 00 03 03 05 AA A0 A1 80 02 01 07 00 00 00 00");
    AnyDecoder whole;
    ASSERT_EQ(whole.decode(input.data(), input.size()).status, DecodeStatus::Complete);
    AnyDecoder piecewise;
    EXPECT_EQ(feed(piecewise, input, 1), DecodeStatus::Complete);
    EXPECT_EQ(piecewise.value.bytes, whole.value.bytes);
    EXPECT_EQ(whole.value.bytes, input);
}

// A SEQUENCE or SET of an optional INTEGER and a required OCTET STRING.
namespace {

// Encodes as a collection of its present elements only: an unset number writes nothing, and text
// always follows.
class Pair : public Asn1Value {
public:
    Optional<Integer> number;
    OctetString text;
    explicit Pair(Tag t = tags::sequence) : Asn1Value(t) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override {
        std::vector<EncodeElement> elements;
        if (number) elements.push_back({any_tag, &*number});
        elements.push_back({any_tag, &text});
        return encoder.encode_collection(writer, tag, elements);
    }
};

// Element decoders report to the base's element_handler. Registration order sets the element
// positions for the sequence kind. set_element sorts finished elements by tag: INTEGER goes to
// number and anything else to text.
template <class Kind>
class PairDecoder final : public details::StructuredDecoder<Kind, Pair> {
    using Base = details::StructuredDecoder<Kind, Pair>;

public:
    IntegerDecoder number;
    OctetStringDecoder text;

    // Passing false for number_optional makes the INTEGER required.
    PairDecoder(Tag expected, bool number_optional = true)
        : Base(expected, nullptr), number(tags::integer, &this->element_handler), text(tags::octet_string, &this->element_handler) {
        number.optional = number_optional;
        this->register_element(number);
        this->register_element(text);
    }
    void set_element(Asn1Value& element) override {
        if (element.tag == tags::integer)
            this->value.number = std::move(static_cast<Integer&>(element));
        else
            this->value.text = std::move(static_cast<OctetString&>(element));
    }
};

using SequencePairDecoder = PairDecoder<details::SequenceTypeDecoder>;
using SetPairDecoder = PairDecoder<details::SetTypeDecoder>;

template <class D>
int decode_code(D& decoder, const char* input) {
    const Bytes bytes = hex(input);
    // A single decode over the whole input. Any status other than Complete is thrown, so the
    // result is -1 only when the value finished.
    return error_code([&] {
        if (decoder.decode(bytes.data(), bytes.size()).status != DecodeStatus::Complete)
            throw std::runtime_error("incomplete");
    });
}

}  // namespace

TEST(Asn1CollectionDecoder, SequenceElementsByPosition) {
    SequencePairDecoder both(tags::sequence);
    EXPECT_EQ(decode_code(both, "30 06 02 01 05 04 01 41"), -1);
    EXPECT_EQ(both.value.number->to_int64(), 5);
    EXPECT_EQ(to_hex(both.value.text.bytes), "41");

    SequencePairDecoder text_only(tags::sequence);
    EXPECT_EQ(decode_code(text_only, "30 03 04 01 41"), -1);
    EXPECT_FALSE(text_only.value.number.has_value());

    SequencePairDecoder empty(tags::sequence, false);
    // A zero-length sequence completes even though number is required here.
    EXPECT_EQ(decode_code(empty, "30 00"), -1);  // length 0 completes with defaults

    struct Case {
        const char* input;
        int code;
    } failures[] = {
        {"30 03 01 01 FF", 4},                      // a BOOLEAN fits neither element
        {"30 09 02 01 05 04 01 41 02 01 06", 3},    // trailing element, definite
        {"30 80 02 01 05 04 01 41 02 01 06 00 00", 1},  // trailing element, indefinite
        {"30 05 02 01 05 04 01 41", 3},             // element runs past the sequence
        {"30 06 02 01 05 04 03 41", 3},             // the string wants more than the sequence has
        {"31 03 04 01 41", 2},
        {"30 03 22 01 05", 2},                      // replayed header does not fit the INTEGER decoder
    };
    for (const auto& c : failures) {
        SequencePairDecoder decoder(tags::sequence);
        EXPECT_EQ(decode_code(decoder, c.input), c.code) << c.input;
    }
    SequencePairDecoder required(tags::sequence, false);
    // Without its optional flag, a missing INTEGER fails with code 4.
    EXPECT_EQ(decode_code(required, "30 03 04 01 41"), 4);
    // End-of-contents completes an indefinite structure, even before required elements.
    SequencePairDecoder early(tags::sequence, false);
    EXPECT_EQ(decode_code(early, "30 80 02 01 05 00 00"), -1);
    EXPECT_EQ(early.value.number->to_int64(), 5);
}

TEST(Asn1CollectionDecoder, SetElementsInAnyOrder) {
    // A SET matches elements by tag, so both orders and the indefinite form fill both fields.
    for (const char* input : {"31 06 02 01 05 04 01 41", "31 06 04 01 41 02 01 05", "31 80 04 01 41 02 01 05 00 00"}) {
        SetPairDecoder decoder(tags::set);
        EXPECT_EQ(decode_code(decoder, input), -1) << input;
        EXPECT_EQ(decoder.value.number->to_int64(), 5) << input;
        EXPECT_EQ(to_hex(decoder.value.text.bytes), "41") << input;
    }
    SetPairDecoder twice(tags::set);
    // A second OCTET STRING in the set is refused with code 3 instead of overwriting the first.
    EXPECT_EQ(decode_code(twice, "31 06 04 01 41 04 01 42"), 3);
}

TEST(Asn1CollectionDecoder, SequenceOfAndSetOf) {
    const Bytes input = hex("30 80 02 01 01 02 01 02 00 00");
    SequenceOfDecoder<AnyDecoder, Any> sequence(tags::sequence, nullptr);
    EXPECT_EQ(feed(sequence, input, 1), DecodeStatus::Complete);
    ASSERT_EQ(sequence.value.elements.size(), 2u);
    EXPECT_EQ(to_hex(sequence.value.elements[0].bytes), "02 01 01");
    EXPECT_EQ(to_hex(sequence.value.elements[1].bytes), "02 01 02");

    SetOfDecoder<IntegerDecoder, Integer> set(nullptr);
    // The elements are kept in the order they arrived, so the first is 3.
    EXPECT_EQ(decode_code(set, "31 06 02 01 03 02 01 01"), -1);
    ASSERT_EQ(set.value.elements.size(), 2u);
    EXPECT_EQ(set.value.elements[0].to_int64(), 3);
    EXPECT_EQ(to_hex(encode<DerEncoder>(set.value)), "31 06 02 01 03 02 01 01");
    SetOfDecoder<IntegerDecoder, Integer> foreign(nullptr);
    EXPECT_EQ(decode_code(foreign, "31 06 02 01 03 04 01 01"), 3);  // skipped once, then bytes left over
}

TEST(Asn1CollectionDecoder, ExplicitTag) {
    // on_value adds 100, so any plain value callback would push calls away from the single tagged
    // callback expected.
    struct Recorder final : IValueEventHandler {
        Tag outer = any_tag;
        int64_t value = 0;
        int calls = 0;
        void on_tagged_value(const Tag& tag, Asn1Value& v) override {
            outer = tag;
            value = static_cast<Integer&>(v).to_int64();
            ++calls;
        }
        void on_value(Asn1Value&) override { calls += 100; }
    };
    for (const char* input : {"A0 03 02 01 05", "A0 80 02 01 05 00 00"}) {
        Recorder recorder;
        ExplicitDecoder<IntegerDecoder> decoder(context_tag(0, true), &recorder);
        EXPECT_EQ(feed(decoder, hex(input), 1), DecodeStatus::Complete) << input;
        EXPECT_EQ(recorder.calls, 1);
        EXPECT_EQ(recorder.outer, context_tag(0, true));
        EXPECT_EQ(recorder.value, 5);
    }
    struct Case {
        const char* input;
        int code;
    } failures[] = {{"A0 04 02 01 05 00", 3}, {"A0 02 02 01 05", 3}, {"80 03 02 01 05", 2},
                    {"A1 03 02 01 05", 2},    {"A0 80 02 01 05 02 01 06", 1}};
    for (const auto& c : failures) {
        ExplicitDecoder<IntegerDecoder> decoder(context_tag(0, true), nullptr);
        EXPECT_EQ(decode_code(decoder, c.input), c.code) << c.input;
    }
}
