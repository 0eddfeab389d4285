// A certificate authority made by the tests (OpenSSL): a CA certificate written to a PEM file that
// the HTTP client is told to trust, and server certificates it issues for loopback names, plus the
// faulty ones a client must refuse (self-signed, expired, issued for another name).
#pragma once

#include <memory>
#include <string>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace test_support {

// A certificate with its private key.
struct Certificate {
    std::shared_ptr<X509> cert;
    std::shared_ptr<EVP_PKEY> key;
    std::string Pem() const;
};

class TestCa {
public:
    // Makes the authority's key and self-signed certificate and writes the certificate to
    // `folder` + "/test-ca.pem".
    explicit TestCa(const std::string& folder);

    // The PEM file holding the authority's certificate.
    const std::string& caFile() const { return caFile_; }

    // A server certificate signed by the authority for the names (DNS names, or IP addresses such
    // as "127.0.0.1"), valid from `validFromSeconds` to `validToSeconds` relative to now.
    Certificate Issue(const std::vector<std::string>& names, long validFromSeconds = -3600,
                      long validToSeconds = 86400) const;
    // A certificate for the names signed by its own key, not by the authority.
    static Certificate SelfSigned(const std::vector<std::string>& names);

    // The loopback names: "127.0.0.1" and "localhost".
    static std::vector<std::string> LoopbackNames() { return {"127.0.0.1", "localhost"}; }

private:
    Certificate ca_;
    std::string caFile_;
};

}  // namespace test_support
