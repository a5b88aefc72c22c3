#pragma once
// The incremental decoder interface: bytes are fed in chunks of any size, each call
// says how much it used and whether the value is finished; finished values go to
// an event handler.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "crypto/asn1/asn1_exception.h"
#include "crypto/asn1/tag.h"
#include "crypto/asn1/value.h"

namespace asn1 {

enum class DecodeStatus : uint8_t {
    Complete = 0,       // the value is finished; nothing more is read until reset
    NeedMore = 1,       // all input used, value not finished
    EndOfContents = 2,  // 00 00 stood where a header was expected
};

struct DecodeResult {
    uint32_t consumed = 0;
    DecodeStatus status = DecodeStatus::NeedMore;
};

// How deep string segments and indefinite-length ANY contents may nest.
inline constexpr unsigned max_nesting_depth = 64;

class IValueEventHandler {
public:
    // From explicit-tag decoders, with the outer tag.
    virtual void on_tagged_value(const Tag& tag, Asn1Value& value) = 0;
    // From every other decoder. The handler may move the value out.
    virtual void on_value(Asn1Value& value) = 0;

protected:
    ~IValueEventHandler() = default;
};

class IDataEventHandler {
public:
    virtual void on_data(const uint8_t* data, size_t size) = 0;

protected:
    ~IDataEventHandler() = default;
};

// Keeps the last value delivered.
template <class T>
class ValueEventHandler final : public IValueEventHandler {
public:
    T value;

    void on_tagged_value(const Tag&, Asn1Value& delivered) override { value = std::move(static_cast<T&>(delivered)); }
    void on_value(Asn1Value& delivered) override { value = std::move(static_cast<T&>(delivered)); }
};

class BerDecoder {
public:
    bool optional = false;    // a collection skips it when the next header does not fit
    bool repeatable = false;  // element of SEQUENCE OF / SET OF: reset and reused per element
    Tag tag;                  // the tag expected

    explicit BerDecoder(Tag expected) : tag(expected) {}
    BerDecoder(const BerDecoder&) = delete;
    BerDecoder& operator=(const BerDecoder&) = delete;
    virtual ~BerDecoder() = default;

    virtual bool is_complete() const = 0;
    virtual void reset() = 0;
    // Consumes from the start of the chunk. Throws Asn1Exception on bad input, after
    // which the decoder must be reset or discarded.
    virtual DecodeResult decode(const uint8_t* data, size_t size) = 0;
};

namespace details {

// Clamps a chunk so that `consumed` always fits its 32 bits.
inline size_t clamp_chunk(size_t size) { return size > 0xFFFFFFFFu ? size_t{0xFFFFFFFFu} : size; }

class HeaderReader {
public:
    static constexpr uint8_t state_identifier = 0;
    static constexpr uint8_t state_end_of_contents = 1;
    static constexpr uint8_t state_tag_octets = 2;
    static constexpr uint8_t state_first_length = 3;
    static constexpr uint8_t state_length_octets = 4;
    static constexpr uint8_t state_complete = 5;

    uint8_t state = state_identifier;
    uint64_t length = indefinite_length;
    uint64_t length_octets_left = 0;
    Tag header_tag = any_tag;
    std::vector<uint8_t> raw;  // the header octets exactly as read

    HeaderReader() { raw.reserve(10); }

    DecodeResult read(const uint8_t* data, size_t size);
    void reset();

    bool complete() const { return state == state_complete; }
    // The completed header was an end-of-contents marker.
    bool end_of_contents() const { return state == state_complete && end_of_contents_; }
    bool indefinite() const { return length == indefinite_length; }

private:
    bool end_of_contents_ = false;
};

}  // namespace details

// Decodes one value of type T from a whole buffer with a decoder D. Octets after
// the value are ignored; an incomplete value throws code 17.
template <class T, class D>
T decode_value(const Tag& expected, const uint8_t* data, size_t size) {
    static_assert(std::is_same_v<typename D::value_type, T>);
    ValueEventHandler<T> handler;
    D decoder(expected, &handler);
    const DecodeResult result = decoder.decode(data, size);
    if (result.status != DecodeStatus::Complete) throw Asn1Exception(errors::decode_failed);
    return std::move(handler.value);
}

}  // namespace asn1
