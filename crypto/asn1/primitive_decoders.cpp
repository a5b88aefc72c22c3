/*
 * Streams the primitive ASN.1 types and ANY from arbitrary chunks of input. Each decode call
 * returns at once if the value is finished or the chunk is empty. It then reads the identifier and
 * length through header, checks the tag where one is expected, and copies content octets as they
 * arrive while remaining counts down. state records the step reached, so the next chunk resumes
 * there. A finished value goes to deliver, and reset returns a decoder to its start. Constructed
 * strings and indefinite ANY values run a child decoder over their parts, whose bytes reach the
 * parent through handler objects.
 */
#include "crypto/asn1/primitive_decoders.h"

#include <algorithm>

namespace asn1 {
namespace {

// Grows a contents buffer by what this chunk actually holds, never by the declared
// length alone: a forged length cannot make us reserve memory the input lacks.
void reserve_for(std::vector<uint8_t>& bytes, uint64_t remaining, size_t available) {
    // Only the first chunk reserves: a declared 1,000,000 bytes with 100 in the chunk reserves
    // 100, and later chunks grow the vector as they are inserted.
    if (bytes.empty()) bytes.reserve(static_cast<size_t>(std::min<uint64_t>(remaining, available)));
}

DecodeResult partial(size_t used) { return {static_cast<uint32_t>(used), DecodeStatus::NeedMore}; }
DecodeResult complete(size_t used) { return {static_cast<uint32_t>(used), DecodeStatus::Complete}; }

}  // namespace

namespace details {

// Reads on from data + used, so a header split across calls resumes where it stopped. On a pending
// or failed read, result holds the total consumed with the header reader's status, ready for the
// caller to return.
bool LeafDecoder::read_header(const uint8_t* data, size_t size, size_t& used, DecodeResult& result) {
    const DecodeResult r = header.read(data + used, size - used);
    used += r.consumed;
    if (r.status == DecodeStatus::Complete) return true;
    result = {static_cast<uint32_t>(used), r.status};
    return false;
}

bool LeafDecoder::decode_segments(BerDecoder& segments, const uint8_t* data, size_t size, size_t& used) {
    // A definite length bounds the segments through remaining; an indefinite one is ended by the
    // end-of-contents marker.
    const bool definite = !header.indefinite();
    while (true) {
        // A segment may not run past a definite length.
        const size_t available = definite ? static_cast<size_t>(std::min<uint64_t>(remaining, size - used)) : size - used;
        // Nothing to offer while a segment is open: if a definite length is already spent, the
        // segment overran it; otherwise more input is needed.
        if (available == 0 && !segments.is_complete()) {
            if (definite && remaining == 0) throw Asn1Exception(errors::wrong_value_structure);
            return false;
        }
        const DecodeResult r = segments.decode(data + used, available);
        used += r.consumed;
        if (definite) remaining -= r.consumed;
        // A segment that still wants input after the declared length is spent can never finish, so
        // decoding fails.
        if (r.status == DecodeStatus::NeedMore) {
            if (definite && remaining == 0) throw Asn1Exception(errors::wrong_value_structure);
            return false;
        }
        // End-of-contents closes only an indefinite string; inside a definite one it is malformed.
        if (r.status == DecodeStatus::EndOfContents) {
            if (definite) throw Asn1Exception(errors::wrong_value_structure);
            return true;
        }
        // A finished segment is reset for the next one. For example, a definite length of 10 with
        // segments of 4 and 6 octets takes remaining from 10 to 6 to 0, and the second pass
        // returns true.
        segments.reset();
        if (definite && remaining == 0) return true;
    }
}

}  // namespace details

// ---- INTEGER

void IntegerDecoder::reset() {
    header.reset();
    remaining = 0;
    state = 0;
    value = Integer();
}

DecodeResult IntegerDecoder::decode(const uint8_t* data, size_t size) {
    // Once complete, further calls consume nothing and report Complete until reset.
    if (is_complete()) return {0, DecodeStatus::Complete};
    if (data == nullptr || size == 0) return {0, DecodeStatus::NeedMore};
    size = details::clamp_chunk(size);
    size_t used = 0;
    if (state == 0) {
        DecodeResult pending;
        if (!read_header(data, size, used, pending)) return pending;
        if (!tag.matches(header.header_tag)) throw Asn1Exception(errors::wrong_value_tag);
        if (header.indefinite()) throw Asn1Exception(errors::invalid_value_length);
        value.tag = header.header_tag;
        remaining = header.length;
        state = 1;
    }
    if (state != 1) throw Asn1Exception(errors::wrong_decoder_state);
    // Copies as much content as this chunk holds; the rest waits for the next call with state
    // still 1.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, size - used));
    reserve_for(value.bytes, remaining, n);
    value.bytes.insert(value.bytes.end(), data + used, data + used + n);
    used += n;
    remaining -= n;
    if (remaining != 0) return partial(used);
    state = 2;
    // value stays in the decoder after delivery, and reset replaces it with a fresh Integer.
    deliver(value);
    return complete(used);
}

// ---- BOOLEAN

void BooleanDecoder::reset() {
    header.reset();
    remaining = 0;
    state = 0;
}

DecodeResult BooleanDecoder::decode(const uint8_t* data, size_t size) {
    if (is_complete()) return {0, DecodeStatus::Complete};
    if (data == nullptr || size == 0) return {0, DecodeStatus::NeedMore};
    size = details::clamp_chunk(size);
    size_t used = 0;
    if (state == 0) {
        DecodeResult pending;
        if (!read_header(data, size, used, pending)) return pending;
        if (!tag.matches(header.header_tag)) throw Asn1Exception(errors::wrong_value_tag);
        if (header.length != 1) throw Asn1Exception(errors::invalid_value_length);
        remaining = 1;
        state = 1;
    }
    if (state != 1) throw Asn1Exception(errors::wrong_decoder_state);
    // The header may end the chunk, in which case the content octet comes on the next call in
    // state 1.
    if (used == size) return partial(used);
    Boolean value;
    value.tag = header.header_tag;
    // Any nonzero octet reads as true.
    value.value = data[used++] != 0;
    remaining = 0;
    state = 2;
    deliver(value);
    return complete(used);
}

// ---- BIT STRING

void BitStringDecoder::reset() {
    header.reset();
    remaining = 0;
    state = 0;
    child_.reset();
    constructed_ = false;
    value = BitString();
}

void BitStringDecoder::BitStringDecoderEventHandler::on_value(Asn1Value& delivered) {
    auto& segment = static_cast<BitString&>(delivered);
    BitString& value = owner_->value;
    // Only the last segment may leave bits unused.
    if (value.unused_bits != 0) throw Asn1Exception(errors::wrong_value_structure);
    // Segments are concatenated into the owner's value, which takes its unused-bit count from the
    // latest segment.
    value.bytes.insert(value.bytes.end(), segment.bytes.begin(), segment.bytes.end());
    value.unused_bits = segment.unused_bits;
}

DecodeResult BitStringDecoder::decode(const uint8_t* data, size_t size) {
    if (is_complete()) return {0, DecodeStatus::Complete};
    if (data == nullptr || size == 0) return {0, DecodeStatus::NeedMore};
    size = details::clamp_chunk(size);
    size_t used = 0;
    // States run 0 for the header, 1 for the unused-bits octet, 2 for the contents and 4 for done.
    if (state == 0) {
        DecodeResult pending;
        if (!read_header(data, size, used, pending)) return pending;
        // Form is ignored, so both primitive and constructed encodings are accepted.
        if (!tag.matches_ignoring_form(header.header_tag)) throw Asn1Exception(errors::wrong_value_tag);
        value.tag = header.header_tag;
        // The value is held as one primitive string whatever its segmentation.
        value.tag.form = form_primitive;
        remaining = header.length;
        constructed_ = header.header_tag.is_constructed();
        if (constructed_) {
            // Each segment is decoded by a child BitStringDecoder that reports through
            // segment_handler_, which appends it to this value.
            child_ = make_child<BitStringDecoder>(tags::bit_string);
            child_->handler = &segment_handler_;
            state = 2;
            // A constructed string of length zero has no segments and is delivered empty at once.
            if (remaining == 0) {
                state = 4;
                deliver(value);
                return complete(used);
            }
        } else {
            // A primitive bit string needs its unused-bits octet, so a definite length of at least 1.
            if (header.indefinite() || remaining == 0) throw Asn1Exception(errors::invalid_value_length);
            state = 1;
        }
    }
    if (state == 1) {
        if (used == size) return partial(used);
        const uint8_t unused = data[used++];
        // The unused-bits octet must be 0 to 7, and it counts against remaining.
        if (unused > 7) throw Asn1Exception(errors::invalid_unused_bits);
        value.unused_bits = unused;
        --remaining;
        state = 2;
    }
    if (state != 2) throw Asn1Exception(errors::wrong_decoder_state);
    if (!constructed_) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, size - used));
        reserve_for(value.bytes, remaining, n);
        value.bytes.insert(value.bytes.end(), data + used, data + used + n);
        used += n;
        remaining -= n;
        if (remaining != 0) return partial(used);
    } else if (!decode_segments(*child_, data, size, used)) {
        return partial(used);
    }
    state = 4;
    deliver(value);
    return complete(used);
}

