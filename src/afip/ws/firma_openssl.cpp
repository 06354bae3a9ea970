/*
 * Implements the signing interface with OpenSSL. FirmarCms reads the certificate and key files
 * (PEM first, then DER), checks that they pair, and produces attached CMS SignedData as
 * single-line base64. HuellaCertificado and LeerCms read back a fingerprint and the signed
 * content. OpenSSL objects live in unique_ptrs with Borrar deleters, and the thread's error queue
 * is cleared around each entry point so detalle holds only the current call's errors.
 */
#include "afip/ws/firma.h"
#include "afip/ws/errores_openssl.h"

#include <memory>
#include <optional>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace ixo::afip::ws::firma {
namespace {

// Adapts an OpenSSL free function to a unique_ptr deleter, so every early return releases what was
// read.
template <class T, void (*F)(T*)>
struct Borrar {
    void operator()(T* p) const { F(p); }
};
using BioPtr = std::unique_ptr<BIO, Borrar<BIO, BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, Borrar<X509, X509_free>>;
using ClavePtr = std::unique_ptr<EVP_PKEY, Borrar<EVP_PKEY, EVP_PKEY_free>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Borrar<CMS_ContentInfo, CMS_ContentInfo_free>>;

std::string Base64(const unsigned char* datos, std::size_t n) {
    // EVP_EncodeBlock writes four characters per started group of three bytes, without line
    // breaks: n = 5 gives 8 characters.
    std::string r(4 * ((n + 2) / 3), '\0');
    const int largo = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(r.data()), datos, static_cast<int>(n));
    r.resize(static_cast<std::size_t>(largo));
    return r;
}

std::optional<std::string> DeBase64(const std::string& texto) {
    std::string limpio;
    for (char c : texto)
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t') limpio += c;
    // EVP_DecodeBlock needs whole groups of four, so any other length is rejected before decoding.
    if (limpio.empty() || limpio.size() % 4 != 0) return std::nullopt;
    std::string r(limpio.size() / 4 * 3, '\0');
    const int largo = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(r.data()),
                                      reinterpret_cast<const unsigned char*>(limpio.data()),
                                      static_cast<int>(limpio.size()));
    if (largo < 0) return std::nullopt;
    // EVP_DecodeBlock counts '=' padding as zero bytes, so one byte is removed per trailing '='.
    // Example: 4 characters ending in one '=' decode to length 3, giving 2 bytes.
    std::size_t relleno = 0;
    while (relleno < 2 && limpio[limpio.size() - 1 - relleno] == '=') ++relleno;
    r.resize(static_cast<std::size_t>(largo) - relleno);
    return r;
}

// The certificate in a PEM or DER file; nullptr when the file cannot be opened (abierto=false)
// or holds no certificate.
X509Ptr LeerCertificado(const std::string& ruta, bool& abierto) {
    BioPtr bio(BIO_new_file(ruta.c_str(), "rb"));
    abierto = bio != nullptr;
    if (!bio) return nullptr;
    X509Ptr x(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!x) {
        // Rewinds the file so the DER attempt starts again at the first byte after the failed PEM
        // read.
        BIO_reset(bio.get());
        x.reset(d2i_X509_bio(bio.get(), nullptr));
    }
    return x;
}

// Returning 0 as the password length makes an encrypted PEM key fail instead of letting OpenSSL
// prompt on the terminal.
int SinContrasena(char*, int, int, void*) { return 0; }

ClavePtr LeerClave(const std::string& ruta, bool& abierto) {
    BioPtr bio(BIO_new_file(ruta.c_str(), "rb"));
    abierto = bio != nullptr;
    if (!bio) return nullptr;
    ClavePtr k(PEM_read_bio_PrivateKey(bio.get(), nullptr, &SinContrasena, nullptr));
    if (!k) {
        BIO_reset(bio.get());
        k.reset(d2i_PrivateKey_bio(bio.get(), nullptr));
    }
    return k;
}

