/*
 * Encodes and decodes the revocation-list body and its revoked-certificate entries. Encoding lists
 * each present element in schema order and passes the list to the encoder's collection routine
 * under the value's own tag. Each decoder registers one child decoder per element in schema order.
 * Decoded elements then arrive in set_element, or in set_tagged_element for the explicitly tagged
 * extensions, and are moved into value. The entry decoder picks a field by element tag, while the
 * list decoder also keeps a position counter that reset() returns to zero before reuse.
 */
#include "crypto/asn1/pkix/cert/crl.h"

namespace asn1::pkix::cert {

uint64_t RevokedCertificate::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    // userCertificate and revocationDate are always written; the entry extensions are written only
    // when present.
    std::vector<EncodeElement> elements{{any_tag, &userCertificate}, {any_tag, &revocationDate}};
    if (crlEntryExtensions) elements.push_back({any_tag, &*crlEntryExtensions});
    return encoder.encode_collection(writer, tag, elements);
}

uint64_t TBSCertificateRevocationList::encode(IEncoder& encoder, io::IAsn1Writer& writer) {
    std::vector<EncodeElement> elements;
    if (version) elements.push_back({any_tag, &*version});
    elements.push_back({any_tag, &signature});
    elements.push_back({any_tag, &issuer});
    elements.push_back({any_tag, &thisUpdate});
    if (nextUpdate) elements.push_back({any_tag, &*nextUpdate});
    if (revokedCertificates) elements.push_back({any_tag, &*revokedCertificates});
    // The extensions are the only element given a tag other than any_tag here: context_tag(0,
    // true), the same outer tag the decoder's ExplicitDecoder expects.
    if (crlExtensions) elements.push_back({context_tag(0, true), &*crlExtensions});
    return encoder.encode_collection(writer, tag, elements);
}

RevokedCertificateDecoder::RevokedCertificateDecoder(Tag expected, IValueEventHandler* value_handler)
    : Base(expected, value_handler),
      user_certificate_(tags::integer, &element_handler),
      revocation_date_(&element_handler),
      crl_entry_extensions_(tags::sequence, &element_handler) {
    // The extensions are the only part of an entry that may be absent.
    crl_entry_extensions_.optional = true;
    register_element(user_certificate_);
    register_element(revocation_date_);
    register_element(crl_entry_extensions_);
}

void RevokedCertificateDecoder::reset() { Base::reset(); }

void RevokedCertificateDecoder::set_element(Asn1Value& element) {
    // Each child has a distinct tag, so dispatch is by tag: either time form goes to
    // revocationDate, and any other tag is ignored.
    if (element.tag == tags::integer)
        value.userCertificate = std::move(static_cast<Integer&>(element));
    else if (element.tag == tags::utc_time || element.tag == tags::generalized_time)
        value.revocationDate = std::move(static_cast<Time&>(element));
    else if (element.tag == tags::sequence)
        value.crlEntryExtensions = std::move(static_cast<SequenceOf<Extension>&>(element));
}

TBSCertificateRevocationListDecoder::TBSCertificateRevocationListDecoder(Tag expected,
                                                                         IValueEventHandler* value_handler)
    : Base(expected, value_handler),
      version_(tags::integer, &element_handler),
      signature_(tags::sequence, &element_handler),
      issuer_(tags::sequence, &element_handler),
      this_update_(&element_handler),
      next_update_(&element_handler),
      revoked_certificates_(tags::sequence, &element_handler),
      crl_extensions_(context_tag(0, true), &element_handler) {
    // version, nextUpdate, the revoked list and the extensions may be absent; signature, issuer
    // and thisUpdate are required.
    version_.optional = true;
    next_update_.optional = true;
    revoked_certificates_.optional = true;
    crl_extensions_.optional = true;
    register_element(version_);
    register_element(signature_);
    register_element(issuer_);
    register_element(this_update_);
    register_element(next_update_);
    register_element(revoked_certificates_);
    register_element(crl_extensions_);
}

void TBSCertificateRevocationListDecoder::reset() {
    Base::reset();
    progress_ = 0;
}

void TBSCertificateRevocationListDecoder::set_tagged_element(const Tag& outer, Asn1Value& element) {
    // Only the [0] wrapper is recognised; elements under any other outer tag are dropped.
    if (outer == context_tag(0, true)) value.crlExtensions = std::move(static_cast<SequenceOf<Extension>&>(element));
}

void TBSCertificateRevocationListDecoder::set_element(Asn1Value& element) {
    // An INTEGER is always taken as the version and does not move progress_.
    if (element.tag == tags::integer) {
        value.version = std::move(static_cast<Integer&>(element));
        return;
    }
    // Other elements are placed by arrival order: 0 signature, 1 issuer, 2 thisUpdate, 3
    // nextUpdate, and every later one is stored as the revoked list.
    switch (progress_) {
    case 0:
        value.signature = std::move(static_cast<AlgorithmIdentifier&>(element));
        progress_ = 1;
        break;
    case 1:
        // The name decoder hands over a plain SequenceOf, so it is wrapped in Name here.
        value.issuer = Name(std::move(static_cast<SequenceOf<RelativeDistinguishedName>&>(element)));
        progress_ = 2;
        break;
    case 2:
        value.thisUpdate = std::move(static_cast<Time&>(element));
        progress_ = 3;
        break;
    case 3:
        value.nextUpdate = std::move(static_cast<Time&>(element));
        progress_ = 4;
        break;
    default:
        value.revokedCertificates = std::move(static_cast<SequenceOf<RevokedCertificate>&>(element));
        break;
    }
}

}  // namespace asn1::pkix::cert
