/*
 * Implements encoding, integer conversion and strict time-text parsing for the ASN.1 value
 * classes. Each encode method passes its fields to the matching IEncoder call and returns the
 * octet count that call reports. Any is the exception: it writes its stored octets straight to the
 * writer. Time::from_text cuts the leading ten digits out arithmetically, then walks the rest with
 * TimeText, whose reads throw wrong_value_structure on any unexpected octet. check_ranges then
 * rejects calendar fields that are out of range.
 */
#include "crypto/asn1/value.h"

#include "crypto/asn1/asn1_exception.h"

namespace asn1 {

Integer::Integer(int64_t value, Tag value_tag) : Asn1Value(value_tag) {
    // Minimal two's complement: drop leading octets that only repeat the sign.
    uint8_t octets[8];
    // Splits the value into eight octets, most significant first; shifting the unsigned form keeps
    // the two's-complement bits of negative values.
    for (int i = 0; i < 8; ++i) octets[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * (7 - i)));
    int start = 0;
    // An octet may be dropped only when the next octet's top bit already carries the same sign,
    // and start stops at 7 so one octet always remains. Traced: 127 gives 7F, 128 gives 00 80 (the
    // 00 stays because 80 alone would read as negative), -1 gives FF, -129 gives FF 7F.
    while (start < 7 && ((octets[start] == 0x00 && (octets[start + 1] & 0x80) == 0) ||
                         (octets[start] == 0xFF && (octets[start + 1] & 0x80) != 0)))
        ++start;
    bytes.assign(octets + start, octets + 8);
}

int64_t Integer::to_int64() const {
    if (bytes.empty()) return 0;
    // Seeds all ones when the first octet is negative, so shorter values sign-extend: FF 7F shifts
    // in to ...FF7F, which is -129.
    uint64_t result = (bytes.front() & 0x80) != 0 ? ~uint64_t{0} : 0;
    // With more than eight octets only the last eight are shifted in and the seed is shifted out
    // entirely, which leaves the low 64 bits.
    const size_t start = bytes.size() > 8 ? bytes.size() - 8 : 0;
    for (size_t i = start; i < bytes.size(); ++i) result = (result << 8) | bytes[i];
    return static_cast<int64_t>(result);
}

uint64_t Integer::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    return encoder.encode_integer(writer, tag, bytes);
}

uint64_t Boolean::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    return encoder.encode_boolean(writer, tag, value);
}

uint64_t BitString::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    return encoder.encode_bit_string(writer, tag, unused_bits, bytes.data(), bytes.size());
}

uint64_t OctetString::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    return encoder.encode_octet_string(writer, tag, bytes.data(), bytes.size());
}

std::string ObjectIdentifier::to_string() const {
    std::string text;
    for (size_t i = 0; i < arcs.size(); ++i) {
        if (i != 0) text += '.';
        text += std::to_string(arcs[i]);
    }
    return text;
}

uint64_t ObjectIdentifier::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    return encoder.encode_object_identifier(writer, tag, arcs);
}

uint64_t Time::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    // Every kind other than UTC time, including undecided, is written as GeneralizedTime.
    if (kind == kind_utc_time) return encoder.write_utc_time(writer, tag, *this);
    return encoder.write_generalized_time(writer, tag, *this);
}

// Restores the default field values; the move operations call it to leave the source empty.
void Time::clear_fields() {
    fraction = 0;
    zone_offset = 0;
    year = 0;
    month = day = hour = minute = second = 0;
    kind = kind_undecided;
    utc = false;
    fraction_digits = 0;
}

uint64_t Any::encode(IEncoder&, io::IAsn1Writer& writer) {
    // An Any without bytes has nothing to write back; writing nothing would
    // silently corrupt the enclosing encoding.
    if (bytes.empty()) throw Asn1Exception(errors::not_enough_data);
    writer.write(bytes.data(), bytes.size());
    return bytes.size();
}

namespace {

// Reads the text of a UTCTime or GeneralizedTime strictly: every position that the
// format gives to a digit must hold one, and the calendar fields must be in range.
class TimeText {
public:
    TimeText(const uint8_t* text, size_t size) : text_(text), size_(size) {}

    bool at_end() const { return pos_ == size_; }
    bool next_is_digit() const { return pos_ < size_ && is_digit(text_[pos_]); }
    bool next_is(char c) const { return pos_ < size_ && text_[pos_] == static_cast<uint8_t>(c); }
    void skip() { ++pos_; }

    // Reads exactly count digits as one decimal number and throws if fewer octets remain or one is
    // not a digit; pos_ never passes size_, so the subtraction does not wrap.
    uint64_t digits(size_t count) {
        if (size_ - pos_ < count) fail();
        uint64_t value = 0;
        for (size_t i = 0; i < count; ++i) {
            if (!is_digit(text_[pos_])) fail();
            value = value * 10 + (text_[pos_++] - '0');
        }
        return value;
    }

