#pragma once
// ASN.1 values: one class per type, each carrying its own tag. Copies are deep;
// a moved-from value keeps the any tag and empty contents.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "crypto/asn1/encoder.h"
#include "crypto/asn1/tag.h"

namespace asn1 {

class Asn1Value {
public:
    Tag tag;

    explicit Asn1Value(Tag value_tag = any_tag) : tag(value_tag) {}
    Asn1Value(const Asn1Value&) = default;
    Asn1Value(Asn1Value&& other) noexcept : tag(std::exchange(other.tag, any_tag)) {}
    Asn1Value& operator=(const Asn1Value&) = default;
    Asn1Value& operator=(Asn1Value&& other) noexcept {
        if (this != &other) tag = std::exchange(other.tag, any_tag);
        return *this;
    }
    virtual ~Asn1Value() = default;

    // Writes header and contents; returns the number of octets written.
    virtual uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) = 0;
};

// An optional component: a value with a presence flag. Moving out of it leaves it absent.
template <class T>
class Optional : public std::optional<T> {
public:
    using std::optional<T>::optional;
    using std::optional<T>::operator=;
    Optional() = default;
    Optional(const Optional&) = default;
    Optional& operator=(const Optional&) = default;
    Optional(Optional&& other) noexcept : std::optional<T>(std::move(static_cast<std::optional<T>&>(other))) {
        other.reset();
    }
    Optional& operator=(Optional&& other) noexcept {
        if (this != &other) {
            if (other.has_value()) {
                static_cast<std::optional<T>&>(*this) = std::move(static_cast<std::optional<T>&>(other));
                other.reset();
            } else {
                this->reset();
            }
        }
        return *this;
    }
};

class Integer : public Asn1Value {
public:
    // Content octets, big-endian two's complement, as received.
    std::vector<uint8_t> bytes;

    Integer() : Asn1Value(tags::integer) {}
    explicit Integer(int64_t value, Tag value_tag = tags::integer);

    // Low 64 bits of the two's-complement value; 0 for an empty value.
    int64_t to_int64() const;
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

class Boolean : public Asn1Value {
public:
    bool value = false;

    Boolean() : Asn1Value(tags::boolean) {}
    Boolean(const Boolean&) = default;
    Boolean& operator=(const Boolean&) = default;
    Boolean(Boolean&& other) noexcept : Asn1Value(std::move(other)), value(std::exchange(other.value, false)) {}
    Boolean& operator=(Boolean&& other) noexcept {
        if (this != &other) {
            Asn1Value::operator=(std::move(other));
            value = std::exchange(other.value, false);
        }
        return *this;
    }

    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

class BitString : public Asn1Value {
public:
    std::vector<uint8_t> bytes;  // data octets, without the unused-bits octet
    uint8_t unused_bits = 0;     // unused bits in the last octet

    BitString() : Asn1Value(tags::bit_string) {}
    BitString(const BitString&) = default;
    BitString& operator=(const BitString&) = default;
    BitString(BitString&& other) noexcept
        : Asn1Value(std::move(other)), bytes(std::move(other.bytes)), unused_bits(std::exchange(other.unused_bits, 0)) {
        other.bytes.clear();
    }
    BitString& operator=(BitString&& other) noexcept {
        if (this != &other) {
            Asn1Value::operator=(std::move(other));
            bytes = std::move(other.bytes);
            other.bytes.clear();
            unused_bits = std::exchange(other.unused_bits, 0);
        }
        return *this;
    }

    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

class OctetString : public Asn1Value {
public:
    std::vector<uint8_t> bytes;

    OctetString() : Asn1Value(tags::octet_string) {}

    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

class ObjectIdentifier : public Asn1Value {
public:
    std::vector<uint64_t> arcs;

    ObjectIdentifier() : Asn1Value(tags::object_identifier) {}

    // Dotted decimal form ("1.2.840.113549"); no arcs give an empty text.
    std::string to_string() const;
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

class Time : public Asn1Value {
public:
    static constexpr uint8_t kind_utc_time = 0;
    static constexpr uint8_t kind_generalized_time = 1;
    static constexpr uint8_t kind_undecided = 2;

    uint64_t fraction = 0;     // digits after the decimal point as one number; 0 = none
    int16_t zone_offset = 0;   // minutes east of UTC as written; 0 = none
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t kind = kind_undecided;
    bool utc = false;          // the text ended in "Z"
    // Number of fraction digits as read (leading zeros included); 0 = not known,
    // then the fraction is written without leading zeros.
    uint8_t fraction_digits = 0;

    Time() : Asn1Value(any_tag) {}
    Time(const Time&) = default;
    Time& operator=(const Time&) = default;
    Time(Time&& other) noexcept : Time(static_cast<const Time&>(other)) {
        other.tag = any_tag;
        other.clear_fields();
    }
    Time& operator=(Time&& other) noexcept {
        if (this != &other) {
            *this = static_cast<const Time&>(other);
            other.tag = any_tag;
            other.clear_fields();
        }
        return *this;
    }

    // Parses a UTCTime (tag number 23) or GeneralizedTime (24) text.
    static Time from_text(const Tag& text_tag, const uint8_t* text, size_t size);

    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;

private:
    void clear_fields();
};

// One element exactly as received: header, contents and any end-of-contents octets.
class Any : public Asn1Value {
public:
    std::vector<uint8_t> bytes;

    Any() : Asn1Value(any_tag) {}

    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

template <class T>
class CollectionOf : public Asn1Value {
public:
    std::vector<T> elements;

    explicit CollectionOf(Tag value_tag) : Asn1Value(value_tag) {}

    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override {
        std::vector<EncodeElement> list;
        list.reserve(elements.size());
        for (auto& element : elements) list.push_back(EncodeElement{any_tag, &element});
        return encoder.encode_collection(writer, tag, list);
    }
};

template <class T>
class SequenceOf : public CollectionOf<T> {
public:
    SequenceOf() : CollectionOf<T>(tags::sequence) {}
};

template <class T>
class SetOf : public CollectionOf<T> {
public:
    SetOf() : CollectionOf<T>(tags::set) {}
};

}  // namespace asn1