// ---- OCTET STRING

void OctetStringDecoder::reset() {
    header.reset();
    remaining = 0;
    state = 0;
    child_.reset();
    constructed_ = false;
    value = OctetString();
}

// With a data_sink set, content goes to the sink and value.bytes stays empty.
void OctetStringDecoder::append(const uint8_t* data, size_t size) {
    if (data_sink != nullptr)
        data_sink->on_data(data, size);
    else
        value.bytes.insert(value.bytes.end(), data, data + size);
}

DecodeResult OctetStringDecoder::decode(const uint8_t* data, size_t size) {
    if (is_complete()) return {0, DecodeStatus::Complete};
    if (data == nullptr || size == 0) return {0, DecodeStatus::NeedMore};
    size = details::clamp_chunk(size);
    size_t used = 0;
    if (state == 0) {
        DecodeResult pending;
        if (!read_header(data, size, used, pending)) return pending;
        if (!tag.matches_ignoring_form(header.header_tag)) throw Asn1Exception(errors::wrong_value_tag);
        value.tag = header.header_tag;
        value.tag.form = form_primitive;
        remaining = header.length;
        constructed_ = header.header_tag.is_constructed();
        if (constructed_) {
            // Segments are expected with segment_tag, and each child's content goes to
            // data_handler_ rather than into the child's own value.
            child_ = make_child<OctetStringDecoder>(segment_tag);
            child_->data_sink = &data_handler_;
        } else if (header.indefinite()) {
            // A primitive string of indefinite length could never end.
            throw Asn1Exception(errors::invalid_value_length);
        }
        state = 2;
        // A zero length is delivered at once, before any content is read.
        if (remaining == 0) {
            state = 4;
            deliver(value);
            return complete(used);
        }
    }
    if (state != 2) throw Asn1Exception(errors::wrong_decoder_state);
    if (!constructed_) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, size - used));
        // Reserving is skipped when a sink takes the bytes, because value.bytes will not grow.
        if (data_sink == nullptr) reserve_for(value.bytes, remaining, n);
        append(data + used, n);
        used += n;
        remaining -= n;
        if (remaining != 0) return partial(used);
    } else if (!decode_segments(*child_, data, size, used)) {
        return partial(used);
    }
    state = 4;
    deliver(value);
    return complete(used);
}

