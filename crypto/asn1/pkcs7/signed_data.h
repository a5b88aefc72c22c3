/*
 * Declares the CMS signed-data value types, each an Asn1Value with public fields in schema order
 * and an encode override, plus one decoder per type built on SequenceBasedTypeDecoder that owns a
 * child decoder for every field. The decoders nest the same way the types do: SignedDataDecoder
 * holds the EncapsulatedContentInfo and SignerInfo-set decoders, and SignerInfoDecoder holds the
 * IssuerAndSerialNumber and attribute-set decoders. ContentInfoDecoder is the outermost layer,
 * passing the [0] content to the decoder named by its second template argument.
 */
#pragma once
// CMS (PKCS #7) signed data, read side.
#include "crypto/asn1/pkix/cert/crl.h"

namespace asn1::pkcs7 {

// A SEQUENCE of an attribute type OID and the SET of its values.
class Attribute : public Asn1Value {
public:
    ObjectIdentifier attrType;
    SetOf<Any> attrValues;  // each value whole, header included

    Attribute() : Asn1Value(tags::sequence) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

class IssuerAndSerialNumber : public Asn1Value {
public:
    pkix::Name issuer;
    Integer serialNumber;

    IssuerAndSerialNumber() : Asn1Value(tags::sequence) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

class SignerInfo : public Asn1Value {
public:
    Integer version;
    IssuerAndSerialNumber sid;
    pkix::AlgorithmIdentifier digestAlgorithm;
    Optional<SetOf<Attribute>> signedAttrs;  // [0] IMPLICIT
    pkix::AlgorithmIdentifier signatureAlgorithm;
    OctetString signature;
    Optional<SetOf<Attribute>> unsignedAttrs;  // [1] IMPLICIT

    SignerInfo() : Asn1Value(tags::sequence) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

class EncapsulatedContentInfo : public Asn1Value {
public:
    ObjectIdentifier eContentType;
    Optional<OctetString> eContent;  // [0] EXPLICIT; absent in a detached signature

    EncapsulatedContentInfo() : Asn1Value(tags::sequence) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

class SignedData : public Asn1Value {
public:
    Integer version;
    SetOf<pkix::AlgorithmIdentifier> digestAlgorithms;
    EncapsulatedContentInfo encapContentInfo;
    Optional<SetOf<pkix::cert::Certificate>> certificates;  // [0] IMPLICIT
    Optional<SetOf<pkix::cert::CertificateList>> crls;      // [1] IMPLICIT
    SetOf<SignerInfo> signerInfos;

    SignedData() : Asn1Value(tags::sequence) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

// Generic outer wrapper whose content type T is supplied by the user, for example SignedData.
template <class T>
class ContentInfo : public Asn1Value {
public:
    ObjectIdentifier contentType;
    Optional<T> content;  // [0] EXPLICIT

    ContentInfo() : Asn1Value(tags::sequence) {}
    // content is EXPLICIT, so it keeps its own tag inside a [0] constructed wrapper; without
    // content only the OID is written.
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override {
        std::vector<EncodeElement> elements{{any_tag, &contentType}};
        if (content) elements.push_back({context_tag(0, true), &*content});
        return encoder.encode_collection(writer, tag, elements);
    }
};

// Reads an OID child and a SET OF Any child, matching them by tag.
class AttributeDecoder final : public details::SequenceBasedTypeDecoder<Attribute> {
public:
    using Base = details::SequenceBasedTypeDecoder<Attribute>;

    AttributeDecoder(Tag expected, IValueEventHandler* value_handler);

    void reset() override;
    void set_element(Asn1Value& element) override;

private:
    ObjectIdentifierDecoder attr_type_;
    SetOfDecoder<AnyDecoder, Any> attr_values_;
};

using AttributeSetDecoder = SetOfDecoder<AttributeDecoder, Attribute>;

class IssuerAndSerialNumberDecoder final : public details::SequenceBasedTypeDecoder<IssuerAndSerialNumber> {
public:
    using Base = details::SequenceBasedTypeDecoder<IssuerAndSerialNumber>;

    IssuerAndSerialNumberDecoder(Tag expected, IValueEventHandler* value_handler);

