/*
 * Writes and reads the CMS signed-data structures. Each type's encode lists its fields in schema
 * order as EncodeElement entries and hands them to IEncoder::encode_collection. Each decoder
 * registers one child decoder per field and files every finished child value into `value` through
 * set_element or set_tagged_element. Optional IMPLICIT fields are written by overwriting the
 * field's own tag with a context tag, while EXPLICIT fields keep their tag and get a
 * context-tagged wrapper entry in the element list. Where several fields share a universal tag,
 * the decoders follow a progress_ counter that reset clears before a new value is read.
 */
#include "crypto/asn1/pkcs7/signed_data.h"

namespace asn1::pkcs7 {

// The two fields have different universal tags and need no wrapper, so both go in with any_tag;
// the outer header uses the Attribute's own tag, set to SEQUENCE by its constructor.
uint64_t Attribute::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    return encoder.encode_collection(writer, tag, {{any_tag, &attrType}, {any_tag, &attrValues}});
}

uint64_t IssuerAndSerialNumber::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    return encoder.encode_collection(writer, tag, {{any_tag, &issuer}, {any_tag, &serialNumber}});
}

// Fields are pushed in ASN.1 order; the two optional attribute sets are IMPLICIT, so their own tag
// is replaced instead of being wrapped.
uint64_t SignerInfo::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    std::vector<EncodeElement> elements{{any_tag, &version}, {any_tag, &sid}, {any_tag, &digestAlgorithm}};
    if (signedAttrs) {
        // The assignment changes the stored set, so it still carries [0] constructed after encode
        // returns; adding it with any_tag means no extra header is written around it.
        signedAttrs->tag = context_tag(0, true);
        elements.push_back({any_tag, &*signedAttrs});
    }
    elements.push_back({any_tag, &signatureAlgorithm});
    elements.push_back({any_tag, &signature});
    if (unsignedAttrs) {
        unsignedAttrs->tag = context_tag(1, true);
        elements.push_back({any_tag, &*unsignedAttrs});
    }
    return encoder.encode_collection(writer, tag, elements);
}

// eContent is EXPLICIT: the OctetString keeps its own tag and encode_collection writes a [0]
// constructed header around it; with no eContent only the content type OID is written.
uint64_t EncapsulatedContentInfo::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    std::vector<EncodeElement> elements{{any_tag, &eContentType}};
    if (eContent) elements.push_back({context_tag(0, true), &*eContent});
    return encoder.encode_collection(writer, tag, elements);
}

// certificates and crls use the same in-place IMPLICIT retagging as the SignerInfo attribute sets,
// and signerInfos is always the last element.
uint64_t SignedData::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    std::vector<EncodeElement> elements{{any_tag, &version}, {any_tag, &digestAlgorithms}, {any_tag, &encapContentInfo}};
    if (certificates) {
        certificates->tag = context_tag(0, true);
        elements.push_back({any_tag, &*certificates});
    }
    if (crls) {
        crls->tag = context_tag(1, true);
        elements.push_back({any_tag, &*crls});
    }
    elements.push_back({any_tag, &signerInfos});
    return encoder.encode_collection(writer, tag, elements);
}

// Children are registered in field order; set_element tells them apart by tag, since the OID and
// the SET have different universal tags.
AttributeDecoder::AttributeDecoder(Tag expected, IValueEventHandler* value_handler)
    : Base(expected, value_handler),
      attr_type_(tags::object_identifier, &element_handler),
      attr_values_(tags::set, &element_handler) {
    register_element(attr_type_);
    register_element(attr_values_);
}

void AttributeDecoder::reset() { Base::reset(); }

void AttributeDecoder::set_element(Asn1Value& element) {
    // An element with any other tag is dropped without error.
    if (element.tag == tags::object_identifier)
        value.attrType = std::move(static_cast<ObjectIdentifier&>(element));
    else if (element.tag == tags::set)
        value.attrValues = std::move(static_cast<SetOf<Any>&>(element));
}