// ---- OBJECT IDENTIFIER

void ObjectIdentifierDecoder::reset() {
    header.reset();
    remaining = 0;
    state = 0;
    pending = 0;
    // first_ marks that the next content octet holds the first two arcs.
    first_ = true;
    value = ObjectIdentifier();
}

void ObjectIdentifierDecoder::finish() {
    // An unfinished subidentifier at the end is dropped.
    const auto& arcs = value.arcs;
    // A zero-length identifier leaves no arcs and is rejected here.
    if (arcs.size() < 2 || arcs[0] > 2 || (arcs[0] < 2 && arcs[1] >= 40))
        throw Asn1Exception(errors::invalid_object_identifier);
    state = 2;
    deliver(value);
}

DecodeResult ObjectIdentifierDecoder::decode(const uint8_t* data, size_t size) {
    if (is_complete()) return {0, DecodeStatus::Complete};
    if (data == nullptr || size == 0) return {0, DecodeStatus::NeedMore};
    size = details::clamp_chunk(size);
    size_t used = 0;
    if (state == 0) {
        DecodeResult pending_result;
        if (!read_header(data, size, used, pending_result)) return pending_result;
        if (!tag.matches(header.header_tag)) throw Asn1Exception(errors::wrong_value_tag);
        if (header.indefinite()) throw Asn1Exception(errors::invalid_value_length);
        value.tag = header.header_tag;
        remaining = header.length;
        state = 1;
        if (remaining == 0) {
            finish();
            return complete(used);
        }
    }
    if (state != 1) throw Asn1Exception(errors::wrong_decoder_state);
    while (used < size && remaining != 0) {
        const uint8_t octet = data[used++];
        --remaining;
        if (first_) {
            first_ = false;
            // The design reads the first two arcs from one octet; a longer first
            // subidentifier gives no valid identifier.
            if (octet >= 0x80) throw Asn1Exception(errors::invalid_object_identifier);
            // arc0 is octet / 40, capped at 2. For example, octet 85 gives arcs 2 and 5, and octet
            // 120 gives 2 and 40, since the second arc under arc 2 may exceed 39.
            const uint64_t arc0 = std::min<uint64_t>(octet / 40, 2);
            value.arcs.push_back(arc0);
            value.arcs.push_back(octet - 40 * arc0);
            continue;
        }
        // pending must stay below 2^57 before a shift by 7, so that an arc always fits in 64 bits.
        if ((pending >> 57) != 0) throw Asn1Exception(errors::invalid_object_identifier);
        pending = (pending << 7) | (octet & 0x7F);
        // Subidentifiers are base 128: a set high bit continues the arc and a clear one ends it.
        if ((octet & 0x80) == 0) {
            value.arcs.push_back(pending);
            pending = 0;
        }
    }
    if (remaining != 0) return partial(used);
    finish();
    return complete(used);
}

