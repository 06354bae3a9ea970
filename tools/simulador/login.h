#pragma once
// The simulator's side of loginCms: checks a signed login ticket request like AFIP does.
#include <cstdint>
#include <string>

#include <openssl/x509_vfy.h>

namespace ixo::simulador {

struct PedidoLogin {
    std::string faultcode;    // "" when the request is acceptable
    std::string faultstring;
    std::string servicio;
    std::string huella;       // SHA-256 of the signer's certificate
    std::string cuit;         // from the signer's subject "serialNumber=CUIT n", "" when absent
    std::string destino;      // signer's subject, for the ticket's <destination>
    std::string uniqueId;
};

// Decodes in0 (base64 DER CMS), verifies the signature over the attached content and the
// signer's certificate against `autoridad`, then the TRA: shape, service and time window,
// with `ahora` as AFIP's clock (UTC seconds).
PedidoLogin VerificarPedido(const std::string& in0, X509_STORE* autoridad, std::int64_t ahora);

// xsd:dateTime with offset -> UTC seconds; false when malformed.
bool LeerFechaXsd(const std::string& texto, std::int64_t& utc);
// UTC seconds -> "YYYY-MM-DDTHH:MM:SS.mmm-03:00" as WSAA writes them.
std::string FechaXsdArgentina(std::int64_t utc);

std::string Base64Aleatorio(int bytes);

}  // namespace ixo::simulador
