#pragma once
// Byte sinks that the encoders write into.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace asn1::io {

class IAsn1Writer {
public:
    virtual void write_byte(uint8_t octet) = 0;
    virtual void write(const uint8_t* data, size_t size) = 0;

protected:
    ~IAsn1Writer() = default;
};

// Collects everything written; the caller takes `buffer` when encoding is done.
class BufferedWriter final : public IAsn1Writer {
public:
    std::vector<uint8_t> buffer;

    void write_byte(uint8_t octet) override { buffer.push_back(octet); }
    void write(const uint8_t* data, size_t size) override {
        if (data != nullptr && size != 0) buffer.insert(buffer.end(), data, data + size);
    }
};

// Keeps nothing; serves to measure encodings.
class NullWriter final : public IAsn1Writer {
public:
    void write_byte(uint8_t) override {}
    void write(const uint8_t*, size_t) override {}
};

}  // namespace asn1::io
