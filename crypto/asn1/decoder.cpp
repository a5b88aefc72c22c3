/*
 * Reads one BER identifier-and-length header incrementally, one octet at a time, keeping its state
 * between calls so that a header split over chunks resumes where it stopped. Every octet is
 * appended to raw. read returns as soon as the header is complete, leaving later octets to the
 * caller, and reports an end-of-contents marker (00 00) with its own status. A completed reader
 * must be reset before it can read the next header.
 */
#include "crypto/asn1/decoder.h"

namespace asn1::details {

DecodeResult HeaderReader::read(const uint8_t* data, size_t size) {
    if (state == state_complete) return {0, DecodeStatus::Complete};
    if (data == nullptr || size == 0) return {0, DecodeStatus::NeedMore};
    size = clamp_chunk(size);
    size_t used = 0;
    while (used < size) {
        const uint8_t octet = data[used++];
        raw.push_back(octet);
        switch (state) {
        case state_identifier: {
            // Bits 7–6 give the class, bit 5 the constructed form, and bits 4–0 the number; 0x30
            // reads as universal, constructed, number 16.
            header_tag.form = (octet & 0x20) != 0 ? form_constructed : form_primitive;
            header_tag.tag_class = static_cast<uint8_t>(octet >> 6);
            header_tag.number = octet & 0x1F;
            // A low-bits value of 31 means the number follows in base-128 octets and is rebuilt
            // from zero.
            if (header_tag.number == 31) {
                header_tag.number = 0;
                state = state_tag_octets;
            } else if (header_tag.number == 0 && header_tag.tag_class == class_universal) {
                state = state_end_of_contents;
            } else {
                state = state_first_length;
            }
            break;
        }
        case state_end_of_contents:
            if (octet != 0x00) throw Asn1Exception(errors::wrong_value_structure);
            state = state_complete;
            end_of_contents_ = true;
            length = 0;
            return {static_cast<uint32_t>(used), DecodeStatus::EndOfContents};
        case state_tag_octets:
            // Eleven octets hold any 64-bit number; more are padding or overflow.
            if (raw.size() > 11) throw Asn1Exception(errors::wrong_value_tag);
            // A tag number that does not fit in 64 bits (or would read as "any") is refused.
            if ((header_tag.number >> 57) != 0) throw Asn1Exception(errors::wrong_value_tag);
            // Seven bits per octet: 0x81 then 0x01 give (1 << 7) | 1 = 129.
            header_tag.number = (header_tag.number << 7) | (octet & 0x7F);
            if (header_tag.number == number_any) throw Asn1Exception(errors::wrong_value_tag);
            if ((octet & 0x80) == 0) state = state_first_length;
            break;
        case state_first_length:
            // Short form: 0x05 means 5 content octets.
            if (octet < 0x80) {
                length = octet;
                state = state_complete;
            } else if (octet == 0x80) {
                length = indefinite_length;
                state = state_complete;
            } else {
                // Long form: the low seven bits count the length octets, so 0x82 0x01 0x00 gives
                // 256.
                length = 0;
                length_octets_left = octet & 0x7F;
                state = state_length_octets;
            }
            break;
        case state_length_octets:
            // A length that does not fit in 64 bits (or would read as indefinite) is refused.
            if ((length >> 56) != 0) throw Asn1Exception(errors::invalid_value_length);
            length = (length << 8) | octet;
            if (length == indefinite_length) throw Asn1Exception(errors::invalid_value_length);
            if (--length_octets_left == 0) state = state_complete;
            break;
        default:
            throw Asn1Exception(errors::wrong_decoder_state);
        }
        // Returning here leaves any octets after the header unread in the chunk.
        if (state == state_complete) return {static_cast<uint32_t>(used), DecodeStatus::Complete};
    }
    // The chunk ended mid-header; the state is kept for the next call.
    return {static_cast<uint32_t>(used), DecodeStatus::NeedMore};
}

void HeaderReader::reset() {
    state = state_identifier;
    // Until a length is parsed, indefinite() reads true.
    length = indefinite_length;
    length_octets_left = 0;
    header_tag = any_tag;
    raw.clear();
    end_of_contents_ = false;
}

}  // namespace asn1::details
