/*
 * Decodes constructed BER values from chunks fed one call at a time. CollectionDecoder's states
 * run from its own header through each element header, the choice of an element decoder and
 * feeding it. Subclasses make the choice, by position or by tag. StructuredDecoder hands itself to
 * element decoders through element_handler, so each finished element comes back as set_element or
 * set_tagged_element, and on completion it passes the built value to its own handler.
 * ExplicitDecoder unwraps one outer tag around an inner decoder. ChoiceDecoder hands the element
 * to whichever alternative matches the header tag.
 */
#pragma once
// Decoders of constructed types: SEQUENCE and SET walkers, the typed structure
// layer, SEQUENCE OF / SET OF, EXPLICIT tags and CHOICE.
#include <set>
#include <vector>

#include "crypto/asn1/decoder.h"
#include "crypto/asn1/primitive_decoders.h"

namespace asn1 {
namespace details {

// Walks the elements of a collection and hands each to an element decoder, which
// reads its header again from the octets replayed to it.
class CollectionDecoder : public BerDecoder {
public:
    uint64_t remaining = 0;                    // content octets still to come; all ones = indefinite
    // Only raw pointers are kept, so every registered decoder must outlive this object; the typed
    // decoders below register their own members for this reason.
    std::vector<BerDecoder*> element_decoders;  // declaration order; not owned
    HeaderReader header;
    BerDecoder* current = nullptr;
    uint64_t current_consumed = 0;  // octets the current element took after its header
    uint8_t state = 0;              // 0 own header, 1 element header, 2 choose, 3 feed, 4 done

    explicit CollectionDecoder(Tag expected) : BerDecoder(expected) {}

    bool is_complete() const override { return state == 4; }
    void reset() override;
    DecodeResult decode(const uint8_t* data, size_t size) override;

    // Returns the registered decoder that should read an element whose header carries header_tag;
    // SequenceTypeDecoder chooses by position, SetTypeDecoder by tag.
    virtual BerDecoder* select_element_decoder(const Tag& header_tag) = 0;
    virtual void on_element_decoded(BerDecoder* decoder) = 0;
    virtual bool all_elements_decoded() const = 0;
    virtual void on_complete(const Tag& value_tag) = 0;

protected:
    // Registration order is the order kept in element_decoders, which is the order a sequence
    // expects its elements.
    void register_element(BerDecoder& decoder) { element_decoders.push_back(&decoder); }

private:
    void complete();
    bool indefinite_ = false;
    Tag own_tag_ = any_tag;
};

// Elements by position.
class SequenceTypeDecoder : public CollectionDecoder {
public:
    uint32_t index = 0;

    explicit SequenceTypeDecoder(Tag expected) : CollectionDecoder(expected) {}

    void reset() override;
    BerDecoder* select_element_decoder(const Tag& header_tag) override;
    void on_element_decoded(BerDecoder* decoder) override;
    bool all_elements_decoded() const override;
};

// Elements by tag, in any order.
class SetTypeDecoder : public CollectionDecoder {
public:
    std::set<size_t> decoded;

    explicit SetTypeDecoder(Tag expected) : CollectionDecoder(expected) {}

    void reset() override;
    BerDecoder* select_element_decoder(const Tag& header_tag) override;
    void on_element_decoded(BerDecoder* decoder) override;
    bool all_elements_decoded() const override;
};

// Turns decoded elements into the fields of a value of type T.
template <class Kind, class T>
class StructuredDecoder : public Kind {
public:
    using value_type = T;

    // Installed as the handler of every element decoder, so a finished element returns to its
    // owner instead of going to the outer handler; values wrapped by ExplicitDecoder arrive with
    // their outer tag.
    class OnDecodedElementEventHandler final : public IValueEventHandler {
    public:
        explicit OnDecodedElementEventHandler(StructuredDecoder* owner) : owner_(owner) {}
        void on_tagged_value(const Tag& outer, Asn1Value& value) override { owner_->set_tagged_element(outer, value); }
        void on_value(Asn1Value& value) override { owner_->set_element(value); }

    private:
        StructuredDecoder* owner_;
    };

    T value;  // the value being built; readable after completion
    // When null, on_complete returns at once and value.tag is not set; the built value stays
    // readable in `value`.
    IValueEventHandler* handler;

    // element_handler is a base member, so it is built before any derived member; derived element
    // decoders can therefore take &this->element_handler in their own initialisers.
    StructuredDecoder(Tag expected, IValueEventHandler* value_handler)
        : Kind(expected), handler(value_handler), element_handler(this) {}

