/*
 * Builds a P-256 key and a certificate signed with that same key, once per process, on the first
 * call of Get. The constructor fills in the certificate, signs it, turns both into PEM text and
 * writes only the certificate to a file in a temporary directory. That directory is removed at
 * normal process exit.
 */
#include "net/TestCertificate.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <unistd.h>

namespace netpeer {

namespace {
std::string BioText(BIO* bio) {
    char* data = nullptr;
    // data points into the BIO's own buffer, so the text is copied before the caller frees the
    // BIO.
    long n = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(n));
}
} // namespace

const TestCertificate& TestCertificate::Get() {
    static const TestCertificate instance;
    return instance;
}

TestCertificate::TestCertificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) throw std::runtime_error("test certificate: key generation failed");
    X509* cert = X509_new();
    // The stored version counts from zero: 2 means X.509 v3, which the extensions below need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(getpid()));
    // Valid from an hour ago, which tolerates small clock differences, until seven days ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Loopback test peer"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // Adds a copy at the end of the list, so ext is still ours to free.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers all the fields set above.
    if (!X509_sign(cert, key, EVP_sha256())) throw std::runtime_error("test certificate: signing failed");

    BIO* certBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, cert);
    certPem_ = BioText(certBio);
    BIO_free(certBio);
    BIO* keyBio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
    keyPem_ = BioText(keyBio);
    BIO_free(keyBio);
    X509_free(cert);
    EVP_PKEY_free(key);

    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("corvalt-netpeer-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    certFile_ = (dir / "test-peer-cert.pem").string();
    std::ofstream(certFile_, std::ios::binary) << certPem_;
    // The file is removed when the test program ends.
    static std::string removeAtExit;
    // Static because atexit takes a plain function pointer, so the lambda cannot capture. Being
    // constructed before the handler is registered, the string is destroyed only after the handler
    // has run.
    removeAtExit = dir.string();
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(removeAtExit, ec);
    });
}

} // namespace netpeer
