#pragma once
// The cryptography of WSAA's login: the login ticket request signed as CMS SignedData with the
// taxpayer's certificate and key files, and reading back what a signed request says of itself.
// OpenSSL on Linux (firma_openssl.cpp), CryptoAPI on Windows (firma_cryptoapi.cpp).
#include <string>

namespace ixo::afip::ws::firma {

enum class Falla {
    Ninguna,
    CertificadoNoAbre,    // the certificate file cannot be opened
    CertificadoInvalido,  // it holds no certificate (PEM or DER)
    ClaveNoAbre,          // the key file cannot be opened
    ClaveInvalida,        // it holds no readable private key (PEM or DER, without password)
    NoCorresponden,       // the key is not the certificate's
    NoFirmo,              // the signature itself failed
};

struct Resultado {
    Falla falla = Falla::Ninguna;
    std::string cmsBase64;  // when falla == Ninguna
    std::string detalle;    // the library's own words, for the traceback
};

// `contenido` signed as CMS SignedData: content attached, signer certificate included, bytes
// signed as they are, SHA-256; DER, then base64 on one line.
Resultado FirmarCms(const std::string& contenido, const std::string& rutaCertificado, const std::string& rutaClave);

// SHA-256 of the certificate in a PEM or DER file, in lower-case hex; "" when there is none.
std::string HuellaCertificado(const std::string& ruta);

struct Pedido {
    std::string contenido;  // the signed content
    std::string huella;     // SHA-256 (hex) of the first certificate carried
};
// What a base64 CMS SignedData carries; both empty when it is not one.
Pedido LeerCms(const std::string& cmsBase64);

}  // namespace ixo::afip::ws::firma
