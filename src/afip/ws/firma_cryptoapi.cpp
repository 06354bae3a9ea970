// WSAA's CMS signature on Windows, with the system's CryptoAPI (crypt32 and the RSA/AES
// provider). The taxpayer's files are the same as on Linux: the certificate AFIP issued (PEM or
// DER) and its RSA private key (PEM or DER, PKCS#8 or PKCS#1, without password), read from the
// paths in the configuration; nothing is imported into the user's certificate store. Why the
// system's libraries and not OpenSSL: see transporte_winhttp.cpp.
#include "afip/ws/firma.h"

#include <windows.h>
#include <wincrypt.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace ixo::afip::ws::firma {
namespace {

// Both encodings are passed wherever CryptoAPI takes an encoding, so one value serves certificate
// parsing and the CMS message calls.
constexpr DWORD kCodificacion = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
using Bytes = std::vector<BYTE>;

std::string UltimoError(const char* que) {
    return std::string(que) + ": error " + std::to_string(GetLastError());
}

std::optional<std::string> LeerArchivo(const std::string& ruta) {
    // The path's bytes are read as UTF-8 through std::u8string rather than in the ANSI code page.
    std::ifstream f(std::filesystem::path(std::u8string(ruta.begin(), ruta.end())), std::ios::binary);
    if (!f) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::optional<Bytes> DeBase64(const std::string& texto) {
    DWORD n = 0;
    // The first call only measures: with a null buffer the needed size goes to n. An empty decode
    // (n == 0) counts as failure, so callers never get an empty key or certificate.
    if (!CryptStringToBinaryA(texto.data(), static_cast<DWORD>(texto.size()), CRYPT_STRING_BASE64, nullptr, &n,
                              nullptr, nullptr) ||
        n == 0)
        return std::nullopt;
    Bytes b(n);
    if (!CryptStringToBinaryA(texto.data(), static_cast<DWORD>(texto.size()), CRYPT_STRING_BASE64, b.data(), &n,
                              nullptr, nullptr))
        return std::nullopt;
    b.resize(n);
    return b;
}

std::string Base64(const Bytes& b) {
    DWORD n = 0;
    const DWORD modo = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    // CRYPT_STRING_NOCRLF keeps the output on one line; the loop below drops the terminating null
    // that the measured size includes, and any stray line breaks.
    if (!CryptBinaryToStringA(b.data(), static_cast<DWORD>(b.size()), modo, nullptr, &n)) return {};
    std::string s(n, '\0');
    if (!CryptBinaryToStringA(b.data(), static_cast<DWORD>(b.size()), modo, s.data(), &n)) return {};
    std::string limpio;
    for (char c : s)
        if (c != '\r' && c != '\n' && c != '\0') limpio += c;
    return limpio;
}

// The first PEM block whose label is one of `etiquetas` (its label in `etiqueta`), decoded.
std::optional<Bytes> BloquePem(const std::string& texto, std::initializer_list<const char*> etiquetas,
                               std::string* etiqueta = nullptr) {
    std::size_t desde = 0;
    // Scans block by block. A block whose label is not wanted is skipped by resuming at its END
    // marker, so a file holding a certificate and then a key still yields the key. The 11 is the
    // length of "-----BEGIN ".
    while ((desde = texto.find("-----BEGIN ", desde)) != std::string::npos) {
        const std::size_t finEtiqueta = texto.find("-----", desde + 11);
        if (finEtiqueta == std::string::npos) return std::nullopt;
        const std::string nombre = texto.substr(desde + 11, finEtiqueta - desde - 11);
        const std::size_t fin = texto.find("-----END " + nombre + "-----", finEtiqueta);
        if (fin == std::string::npos) return std::nullopt;
        for (const char* e : etiquetas) {
            if (nombre == e) {
                if (etiqueta) *etiqueta = nombre;
                // Only the text between the BEGIN line's closing dashes and the END marker is
                // decoded.
                return DeBase64(texto.substr(finEtiqueta + 5, fin - finEtiqueta - 5));
            }
        }
        desde = fin;
    }
    return std::nullopt;
}

// Owns a certificate context and frees it once; copying is deleted so two owners cannot free the
// same context.
struct Certificado {
    PCCERT_CONTEXT ctx = nullptr;
    Certificado() = default;
    Certificado(const Certificado&) = delete;
    Certificado& operator=(const Certificado&) = delete;
    ~Certificado() {
        if (ctx) CertFreeCertificateContext(ctx);
    }
};

// The certificate of a PEM or DER text.
void CrearCertificado(const std::string& texto, Certificado& c) {
    Bytes der;
    // Text with no certificate block, or with a malformed one, is tried whole as DER. A PEM file
    // of other labels then fails in CertCreateCertificateContext, and ctx stays null.
    if (auto pem = BloquePem(texto, {"CERTIFICATE", "X509 CERTIFICATE"})) der = std::move(*pem);
    else der.assign(texto.begin(), texto.end());
    if (!der.empty()) c.ctx = CertCreateCertificateContext(kCodificacion, der.data(), static_cast<DWORD>(der.size()));
}

// An in-memory provider context (no key container, no UI) holding the imported private key and the
// certificate's public key. When acquisition fails, h stays 0 and callers must check it. Keys are
// destroyed before the context is released.
struct Proveedor {
    HCRYPTPROV h = 0;
    HCRYPTKEY clave = 0, publica = 0;
    Proveedor() {
        if (!CryptAcquireContextW(&h, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) h = 0;
    }
    Proveedor(const Proveedor&) = delete;
    Proveedor& operator=(const Proveedor&) = delete;
    ~Proveedor() {
        if (publica) CryptDestroyKey(publica);
        if (clave) CryptDestroyKey(clave);
        if (h) CryptReleaseContext(h, 0);
    }
};

std::string HuellaDe(const BYTE* datos, DWORD n) {
    Proveedor p;
    HCRYPTHASH hash = 0;
    if (!p.h || !CryptCreateHash(p.h, CALG_SHA_256, 0, 0, &hash)) return {};
    BYTE md[32];
    DWORD largo = sizeof md;
    const bool ok = CryptHashData(hash, datos, n, 0) && CryptGetHashParam(hash, HP_HASHVAL, md, &largo, 0);
    CryptDestroyHash(hash);
    if (!ok) return {};
    static const char* hex = "0123456789abcdef";
    std::string r;
    // Each byte becomes two lower-case hex digits, high nibble first: a byte 0xa5 gives "a5".
    for (DWORD i = 0; i < largo; ++i) {
        r += hex[md[i] >> 4];
        r += hex[md[i] & 15];
    }
    return r;
}

// A DER element at `p`: its tag, and where its contents start and end. False when malformed.
bool ElementoDer(const Bytes& b, std::size_t p, BYTE& etiqueta, std::size_t& inicio, std::size_t& fin) {
    if (p + 2 > b.size()) return false;
    etiqueta = b[p];
    std::size_t largo = b[p + 1];
    std::size_t q = p + 2;
    // Long form: the low seven bits count the length bytes that follow. Example: 30 82 01 22 gives
    // two length bytes, largo 0x0122 = 290, and inicio p+4. A count of zero (indefinite length) or
    // more than four is rejected.
    if (largo & 0x80) {
        const std::size_t octetos = largo & 0x7f;
        if (octetos == 0 || octetos > 4 || q + octetos > b.size()) return false;
        largo = 0;
        for (std::size_t i = 0; i < octetos; ++i) largo = (largo << 8) | b[q++];
    }
    // The contents must lie wholly inside the buffer, so callers can slice [inicio, fin) without
    // further checks.
    if (q + largo > b.size()) return false;
    inicio = q;
    fin = q + largo;
    return true;
}

// PKCS#8 PrivateKeyInfo { version, AlgorithmIdentifier, OCTET STRING } holding an RSA key:
// the PKCS#1 RSAPrivateKey inside. nullopt when it is not one (another algorithm included).
std::optional<Bytes> RsaDePkcs8(const Bytes& der) {
    static const BYTE kOidRsa[] = {0x06, 0x09, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x01};
    BYTE t;
    std::size_t i, f, vi, vf, ai, af, ki, kf;
    // Walks the outer SEQUENCE, then the INTEGER version, the AlgorithmIdentifier SEQUENCE and the
    // OCTET STRING, each starting where the previous element ended.
    if (!ElementoDer(der, 0, t, i, f) || t != 0x30) return std::nullopt;
    if (!ElementoDer(der, i, t, vi, vf) || t != 0x02) return std::nullopt;
    if (!ElementoDer(der, vf, t, ai, af) || t != 0x30) return std::nullopt;
    // The AlgorithmIdentifier's contents must begin with kOidRsa; what follows it is not examined.
    if (af - ai < sizeof kOidRsa || !std::equal(kOidRsa, kOidRsa + sizeof kOidRsa, der.begin() + ai))
        return std::nullopt;
    if (!ElementoDer(der, af, t, ki, kf) || t != 0x04) return std::nullopt;
    return Bytes(der.begin() + ki, der.begin() + kf);
}

// Imports an RSA private key (PKCS#1 DER) as the provider's key-exchange pair.
bool ImportarRsa(Proveedor& p, const Bytes& pkcs1, std::string& detalle) {
    BYTE* blob = nullptr;
    DWORD n = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, PKCS_RSA_PRIVATE_KEY, pkcs1.data(), static_cast<DWORD>(pkcs1.size()),
                             CRYPT_DECODE_ALLOC_FLAG, nullptr, &blob, &n)) {
        detalle = UltimoError("CryptDecodeObjectEx(PKCS_RSA_PRIVATE_KEY)");
        return false;
    }
    const bool ok = CryptImportKey(p.h, blob, n, 0, 0, &p.clave);
    if (!ok) detalle = UltimoError("CryptImportKey");
    // The blob holds the private key in clear, so it is wiped before being freed, whether or not
    // the import worked.
    SecureZeroMemory(blob, n);
    LocalFree(blob);
    return ok;
}

// Exports only the public half as a PUBLICKEYBLOB, measuring first and then filling; nullopt on
// either failure.
std::optional<Bytes> ClavePublica(HCRYPTKEY k) {
    DWORD n = 0;
    if (!CryptExportKey(k, 0, PUBLICKEYBLOB, 0, nullptr, &n)) return std::nullopt;
    Bytes b(n);
    if (!CryptExportKey(k, 0, PUBLICKEYBLOB, 0, b.data(), &n)) return std::nullopt;
    b.resize(n);
    return b;
}

}  // namespace

