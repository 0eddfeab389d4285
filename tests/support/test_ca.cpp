/*
 * Makes P-256 keys and X.509 certificates in memory with OpenSSL. The authority, the certificates
 * it issues and the self-signed ones all come from MakeCertificate and differ in the issuer, the
 * signing key and the CA flag. Constructing a TestCa also writes the authority's certificate to a
 * file, so that a client can be pointed at it. A step that fails its check throws, which ends the
 * set-up with a message.
 */
#include "support/test_ca.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace test_support {
namespace {

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test CA: ") + what + " failed");
}

// The shared pointer carries EVP_PKEY_free, so the key lives until its last holder lets go.
std::shared_ptr<EVP_PKEY> NewKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    Check(key != nullptr, "making a key");
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

bool IsIpAddress(const std::string& name) {
    return !name.empty() && name.find_first_not_of("0123456789.") == std::string::npos;
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context gives the extension code access to both certificates; the "hash" key identifier
    // is computed from the subject's public key, so that key must already be set.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    Check(ext != nullptr, "making an extension");
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
}

// A certificate for `names` (the first is also the common name) holding `key`, signed by
// `issuerKey` as `issuer` (itself when null).
std::shared_ptr<X509> MakeCertificate(const std::vector<std::string>& names, EVP_PKEY* key, X509* issuer,
                                      EVP_PKEY* issuerKey, bool isCa, long validFrom, long validTo) {
    // Gives each certificate of this process its own serial number; atomic, so that threads may
    // make them at once.
    static std::atomic<long> serial{1000};
    std::shared_ptr<X509> cert(X509_new(), X509_free);
    X509* c = cert.get();
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial++);
    // Both limits are seconds from now, negative for the past: a validTo of -60 makes a
    // certificate that expired a minute ago.
    X509_gmtime_adj(X509_getm_notBefore(c), validFrom);
    X509_gmtime_adj(X509_getm_notAfter(c), validTo);
    X509_set_pubkey(c, key);
    X509_NAME* subject = X509_get_subject_name(c);
    const std::string cn = names.empty() ? std::string("Tumbo Rocket test") : names.front();
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Tumbo Rocket tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    // The name is copied, so for a self-signed certificate the subject has to be complete by now.
    X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : subject);
    X509* signer = issuer ? issuer : c;
    if (isCa) {
        AddExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(c, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        AddExtension(c, signer, NID_ext_key_usage, "serverAuth");
        std::string san;
        for (const auto& n : names) {
            if (!san.empty()) san += ",";
            san += (IsIpAddress(n) ? "IP:" : "DNS:") + n;
        }
        if (!san.empty()) AddExtension(c, signer, NID_subject_alt_name, san);
    }
    AddExtension(c, signer, NID_subject_key_identifier, "hash");
    // Signing comes last, since the signature covers all the fields and extensions set above.
    Check(X509_sign(c, issuerKey, EVP_sha256()) > 0, "signing a certificate");
    return cert;
}

}  // namespace

std::string Certificate::Pem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert.get());
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    // The data belongs to the BIO and has no terminating zero, so it is copied by length before
    // the BIO is freed.
    std::string out(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return out;
}

TestCa::TestCa(const std::string& folder) {
    ca_.key = NewKey();
    // Signed with its own key, and valid from a day ago for 30 more days, which covers the default
    // span of the certificates it issues.
    ca_.cert = MakeCertificate({"Tumbo Rocket test authority"}, ca_.key.get(), nullptr, ca_.key.get(), true, -86400, 30 * 86400);
    caFile_ = folder + "/test-ca.pem";
    std::ofstream out(caFile_, std::ios::binary | std::ios::trunc);
    out << ca_.Pem();
    // A failed open leaves the stream in a failed state too, so a missing folder is caught here.
    Check(static_cast<bool>(out), "writing the CA file");
}

Certificate TestCa::Issue(const std::vector<std::string>& names, long validFromSeconds, long validToSeconds) const {
    Certificate c;
    c.key = NewKey();
    c.cert = MakeCertificate(names, c.key.get(), ca_.cert.get(), ca_.key.get(), false, validFromSeconds, validToSeconds);
    return c;
}

Certificate TestCa::SelfSigned(const std::vector<std::string>& names) {
    Certificate c;
    c.key = NewKey();
    // With no issuer the certificate names itself, so no chain leads from it to the authority.
    c.cert = MakeCertificate(names, c.key.get(), nullptr, c.key.get(), false, -3600, 86400);
    return c;
}

}  // namespace test_support
