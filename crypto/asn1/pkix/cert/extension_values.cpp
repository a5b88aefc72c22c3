/*
 * Encodes and decodes the authority key identifier and certificate policy structures. The encoders
 * list the present fields in order for the encoder's collection routine. The authority key
 * identifier encoder first retags each present field with its context tag, so those values keep
 * the new tag afterwards. The decoders register one child per field in schema order and move each
 * delivered element into value in set_element. They select the field by tag where tags differ, and
 * by a progress counter where a field is ANY.
 */
#include "crypto/asn1/pkix/cert/extension_values.h"

namespace asn1::pkix::cert {

uint64_t AuthorityKeyIdentifier::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    std::vector<EncodeElement> elements;
    if (keyIdentifier) {
        // Implicit tagging is done by overwriting each present value's own tag before listing it,
        // and the change persists after encode returns.
        keyIdentifier->tag = context_tag(0, false);
        elements.push_back({any_tag, &*keyIdentifier});
    }
    if (authorityCertIssuer) {
        authorityCertIssuer->tag = context_tag(1, true);
        elements.push_back({any_tag, &*authorityCertIssuer});
    }
    if (authorityCertSerialNumber) {
        authorityCertSerialNumber->tag = context_tag(2, false);
        elements.push_back({any_tag, &*authorityCertSerialNumber});
    }
    return encoder.encode_collection(writer, tag, elements);
}

uint64_t PolicyQualifierInfo::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    // Both fields are required, so there is no presence check.
    return encoder.encode_collection(writer, tag, {{any_tag, &policyQualifierId}, {any_tag, &qualifier}});
}

uint64_t PolicyInformation::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    std::vector<EncodeElement> elements{{any_tag, &policyIdentifier}};
    if (policyQualifiers) elements.push_back({any_tag, &*policyQualifiers});
    return encoder.encode_collection(writer, tag, elements);
}

AuthorityKeyIdentifierDecoder::AuthorityKeyIdentifierDecoder(Tag expected, IValueEventHandler* value_handler)
    : Base(expected, value_handler),
      key_identifier_(context_tag(0, false), &element_handler),
      authority_cert_issuer_(context_tag(1, true), &element_handler),
      authority_cert_serial_number_(context_tag(2, false), &element_handler) {
    // All three fields may be absent.
    key_identifier_.optional = true;
    authority_cert_issuer_.optional = true;
    authority_cert_serial_number_.optional = true;
    register_element(key_identifier_);
    register_element(authority_cert_issuer_);
    register_element(authority_cert_serial_number_);
}

void AuthorityKeyIdentifierDecoder::reset() { Base::reset(); }

void AuthorityKeyIdentifierDecoder::set_element(Asn1Value& element) {
    // The children expect context tags 0, 1 and 2, so the delivered element's tag identifies the
    // field.
    if (element.tag == context_tag(0, false))
        value.keyIdentifier = std::move(static_cast<OctetString&>(element));
    else if (element.tag == context_tag(1, true))
        value.authorityCertIssuer = std::move(static_cast<SequenceOf<Any>&>(element));
    else if (element.tag == context_tag(2, false))
        value.authorityCertSerialNumber = std::move(static_cast<Integer&>(element));
}

PolicyQualifierInfoDecoder::PolicyQualifierInfoDecoder(Tag expected, IValueEventHandler* value_handler)
    : Base(expected, value_handler),
      policy_qualifier_id_(tags::object_identifier, &element_handler),
      qualifier_(any_tag, &element_handler) {
    register_element(policy_qualifier_id_);
    register_element(qualifier_);
}

void PolicyQualifierInfoDecoder::reset() {
    Base::reset();
    progress_ = 0;
}

void PolicyQualifierInfoDecoder::set_element(Asn1Value& element) {
    // The qualifier is ANY and may carry any tag, so fields are chosen by order rather than by
    // tag; elements after the second are ignored.
    if (progress_ == 0) {
        value.policyQualifierId = std::move(static_cast<ObjectIdentifier&>(element));
        progress_ = 1;
    } else if (progress_ == 1) {
        value.qualifier = std::move(static_cast<Any&>(element));
        progress_ = 2;
    }
}

PolicyInformationDecoder::PolicyInformationDecoder(Tag expected, IValueEventHandler* value_handler)
    : Base(expected, value_handler),
      policy_identifier_(tags::object_identifier, &element_handler),
      policy_qualifiers_(tags::sequence, &element_handler) {
    // The qualifier list is the only field that may be absent.
    policy_qualifiers_.optional = true;
    register_element(policy_identifier_);
    register_element(policy_qualifiers_);
}

void PolicyInformationDecoder::reset() { Base::reset(); }

void PolicyInformationDecoder::set_element(Asn1Value& element) {
    // The identifier and the qualifier list have distinct universal tags, so tag dispatch is
    // enough.
    if (element.tag == tags::object_identifier)
        value.policyIdentifier = std::move(static_cast<ObjectIdentifier&>(element));
    else if (element.tag == tags::sequence)
        value.policyQualifiers = std::move(static_cast<SequenceOf<PolicyQualifierInfo>&>(element));
}

}  // namespace asn1::pkix::cert