// Checks run in a fixed order, and the first failure returns with cmsBase64 empty. The order is:
// certificate file, certificate, key file, provider (reported as NoFirmo), key, pairing,
// signature.
Resultado FirmarCms(const std::string& contenido, const std::string& rutaCertificado, const std::string& rutaClave) {
    Resultado r;
    auto textoCrt = LeerArchivo(rutaCertificado);
    if (!textoCrt) {
        r.falla = Falla::CertificadoNoAbre;
        return r;
    }
    Certificado cert;
    CrearCertificado(*textoCrt, cert);
    if (!cert.ctx) {
        r.falla = Falla::CertificadoInvalido;
        r.detalle = UltimoError("CertCreateCertificateContext");
        return r;
    }
    auto textoKey = LeerArchivo(rutaClave);
    if (!textoKey) {
        r.falla = Falla::ClaveNoAbre;
        return r;
    }
    Proveedor p;
    if (!p.h) {
        r.falla = Falla::NoFirmo;
        r.detalle = UltimoError("CryptAcquireContext(PROV_RSA_AES)");
        return r;
    }
    // PEM "PRIVATE KEY" (PKCS#8, what openssl writes today) or "RSA PRIVATE KEY" (PKCS#1); DER
    // either way. Keys of other algorithms are not read: AFIP's certificates are RSA.
    std::string etiqueta;
    std::optional<Bytes> der = BloquePem(*textoKey, {"PRIVATE KEY", "RSA PRIVATE KEY"}, &etiqueta);
    // Raw bytes are taken as DER only when the file has no BEGIN marker at all. A PEM file with
    // other labels, such as an encrypted key, stays without der and ends as ClaveInvalida.
    if (!der && textoKey->find("-----BEGIN") == std::string::npos) der = Bytes(textoKey->begin(), textoKey->end());
    std::optional<Bytes> pkcs1;
    // An "RSA PRIVATE KEY" block is already PKCS#1; a "PRIVATE KEY" block or bare DER is first
    // unwrapped as PKCS#8.
    if (der) pkcs1 = etiqueta == "RSA PRIVATE KEY" ? der : RsaDePkcs8(*der);
    // etiqueta is empty only for bare DER. A PEM "PRIVATE KEY" that is not RSA PKCS#8 therefore
    // fails instead of being imported raw.
    if (der && !pkcs1 && etiqueta.empty()) pkcs1 = der;  // bare DER: PKCS#1
    if (!pkcs1 || !ImportarRsa(p, *pkcs1, r.detalle)) {
        r.falla = Falla::ClaveInvalida;
        // detalle is still empty when the key never reached CryptoAPI, so a fixed text is supplied
        // then.
        if (r.detalle.empty()) r.detalle = "no es una clave privada RSA sin contraseña";
        return r;
    }
    // The key must be the certificate's: compare the public halves.
    if (!CryptImportPublicKeyInfo(p.h, X509_ASN_ENCODING, &cert.ctx->pCertInfo->SubjectPublicKeyInfo, &p.publica)) {
        r.falla = Falla::NoCorresponden;
        r.detalle = UltimoError("CryptImportPublicKeyInfo");
        return r;
    }
    // Both blobs are exported by the same provider in the same format, so equal bytes mean the
    // same public key.
    if (ClavePublica(p.clave) != ClavePublica(p.publica)) {
        r.falla = Falla::NoCorresponden;
        return r;
    }

    // SignedData: content attached, the signer's certificate included, SHA-256.
    CMSG_SIGNER_ENCODE_INFO firmante{};
    firmante.cbSize = sizeof firmante;
    firmante.pCertInfo = cert.ctx->pCertInfo;
    firmante.hCryptProv = p.h;
    // Matches the key-exchange pair that ImportarRsa created in this provider, which the message
    // encoder uses to sign.
    firmante.dwKeySpec = AT_KEYEXCHANGE;
    firmante.HashAlgorithm.pszObjId = const_cast<LPSTR>(szOID_NIST_sha256);
    CERT_BLOB certificado{cert.ctx->cbCertEncoded, cert.ctx->pbCertEncoded};
    CMSG_SIGNED_ENCODE_INFO firmado{};
    firmado.cbSize = sizeof firmado;
    firmado.cSigners = 1;
    firmado.rgSigners = &firmante;
    firmado.cCertEncoded = 1;
    firmado.rgCertEncoded = &certificado;
    // No CMSG_DETACHED_FLAG, so the content is carried inside the message.
    HCRYPTMSG msg = CryptMsgOpenToEncode(kCodificacion, 0, CMSG_SIGNED, &firmado, nullptr, nullptr);
    Bytes salida;
    DWORD n = 0;
    // The whole content goes in one update marked final; a null-buffer query then measures the
    // encoded message.
    bool ok = msg && CryptMsgUpdate(msg, reinterpret_cast<const BYTE*>(contenido.data()),
                                    static_cast<DWORD>(contenido.size()), TRUE) &&
              CryptMsgGetParam(msg, CMSG_CONTENT_PARAM, 0, nullptr, &n);
    if (ok) {
        salida.resize(n);
        ok = CryptMsgGetParam(msg, CMSG_CONTENT_PARAM, 0, salida.data(), &n);
        salida.resize(n);
    }
    if (!ok) r.detalle = UltimoError("CryptMsg");
    if (msg) CryptMsgClose(msg);
    // An empty base64 text is also reported as NoFirmo, so a result without falla always carries a
    // signature.
    if (!ok || (r.cmsBase64 = Base64(salida)).empty()) {
        r.falla = Falla::NoFirmo;
        return r;
    }
    return r;
}

