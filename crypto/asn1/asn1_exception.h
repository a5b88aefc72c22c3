/*
 * Declares the single exception type that the ASN.1 decoders throw, and the error descriptors they
 * throw it with. Each descriptor pairs a fixed numeric code with a message. The exception passes
 * the descriptor on to the library's base exception under the label "ASN1", so a handler can tell
 * failures apart by the descriptor's code.
 */
#pragma once
// The one exception of the ASN.1 library and its error descriptors.
#include "foundation/liberror/exception.h"

namespace asn1 {

class Asn1Exception : public liberror::Exception {
public:
    // Explicit, so a descriptor never turns into an exception by implicit conversion.
    explicit Asn1Exception(const liberror::ErrorDescriptor& error);
};

namespace errors {
inline constexpr liberror::ErrorDescriptor wrong_value_structure{1, "wrong ASN1 value structure"};
inline constexpr liberror::ErrorDescriptor wrong_value_tag{2, "wrong ASN1 value tag"};
inline constexpr liberror::ErrorDescriptor invalid_value_length{3, "invalid ASN1 value length"};
inline constexpr liberror::ErrorDescriptor required_element_not_found{4, "required collection element not found"};
inline constexpr liberror::ErrorDescriptor invalid_unused_bits{7, "specify invalid BitString unused bits value"};
inline constexpr liberror::ErrorDescriptor invalid_object_identifier{8, "invalid ObjectIdentifier value"};
inline constexpr liberror::ErrorDescriptor invalid_choice_value{10, "specify invalid Choice value"};
inline constexpr liberror::ErrorDescriptor not_enough_data{12, "not enough data for encode ASN1 value"};
inline constexpr liberror::ErrorDescriptor data_size_too_big{15, "data size too big"};
inline constexpr liberror::ErrorDescriptor decode_failed{17, "an error occurred while decoding asn.1 value"};
inline constexpr liberror::ErrorDescriptor der_undefined_length{19, "DER encoding disallow using undefined length"};
inline constexpr liberror::ErrorDescriptor wrong_decoder_state{20, "wrong ASN1 decoder state"};
}  // namespace errors

}  // namespace asn1
