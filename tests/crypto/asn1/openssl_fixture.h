/*
 * Builds test inputs with OpenSSL at run time: EC P-256 keys, self-signed or issued X.509
 * certificates, CRLs and CMS signatures. These come back either as owned OpenSSL objects or as
 * encoded octets. Every OpenSSL object is held in Ptr, a unique_ptr whose one deleter type Free
 * has an overload per object type. Every checked call goes through check, which throws
 * std::runtime_error. An Identity is made first, because make_crl and sign take it as the issuer
 * or signer, and sign borrows the CRL and extra certificates through pointers.
 */
#pragma once
// Certificates, CRLs and CMS signatures made with OpenSSL at run time, as inputs
// for the decoders. Header-only: the benchmark uses it too.
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/conf.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace openssl_fixture {

using Bytes = std::vector<uint8_t>;

// The overload matching the pointer type picks the free function. ASN1_INTEGER and ASN1_TIME are
// ASN1_STRING in OpenSSL, so the ASN1_STRING overload frees them as well.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_CRL* p) const { X509_CRL_free(p); }
    void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(CONF* p) const { NCONF_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
    void operator()(ASN1_STRING* p) const { ASN1_STRING_free(p); }
    void operator()(X509_REVOKED* p) const { X509_REVOKED_free(p); }
};
template <class T>
using Ptr = std::unique_ptr<T, Free>;

inline void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("OpenSSL: ") + what);
}

// Calls i2d twice. With a null output it only returns the encoded size; the second call writes
// into a buffer of that size through p, which i2d moves past the octets written. A size of zero or
// less throws before any buffer is made.
template <class T, class F>
Bytes to_der(const T* object, F i2d) {
    const int size = i2d(object, nullptr);
    check(size > 0, "i2d");
    Bytes out(static_cast<size_t>(size));
    unsigned char* p = out.data();
    i2d(object, &p);
    return out;
}

inline Bytes der(const X509* cert) { return to_der(cert, i2d_X509); }
inline Bytes der(const X509_CRL* crl) { return to_der(crl, i2d_X509_CRL); }
inline Bytes der(const CMS_ContentInfo* cms) { return to_der(cms, i2d_CMS_ContentInfo); }

// A key and the certificate that carries its public key. Both members are unique_ptrs, so an
// Identity can be moved but not copied.
struct Identity {
    Ptr<EVP_PKEY> key;
    Ptr<X509> cert;
};

struct CertOptions {
    std::string common_name = "Test subject";
    long serial = 1001;
    std::string serial_hex;       // when set, a long serial number given in hex
    bool version1 = false;        // no version, no extensions
    bool generalized_time = false;  // validity past 2050
    bool policies = false;        // certificatePolicies with CPS and user notice qualifiers
};

// A shortcut for options that differ from the defaults only in common name and serial.
inline CertOptions cert_options(const std::string& common_name, long serial) {
    CertOptions options;
    options.common_name = common_name;
    options.serial = serial;
    return options;
}

inline Ptr<EVP_PKEY> make_key() {
    Ptr<EVP_PKEY> key(EVP_EC_gen("P-256"));
    check(key != nullptr, "EVP_EC_gen");
    return key;
}

// X509V3_EXT_nconf resolves "@section" references in value through conf. The extension is appended
// at the end (index -1). X509_add_ext stores a copy, so the local extension is freed on return.
inline void add_extension(X509* cert, X509V3_CTX* ctx, CONF* conf, const char* name, const char* value) {
    Ptr<X509_EXTENSION> ext(X509V3_EXT_nconf(conf, ctx, name, value));
    check(ext != nullptr, name);
    check(X509_add_ext(cert, ext.get(), -1) == 1, "X509_add_ext");
}

