#pragma once
// Decoders of the leaf types: INTEGER, BOOLEAN, BIT STRING, OCTET STRING,
// OBJECT IDENTIFIER, the two time types and ANY.
#include <memory>

#include "crypto/asn1/decoder.h"

namespace asn1 {
namespace details {

// What every leaf decoder keeps: its header reader, state, the content octets still
// to come and the handler of finished values.
class LeafDecoder : public BerDecoder {
public:
    LeafDecoder(Tag expected, IValueEventHandler* value_handler) : BerDecoder(expected), handler(value_handler) {}

protected:
    // Reads the header from data[used..size); true when it is complete. Sets
    // `result` to the status to return otherwise.
    bool read_header(const uint8_t* data, size_t size, size_t& used, DecodeResult& result);
    void deliver(Asn1Value& value) {
        if (handler != nullptr) handler->on_value(value);
    }
    // Feeds data[used..size) of a constructed string's content to the decoder
    // of its segments, within the definite length if there is one. True when
    // the last segment has ended; false when more input is needed.
    bool decode_segments(BerDecoder& segments, const uint8_t* data, size_t size, size_t& used);
    template <class Child>
    std::unique_ptr<Child> make_child(Tag child_tag) {
        if (nesting + 1 > max_nesting_depth) throw Asn1Exception(errors::wrong_value_structure);
        auto child = std::make_unique<Child>(child_tag, nullptr);
        child->nesting = nesting + 1;
        return child;
    }

public:
    details::HeaderReader header;
    uint8_t state = 0;
    uint64_t remaining = 0;
    IValueEventHandler* handler;
    unsigned nesting = 0;  // depth of this decoder among string segments / ANY contents
};

}  // namespace details

class IntegerDecoder final : public details::LeafDecoder {
public:
    using value_type = Integer;
    Integer value;

    explicit IntegerDecoder(IValueEventHandler* value_handler = nullptr) : IntegerDecoder(tags::integer, value_handler) {}
    IntegerDecoder(Tag expected, IValueEventHandler* value_handler) : LeafDecoder(expected, value_handler) {}

    bool is_complete() const override { return state == 2; }
    void reset() override;
    DecodeResult decode(const uint8_t* data, size_t size) override;
};

class BooleanDecoder final : public details::LeafDecoder {
public:
    using value_type = Boolean;

    explicit BooleanDecoder(IValueEventHandler* value_handler = nullptr) : BooleanDecoder(tags::boolean, value_handler) {}
    BooleanDecoder(Tag expected, IValueEventHandler* value_handler) : LeafDecoder(expected, value_handler) {}

    bool is_complete() const override { return state == 2; }
    void reset() override;
    DecodeResult decode(const uint8_t* data, size_t size) override;
};

class BitStringDecoder final : public details::LeafDecoder {
public:
    using value_type = BitString;
    BitString value;

    explicit BitStringDecoder(IValueEventHandler* value_handler = nullptr)
        : BitStringDecoder(tags::bit_string, value_handler) {}
    BitStringDecoder(Tag expected, IValueEventHandler* value_handler)
        : LeafDecoder(expected, value_handler), segment_handler_(this) {}

    bool is_complete() const override { return state == 4; }
    void reset() override;
    DecodeResult decode(const uint8_t* data, size_t size) override;

    // Receives the segments of a constructed bit string.
    class BitStringDecoderEventHandler final : public IValueEventHandler {
    public:
        explicit BitStringDecoderEventHandler(BitStringDecoder* owner) : owner_(owner) {}
        void on_tagged_value(const Tag&, Asn1Value&) override {}
        void on_value(Asn1Value& value) override;

    private:
        BitStringDecoder* owner_;
    };

private:
    std::unique_ptr<BitStringDecoder> child_;
    BitStringDecoderEventHandler segment_handler_;
    bool constructed_ = false;
};

class OctetStringDecoder final : public details::LeafDecoder {
public:
    using value_type = OctetString;
    OctetString value;
    static constexpr Tag segment_tag = tags::octet_string;
    // When set, the content octets flow here instead of into `value`.
    IDataEventHandler* data_sink = nullptr;

