/*
 * Encodes and decodes algorithm identifiers, attribute type/value pairs and public-key
 * information. Each encode builds the list of present elements in schema order and hands it to the
 * encoder's collection routine under the value's tag. Each decoder registers its children in order
 * at construction, and the base decoder then passes each decoded element to set_element.
 * set_element moves the element into value by position when an ANY field makes tags ambiguous, and
 * by tag otherwise.
 */
#include "crypto/asn1/pkix/common.h"

namespace asn1::pkix {

uint64_t AlgorithmIdentifier::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    std::vector<EncodeElement> elements{{any_tag, &algorithm}};
    // Absent parameters are omitted; present parameters, including an explicit NULL, are written
    // back because they are held as an Any.
    if (parameters) elements.push_back({any_tag, &*parameters});
    return encoder.encode_collection(writer, tag, elements);
}

uint64_t AttributeTypeAndValue::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    return encoder.encode_collection(writer, tag, {{any_tag, &type}, {any_tag, &value}});
}

uint64_t SubjectPublicKeyInfo::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    return encoder.encode_collection(writer, tag, {{any_tag, &algorithm}, {any_tag, &subjectPublicKey}});
}

AlgorithmIdentifierDecoder::AlgorithmIdentifierDecoder(Tag expected, IValueEventHandler* value_handler)
    : Base(expected, value_handler),
      algorithm_(tags::object_identifier, &element_handler),
      parameters_(any_tag, &element_handler) {
    // Parameters are the only element that may be absent, and they accept any tag.
    parameters_.optional = true;
    register_element(algorithm_);
    register_element(parameters_);
}

void AlgorithmIdentifierDecoder::reset() {
    Base::reset();
    progress_ = 0;
}

void AlgorithmIdentifierDecoder::set_element(Asn1Value& element) {
    // Parameters are ANY and could also carry an OBJECT IDENTIFIER tag, so position rather than
    // tag separates the two; at progress_ 2 any further element is ignored.
    if (progress_ == 0) {
        value.algorithm = std::move(static_cast<ObjectIdentifier&>(element));
        progress_ = 1;
    } else if (progress_ == 1) {
        value.parameters = std::move(static_cast<Any&>(element));
        progress_ = 2;
    }
}

AttributeTypeAndValueDecoder::AttributeTypeAndValueDecoder(Tag expected, IValueEventHandler* value_handler)
    : Base(expected, value_handler),
      type_(tags::object_identifier, &element_handler),
      value_(any_tag, &element_handler) {
    register_element(type_);
    register_element(value_);
}

void AttributeTypeAndValueDecoder::reset() {
    Base::reset();
    progress_ = 0;
}

void AttributeTypeAndValueDecoder::set_element(Asn1Value& element) {
    if (progress_ == 0) {
        value.type = std::move(static_cast<ObjectIdentifier&>(element));
        progress_ = 1;
    } else if (progress_ == 1) {
        value.value = std::move(static_cast<Any&>(element));
        progress_ = 2;
    }
}

SubjectPublicKeyInfoDecoder::SubjectPublicKeyInfoDecoder(Tag expected, IValueEventHandler* value_handler)
    : Base(expected, value_handler),
      algorithm_(tags::sequence, &element_handler),
      subject_public_key_(tags::bit_string, &element_handler) {
    register_element(algorithm_);
    register_element(subject_public_key_);
}

void SubjectPublicKeyInfoDecoder::reset() { Base::reset(); }

void SubjectPublicKeyInfoDecoder::set_element(Asn1Value& element) {
    // A SEQUENCE can only be the algorithm and a BIT STRING only the key; any other tag is
    // ignored.
    if (element.tag == tags::sequence)
        value.algorithm = std::move(static_cast<AlgorithmIdentifier&>(element));
    else if (element.tag == tags::bit_string)
        value.subjectPublicKey = std::move(static_cast<BitString&>(element));
}

}  // namespace asn1::pkix
