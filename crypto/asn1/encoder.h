#pragma once
// The BER and DER encoders.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypto/asn1/io/writer.h"
#include "crypto/asn1/tag.h"

namespace asn1 {

class Asn1Value;
class Time;

// One element of a collection to encode. `tag` is the any tag for "no outer tag",
// otherwise the tag of an explicit wrapper written around the value.
struct EncodeElement {
    Tag tag;
    Asn1Value* value = nullptr;
};

inline constexpr uint64_t indefinite_length = ~uint64_t{0};

class StreamingAsn1Value;

class IEncoder {
public:
    // Identifier and length octets; `length` all ones is the indefinite form.
    virtual uint64_t write_header(io::IAsn1Writer& writer, const Tag& tag, uint64_t length) = 0;
    virtual uint64_t write_utc_time(io::IAsn1Writer& writer, const Tag& tag, const Time& time) = 0;
    virtual uint64_t write_generalized_time(io::IAsn1Writer& writer, const Tag& tag, const Time& time) = 0;

    static uint64_t write_tag(io::IAsn1Writer& writer, const Tag& tag);

    uint64_t encode_boolean(io::IAsn1Writer& writer, const Tag& tag, bool value);
    uint64_t encode_integer(io::IAsn1Writer& writer, const Tag& tag, const std::vector<uint8_t>& content);
    uint64_t encode_bit_string(io::IAsn1Writer& writer, const Tag& tag, uint8_t unused_bits, const uint8_t* data,
                               size_t size);
    uint64_t encode_octet_string(io::IAsn1Writer& writer, const Tag& tag, const uint8_t* data, size_t size);
    uint64_t encode_object_identifier(io::IAsn1Writer& writer, const Tag& tag, const std::vector<uint64_t>& arcs);
    uint64_t encode_collection(io::IAsn1Writer& writer, const Tag& tag, const std::vector<EncodeElement>& elements);

protected:
    ~IEncoder() = default;
    uint64_t encode_streaming(io::IAsn1Writer& writer, StreamingAsn1Value& value, const uint8_t* data, size_t size);
};

class BerEncoder final : public IEncoder {
public:
    uint64_t write_header(io::IAsn1Writer& writer, const Tag& tag, uint64_t length) override;
    uint64_t write_utc_time(io::IAsn1Writer& writer, const Tag& tag, const Time& time) override;
    uint64_t write_generalized_time(io::IAsn1Writer& writer, const Tag& tag, const Time& time) override;
};

// Definite lengths only; times are written in UTC with seconds and "Z".
class DerEncoder final : public IEncoder {
public:
    uint64_t write_header(io::IAsn1Writer& writer, const Tag& tag, uint64_t length) override;
    uint64_t write_utc_time(io::IAsn1Writer& writer, const Tag& tag, const Time& time) override;
    uint64_t write_generalized_time(io::IAsn1Writer& writer, const Tag& tag, const Time& time) override;
};

// A value whose contents are written as they come: header, optional prefix octet,
// data, and end-of-contents octets when the length was not known up front.
class StreamingAsn1Value {
public:
    virtual ~StreamingAsn1Value() = default;
    virtual uint64_t content_length(IEncoder& encoder) const = 0;
    virtual void reset() = 0;
    virtual Tag tag() const = 0;
    virtual uint64_t write_prefix(IEncoder& encoder, io::IAsn1Writer& writer) = 0;
    virtual uint64_t write(IEncoder& encoder, const uint8_t* data, size_t size, io::IAsn1Writer& writer) = 0;
    virtual uint64_t finish(IEncoder& encoder, io::IAsn1Writer& writer) = 0;
};

namespace details {

class StreamEncoder : public StreamingAsn1Value {
public:
    static constexpr uint8_t no_prefix = 255;

    StreamEncoder(Tag tag, uint64_t remaining, uint8_t prefix);

    uint64_t content_length(IEncoder& encoder) const override;
    void reset() override;
    Tag tag() const override { return tag_; }
    uint64_t write_prefix(IEncoder& encoder, io::IAsn1Writer& writer) override;
    uint64_t write(IEncoder& encoder, const uint8_t* data, size_t size, io::IAsn1Writer& writer) override;
    uint64_t finish(IEncoder& encoder, io::IAsn1Writer& writer) override;

private:
    Tag tag_;
    uint64_t total_;
    uint64_t remaining_;
    uint8_t prefix_;
};

}  // namespace details

class StreamingBitString final : public details::StreamEncoder {
public:
    StreamingBitString(Tag tag, uint64_t remaining, uint8_t unused_bits)
        : details::StreamEncoder(tag, remaining, unused_bits) {}
};

class StreamingOctetString final : public details::StreamEncoder {
public:
    StreamingOctetString(Tag tag, uint64_t remaining) : details::StreamEncoder(tag, remaining, no_prefix) {}
};

}  // namespace asn1
