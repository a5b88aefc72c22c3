/*
 * Encodes and decodes the TBSCertificate parts: Validity, Extension and CertificateInfo. The
 * encoders follow X.509 field order and leave out fields that are absent or at their default. The
 * decoders walk the run of SEQUENCE-tagged fields with a progress_ counter and use tag checks for
 * the optional ones. The explicit [0] version and [3] extensions arrive through
 * set_tagged_element, every other field through set_element.
 */
#include "crypto/asn1/pkix/cert/certificate.h"

namespace asn1::pkix::cert {

// The passed encoder is ignored; a local DerEncoder writes the SEQUENCE header and both times, so
// this part follows DER rules, definite lengths included.
uint64_t Validity::encode(IEncoder&, io::IAsn1Writer& writer) {
    DerEncoder der;
    return der.encode_collection(writer, tag, {{any_tag, &notBefore}, {any_tag, &notAfter}});
}

// critical joins the list only when TRUE, since DER omits a field equal to its DEFAULT, FALSE for
// critical; extnID comes first and extnValue last, matching schema order.
uint64_t Extension::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    std::vector<EncodeElement> elements{{any_tag, &extnID}};
    if (critical.value) elements.push_back({any_tag, &critical});
    elements.push_back({any_tag, &extnValue});
    return encoder.encode_collection(writer, tag, elements);
}

// version goes in a [0] constructed wrapper only when nonzero, so a version 1 certificate has no
// version field. The unique IDs are IMPLICIT primitive [1] and [2], set on the BitString itself,
// and extensions get an EXPLICIT [3] wrapper around the SEQUENCE OF Extension.
uint64_t CertificateInfo::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    std::vector<EncodeElement> elements;
    if (version.to_int64() != 0) elements.push_back({context_tag(0, true), &version});
    elements.push_back({any_tag, &serialNumber});
    elements.push_back({any_tag, &signature});
    elements.push_back({any_tag, &issuer});
    elements.push_back({any_tag, &validity});
    elements.push_back({any_tag, &subject});
    elements.push_back({any_tag, &subjectPublicKeyInfo});
    if (issuerUniqueID) {
        // The assignment changes the stored BitString, so its tag stays [1] after encode returns.
        issuerUniqueID->tag = context_tag(1, false);
        elements.push_back({any_tag, &*issuerUniqueID});
    }
    if (subjectUniqueID) {
        subjectUniqueID->tag = context_tag(2, false);
        elements.push_back({any_tag, &*subjectUniqueID});
    }
    if (extensions) elements.push_back({context_tag(3, true), &*extensions});
    return encoder.encode_collection(writer, tag, elements);
}

// Both children are TimePairDecoder built without an expected tag.
ValidityDecoder::ValidityDecoder(Tag expected, IValueEventHandler* value_handler)
    : Base(expected, value_handler), not_before_(&element_handler), not_after_(&element_handler) {
    register_element(not_before_);
    register_element(not_after_);
}

// Setting progress_ back to 0 makes the next Validity start at notBefore.
void ValidityDecoder::reset() {
    Base::reset();
    progress_ = 0;
}

// The two times can carry the same tag, so position decides: the first element is notBefore and
// every later one overwrites notAfter.
void ValidityDecoder::set_element(Asn1Value& element) {
    if (progress_ == 0) {
        value.notBefore = std::move(static_cast<Time&>(element));
        progress_ = 1;
    } else {
        value.notAfter = std::move(static_cast<Time&>(element));
    }
}

// The three children have distinct universal tags, so set_element dispatches by tag; critical is
// optional.
ExtensionDecoder::ExtensionDecoder(Tag expected, IValueEventHandler* value_handler)
    : Base(expected, value_handler),
      extn_id_(tags::object_identifier, &element_handler),
      critical_(tags::boolean, &element_handler),
      extn_value_(tags::octet_string, &element_handler) {
    critical_.optional = true;
    register_element(extn_id_);
    register_element(critical_);
    register_element(extn_value_);
}

void ExtensionDecoder::reset() { Base::reset(); }