    // Clearing value after the collection reset means a reused decoder does not append to elements
    // left from the previous run.
    void reset() override {
        Kind::reset();
        value = T();
    }
    // The tag actually read is written onto the value, so an implicit or context tag survives; the
    // handler may move the value out, leaving `value` empty.
    void on_complete(const Tag& value_tag) override {
        if (handler == nullptr) return;
        value.tag = value_tag;
        handler->on_value(value);
    }
    // By default an explicitly tagged element is dropped; a subclass overrides this to place it by
    // its outer tag.
    virtual void set_tagged_element(const Tag&, Asn1Value&) {}
    virtual void set_element(Asn1Value& element) = 0;

protected:
    OnDecodedElementEventHandler element_handler;
};

template <class T>
using SequenceBasedTypeDecoder = StructuredDecoder<SequenceTypeDecoder, T>;
template <class T>
using SetBasedTypeDecoder = StructuredDecoder<SetTypeDecoder, T>;

}  // namespace details

// A single element decoder D, marked repeatable, reads every element, and each delivered value is
// moved onto value.elements in arrival order; a SEQUENCE OF with three elements calls set_element
// three times and ends with elements.size() == 3.
template <class D, class T>
class SequenceOfDecoder final : public details::SequenceBasedTypeDecoder<SequenceOf<T>> {
    using Base = details::SequenceBasedTypeDecoder<SequenceOf<T>>;

public:
    D element;

    // The element decoder expects T's default tag, so the element tag comes from the element type
    // and is not set through this constructor.
    SequenceOfDecoder(Tag expected, IValueEventHandler* value_handler)
        : Base(expected, value_handler), element(T().tag, &this->element_handler) {
        element.repeatable = true;
        this->register_element(element);
    }

    void reset() override {
        Base::reset();  // resets `element` too
    }
    void set_element(Asn1Value& delivered) override {
        // The static_cast relies on D delivering its own value_type; moving it out leaves the
        // delivered object empty before D is reused.
        this->value.elements.emplace_back(std::move(static_cast<typename D::value_type&>(delivered)));
    }
};

template <class D, class T>
class SetOfDecoder final : public details::SetBasedTypeDecoder<SetOf<T>> {
    using Base = details::SetBasedTypeDecoder<SetOf<T>>;

public:
    D element;

    // Without an explicit tag the collection expects the universal SET tag.
    explicit SetOfDecoder(IValueEventHandler* value_handler) : SetOfDecoder(tags::set, value_handler) {}
    SetOfDecoder(Tag expected, IValueEventHandler* value_handler)
        : Base(expected, value_handler), element(T().tag, &this->element_handler) {
        element.repeatable = true;
        this->register_element(element);
    }

    void set_element(Asn1Value& delivered) override {
        this->value.elements.emplace_back(std::move(static_cast<typename D::value_type&>(delivered)));
    }
};

// An EXPLICIT tag around one inner value, which reaches the handler through
// on_tagged_value with the outer tag.
template <class D>
class ExplicitDecoder final : public BerDecoder {
public:
    using value_type = typename D::value_type;

    // Given to inner as its handler, this passes inner's plain value upward as a tagged value
    // carrying this decoder's outer tag; a tagged value from inner is dropped.
    class ValueEventHandler final : public IValueEventHandler {
    public:
        explicit ValueEventHandler(ExplicitDecoder* owner) : owner_(owner) {}
        void on_tagged_value(const Tag&, Asn1Value&) override {}
        void on_value(Asn1Value& value) override {
            if (owner_->handler != nullptr) owner_->handler->on_tagged_value(owner_->tag, value);
        }

    private:
        ExplicitDecoder* owner_;
    };

    IValueEventHandler* handler;
    details::HeaderReader header;
    uint64_t remaining = 0;
    uint8_t state = 0;  // 0 outer header, 1 inner value, 2 end-of-contents expected, 3 done

private:
    // Declared before inner so that it already exists when inner's constructor receives its
    // address.
    ValueEventHandler inner_handler_;

public:
    D inner;

    // inner expects its own type's default tag, while `tag` holds the outer one.
    ExplicitDecoder(Tag outer, IValueEventHandler* value_handler)
        : BerDecoder(outer), handler(value_handler), inner_handler_(this), inner(value_type().tag, &inner_handler_) {}

    bool is_complete() const override { return state == 3; }
    void reset() override {
        header.reset();
        remaining = 0;
        state = 0;
        inner.reset();
    }