// Issues a certificate; `issuer` null makes it self-signed.
inline Identity make_identity(const CertOptions& options, const Identity* issuer = nullptr) {
    // The key comes first. It becomes the certificate's public key and, when there is no issuer,
    // also the signing key.
    Identity id;
    id.key = make_key();
    id.cert.reset(X509_new());
    X509* cert = id.cert.get();
    check(X509_set_version(cert, options.version1 ? X509_VERSION_1 : X509_VERSION_3) == 1, "version");
    // BN_hex2bn allocates the BIGNUM, which is freed once it has been turned into an ASN1_INTEGER.
    // Without serial_hex, the long serial is set in place.
    if (!options.serial_hex.empty()) {
        BIGNUM* bn = nullptr;
        check(BN_hex2bn(&bn, options.serial_hex.c_str()) != 0, "BN_hex2bn");
        Ptr<ASN1_INTEGER> serial(BN_to_ASN1_INTEGER(bn, nullptr));
        BN_free(bn);
        check(X509_set_serialNumber(cert, serial.get()) == 1, "serial");
    } else {
        check(ASN1_INTEGER_set(X509_get_serialNumber(cert), options.serial) == 1, "serial");
    }
    // The subject holds C, O and CN in that order, three RDNs in all. The O value is given as
    // UTF-8 octets.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("RU"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("\xD0\x97\xD0\xB5\xD0\xBD\xD0\xB4\xD1\x80\xD0\xB0"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(options.common_name.c_str()), -1, -1, 0);
    // With no issuer, the subject name also serves as the issuer name.
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer->cert.get()) : name);
    // notBefore is the current time. notAfter is either a fixed date in 2061, past the UTCTime
    // range, or one year from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    if (options.generalized_time) {
        Ptr<ASN1_TIME> after(ASN1_TIME_new());
        check(ASN1_TIME_set_string(after.get(), "20610102030405Z") == 1, "notAfter");
        X509_set1_notAfter(cert, after.get());
    } else {
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 365);
    }
    check(X509_set_pubkey(cert, id.key.get()) == 1, "pubkey");
    if (!options.version1) {
        X509V3_CTX ctx;
        // The context names the issuer certificate, or the certificate itself, so that
        // authorityKeyIdentifier can copy the issuer's key identifier and name.
        X509V3_set_ctx(&ctx, issuer ? issuer->cert.get() : cert, cert, nullptr, nullptr, 0);
        Ptr<CONF> conf(NCONF_new(nullptr));
        // The config in memory holds the [pol] and [notice] sections that certificatePolicies
        // reaches through "@pol" and "@notice".
        Ptr<BIO> text(BIO_new_mem_buf(
            "[pol]\npolicyIdentifier=1.2.643.100.113.1\nCPS.1=\"http://ca.example/cps\"\nuserNotice.1=@notice\n"
            "[notice]\nexplicitText=\"Test notice\"\n",
            -1));
        long line = 0;
        check(NCONF_load_bio(conf.get(), text.get(), &line) == 1, "NCONF_load_bio");
        X509V3_set_nconf(&ctx, conf.get());
        // Only a self-signed certificate is marked as a critical CA; an issued one gets CA:FALSE.
        add_extension(cert, &ctx, conf.get(), "basicConstraints", issuer ? "CA:FALSE" : "critical,CA:TRUE");
        add_extension(cert, &ctx, conf.get(), "keyUsage", "critical,digitalSignature,keyCertSign,cRLSign");
        add_extension(cert, &ctx, conf.get(), "subjectKeyIdentifier", "hash");
        add_extension(cert, &ctx, conf.get(), "authorityKeyIdentifier", "keyid:always,issuer:always");
        // Adds the policy from [pol], with its CPS and user notice qualifiers, plus the anyPolicy
        // OID 2.5.29.32.0. ia5org makes the notice organization an IA5String.
        if (options.policies)
            add_extension(cert, &ctx, conf.get(), "certificatePolicies", "ia5org,@pol,2.5.29.32.0");
    }
    // Signed with the issuer's key when there is an issuer, otherwise with the certificate's own
    // key.
    EVP_PKEY* signing_key = issuer ? issuer->key.get() : id.key.get();
    check(X509_sign(cert, signing_key, EVP_sha256()) > 0, "X509_sign");
    return id;
}

