/*
 * Decodes BER collections incrementally: SEQUENCE and SET share one state machine, and CHOICE has
 * its own. Input may arrive in chunks. Each decode call reports how many bytes it used and whether
 * it needs more, and the next call resumes from the saved state. A collection reads its own
 * header, then for each element reads the element's header, picks an element decoder, replays the
 * buffered header bytes into it and streams the content, checking that definite lengths add up
 * exactly. Sequence picks decoders by position and set picks them by tag; reset rewinds the
 * decoder and every element decoder.
 */
#include "crypto/asn1/collection_decoders.h"

#include <algorithm>

namespace asn1 {
namespace details {
namespace {

// Narrows the byte count to the 32-bit consumed field.
DecodeResult result(size_t used, DecodeStatus status) { return {static_cast<uint32_t>(used), status}; }

}  // namespace

void CollectionDecoder::reset() {
    header.reset();
    remaining = 0;
    current = nullptr;
    current_consumed = 0;
    // States: 0 reads the collection header, 1 reads an element header, 2 picks the element
    // decoder, 3 streams the element, and 4 marks the collection complete.
    state = 0;
    indefinite_ = false;
    own_tag_ = any_tag;
    for (BerDecoder* element : element_decoders) element->reset();
}

void CollectionDecoder::complete() {
    state = 4;
    on_complete(own_tag_);
}

DecodeResult CollectionDecoder::decode(const uint8_t* data, size_t size) {
    // Once complete, further input is left untouched and reported as zero bytes used.
    if (is_complete()) return {0, DecodeStatus::Complete};
    if (data == nullptr || size == 0) return {0, DecodeStatus::NeedMore};
    size = clamp_chunk(size);
    size_t used = 0;
    while (true) {
        switch (state) {
        case 0: {
            const DecodeResult r = header.read(data, size);
            // State 0 only runs at the start of a call's data, so the bytes the header took are
            // all the bytes used so far.
            used = r.consumed;
            if (r.status != DecodeStatus::Complete) return r;
            if (!tag.matches(header.header_tag)) throw Asn1Exception(errors::wrong_value_tag);
            own_tag_ = header.header_tag;
            remaining = header.length;
            indefinite_ = header.indefinite();
            if (remaining == 0) {
                complete();
                return result(used, DecodeStatus::Complete);
            }
            // The same header reader is reused for every element header, so it is cleared after
            // the collection's own header.
            header.reset();
            state = 1;
            break;
        }
        case 1: {
            if (used == size) return result(used, DecodeStatus::NeedMore);
            size_t available = size - used;
            if (!indefinite_) {
                // An element header may not run past the collection.
                const uint64_t room = remaining - header.raw.size();
                // room excludes element header bytes already buffered: with 10 bytes remaining and
                // 2 header bytes read, at most 8 more are offered, and room 0 means the collection
                // ended in the middle of a header.
                if (room == 0) throw Asn1Exception(errors::invalid_value_length);
                available = static_cast<size_t>(std::min<uint64_t>(available, room));
            }
            const DecodeResult r = header.read(data + used, available);
            used += r.consumed;
            if (r.status == DecodeStatus::NeedMore) {
                // A header that is still incomplete although input was left over was cut off by
                // the cap, so it would run past the collection.
                if (used < size) throw Asn1Exception(errors::invalid_value_length);
                return result(used, DecodeStatus::NeedMore);
            }
            // An end-of-contents marker finishes the collection here.
            if (r.status == DecodeStatus::EndOfContents) {
                complete();
                return result(used, DecodeStatus::Complete);
            }
            state = 2;
            break;
        }
        case 2: {
            if (all_elements_decoded()) {
                if (indefinite_) throw Asn1Exception(errors::wrong_value_structure);
                // A definite collection that runs out of element decoders is accepted only when no
                // bytes remain.
                if (remaining != 0) throw Asn1Exception(errors::invalid_value_length);
                complete();
                return result(used, DecodeStatus::Complete);
            }
            BerDecoder* decoder = select_element_decoder(header.header_tag);
            // An element is taken only while bytes remain and only if its decoder's tag matches,
            // ignoring primitive or constructed form. Otherwise the decoder is skipped, which only
            // optional or repeatable decoders allow, and the same header goes to the next decoder.
            const bool takes = remaining != 0 && decoder->tag.matches_ignoring_form(header.header_tag);
            if (!takes) {
                if (!decoder->optional && !decoder->repeatable)
                    throw Asn1Exception(errors::required_element_not_found);
                on_element_decoded(decoder);
                break;
            }
            current = decoder;
            current_consumed = 0;
            // The collection's reader already took the element's header bytes, so they are
            // replayed into the element decoder before its content.
            current->decode(header.raw.data(), header.raw.size());
            state = 3;
            break;
        }
        case 3: {
            size_t available = size - used;
            uint64_t room = 0;
            if (!indefinite_) {
                // room is what the collection has left for this element's content: with 20 bytes
                // remaining, a 2-byte header and 5 bytes already fed, it is 13.
                room = remaining - header.raw.size() - current_consumed;
                available = static_cast<size_t>(std::min<uint64_t>(available, room));
            }
            const DecodeResult r = current->decode(data + used, available);
            used += r.consumed;
            current_consumed += r.consumed;
            if (r.status == DecodeStatus::NeedMore) {
                // The element wants more than the collection holds.
                if (!indefinite_ && r.consumed == room) throw Asn1Exception(errors::invalid_value_length);
                return result(used, DecodeStatus::NeedMore);
            }
            if (!indefinite_) {
                // A definite element must end exactly where its length says.
                const uint64_t element_length = header.indefinite() ? current_consumed : header.length;
                if (element_length != current_consumed ||
                    element_length > remaining - header.raw.size())
                    throw Asn1Exception(errors::invalid_value_length);
                // remaining drops by the element's header and content, for example 20 - (2 + 8) =
                // 10 after an 8-byte element.
                remaining -= header.raw.size() + element_length;
            }
            // A repeatable decoder is reset and stays in place, so consecutive matching elements
            // all go to it; it is passed over only when a later header does not match.
            if (current->repeatable)
                current->reset();
            else
                on_element_decoded(current);
            header.reset();
            current = nullptr;
            current_consumed = 0;
            // With bytes left the next element header is read; otherwise state 2 checks that every
            // decoder still unused may be skipped.
            state = remaining != 0 ? 1 : 2;
            break;
        }
        case 4:
            return result(used, DecodeStatus::Complete);
        default:
            throw Asn1Exception(errors::wrong_decoder_state);
        }
    }
}

void SequenceTypeDecoder::reset() {
    CollectionDecoder::reset();
    index = 0;
}

// The tag is ignored: elements are matched strictly in declaration order through index.
BerDecoder* SequenceTypeDecoder::select_element_decoder(const Tag&) { return element_decoders[index]; }

void SequenceTypeDecoder::on_element_decoded(BerDecoder*) { ++index; }

bool SequenceTypeDecoder::all_elements_decoded() const { return index >= element_decoders.size(); }

void SetTypeDecoder::reset() {
    CollectionDecoder::reset();
    decoded.clear();
}

BerDecoder* SetTypeDecoder::select_element_decoder(const Tag& header_tag) {
    BerDecoder* last_any = nullptr;
    BerDecoder* first_unused = nullptr;
    for (size_t i = 0; i < element_decoders.size(); ++i) {
        if (decoded.count(i) != 0) continue;
        BerDecoder* decoder = element_decoders[i];
        // An unused decoder with exactly this tag wins. Otherwise the last unused any-tag decoder
        // is chosen, else the first unused one, and the tag check in decode then decides.
        if (decoder->tag == header_tag) return decoder;
        if (decoder->tag.is_any()) last_any = decoder;
        if (first_unused == nullptr) first_unused = decoder;
    }
    return last_any != nullptr ? last_any : first_unused;
}

void SetTypeDecoder::on_element_decoded(BerDecoder* decoder) {
    const auto it = std::find(element_decoders.begin(), element_decoders.end(), decoder);
    // A decoder is recorded by its position in the list; a pointer not in the list records
    // nothing.
    if (it != element_decoders.end()) decoded.insert(static_cast<size_t>(it - element_decoders.begin()));
}

bool SetTypeDecoder::all_elements_decoded() const { return decoded.size() == element_decoders.size(); }

}  // namespace details

void ChoiceDecoder::reset() {
    header.reset();
    selected = nullptr;
    state = 0;
    for (BerDecoder* alternative : alternatives) alternative->reset();
}

DecodeResult ChoiceDecoder::decode(const uint8_t* data, size_t size) {
    if (is_complete()) return {0, DecodeStatus::Complete};
    if (data == nullptr || size == 0) return {0, DecodeStatus::NeedMore};
    size = details::clamp_chunk(size);
    size_t used = 0;
    while (true) {
        switch (state) {
        case 0: {
            const DecodeResult r = header.read(data, size);
            used = r.consumed;
            if (r.status != DecodeStatus::Complete) return r;
            state = 1;
            break;
        }
        case 1: {
            selected = nullptr;
            for (BerDecoder* alternative : alternatives) {
                // Alternatives are compared by exact tag and the first match wins; if none
                // matches, the choice is invalid.
                if (alternative->tag == header.header_tag) {
                    selected = alternative;
                    break;
                }
            }
            if (selected == nullptr) throw Asn1Exception(errors::invalid_choice_value);
            // As with collections, the header read here is replayed into the chosen alternative.
            selected->decode(header.raw.data(), header.raw.size());
            state = 2;
            break;
        }
        case 2: {
            const DecodeResult r = selected->decode(data + used, size - used);
            used += r.consumed;
            // used includes any header bytes taken in this call, so the caller advances its input
            // by the whole amount.
            if (r.status != DecodeStatus::Complete) return details::result(used, r.status);
            state = 3;
            return details::result(used, DecodeStatus::Complete);
        }
        default:
            throw Asn1Exception(errors::wrong_decoder_state);
        }
    }
}

}  // namespace asn1