// ---- Times

void TimeDecoder::TimeValueEventHandler::on_value(Asn1Value& delivered) {
    const auto& text = static_cast<OctetString&>(delivered);
    // The time text arrives as a string value; its tag is passed with the text to from_text, and
    // the result goes to outer_ only when one is set.
    Time time = Time::from_text(text.tag, text.bytes.data(), text.bytes.size());
    if (outer_ != nullptr) outer_->on_value(time);
}

// ---- ANY

void AnyDecoder::reset() {
    header.reset();
    remaining = 0;
    state = 0;
    child_.reset();
    value = Any();
}

void AnyDecoder::append(const uint8_t* data, size_t size) {
    if (data_sink != nullptr)
        data_sink->on_data(data, size);
    else
        value.bytes.insert(value.bytes.end(), data, data + size);
}

DecodeResult AnyDecoder::decode(const uint8_t* data, size_t size) {
    if (is_complete()) return {0, DecodeStatus::Complete};
    if (data == nullptr || size == 0) return {0, DecodeStatus::NeedMore};
    size = details::clamp_chunk(size);
    size_t used = 0;
    if (state == 0) {
        const DecodeResult r = header.read(data, size);
        // Header bytes are appended as they are read, so value.bytes holds the whole encoding,
        // header included.
        append(data, r.consumed);
        used = r.consumed;
        // An unfinished header returns the header reader's own result, with its consumed count.
        if (r.status != DecodeStatus::Complete) return r;
        value.tag = header.header_tag;
        remaining = header.length;
        state = 1;
        // An indefinite value is walked element by element by a child AnyDecoder so that its end
        // can be found; the child's bytes go to data_handler_.
        if (header.indefinite()) {
            child_ = make_child<AnyDecoder>(any_tag);
            child_->data_sink = &data_handler_;
        } else if (remaining == 0) {
            state = 2;
            deliver(value);
            return complete(used);
        }
    }
    if (state != 1) throw Asn1Exception(errors::wrong_decoder_state);
    if (!header.indefinite()) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, size - used));
        // Reserves only on the first content chunk, while value.bytes holds just the header. For
        // example, a 2-byte header with remaining 500 and 100 bytes in this chunk reserves 102.
        if (data_sink == nullptr && value.bytes.size() == header.raw.size())
            value.bytes.reserve(header.raw.size() + std::min<uint64_t>(remaining, n));
        append(data + used, n);
        used += n;
        remaining -= n;
        if (remaining != 0) return partial(used);
    } else {
        while (true) {
            const DecodeResult r = child_->decode(data + used, size - used);
            used += r.consumed;
            if (r.status == DecodeStatus::NeedMore) return partial(used);
            // The child reports end-of-contents at the closing marker, which ends this value.
            if (r.status == DecodeStatus::EndOfContents) break;
            // The child is reset after each nested element; an exhausted chunk waits for more
            // input with state still 1.
            child_->reset();
            if (used == size) return partial(used);
        }
    }
    state = 2;
    deliver(value);
    return complete(used);
}

}  // namespace asn1