    explicit OctetStringDecoder(IValueEventHandler* value_handler = nullptr)
        : OctetStringDecoder(tags::octet_string, value_handler) {}
    OctetStringDecoder(Tag expected, IValueEventHandler* value_handler)
        : LeafDecoder(expected, value_handler), data_handler_(this) {}

    bool is_complete() const override { return state == 4; }
    void reset() override;
    DecodeResult decode(const uint8_t* data, size_t size) override;

    class OctetStringDecoderEventHandler final : public IDataEventHandler {
    public:
        explicit OctetStringDecoderEventHandler(OctetStringDecoder* owner) : owner_(owner) {}
        void on_data(const uint8_t* data, size_t size) override { owner_->append(data, size); }

    private:
        OctetStringDecoder* owner_;
    };

private:
    void append(const uint8_t* data, size_t size);

    std::unique_ptr<OctetStringDecoder> child_;
    OctetStringDecoderEventHandler data_handler_;
    bool constructed_ = false;
};

class ObjectIdentifierDecoder final : public details::LeafDecoder {
public:
    using value_type = ObjectIdentifier;
    ObjectIdentifier value;
    uint64_t pending = 0;  // subidentifier being assembled

    explicit ObjectIdentifierDecoder(IValueEventHandler* value_handler = nullptr)
        : ObjectIdentifierDecoder(tags::object_identifier, value_handler) {}
    ObjectIdentifierDecoder(Tag expected, IValueEventHandler* value_handler) : LeafDecoder(expected, value_handler) {}

    bool is_complete() const override { return state == 2; }
    void reset() override;
    DecodeResult decode(const uint8_t* data, size_t size) override;

private:
    void finish();
    bool first_ = true;
};

// UTCTime or GeneralizedTime (by the expected tag): the text is collected by an
// OCTET STRING decoder and parsed when complete.
class TimeDecoder final : public BerDecoder {
public:
    using value_type = Time;

    TimeDecoder(Tag expected, IValueEventHandler* value_handler)
        : BerDecoder(expected), time_handler_(value_handler), inner_(expected, &time_handler_) {}

    bool is_complete() const override { return inner_.is_complete(); }
    void reset() override { inner_.reset(); }
    DecodeResult decode(const uint8_t* data, size_t size) override { return inner_.decode(data, size); }

    class TimeValueEventHandler final : public IValueEventHandler {
    public:
        explicit TimeValueEventHandler(IValueEventHandler* outer) : outer_(outer) {}
        void on_tagged_value(const Tag&, Asn1Value&) override {}
        void on_value(Asn1Value& value) override;

    private:
        IValueEventHandler* outer_;
    };

private:
    TimeValueEventHandler time_handler_;
    OctetStringDecoder inner_;
};

// Any one element, kept whole: header, contents and end-of-contents octets.
class AnyDecoder final : public details::LeafDecoder {
public:
    using value_type = Any;
    Any value;
    IDataEventHandler* data_sink = nullptr;

    explicit AnyDecoder(IValueEventHandler* value_handler = nullptr) : AnyDecoder(any_tag, value_handler) {}
    AnyDecoder(Tag expected, IValueEventHandler* value_handler)
        : LeafDecoder(expected, value_handler), data_handler_(this) {}

    bool is_complete() const override { return state == 2; }
    void reset() override;
    DecodeResult decode(const uint8_t* data, size_t size) override;

    class AnyDecoderEventHandler final : public IDataEventHandler {
    public:
        explicit AnyDecoderEventHandler(AnyDecoder* owner) : owner_(owner) {}
        void on_data(const uint8_t* data, size_t size) override { owner_->append(data, size); }

    private:
        AnyDecoder* owner_;
    };

private:
    void append(const uint8_t* data, size_t size);

    std::unique_ptr<AnyDecoder> child_;
    AnyDecoderEventHandler data_handler_;
};

}  // namespace asn1
