/*
 * Helpers for the ASN.1 tests: hex and to_hex convert between spaced hex text and bytes, encode
 * runs a value through an encoder into a buffered writer, and error_code reports which library
 * exception a call threw.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/asn1/asn1_exception.h"
#include "crypto/asn1/encoder.h"
#include "crypto/asn1/value.h"

namespace asn1_test {

using Bytes = std::vector<uint8_t>;

// "30 80 02 01" -> bytes; blanks are ignored.
inline Bytes hex(std::string_view text) {
    Bytes out;
    int high = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else continue;
        // Digits pair high nibble first, and a trailing unpaired digit is dropped, so "3 0 8"
        // gives the single byte 0x30.
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

inline std::string to_hex(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Uppercase pairs joined by single spaces, so {0x30, 0x80} gives "30 80", text that hex reads
    // back.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

template <class E = asn1::BerEncoder>
Bytes encode(asn1::Asn1Value& value) {
    E encoder;
    asn1::io::BufferedWriter writer;
    const uint64_t n = value.encode(encoder, writer);
    // The count the encoder returns must equal the bytes it actually wrote.
    EXPECT_EQ(n, writer.buffer.size());
    return writer.buffer;
}

// The library error code thrown by `f`, or -1 when nothing (or something else) was thrown.
inline int error_code(const std::function<void()>& f) {
    try {
        f();
    } catch (const asn1::Asn1Exception& e) {
        return e.code;
    } catch (...) {
        return -2;
    }
    return -1;
}

}  // namespace asn1_test
