/*
 * Declares the shared value types and their streaming decoders. Value types derive from Asn1Value
 * with the SEQUENCE tag and encode themselves through IEncoder. RelativeDistinguishedName and Name
 * are thin SetOf and SequenceOf subclasses that can adopt what the collection decoders deliver.
 * Each decoder derives from SequenceBasedTypeDecoder, owns a child decoder per element wired to
 * element_handler, and receives finished elements in set_element. ToBeSigned and ToBeSignedDecoder
 * are templates over a body type and its decoder, so one wrapper serves any body type that has a
 * matching decoder.
 */
#pragma once
// Structures shared by certificates, CRLs and CMS: algorithm identifiers, names,
// public-key information and the signed-object wrapper.
#include "crypto/asn1/collection_decoders.h"

namespace asn1::pkix {

class AlgorithmIdentifier : public Asn1Value {
public:
    ObjectIdentifier algorithm;
    Optional<Any> parameters;  // as read, header included; an explicit NULL is present

    AlgorithmIdentifier() : Asn1Value(tags::sequence) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

class AttributeTypeAndValue : public Asn1Value {
public:
    ObjectIdentifier type;
    Any value;

    AttributeTypeAndValue() : Asn1Value(tags::sequence) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

// Attributes stay in the order read (never sorted on writing).
class RelativeDistinguishedName : public SetOf<AttributeTypeAndValue> {
public:
    RelativeDistinguishedName() = default;
    // Explicit, so a plain SetOf is never turned into an RDN by implicit conversion.
    explicit RelativeDistinguishedName(SetOf<AttributeTypeAndValue>&& attributes)
        : SetOf<AttributeTypeAndValue>(std::move(attributes)) {}
};

class Name : public SequenceOf<RelativeDistinguishedName> {
public:
    Name() = default;
    // Used where a decoded SequenceOf of RDNs is adopted as a name, as for the CRL issuer.
    explicit Name(SequenceOf<RelativeDistinguishedName>&& names)
        : SequenceOf<RelativeDistinguishedName>(std::move(names)) {}
};

class SubjectPublicKeyInfo : public Asn1Value {
public:
    AlgorithmIdentifier algorithm;
    BitString subjectPublicKey;

    SubjectPublicKeyInfo() : Asn1Value(tags::sequence) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override;
};

// A signed object. The signed bytes are what encoding `tbs` produces; no copy of
// the bytes read is kept.
template <class T>
class ToBeSigned : public Asn1Value {
public:
    T tbs;
    AlgorithmIdentifier signatureAlgorithm;
    BitString signatureValue;

    ToBeSigned() : Asn1Value(tags::sequence) {}
    uint64_t encode(IEncoder& encoder, io::IAsn1Writer& writer) override {
        // Body, signature algorithm and signature value are written in that order, and all three
        // are required.
        return encoder.encode_collection(writer, tag,
                                         {{any_tag, &tbs}, {any_tag, &signatureAlgorithm}, {any_tag, &signatureValue}});
    }
};

class AlgorithmIdentifierDecoder final : public details::SequenceBasedTypeDecoder<AlgorithmIdentifier> {
public:
    using Base = details::SequenceBasedTypeDecoder<AlgorithmIdentifier>;

    AlgorithmIdentifierDecoder(Tag expected, IValueEventHandler* value_handler);

    void reset() override;
    void set_element(Asn1Value& element) override;

private:
    ObjectIdentifierDecoder algorithm_;
    AnyDecoder parameters_;
    // Position of the next element: 0 algorithm, 1 parameters, 2 done.
    int progress_ = 0;
};

class AttributeTypeAndValueDecoder final : public details::SequenceBasedTypeDecoder<AttributeTypeAndValue> {
public:
    using Base = details::SequenceBasedTypeDecoder<AttributeTypeAndValue>;

    AttributeTypeAndValueDecoder(Tag expected, IValueEventHandler* value_handler);

    void reset() override;
    void set_element(Asn1Value& element) override;

private:
    ObjectIdentifierDecoder type_;
    AnyDecoder value_;
    // Position of the next element: 0 type, 1 value, 2 done; extra elements are ignored.
    int progress_ = 0;
};

using RelativeDistinguishedNameDecoder = SetOfDecoder<AttributeTypeAndValueDecoder, AttributeTypeAndValue>;
using NameDecoder = SequenceOfDecoder<RelativeDistinguishedNameDecoder, RelativeDistinguishedName>;

class SubjectPublicKeyInfoDecoder final : public details::SequenceBasedTypeDecoder<SubjectPublicKeyInfo> {
public:
    using Base = details::SequenceBasedTypeDecoder<SubjectPublicKeyInfo>;

    SubjectPublicKeyInfoDecoder(Tag expected, IValueEventHandler* value_handler);

    void reset() override;
    void set_element(Asn1Value& element) override;

private:
    AlgorithmIdentifierDecoder algorithm_;
    BitStringDecoder subject_public_key_;
};

template <class T, class D>
class ToBeSignedDecoder final : public details::SequenceBasedTypeDecoder<ToBeSigned<T>> {
    using Base = details::SequenceBasedTypeDecoder<ToBeSigned<T>>;

public:
    ToBeSignedDecoder(Tag expected, IValueEventHandler* value_handler)
        : Base(expected, value_handler),
          tbs_(tags::sequence, &this->element_handler),
          signature_algorithm_(tags::sequence, &this->element_handler),
          signature_value_(tags::bit_string, &this->element_handler) {
        this->register_element(tbs_);
        this->register_element(signature_algorithm_);
        this->register_element(signature_value_);
    }

    void reset() override {
        // Clearing progress_ lets a reused decoder place the next body first again.
        Base::reset();
        progress_ = 0;
    }
    void set_element(Asn1Value& element) override {
        // Placement is purely by order: the first element becomes tbs, the second the signature
        // algorithm, and every later one the signature value.
        switch (progress_) {
        case 0:
            // D must deliver a T, because the element is cast to T& and moved.
            this->value.tbs = std::move(static_cast<T&>(element));
            progress_ = 1;
            break;
        case 1:
            this->value.signatureAlgorithm = std::move(static_cast<AlgorithmIdentifier&>(element));
            progress_ = 2;
            break;
        default:
            this->value.signatureValue = std::move(static_cast<BitString&>(element));
            break;
        }
    }

private:
    D tbs_;
    AlgorithmIdentifierDecoder signature_algorithm_;
    BitStringDecoder signature_value_;
    int progress_ = 0;
};

}  // namespace asn1::pkix
