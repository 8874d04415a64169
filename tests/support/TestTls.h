#pragma once

// Certificates made at test time for the HTTPS tests: a certificate authority of the
// test's own, server certificates it signs, and a self-signed one nobody vouches for.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace testtls
{
struct KeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree
{
    void operator()(X509* cert) const { X509_free(cert); }
};
struct ContextFree
{
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using Context = std::unique_ptr<SSL_CTX, ContextFree>;

inline void Require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("making a test certificate failed: ") + what);
}

inline Key NewKey()
{
    Key key(EVP_EC_gen("P-256"));
    Require(key != nullptr, "key");
    return key;
}

inline void AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Require(extension != nullptr, value);
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for `key` named `commonName`, signed by `issuerKey` as `issuer`
// (itself when `issuer` is null). `names` are its subject alternative names.
inline Cert MakeCert(EVP_PKEY* key, const std::string& commonName, bool authority, const std::string& names,
                     X509* issuer, EVP_PKEY* issuerKey)
{
    static long serial = 1000;
    Cert cert(X509_new());
    Require(cert != nullptr, "certificate");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), ++serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (authority)
    {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    else
    {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        if (!names.empty())
            AddExtension(cert.get(), signer, NID_subject_alt_name, names.c_str());
    }
    if (issuer)
        AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    Require(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signature");
    return cert;
}

inline std::string Pem(X509* cert)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_X509(out.get(), cert);
    char* data = nullptr;
    const long length = BIO_get_mem_data(out.get(), &data);
    return std::string(data, size_t(length));
}

// A TLS server context that shows `cert`.
inline Context ServerContext(X509* cert, EVP_PKEY* key)
{
    Context context(SSL_CTX_new(TLS_server_method()));
    Require(context && SSL_CTX_use_certificate(context.get(), cert) == 1 &&
                SSL_CTX_use_PrivateKey(context.get(), key) == 1,
            "server context");
    return context;
}

// A certificate authority made for one test.
class Authority
{
public:
    Authority() : m_key(NewKey()), m_cert(MakeCert(m_key.get(), "Quillbox Test Authority", true, "", nullptr, nullptr))
    {
    }

    // The authority's certificate in PEM, as a CA bundle file holds it.
    std::string Pem() const { return testtls::Pem(m_cert.get()); }

    // A server context with a certificate for `names` ("IP:127.0.0.1,DNS:localhost")
    // signed by this authority.
    Context Server(const std::string& names) const
    {
        const Key key = NewKey();
        const Cert cert = MakeCert(key.get(), "127.0.0.1", false, names, m_cert.get(), m_key.get());
        return ServerContext(cert.get(), key.get());
    }

private:
    Key m_key;
    Cert m_cert;
};

// A server context whose certificate for 127.0.0.1 signs itself.
inline Context SelfSignedServer()
{
    const Key key = NewKey();
    const Cert cert = MakeCert(key.get(), "127.0.0.1", false, "IP:127.0.0.1,DNS:localhost", nullptr, nullptr);
    return ServerContext(cert.get(), key.get());
}
} // namespace testtls