IssuerAndSerialNumberDecoder::IssuerAndSerialNumberDecoder(Tag expected, IValueEventHandler* value_handler)
    : Base(expected, value_handler),
      issuer_(tags::sequence, &element_handler),
      serial_number_(tags::integer, &element_handler) {
    register_element(issuer_);
    register_element(serial_number_);
}

void IssuerAndSerialNumberDecoder::reset() { Base::reset(); }

// The issuer arrives as a SEQUENCE OF RelativeDistinguishedName and is wrapped into pkix::Name;
// the INTEGER becomes serialNumber.
void IssuerAndSerialNumberDecoder::set_element(Asn1Value& element) {
    if (element.tag == tags::sequence)
        value.issuer = pkix::Name(std::move(static_cast<SequenceOf<pkix::RelativeDistinguishedName>&>(element)));
    else if (element.tag == tags::integer)
        value.serialNumber = std::move(static_cast<Integer&>(element));
}

// The two attribute sets are read under their IMPLICIT context tags [0] and [1] and marked
// optional, and registration follows SignerInfo field order.
SignerInfoDecoder::SignerInfoDecoder(Tag expected, IValueEventHandler* value_handler)
    : Base(expected, value_handler),
      version_(tags::integer, &element_handler),
      sid_(tags::sequence, &element_handler),
      digest_algorithm_(tags::sequence, &element_handler),
      signed_attrs_(context_tag(0, true), &element_handler),
      signature_algorithm_(tags::sequence, &element_handler),
      signature_(tags::octet_string, &element_handler),
      unsigned_attrs_(context_tag(1, true), &element_handler) {
    signed_attrs_.optional = true;
    unsigned_attrs_.optional = true;
    register_element(version_);
    register_element(sid_);
    register_element(digest_algorithm_);
    register_element(signed_attrs_);
    register_element(signature_algorithm_);
    register_element(signature_);
    register_element(unsigned_attrs_);
}

// Clearing progress_ returns the state machine to the version field; left at its last value, a
// later SignerInfo read by this object would have every element routed to unsignedAttrs.
void SignerInfoDecoder::reset() {
    Base::reset();
    progress_ = 0;
}

// sid, digestAlgorithm and signatureAlgorithm all carry the SEQUENCE tag, so fields are assigned
// by position, with progress_ naming the next one expected. Example with no signed attributes: the
// INTEGER moves 0 to 1, a SEQUENCE to 2, another to 3; the next SEQUENCE is not [0], so it becomes
// signatureAlgorithm and progress_ jumps to 5; the OCTET STRING becomes signature at 6; a trailing
// [1] set becomes unsignedAttrs.
void SignerInfoDecoder::set_element(Asn1Value& element) {
    switch (progress_) {
    case 0:
        value.version = std::move(static_cast<Integer&>(element));
        progress_ = 1;
        break;
    case 1:
        value.sid = std::move(static_cast<IssuerAndSerialNumber&>(element));
        progress_ = 2;
        break;
    case 2:
        value.digestAlgorithm = std::move(static_cast<pkix::AlgorithmIdentifier&>(element));
        progress_ = 3;
        break;
    case 3:
        // Only state 3 checks the tag: signedAttrs is the one optional field before
        // signatureAlgorithm, and its [0] tag sets it apart.
        if (element.tag == context_tag(0, true)) {
            value.signedAttrs = std::move(static_cast<SetOf<Attribute>&>(element));
            progress_ = 4;
        } else {
            value.signatureAlgorithm = std::move(static_cast<pkix::AlgorithmIdentifier&>(element));
            progress_ = 5;
        }
        break;
    case 4:
        value.signatureAlgorithm = std::move(static_cast<pkix::AlgorithmIdentifier&>(element));
        progress_ = 5;
        break;
    case 5:
        value.signature = std::move(static_cast<OctetString&>(element));
        progress_ = 6;
        break;
    // From state 6 on, any element is stored as unsignedAttrs and progress_ no longer changes.
    default:
        value.unsignedAttrs = std::move(static_cast<SetOf<Attribute>&>(element));
        break;
    }
}