struct RevokedEntry {
    long serial;
    bool with_reason = false;
};

// With version2 the stored version value is 1, which denotes v2. lastUpdate is now, and
// nextUpdate, when asked for, is a week later. Each entry gets the same revocation time as
// lastUpdate.
inline Ptr<X509_CRL> make_crl(const Identity& issuer, bool version2, bool next_update,
                              const std::vector<RevokedEntry>& entries, bool crl_number) {
    Ptr<X509_CRL> crl(X509_CRL_new());
    if (version2) check(X509_CRL_set_version(crl.get(), 1) == 1, "crl version");
    X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(issuer.cert.get()));
    Ptr<ASN1_TIME> now(X509_gmtime_adj(nullptr, 0));
    X509_CRL_set1_lastUpdate(crl.get(), now.get());
    if (next_update) {
        Ptr<ASN1_TIME> later(X509_gmtime_adj(nullptr, 3600L * 24 * 7));
        X509_CRL_set1_nextUpdate(crl.get(), later.get());
    }
    for (const RevokedEntry& entry : entries) {
        Ptr<X509_REVOKED> revoked(X509_REVOKED_new());
        Ptr<ASN1_INTEGER> serial(ASN1_INTEGER_new());
        ASN1_INTEGER_set(serial.get(), entry.serial);
        X509_REVOKED_set_serialNumber(revoked.get(), serial.get());
        X509_REVOKED_set_revocationDate(revoked.get(), now.get());
        if (entry.with_reason) {
            // X509_REVOKED_add1_ext_i2d encodes reason code 1 into the extension, so the temporary
            // ENUMERATED is freed right after.
            ASN1_ENUMERATED* reason = ASN1_ENUMERATED_new();
            ASN1_ENUMERATED_set(reason, 1);
            X509_REVOKED_add1_ext_i2d(revoked.get(), NID_crl_reason, reason, 0, 0);
            ASN1_ENUMERATED_free(reason);
        }
        // add0 takes ownership of the entry, which is why it is passed with release() rather than
        // get().
        check(X509_CRL_add0_revoked(crl.get(), revoked.release()) == 1, "add revoked");
    }
    if (crl_number) {
        Ptr<ASN1_INTEGER> number(ASN1_INTEGER_new());
        ASN1_INTEGER_set(number.get(), 42);
        // CRL number 42, added as a CRL extension.
        X509_CRL_add1_ext_i2d(crl.get(), NID_crl_number, number.get(), 0, 0);
    }
    check(X509_CRL_sign(crl.get(), issuer.key.get(), EVP_sha256()) > 0, "X509_CRL_sign");
    return crl;
}

// crl, second_signer and extra_certificates are only borrowed, so the caller has to keep them
// alive until sign returns.
struct SignOptions {
    bool detached = true;
    bool certificates = true;
    bool signed_attributes = true;
    const X509_CRL* crl = nullptr;
    const Identity* second_signer = nullptr;
    const std::vector<const X509*>* extra_certificates = nullptr;
    // An unsigned attribute "certificate values" holding the signer's certificate,
    // and a custom unsigned attribute with two values.
    bool unsigned_attributes = false;
    bool streamed = false;  // BER with indefinite lengths
};

