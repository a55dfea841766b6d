#pragma once
// A throw-away TLS identity for the loopback peers: a key and a self-signed certificate for "localhost"
// and 127.0.0.1, generated when first asked for. It is not trusted by the system, so clients that verify
// certificates refuse it unless told to trust its file (CertificateFile) or to skip verification.

#include <string>

namespace netpeer {

class TestCertificate {
public:
    // The process-wide test identity.
    static const TestCertificate& Get();

    const std::string& CertificatePem() const { return certPem_; }
    const std::string& PrivateKeyPem() const { return keyPem_; }
    // A file holding the certificate (PEM), for clients that trust it explicitly.
    const std::string& CertificateFile() const { return certFile_; }

private:
    TestCertificate();
    std::string certPem_;
    std::string keyPem_;
    std::string certFile_;
};

} // namespace netpeer
