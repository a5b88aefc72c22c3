/*
 * Declares the revocation-list value types and their decoders. RevokedCertificate and
 * TBSCertificateRevocationList hold decoded fields, using Optional for elements that may be
 * absent, and CertificateList wraps the body in the generic signed-object type. Each decoder owns
 * one child decoder per field. CertificateListDecoder and CertificateListSetDecoder build on these
 * to decode a signed list and a SET OF lists.
 */
#pragma once
// The X.509 certificate revocation list.
#include "crypto/asn1/pkix/cert/certificate.h"

namespace asn1::pkix::cert {

class RevokedCertificate : public Asn1Value {
public:
    Integer userCertificate;
    Time revocationDate;
    Optional<SequenceOf<Extension>> crlEntryExtensions;

    RevokedCertificate() : Asn1Value(tags::sequence) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

class TBSCertificateRevocationList : public Asn1Value {
public:
    Optional<Integer> version;
    AlgorithmIdentifier signature;
    Name issuer;
    Time thisUpdate;
    Optional<Time> nextUpdate;
    Optional<SequenceOf<RevokedCertificate>> revokedCertificates;
    Optional<SequenceOf<Extension>> crlExtensions;  // [0] EXPLICIT

    TBSCertificateRevocationList() : Asn1Value(tags::sequence) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

using CertificateList = ToBeSigned<TBSCertificateRevocationList>;

class RevokedCertificateDecoder final : public details::SequenceBasedTypeDecoder<RevokedCertificate> {
public:
    using Base = details::SequenceBasedTypeDecoder<RevokedCertificate>;

    RevokedCertificateDecoder(Tag expected, IValueEventHandler* value_handler);

    void reset() override;
    void set_element(Asn1Value& element) override;

private:
    IntegerDecoder user_certificate_;
    // No tag is passed; the entry decoder's set_element accepts both UTC and generalized time.
    TimePairDecoder revocation_date_;
    ExtensionsDecoder crl_entry_extensions_;
};

class TBSCertificateRevocationListDecoder final
    : public details::SequenceBasedTypeDecoder<TBSCertificateRevocationList> {
public:
    using Base = details::SequenceBasedTypeDecoder<TBSCertificateRevocationList>;

    TBSCertificateRevocationListDecoder(Tag expected, IValueEventHandler* value_handler);

    void reset() override;
    void set_tagged_element(const Tag& outer, Asn1Value& element) override;
    void set_element(Asn1Value& element) override;

private:
    IntegerDecoder version_;
    AlgorithmIdentifierDecoder signature_;
    NameDecoder issuer_;
    TimePairDecoder this_update_;
    TimePairDecoder next_update_;
    // Each entry is decoded by a RevokedCertificateDecoder and collected into a SequenceOf.
    SequenceOfDecoder<RevokedCertificateDecoder, RevokedCertificate> revoked_certificates_;
    // The extensions arrive inside an explicit [0] wrapper and reach set_tagged_element with that
    // outer tag.
    ExplicitDecoder<ExtensionsDecoder> crl_extensions_;
    // Position of the next non-INTEGER body element; set_element maps it to a field.
    int progress_ = 0;
};

using CertificateListDecoder = ToBeSignedDecoder<TBSCertificateRevocationList, TBSCertificateRevocationListDecoder>;
using CertificateListSetDecoder = SetOfDecoder<CertificateListDecoder, CertificateList>;

}  // namespace asn1::pkix::cert
