/*
 * Declares the value types of the authority key identifier and certificate policies extensions,
 * together with their decoders. Each value type is a SEQUENCE whose fields mirror its elements,
 * using Optional for those that may be absent, and each decoder holds one child decoder per field.
 * CertificatePoliciesDecoder reads the whole extension value as a SEQUENCE OF PolicyInformation.
 * Each item is parsed by PolicyInformationDecoder, which parses its qualifier list with
 * PolicyQualifierInfoDecoder.
 */
#pragma once
// Values of the authorityKeyIdentifier (2.5.29.35) and certificatePolicies
// (2.5.29.32) extensions.
#include "crypto/asn1/pkix/common.h"

namespace asn1::pkix::cert {

class AuthorityKeyIdentifier : public Asn1Value {
public:
    Optional<OctetString> keyIdentifier;                // [0] IMPLICIT
    Optional<SequenceOf<Any>> authorityCertIssuer;      // [1] IMPLICIT GeneralNames
    Optional<Integer> authorityCertSerialNumber;        // [2] IMPLICIT

    AuthorityKeyIdentifier() : Asn1Value(tags::sequence) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

class PolicyQualifierInfo : public Asn1Value {
public:
    ObjectIdentifier policyQualifierId;
    // Held as ANY with its header bytes, whatever its actual type.
    Any qualifier;

    PolicyQualifierInfo() : Asn1Value(tags::sequence) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

class PolicyInformation : public Asn1Value {
public:
    ObjectIdentifier policyIdentifier;
    Optional<SequenceOf<PolicyQualifierInfo>> policyQualifiers;

    PolicyInformation() : Asn1Value(tags::sequence) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

using CertificatePolicies = SequenceOf<PolicyInformation>;

class AuthorityKeyIdentifierDecoder final : public details::SequenceBasedTypeDecoder<AuthorityKeyIdentifier> {
public:
    using Base = details::SequenceBasedTypeDecoder<AuthorityKeyIdentifier>;

    AuthorityKeyIdentifierDecoder(Tag expected, IValueEventHandler* value_handler);

    void reset() override;
    void set_element(Asn1Value& element) override;

private:
    OctetStringDecoder key_identifier_;
    // The general names are not parsed further; each one is kept as an ANY value inside the [1]
    // SEQUENCE.
    SequenceOfDecoder<AnyDecoder, Any> authority_cert_issuer_;
    IntegerDecoder authority_cert_serial_number_;
};

class PolicyQualifierInfoDecoder final : public details::SequenceBasedTypeDecoder<PolicyQualifierInfo> {
public:
    using Base = details::SequenceBasedTypeDecoder<PolicyQualifierInfo>;

    PolicyQualifierInfoDecoder(Tag expected, IValueEventHandler* value_handler);

    void reset() override;
    void set_element(Asn1Value& element) override;

private:
    ObjectIdentifierDecoder policy_qualifier_id_;
    AnyDecoder qualifier_;
    // 0 until the identifier arrives, 1 until the qualifier arrives, then 2.
    int progress_ = 0;
};

class PolicyInformationDecoder final : public details::SequenceBasedTypeDecoder<PolicyInformation> {
public:
    using Base = details::SequenceBasedTypeDecoder<PolicyInformation>;

    PolicyInformationDecoder(Tag expected, IValueEventHandler* value_handler);

    void reset() override;
    void set_element(Asn1Value& element) override;

private:
    ObjectIdentifierDecoder policy_identifier_;
    SequenceOfDecoder<PolicyQualifierInfoDecoder, PolicyQualifierInfo> policy_qualifiers_;
};

using CertificatePoliciesDecoder = SequenceOfDecoder<PolicyInformationDecoder, PolicyInformation>;

}  // namespace asn1::pkix::cert