// eContent is read through an ExplicitDecoder that expects a [0] constructed wrapper, and it may
// be missing.
EncapsulatedContentInfoDecoder::EncapsulatedContentInfoDecoder(Tag expected, IValueEventHandler* value_handler)
    : Base(expected, value_handler),
      e_content_type_(tags::object_identifier, &element_handler),
      e_content_(context_tag(0, true), &element_handler) {
    e_content_.optional = true;
    register_element(e_content_type_);
    register_element(e_content_);
}

void EncapsulatedContentInfoDecoder::reset() { Base::reset(); }

// The outer tag is not checked because e_content_ is the only explicit child registered.
void EncapsulatedContentInfoDecoder::set_tagged_element(const Tag&, Asn1Value& element) {
    value.eContent = std::move(static_cast<OctetString&>(element));
}

// e_content_type_ is the only unwrapped child, so the element is taken as the content type OID
// without a tag check.
void EncapsulatedContentInfoDecoder::set_element(Asn1Value& element) {
    value.eContentType = std::move(static_cast<ObjectIdentifier&>(element));
}

// Certificates and CRLs are optional and read under IMPLICIT [0] and [1]; registration follows
// SignedData field order.
SignedDataDecoder::SignedDataDecoder(Tag expected, IValueEventHandler* value_handler)
    : Base(expected, value_handler),
      version_(tags::integer, &element_handler),
      digest_algorithms_(tags::set, &element_handler),
      encap_content_info_(tags::sequence, &element_handler),
      certificates_(context_tag(0, true), &element_handler),
      crls_(context_tag(1, true), &element_handler),
      signer_infos_(&element_handler) {
    certificates_.optional = true;
    crls_.optional = true;
    register_element(version_);
    register_element(digest_algorithms_);
    register_element(encap_content_info_);
    register_element(certificates_);
    register_element(crls_);
    register_element(signer_infos_);
}

// As in SignerInfoDecoder, progress_ has to start at 0 for each new SignedData.
void SignedDataDecoder::reset() {
    Base::reset();
    progress_ = 0;
}

// version, digestAlgorithms and encapContentInfo are taken by position; after them the context
// tags choose between certificates, crls and signerInfos. Both flags are computed once because
// states 3 and 4 both test them. Example with certificates but no CRLs: state 3 sees [0], stores
// certificates and moves to 4; the SET of signer infos then fails is_crls, is stored as
// signerInfos, and progress_ becomes 5.
void SignedDataDecoder::set_element(Asn1Value& element) {
    const bool is_certificates = element.tag == context_tag(0, true);
    const bool is_crls = element.tag == context_tag(1, true);
    switch (progress_) {
    case 0:
        value.version = std::move(static_cast<Integer&>(element));
        progress_ = 1;
        break;
    case 1:
        value.digestAlgorithms = std::move(static_cast<SetOf<pkix::AlgorithmIdentifier>&>(element));
        progress_ = 2;
        break;
    case 2:
        value.encapContentInfo = std::move(static_cast<EncapsulatedContentInfo&>(element));
        progress_ = 3;
        break;
    case 3:
        if (is_certificates) {
            value.certificates = std::move(static_cast<SetOf<pkix::cert::Certificate>&>(element));
            progress_ = 4;
        } else if (is_crls) {
            value.crls = std::move(static_cast<SetOf<pkix::cert::CertificateList>&>(element));
            progress_ = 5;
        } else {
            // With neither optional set present the element is signerInfos, and progress_ stays at
            // 3.
            value.signerInfos = std::move(static_cast<SetOf<SignerInfo>&>(element));
        }
        break;
    case 4:
        if (is_crls)
            value.crls = std::move(static_cast<SetOf<pkix::cert::CertificateList>&>(element));
        else
            value.signerInfos = std::move(static_cast<SetOf<SignerInfo>&>(element));
        progress_ = 5;
        break;
    default:
        value.signerInfos = std::move(static_cast<SetOf<SignerInfo>&>(element));
        break;
    }
}

}  // namespace asn1::pkcs7