    // One or more digits as one number; counts them (leading zeros included).
    uint64_t number(uint8_t& count) {
        if (!next_is_digit()) fail();
        uint64_t value = 0;
        size_t n = 0;
        while (next_is_digit()) {
            const uint64_t digit = text_[pos_++] - '0';
            // Throws before value * 10 + digit would exceed 64 bits.
            if (value > (~uint64_t{0} - digit) / 10) fail();
            value = value * 10 + digit;
            ++n;
        }
        // The count saturates at 255 to fit the uint8_t field, while the value itself is still
        // overflow-checked.
        count = n > 255 ? 255 : static_cast<uint8_t>(n);
        return value;
    }

    // "+hhmm" or "-hhmm", which must end the text.
    int16_t zone() {
        // Callers reach this only after seeing '+' or '-', so pos_ is in range and skip() steps
        // over the sign.
        const bool negative = text_[pos_] == '-';
        skip();
        const uint64_t hh = digits(2);
        const uint64_t mm = digits(2);
        if (hh > 23 || mm > 59 || !at_end()) fail();
        // Hours and minutes become signed minutes: "+0530" gives 330, "-0130" gives -90.
        const int minutes = static_cast<int>(hh * 60 + mm);
        return static_cast<int16_t>(negative ? -minutes : minutes);
    }

    [[noreturn]] static void fail() { throw Asn1Exception(errors::wrong_value_structure); }

private:
    static bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

    const uint8_t* text_;
    size_t size_;
    size_t pos_ = 0;
};

// Bounds each field on its own; minute and second left at 0 by the parser pass.
void check_ranges(const Time& t) {
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 59)
        TimeText::fail();
}

}  // namespace

Time Time::from_text(const Tag& text_tag, const uint8_t* text, size_t size) {
    // Sizes of 2^32 or more are refused before parsing, and at least ten octets are required for
    // the leading digit run.
    if (size >= (uint64_t{1} << 32)) throw Asn1Exception(errors::data_size_too_big);
    if (size <= 9) TimeText::fail();
    // Only the primitive universal tags 23 and 24 pass; the number then selects the UTC or
    // generalized branch.
    if (text_tag.form != form_primitive || text_tag.tag_class != class_universal ||
        (text_tag.number != 23 && text_tag.number != 24))
        TimeText::fail();

    Time time;
    time.tag = text_tag;
    TimeText reader(text, size);
    // Both formats open with ten digits, YYMMDDhhmm for tag 23 and YYYYMMDDhh for tag 24, and the
    // fields are cut from n by division and remainder.
    const uint64_t n = reader.digits(10);

    if (text_tag.number == 23) {
        time.kind = kind_utc_time;
        time.utc = true;
        time.minute = static_cast<uint8_t>(n % 100);
        time.hour = static_cast<uint8_t>(n / 100 % 100);
        time.day = static_cast<uint8_t>(n / 10000 % 100);
        time.month = static_cast<uint8_t>(n / 1000000 % 100);
        // Two-digit years below 50 map to 2000-2049 and the rest to 1950-1999: yy 49 gives 2049,
        // yy 50 gives 1950.
        const uint64_t yy = n / 100000000;
        time.year = static_cast<uint16_t>(yy < 50 ? yy + 2000 : yy + 1900);
        // Text that ends after the minutes is accepted with no seconds and no zone; otherwise
        // optional seconds come first, then exactly one zone form, which must close the text.
        if (!reader.at_end()) {
            if (reader.next_is_digit()) {
                time.second = static_cast<uint8_t>(reader.digits(2));
                if (reader.at_end()) TimeText::fail();  // a zone must follow the seconds
            }
            if (reader.next_is('Z') || reader.next_is('z')) {
                reader.skip();
                if (!reader.at_end()) TimeText::fail();
            } else if (reader.next_is('+') || reader.next_is('-')) {
                time.zone_offset = reader.zone();
            } else {
                TimeText::fail();
            }
        }
    } else {
        time.kind = kind_generalized_time;
        time.hour = static_cast<uint8_t>(n % 100);
        time.day = static_cast<uint8_t>(n / 100 % 100);
        time.month = static_cast<uint8_t>(n / 10000 % 100);
        time.year = static_cast<uint16_t>(n / 1000000);
        // Counts digit pairs read after the hour: the first goes to minute and the second to
        // second, and a third digit run fails.
        int pairs = 0;
        while (!reader.at_end()) {
            if (reader.next_is_digit() && pairs < 2) {
                const uint8_t value = static_cast<uint8_t>(reader.digits(2));
                (pairs++ == 0 ? time.minute : time.second) = value;
            } else if (reader.next_is('.') && time.fraction_digits == 0) {
                // A decimal point is accepted once: number reads at least one digit, so
                // fraction_digits becomes non-zero and a second point falls through to fail.
                reader.skip();
                time.fraction = reader.number(time.fraction_digits);
                pairs = 2;  // no more digit pairs after a fraction
            } else if (reader.next_is('Z') || reader.next_is('z')) {
                // Z sets utc and must be last, and a numeric zone must also end the text, so the
                // two forms never appear together.
                reader.skip();
                time.utc = true;
                if (!reader.at_end()) TimeText::fail();
            } else if (reader.next_is('+') || reader.next_is('-')) {
                time.zone_offset = reader.zone();
            } else {
                TimeText::fail();
            }
        }
    }
    check_ranges(time);
    return time;
}

}  // namespace asn1
