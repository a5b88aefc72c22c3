/*
 * Builds ASN.1 exceptions labelled "ASN1" from a descriptor, with two empty strings.
 */
#include "crypto/asn1/asn1_exception.h"

namespace asn1 {

Asn1Exception::Asn1Exception(const liberror::ErrorDescriptor& error)
    : liberror::Exception("ASN1", error, std::string(), std::string()) {}

}  // namespace asn1
