/*
 * Writes BER and DER encodings to an io::IAsn1Writer, with each method returning the number of
 * octets it wrote. Value encoders call the virtual write_header, so BerEncoder and DerEncoder
 * share them and differ only in headers and times: DER refuses an indefinite length and writes
 * every time field in UTC. encode_collection learns each element's length by first encoding it
 * into an io::NullWriter and then writes it for real. StreamEncoder emits content in pieces:
 * write_prefix, write calls that count down the remaining length, then finish.
 */
#include "crypto/asn1/encoder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "crypto/asn1/asn1_exception.h"
#include "crypto/asn1/value.h"

namespace asn1 {
namespace {

// Definite lengths use the minimal number of octets: 300 = 0x012C is written as 0x82 0x01 0x2C.
uint64_t write_length(io::IAsn1Writer& writer, uint64_t length) {
    if (length == indefinite_length) {
        writer.write_byte(0x80);
        return 1;
    }
    if (length < 0x80) {
        writer.write_byte(static_cast<uint8_t>(length));
        return 1;
    }
    uint8_t octets[8];
    int count = 0;
    // The octets are collected least significant first and written in reverse; at most 8 are
    // needed for 64 bits.
    for (uint64_t rest = length; rest != 0; rest >>= 8) octets[count++] = static_cast<uint8_t>(rest);
    writer.write_byte(static_cast<uint8_t>(0x80 | count));
    for (int i = count - 1; i >= 0; --i) writer.write_byte(octets[i]);
    return 1 + static_cast<uint64_t>(count);
}

// Big-endian groups of 7 bits, with the high bit set on every group but the last: 129 becomes 0x81
// 0x01. The do-while writes a single 0x00 for zero, and 10 groups cover 64 bits.
uint64_t write_base128(io::IAsn1Writer& writer, uint64_t value) {
    uint8_t groups[10];
    int count = 0;
    do {
        groups[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    for (int i = count - 1; i >= 0; --i) writer.write_byte(static_cast<uint8_t>(groups[i] | (i != 0 ? 0x80 : 0)));
    return static_cast<uint64_t>(count);
}

// Counts exactly the groups write_base128 would emit, so the measured length matches what is
// written.
uint64_t base128_size(uint64_t value) {
    uint64_t count = 0;
    do {
        ++count;
        value >>= 7;
    } while (value != 0);
    return count;
}

void check_arcs(const std::vector<uint64_t>& arcs) {
    // The first arc must be 0–2, the second must be below 40 unless the first is 2, and 40 * first
    // + second must fit 64 bits; {2, 999} passes and encodes as 1079.
    if (arcs.size() < 2 || arcs[0] > 2 || (arcs[0] < 2 && arcs[1] >= 40) ||
        arcs[1] > ~uint64_t{0} - 40 * arcs[0])
        throw Asn1Exception(errors::invalid_object_identifier);
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
    // Counting years from March puts the leap day last, so January and February belong to the year
    // before; 1970-01-01 yields 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    // This is the inverse of days_from_civil, with floor division by eras so that negative day
    // counts work.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

// The time with its zone offset removed (local time minus offset).
Time to_utc(const Time& time) {
    Time result = time;
    if (time.zone_offset == 0) return result;
    // Offsets are in minutes, so the arithmetic is done in minutes since the epoch; seconds and
    // fraction are untouched.
    int64_t minutes = days_from_civil(time.year, time.month, time.day) * 1440 + time.hour * 60 + time.minute -
                      time.zone_offset;
    // This is floor division: 00:30 at offset +60 gives -30 minutes, so days is -1 and in_day is
    // 1410, which is 23:30 on the previous day.
    int64_t days = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    int64_t in_day = minutes - days * 1440;
    int64_t y, m, d;
    civil_from_days(days, y, m, d);
    result.year = static_cast<uint16_t>(y);
    result.month = static_cast<uint8_t>(m);
    result.day = static_cast<uint8_t>(d);
    result.hour = static_cast<uint8_t>(in_day / 60);
    result.minute = static_cast<uint8_t>(in_day % 60);
    result.zone_offset = 0;
    return result;
}

void append_digits(std::string& text, uint64_t value, size_t width) {
    std::string digits = std::to_string(value);
    // The value is padded on the left but never cut, so year 12345 at width 4 stays "12345".
    if (digits.size() < width) text.append(width - digits.size(), '0');
    text += digits;
}

void append_fraction(std::string& text, const Time& time) {
    // A zero fraction is left out; fraction_digits keeps leading zeros, so fraction 5 with 3
    // digits writes ".005".
    if (time.fraction == 0) return;
    text += '.';
    append_digits(text, time.fraction, time.fraction_digits);
}

// Minutes become ±HHMM: -330 writes "-0530".
void append_zone(std::string& text, int16_t offset) {
    text += offset < 0 ? '-' : '+';
    const int absolute = offset < 0 ? -offset : offset;
    append_digits(text, static_cast<uint64_t>(absolute / 60), 2);
    append_digits(text, static_cast<uint64_t>(absolute % 60), 2);
}

uint64_t write_text(IEncoder& encoder, io::IAsn1Writer& writer, const Tag& tag, const std::string& text) {
    uint64_t n = encoder.write_header(writer, tag, text.size());
    writer.write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return n + text.size();
}

}  // namespace

uint64_t IEncoder::write_tag(io::IAsn1Writer& writer, const Tag& tag) {
    if (tag.tag_class > class_private || tag.form > form_constructed || tag.number == number_any)
        throw Asn1Exception(errors::wrong_value_tag);
    // A form must be checked first, because bits 7–6 carry the class and bit 5 the constructed
    // flag.
    const uint8_t first = static_cast<uint8_t>((tag.tag_class << 6) | (tag.form == form_constructed ? 0x20 : 0));
    // Numbers up to 30 fit the low five bits; 31 is reserved as the long-form marker, so tag 31
    // writes 0x1F 0x1F.
    if (tag.number <= 30) {
        writer.write_byte(static_cast<uint8_t>(first | tag.number));
        return 1;
    }
    writer.write_byte(static_cast<uint8_t>(first | 0x1F));
    return 1 + write_base128(writer, tag.number);
}

uint64_t IEncoder::encode_boolean(io::IAsn1Writer& writer, const Tag& tag, bool value) {
    const uint64_t n = write_header(writer, tag, 1);
    writer.write_byte(value ? 0xFF : 0x00);
    return n + 1;
}

// The content octets are written exactly as given; no minimal two's-complement form is produced
// here.
uint64_t IEncoder::encode_integer(io::IAsn1Writer& writer, const Tag& tag, const std::vector<uint8_t>& content) {
    const uint64_t n = write_header(writer, tag, content.size());
    writer.write(content.data(), content.size());
    return n + content.size();
}

uint64_t IEncoder::encode_bit_string(io::IAsn1Writer& writer, const Tag& tag, uint8_t unused_bits,
                                     const uint8_t* data, size_t size) {
    StreamingBitString value(tag, size, unused_bits);
    return encode_streaming(writer, value, data, size);
}

uint64_t IEncoder::encode_octet_string(io::IAsn1Writer& writer, const Tag& tag, const uint8_t* data, size_t size) {
    StreamingOctetString value(tag, size);
    return encode_streaming(writer, value, data, size);
}

uint64_t IEncoder::encode_streaming(io::IAsn1Writer& writer, StreamingAsn1Value& value, const uint8_t* data,
                                    size_t size) {
    // content_length already counts any prefix octet, so the header length covers everything
    // written after it.
    uint64_t n = write_header(writer, value.tag(), value.content_length(*this));
    n += value.write_prefix(*this, writer);
    n += value.write(*this, data, size, writer);
    n += value.finish(*this, writer);
    return n;
}

uint64_t IEncoder::encode_object_identifier(io::IAsn1Writer& writer, const Tag& tag,
                                            const std::vector<uint64_t>& arcs) {
    check_arcs(arcs);
    // The first two arcs share one subidentifier: 1.2 becomes 42.
    const uint64_t first = arcs[0] * 40 + arcs[1];
    // The whole content length is measured before the header, so the length is always definite.
    uint64_t length = base128_size(first);
    for (size_t i = 2; i < arcs.size(); ++i) length += base128_size(arcs[i]);
    uint64_t n = write_header(writer, tag, length);
    n += write_base128(writer, first);
    for (size_t i = 2; i < arcs.size(); ++i) n += write_base128(writer, arcs[i]);
    return n;
}

uint64_t IEncoder::encode_collection(io::IAsn1Writer& writer, const Tag& tag,
                                     const std::vector<EncodeElement>& elements) {
    // Every element is encoded into measure in both loops and then into writer, so an element's
    // encode must give the same length each time it runs.
    io::NullWriter measure;
    uint64_t sum = 0;
    for (const auto& element : elements) {
        if (element.value == nullptr) throw std::invalid_argument("Element for encode is absent");
        const uint64_t length = element.value->encode(*this, measure);
        sum += length;
        // A non-any tag wraps the element in its own header, which counts toward the outer length.
        if (!element.tag.is_any()) sum += write_header(measure, element.tag, length);
    }
    const uint64_t header = write_header(writer, tag, sum);
    for (const auto& element : elements) {
        if (!element.tag.is_any()) write_header(writer, element.tag, element.value->encode(*this, measure));
        element.value->encode(*this, writer);
    }
    return header + sum;
}

uint64_t BerEncoder::write_header(io::IAsn1Writer& writer, const Tag& tag, uint64_t length) {
    const uint64_t n = write_tag(writer, tag);
    return n + write_length(writer, length);
}

// BER UTCTime keeps the local time and its offset; seconds are left out when they are zero.
uint64_t BerEncoder::write_utc_time(io::IAsn1Writer& writer, const Tag& tag, const Time& time) {
    std::string text;
    append_digits(text, time.year % 100, 2);
    append_digits(text, time.month, 2);
    append_digits(text, time.day, 2);
    append_digits(text, time.hour, 2);
    append_digits(text, time.minute, 2);
    if (time.second != 0) append_digits(text, time.second, 2);
    if (time.zone_offset == 0)
        text += 'Z';
    else
        append_zone(text, time.zone_offset);
    return write_text(*this, writer, tag, text);
}

uint64_t BerEncoder::write_generalized_time(io::IAsn1Writer& writer, const Tag& tag, const Time& time) {
    std::string text;
    append_digits(text, time.year, 4);
    append_digits(text, time.month, 2);
    append_digits(text, time.day, 2);
    append_digits(text, time.hour, 2);
    // Minutes are left out only when minutes and seconds are both zero; 12:00:00 writes just the
    // hour.
    if (time.minute != 0 || time.second != 0) append_digits(text, time.minute, 2);
    if (time.second != 0) append_digits(text, time.second, 2);
    append_fraction(text, time);
    // With no offset and utc false, no zone is written, which leaves the time as local.
    if (time.zone_offset != 0)
        append_zone(text, time.zone_offset);
    else if (time.utc)
        text += 'Z';
    return write_text(*this, writer, tag, text);
}

uint64_t DerEncoder::write_header(io::IAsn1Writer& writer, const Tag& tag, uint64_t length) {
    if (length == indefinite_length) throw Asn1Exception(errors::der_undefined_length);
    const uint64_t n = write_tag(writer, tag);
    return n + write_length(writer, length);
}

uint64_t DerEncoder::write_utc_time(io::IAsn1Writer& writer, const Tag& tag, const Time& time) {
    // DER always normalises to UTC and writes every field, ending in Z.
    const Time t = to_utc(time);
    std::string text;
    append_digits(text, t.year % 100, 2);
    append_digits(text, t.month, 2);
    append_digits(text, t.day, 2);
    append_digits(text, t.hour, 2);
    append_digits(text, t.minute, 2);
    append_digits(text, t.second, 2);
    text += 'Z';
    return write_text(*this, writer, tag, text);
}

uint64_t DerEncoder::write_generalized_time(io::IAsn1Writer& writer, const Tag& tag, const Time& time) {
    const Time t = to_utc(time);
    std::string text;
    append_digits(text, t.year, 4);
    append_digits(text, t.month, 2);
    append_digits(text, t.day, 2);
    append_digits(text, t.hour, 2);
    append_digits(text, t.minute, 2);
    append_digits(text, t.second, 2);
    append_fraction(text, t);
    text += 'Z';
    return write_text(*this, writer, tag, text);
}

namespace details {

// total_ keeps the starting length so that reset can restore remaining_.
StreamEncoder::StreamEncoder(Tag tag, uint64_t remaining, uint8_t prefix)
    : tag_(tag), total_(remaining), remaining_(remaining), prefix_(prefix) {}

uint64_t StreamEncoder::content_length(IEncoder&) const {
    if (remaining_ == indefinite_length) return indefinite_length;
    // A prefix adds one content octet: 10 data octets with a prefix give 11.
    return remaining_ + (prefix_ != no_prefix ? 1 : 0);
}

void StreamEncoder::reset() { remaining_ = total_; }

// Called once after the header, this writes the single prefix octet, if any, that content_length
// counted.
uint64_t StreamEncoder::write_prefix(IEncoder&, io::IAsn1Writer& writer) {
    if (remaining_ == indefinite_length) throw Asn1Exception(errors::wrong_value_structure);
    if (prefix_ == no_prefix) return 0;
    writer.write_byte(prefix_);
    return 1;
}

uint64_t StreamEncoder::write(IEncoder&, const uint8_t* data, size_t size, io::IAsn1Writer& writer) {
    // No more than remaining_ octets are written: with remaining 4 and size 10, only 4 go out, and
    // 4 is returned.
    const uint64_t n = remaining_ == indefinite_length ? size : std::min<uint64_t>(size, remaining_);
    writer.write(data, static_cast<size_t>(n));
    if (remaining_ != indefinite_length) remaining_ -= n;
    return n;
}

// An indefinite value is closed with 00 00; a definite one must have received every octet it
// announced, or not_enough_data is thrown.
uint64_t StreamEncoder::finish(IEncoder&, io::IAsn1Writer& writer) {
    if (remaining_ == indefinite_length) {
        writer.write_byte(0x00);
        writer.write_byte(0x00);
        return 2;
    }
    if (remaining_ != 0) throw Asn1Exception(errors::not_enough_data);
    return 0;
}

}  // namespace details
}  // namespace asn1