    void reset() override;
    void set_element(Asn1Value& element) override;

private:
    pkix::NameDecoder issuer_;
    IntegerDecoder serial_number_;
};

class SignerInfoDecoder final : public details::SequenceBasedTypeDecoder<SignerInfo> {
public:
    using Base = details::SequenceBasedTypeDecoder<SignerInfo>;

    SignerInfoDecoder(Tag expected, IValueEventHandler* value_handler);

    void reset() override;
    void set_element(Asn1Value& element) override;

private:
    IntegerDecoder version_;
    IssuerAndSerialNumberDecoder sid_;
    pkix::AlgorithmIdentifierDecoder digest_algorithm_;
    AttributeSetDecoder signed_attrs_;
    pkix::AlgorithmIdentifierDecoder signature_algorithm_;
    OctetStringDecoder signature_;
    AttributeSetDecoder unsigned_attrs_;
    // Next field set_element expects: 0 version, 1 sid, 2 digestAlgorithm, 3 signedAttrs or
    // signatureAlgorithm, 4 signatureAlgorithm, 5 signature, 6 and above unsignedAttrs.
    int progress_ = 0;
};

using SignerInfoSetDecoder = SetOfDecoder<SignerInfoDecoder, SignerInfo>;

class EncapsulatedContentInfoDecoder final : public details::SequenceBasedTypeDecoder<EncapsulatedContentInfo> {
public:
    using Base = details::SequenceBasedTypeDecoder<EncapsulatedContentInfo>;

    EncapsulatedContentInfoDecoder(Tag expected, IValueEventHandler* value_handler);

    void reset() override;
    // set_tagged_element receives the content from inside the [0] wrapper; set_element receives
    // the content type.
    void set_tagged_element(const Tag& outer, Asn1Value& element) override;
    void set_element(Asn1Value& element) override;

private:
    ObjectIdentifierDecoder e_content_type_;
    // Expects an OCTET STRING inside a [0] constructed wrapper; marked optional by the
    // constructor.
    ExplicitDecoder<OctetStringDecoder> e_content_;
};

class SignedDataDecoder final : public details::SequenceBasedTypeDecoder<SignedData> {
public:
    using Base = details::SequenceBasedTypeDecoder<SignedData>;

    SignedDataDecoder(Tag expected, IValueEventHandler* value_handler);

    void reset() override;
    void set_element(Asn1Value& element) override;

private:
    IntegerDecoder version_;
    SetOfDecoder<pkix::AlgorithmIdentifierDecoder, pkix::AlgorithmIdentifier> digest_algorithms_;
    EncapsulatedContentInfoDecoder encap_content_info_;
    // Reads the certificate set under IMPLICIT [0] in place of its SET tag.
    pkix::cert::CertificateSetDecoder certificates_;
    pkix::cert::CertificateListSetDecoder crls_;
    SignerInfoSetDecoder signer_infos_;
    // 0 version, 1 digestAlgorithms, 2 encapContentInfo, 3 optional sets or signerInfos, 4 after
    // certificates, 5 and above only signerInfos remain.
    int progress_ = 0;
};

// The entry point for reading a CMS message: ContentInfo with [0] EXPLICIT content.
// The content type is not compared; the content is always decoded with D.
template <class T, class D>
class ContentInfoDecoder final : public details::SequenceBasedTypeDecoder<ContentInfo<T>> {
    using Base = details::SequenceBasedTypeDecoder<ContentInfo<T>>;

public:
    ContentInfoDecoder(Tag expected, IValueEventHandler* value_handler)
        : Base(expected, value_handler),
          content_type_(tags::object_identifier, &this->element_handler),
          content_(context_tag(0, true), &this->element_handler) {
        content_.optional = true;
        this->register_element(content_type_);
        this->register_element(content_);
    }

    void reset() override { Base::reset(); }
    // The outer tag is not checked since content_ is the only explicit child; the cast relies on D
    // producing a T.
    void set_tagged_element(const Tag&, Asn1Value& element) override {
        this->value.content = std::move(static_cast<T&>(element));
    }
    void set_element(Asn1Value& element) override {
        this->value.contentType = std::move(static_cast<ObjectIdentifier&>(element));
    }

private:
    ObjectIdentifierDecoder content_type_;
    ExplicitDecoder<D> content_;
};

using SignedDataContentInfoDecoder = ContentInfoDecoder<SignedData, SignedDataDecoder>;

}  // namespace asn1::pkcs7