// Builds a CMS SignedData over data with SHA-256 and returns its encoding. CMS_PARTIAL lets
// CMS_sign start with no signer. add_signer then adds each signer with the same flags, and
// CMS_final or the streaming write finishes the structure. CMS_BINARY leaves the content octets
// untranslated.
inline Bytes sign(const Identity& signer, const std::string& data, const SignOptions& options) {
    unsigned flags = CMS_BINARY | CMS_PARTIAL;
    if (options.detached) flags |= CMS_DETACHED;
    if (!options.certificates) flags |= CMS_NOCERTS;
    if (!options.signed_attributes) flags |= CMS_NOATTR;
    if (options.streamed) flags |= CMS_STREAM;
    Ptr<CMS_ContentInfo> cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags));
    check(cms != nullptr, "CMS_sign");
    auto add_signer = [&](const Identity& id) {
        CMS_SignerInfo* si = CMS_add1_signer(cms.get(), id.cert.get(), id.key.get(), EVP_sha256(), flags);
        check(si != nullptr, "CMS_add1_signer");
        if (options.signed_attributes) {
            // A UTF8String under a custom OID becomes a signed attribute. The add1 call stores its
            // own copy, so text is freed afterwards.
            ASN1_STRING* text = ASN1_STRING_type_new(V_ASN1_UTF8STRING);
            ASN1_STRING_set(text, "signed text", -1);
            const int added = CMS_signed_add1_attr_by_txt(si, "1.2.643.100.2.1", V_ASN1_UTF8STRING, text, -1);
            ASN1_STRING_free(text);
            check(added == 1, "signed attr");
        }
        if (options.unsigned_attributes) {
            Bytes cert = der(id.cert.get());
            // The value of the certificate-values attribute is a SEQUENCE around the DER
            // certificate. Its length uses the two-octet long form: 0x82, then the high and low
            // bytes of the size.
            Bytes sequence{0x30, 0x82, static_cast<uint8_t>(cert.size() >> 8), static_cast<uint8_t>(cert.size())};
            sequence.insert(sequence.end(), cert.begin(), cert.end());
            check(CMS_unsigned_add1_attr_by_txt(si, "1.2.840.113549.1.9.16.2.23", V_ASN1_SEQUENCE, sequence.data(),
                                                static_cast<int>(sequence.size())) == 1,
                  "certificate values");
            ASN1_INTEGER* first = ASN1_INTEGER_new();
            ASN1_INTEGER_set(first, 7);
            ASN1_INTEGER* second = ASN1_INTEGER_new();
            ASN1_INTEGER_set(second, 300);
            // The attribute is created with value 7, and X509_ATTRIBUTE_set1_data then adds 300,
            // so it holds two INTEGER values. The set1 and add1 calls copy their arguments, so
            // both integers and the attribute are freed here.
            X509_ATTRIBUTE* attr = X509_ATTRIBUTE_create_by_txt(nullptr, "1.2.643.100.2.2", V_ASN1_INTEGER,
                                                                reinterpret_cast<const unsigned char*>(first), -1);
            check(attr != nullptr && X509_ATTRIBUTE_set1_data(attr, V_ASN1_INTEGER, second, -1) == 1,
                  "attribute values");
            ASN1_INTEGER_free(first);
            ASN1_INTEGER_free(second);
            check(CMS_unsigned_add1_attr(si, attr) == 1, "unsigned attr");
            X509_ATTRIBUTE_free(attr);
        }
    };
    add_signer(signer);
    if (options.second_signer) add_signer(*options.second_signer);
    if (options.extra_certificates)
        for (const X509* cert : *options.extra_certificates) CMS_add1_cert(cms.get(), const_cast<X509*>(cert));
    if (options.crl) check(CMS_add1_crl(cms.get(), const_cast<X509_CRL*>(options.crl)) == 1, "CMS_add1_crl");
    // A memory BIO over data supplies the content that is digested, and also embedded when the
    // signature is not detached.
    Ptr<BIO> in(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
    // Streaming writes BER with indefinite lengths and digests and signs while it writes. The
    // result is copied out of the memory BIO, which owns that buffer.
    if (options.streamed) {
        Ptr<BIO> out(BIO_new(BIO_s_mem()));
        check(i2d_CMS_bio_stream(out.get(), cms.get(), in.get(), flags) == 1, "i2d_CMS_bio_stream");
        char* p = nullptr;
        const long n = BIO_get_mem_data(out.get(), &p);
        return Bytes(reinterpret_cast<uint8_t*>(p), reinterpret_cast<uint8_t*>(p) + n);
    }
    // CMS_final digests the content and computes the signatures, and then the DER form is
    // returned.
    check(CMS_final(cms.get(), in.get(), nullptr, flags) == 1, "CMS_final");
    return der(cms.get());
}

}  // namespace openssl_fixture