// An element with any other tag is ignored.
void ExtensionDecoder::set_element(Asn1Value& element) {
    if (element.tag == tags::object_identifier)
        value.extnID = std::move(static_cast<ObjectIdentifier&>(element));
    else if (element.tag == tags::boolean)
        value.critical = std::move(static_cast<Boolean&>(element));
    else if (element.tag == tags::octet_string)
        value.extnValue = std::move(static_cast<OctetString&>(element));
}

// version and extensions are EXPLICIT [0] and [3] via ExplicitDecoder, the unique IDs IMPLICIT
// primitive [1] and [2]; those four are optional.
CertificateInfoDecoder::CertificateInfoDecoder(Tag expected, IValueEventHandler* value_handler)
    : Base(expected, value_handler),
      version_(context_tag(0, true), &element_handler),
      serial_number_(tags::integer, &element_handler),
      signature_(tags::sequence, &element_handler),
      issuer_(tags::sequence, &element_handler),
      validity_(tags::sequence, &element_handler),
      subject_(tags::sequence, &element_handler),
      subject_public_key_info_(tags::sequence, &element_handler),
      issuer_unique_id_(context_tag(1, false), &element_handler),
      subject_unique_id_(context_tag(2, false), &element_handler),
      extensions_(context_tag(3, true), &element_handler) {
    version_.optional = true;
    issuer_unique_id_.optional = true;
    subject_unique_id_.optional = true;
    extensions_.optional = true;
    register_element(version_);
    register_element(serial_number_);
    register_element(signature_);
    register_element(issuer_);
    register_element(validity_);
    register_element(subject_);
    register_element(subject_public_key_info_);
    register_element(issuer_unique_id_);
    register_element(subject_unique_id_);
    register_element(extensions_);
}

void CertificateInfoDecoder::reset() {
    Base::reset();
    progress_ = 0;
}

// Only context-class constructed outer tags are handled: [0] holds the version and moves progress_
// to 1, [3] holds the extensions and leaves progress_ unchanged, and any other number is ignored.
void CertificateInfoDecoder::set_tagged_element(const Tag& outer, Asn1Value& element) {
    if (outer.tag_class != class_context || outer.form != form_constructed) return;
    if (outer.number == 0) {
        value.version = std::move(static_cast<Integer&>(element));
        progress_ = 1;
    } else if (outer.number == 3) {
        value.extensions = std::move(static_cast<SequenceOf<Extension>&>(element));
    }
}

// signature, issuer, validity, subject and subjectPublicKeyInfo all have the SEQUENCE tag, so
// progress_ picks the field. States 0 and 1 both lead to serialNumber, covering certificates with
// and without the [0] version. Example for a v3 certificate: the [0] version sets 1, the INTEGER
// serial moves to 2, five SEQUENCEs move it through 3 to 7, then primitive [1] or [2] go to the
// unique IDs by tag.
void CertificateInfoDecoder::set_element(Asn1Value& element) {
    switch (progress_) {
    case 0:
    case 1:
        value.serialNumber = std::move(static_cast<Integer&>(element));
        progress_ = 2;
        break;
    case 2:
        value.signature = std::move(static_cast<AlgorithmIdentifier&>(element));
        progress_ = 3;
        break;
    case 3:
        value.issuer = Name(std::move(static_cast<SequenceOf<RelativeDistinguishedName>&>(element)));
        progress_ = 4;
        break;
    case 4:
        value.validity = std::move(static_cast<Validity&>(element));
        progress_ = 5;
        break;
    case 5:
        value.subject = Name(std::move(static_cast<SequenceOf<RelativeDistinguishedName>&>(element)));
        progress_ = 6;
        break;
    case 6:
        value.subjectPublicKeyInfo = std::move(static_cast<SubjectPublicKeyInfo&>(element));
        progress_ = 7;
        break;
    // From state 7 on only the unique IDs come here, matched by tag; extensions arrive through
    // set_tagged_element, and other tags are dropped.
    default:
        if (element.tag == context_tag(1, false))
            value.issuerUniqueID = std::move(static_cast<BitString&>(element));
        else if (element.tag == context_tag(2, false))
            value.subjectUniqueID = std::move(static_cast<BitString&>(element));
        break;
    }
}

}  // namespace asn1::pkix::cert