// Hashes the certificate's DER encoding, so PEM and DER files of one certificate give the same
// fingerprint.
std::string HuellaCertificado(const std::string& ruta) {
    auto texto = LeerArchivo(ruta);
    if (!texto) return {};
    Certificado c;
    CrearCertificado(*texto, c);
    return c.ctx ? HuellaDe(c.ctx->pbCertEncoded, c.ctx->cbCertEncoded) : std::string();
}

Pedido LeerCms(const std::string& cmsBase64) {
    Pedido d;
    auto der = DeBase64(cmsBase64);
    if (!der) return d;
    HCRYPTMSG msg = CryptMsgOpenToDecode(kCodificacion, 0, 0, 0, nullptr, nullptr);
    if (!msg) return d;
    DWORD tipo = 0, n = sizeof tipo;
    // Any message other than SignedData leaves both fields empty. Each field below is filled on
    // its own, so a message with content but no certificate yields only contenido.
    if (CryptMsgUpdate(msg, der->data(), static_cast<DWORD>(der->size()), TRUE) &&
        CryptMsgGetParam(msg, CMSG_TYPE_PARAM, 0, &tipo, &n) && tipo == CMSG_SIGNED) {
        n = 0;
        if (CryptMsgGetParam(msg, CMSG_CONTENT_PARAM, 0, nullptr, &n)) {
            d.contenido.resize(n);
            if (CryptMsgGetParam(msg, CMSG_CONTENT_PARAM, 0, d.contenido.data(), &n)) d.contenido.resize(n);
            else d.contenido.clear();
        }
        DWORD certs = 0;
        n = sizeof certs;
        if (CryptMsgGetParam(msg, CMSG_CERT_COUNT_PARAM, 0, &certs, &n) && certs > 0) {
            n = 0;
            if (CryptMsgGetParam(msg, CMSG_CERT_PARAM, 0, nullptr, &n)) {
                Bytes c(n);
                // Index 0 is the first certificate carried; its DER bytes are hashed as in
                // HuellaCertificado.
                if (CryptMsgGetParam(msg, CMSG_CERT_PARAM, 0, c.data(), &n)) d.huella = HuellaDe(c.data(), n);
            }
        }
    }
    CryptMsgClose(msg);
    return d;
}

}  // namespace ixo::afip::ws::firma
