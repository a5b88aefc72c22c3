/*
 * Declares the X.509 TBSCertificate value types with their encoders and the decoders that rebuild
 * them, along with aliases that pair CertificateInfo with ToBeSigned to form Certificate and its
 * single, sequence and set decoders. Each decoder owns one child decoder per field, registered in
 * field order.
 */
#pragma once
// The X.509 certificate: TBSCertificate, validity, extensions and certificate lists.
#include "crypto/asn1/pkix/common.h"

namespace asn1::pkix::cert {

class Validity : public Asn1Value {
public:
    Time notBefore;
    Time notAfter;

    Validity() : Asn1Value(tags::sequence) {}
    // The times always follow the DER rules, whatever encoder the caller passes.
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

class Extension : public Asn1Value {
public:
    ObjectIdentifier extnID;
    OctetString extnValue;  // the extension value's own encoding, not decoded further
    Boolean critical;       // written only when TRUE

    Extension() : Asn1Value(tags::sequence) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

class CertificateInfo : public Asn1Value {
public:
    Integer version{0};  // 0 = version 1; written only when not 0
    Integer serialNumber;
    AlgorithmIdentifier signature;
    Name issuer;
    Validity validity;
    Name subject;
    SubjectPublicKeyInfo subjectPublicKeyInfo;
    Optional<BitString> issuerUniqueID;   // [1] IMPLICIT
    Optional<BitString> subjectUniqueID;  // [2] IMPLICIT
    Optional<SequenceOf<Extension>> extensions;  // [3] EXPLICIT

    CertificateInfo() : Asn1Value(tags::sequence) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

using Certificate = ToBeSigned<CertificateInfo>;

class ValidityDecoder final : public details::SequenceBasedTypeDecoder<Validity> {
public:
    using Base = details::SequenceBasedTypeDecoder<Validity>;

    ValidityDecoder(Tag expected, IValueEventHandler* value_handler);

    void reset() override;
    void set_element(Asn1Value& element) override;

private:
    // Neither child has an expected tag; ValidityDecoder assigns their results by arrival order.
    TimePairDecoder not_before_;
    TimePairDecoder not_after_;
    // 0 until notBefore is stored, 1 afterwards.
    int progress_ = 0;
};

class ExtensionDecoder final : public details::SequenceBasedTypeDecoder<Extension> {
public:
    using Base = details::SequenceBasedTypeDecoder<Extension>;

    ExtensionDecoder(Tag expected, IValueEventHandler* value_handler);

    void reset() override;
    void set_element(Asn1Value& element) override;

private:
    ObjectIdentifierDecoder extn_id_;
    BooleanDecoder critical_;
    OctetStringDecoder extn_value_;
};

using ExtensionsDecoder = SequenceOfDecoder<ExtensionDecoder, Extension>;

class CertificateInfoDecoder final : public details::SequenceBasedTypeDecoder<CertificateInfo> {
public:
    using Base = details::SequenceBasedTypeDecoder<CertificateInfo>;

    CertificateInfoDecoder(Tag expected, IValueEventHandler* value_handler);

    void reset() override;
    void set_tagged_element(const Tag& outer, Asn1Value& element) override;
    void set_element(Asn1Value& element) override;

private:
    // version_ and extensions_ expect a context [0] or [3] constructed wrapper around the inner
    // decoder's type.
    ExplicitDecoder<IntegerDecoder> version_;
    IntegerDecoder serial_number_;
    AlgorithmIdentifierDecoder signature_;
    NameDecoder issuer_;
    ValidityDecoder validity_;
    NameDecoder subject_;
    SubjectPublicKeyInfoDecoder subject_public_key_info_;
    // The unique IDs are read as BitString under IMPLICIT primitive [1] and [2].
    BitStringDecoder issuer_unique_id_;
    BitStringDecoder subject_unique_id_;
    ExplicitDecoder<ExtensionsDecoder> extensions_;
    // 0 no version seen, 1 version read, 2 to 6 signature through subjectPublicKeyInfo, 7 and
    // above only the tag-checked unique IDs.
    int progress_ = 0;
};

using CertificateDecoder = ToBeSignedDecoder<CertificateInfo, CertificateInfoDecoder>;
using CertificateSequenceDecoder = SequenceOfDecoder<CertificateDecoder, Certificate>;
using CertificateSetDecoder = SetOfDecoder<CertificateDecoder, Certificate>;

}  // namespace asn1::pkix::cert