    // Reads the outer header, then feeds inner only the octets inside a definite outer length,
    // then, when the length is indefinite, expects a 00 00 marker; `used` counts octets taken from
    // this chunk across the states.
    DecodeResult decode(const uint8_t* data, size_t size) override {
        // A finished decoder consumes nothing until reset.
        if (is_complete()) return {0, DecodeStatus::Complete};
        if (data == nullptr || size == 0) return {0, DecodeStatus::NeedMore};
        size = details::clamp_chunk(size);
        size_t used = 0;
        while (true) {
            switch (state) {
            case 0: {
                // The header may span chunks; a partial read returns NeedMore with its count, and
                // the next call resumes in state 0.
                const DecodeResult r = header.read(data, size);
                used = r.consumed;
                if (r.status != DecodeStatus::Complete) return r;
                // There is no optional skipping here: a mismatched outer tag throws.
                if (!tag.matches(header.header_tag)) throw Asn1Exception(errors::wrong_value_tag);
                remaining = header.length;
                state = 1;
                break;
            }
            case 1: {
                const bool definite = remaining != indefinite_length;
                // The inner value may not read past a definite outer length.
                const size_t available =
                    definite ? static_cast<size_t>(std::min<uint64_t>(remaining, size - used)) : size - used;
                // The outer length is already spent while input remains and inner is unfinished,
                // so inner would need octets beyond the outer value.
                if (definite && available == 0 && used < size && !inner.is_complete())
                    throw Asn1Exception(errors::invalid_value_length);
                // Example: with remaining 5 and 10 octets left in the chunk, inner sees 5; with
                // remaining 20, it sees all 10.
                const DecodeResult r = inner.decode(data + used, available);
                used += r.consumed;
                if (definite) remaining -= r.consumed;
                if (r.status != DecodeStatus::Complete) {
                    // NeedMore after the outer length is spent can never be met, because no
                    // further octets belong to this value.
                    if (r.status == DecodeStatus::NeedMore && definite && remaining == 0)
                        throw Asn1Exception(errors::invalid_value_length);
                    return {static_cast<uint32_t>(used), r.status};
                }
                // With an indefinite outer length, the header reader is reset so that state 2 can
                // read the closing 00 00.
                if (!definite) {
                    header.reset();
                    state = 2;
                    break;
                }
                // Inner finished early: with an outer length of 5 and an inner value of 3 octets,
                // 2 octets would be left unexplained, so decoding throws.
                if (remaining != 0) throw Asn1Exception(errors::invalid_value_length);
                state = 3;
                return {static_cast<uint32_t>(used), DecodeStatus::Complete};
            }
            case 2: {
                const DecodeResult r = header.read(data + used, size - used);
                used += r.consumed;
                if (r.status == DecodeStatus::NeedMore) return {static_cast<uint32_t>(used), DecodeStatus::NeedMore};
                // Any real header here means a second value inside the explicit tag, which the
                // structure does not allow.
                if (r.status != DecodeStatus::EndOfContents) throw Asn1Exception(errors::wrong_value_structure);
                state = 3;
                return {static_cast<uint32_t>(used), DecodeStatus::Complete};
            }
            default:
                throw Asn1Exception(errors::wrong_decoder_state);
            }
        }
    }
};

// Hands the element to the first alternative whose tag equals its header's.
class ChoiceDecoder : public BerDecoder {
public:
    details::HeaderReader header;
    // Alternatives are not owned and are tried in order, so the first one whose tag matches wins
    // when two could match.
    std::vector<BerDecoder*> alternatives;
    BerDecoder* selected = nullptr;
    uint8_t state = 0;  // 0 header, 1 choose, 2 feed, 3 done

    // A choice has no tag of its own; each alternative's tag is compared with the header instead.
    ChoiceDecoder() : BerDecoder(any_tag) {}

    bool is_complete() const override { return state == 3; }
    void reset() override;
    DecodeResult decode(const uint8_t* data, size_t size) override;
};

// The X.509 Time: UTCTime or GeneralizedTime.
class TimePairDecoder final : public ChoiceDecoder {
public:
    using value_type = Time;

    // Both alternatives share value_handler, so whichever one is chosen delivers straight to the
    // outer handler; UTCTime is tried first.
    explicit TimePairDecoder(IValueEventHandler* value_handler)
        : utc_time_(tags::utc_time, value_handler), generalized_time_(tags::generalized_time, value_handler) {
        alternatives = {&utc_time_, &generalized_time_};
    }
    // The expected tag of a choice is always the any tag; the argument is ignored.
    TimePairDecoder(Tag, IValueEventHandler* value_handler) : TimePairDecoder(value_handler) {}

private:
    // These members are built before the constructor body runs, so the pointers stored in
    // alternatives refer to constructed decoders.
    TimeDecoder utc_time_;
    TimeDecoder generalized_time_;
};

}  // namespace asn1