std::string Huella(X509* x) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!x || X509_digest(x, EVP_sha256(), md, &n) != 1) return {};
    static const char* hex = "0123456789abcdef";
    std::string r;
    for (unsigned i = 0; i < n; ++i) {
        r += hex[md[i] >> 4];
        r += hex[md[i] & 15];
    }
    return r;
}

}  // namespace

Resultado FirmarCms(const std::string& contenido, const std::string& rutaCertificado, const std::string& rutaClave) {
    Resultado r;
    // Clears errors left by earlier calls on this thread, so each detalle holds only this call's
    // errors.
    ERR_clear_error();
    bool abierto = false;
    X509Ptr cert = LeerCertificado(rutaCertificado, abierto);
    if (!abierto) {
        r.falla = Falla::CertificadoNoAbre;
        return r;
    }
    if (!cert) {
        r.falla = Falla::CertificadoInvalido;
        r.detalle = ErroresOpenSsl();
        return r;
    }
    ClavePtr clave = LeerClave(rutaClave, abierto);
    if (!abierto) {
        r.falla = Falla::ClaveNoAbre;
        return r;
    }
    if (!clave) {
        r.falla = Falla::ClaveInvalida;
        r.detalle = ErroresOpenSsl();
        return r;
    }
    // Compares the key with the certificate's public key; 1 means they pair.
    if (X509_check_private_key(cert.get(), clave.get()) != 1) {
        r.falla = Falla::NoCorresponden;
        r.detalle = ErroresOpenSsl();
        return r;
    }
    BioPtr entrada(BIO_new_mem_buf(contenido.data(), static_cast<int>(contenido.size())));
    // Content attached (no CMS_DETACHED), signer certificate included (no CMS_NOCERTS),
    // bytes signed as they are (CMS_BINARY: no MIME line-ending translation).
    CmsPtr cms(CMS_sign(cert.get(), clave.get(), nullptr, entrada.get(), CMS_BINARY));
    BioPtr salida(BIO_new(BIO_s_mem()));
    if (!cms || i2d_CMS_bio(salida.get(), cms.get()) != 1) {
        r.falla = Falla::NoFirmo;
        r.detalle = ErroresOpenSsl();
        return r;
    }
    BUF_MEM* mem = nullptr;
    BIO_get_mem_ptr(salida.get(), &mem);
    // mem points into salida's buffer, so it is encoded before salida is freed at return.
    r.cmsBase64 = Base64(reinterpret_cast<const unsigned char*>(mem->data), mem->length);
    return r;
}

std::string HuellaCertificado(const std::string& ruta) {
    bool abierto = false;
    X509Ptr cert = LeerCertificado(ruta, abierto);
    std::string h = cert ? Huella(cert.get()) : std::string();
    // Whether or not a certificate was read, no errors stay queued for the next caller on this
    // thread.
    ERR_clear_error();
    return h;
}

Pedido LeerCms(const std::string& cmsBase64) {
    Pedido d;
    auto der = DeBase64(cmsBase64);
    if (!der) return d;
    BioPtr bio(BIO_new_mem_buf(der->data(), static_cast<int>(der->size())));
    CmsPtr cms(d2i_CMS_bio(bio.get(), nullptr));
    if (!cms) {
        ERR_clear_error();
        return d;
    }
    if (ASN1_OCTET_STRING** contenido = CMS_get0_content(cms.get()); contenido && *contenido)
        d.contenido.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(*contenido)),
                           static_cast<std::size_t>(ASN1_STRING_length(*contenido)));
    // CMS_get1_certs returns a new stack holding references, released with sk_X509_pop_free; the
    // message keeps its own certificates.
    if (STACK_OF(X509)* certs = CMS_get1_certs(cms.get())) {
        if (sk_X509_num(certs) > 0) d.huella = Huella(sk_X509_value(certs, 0));
        sk_X509_pop_free(certs, X509_free);
    }
    ERR_clear_error();
    return d;
}

}  // namespace ixo::afip::ws::firma
