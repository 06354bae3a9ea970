/*
 * Checks a loginCms request as the simulator's WSAA does, and supplies the time and random-text
 * helpers its answer needs. VerificarPedido decodes the base64 CMS and verifies the signature,
 * then separately verifies the signer's chain against the trust store. It records the signer's
 * fingerprint, CUIT and subject, and finally parses the attached TRA and checks its shape, times
 * and service; each rejection keeps the fields already filled. LeerFechaXsd and FechaXsdArgentina
 * convert between xsd:dateTime text and UTC seconds through Dias and its inverse.
 */
#include "login.h"

#include <cstdio>
#include <memory>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <pugixml.hpp>

namespace ixo::simulador {
namespace {

std::int64_t Dias(std::int64_t y, unsigned m, unsigned d) {
    // Counts days from the Unix epoch in the proleptic Gregorian calendar, with years starting in
    // March so the leap day falls at the end; January and February count in the previous year. The
    // epoch's first day gives 0: y 1969, era 4, yoe 369, doy 306, and 584388 + 135080 - 719468 =
    // 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + static_cast<std::int64_t>(yoe * 365 + yoe / 4 - yoe / 100 + doy) - 719468;
}

// Takes the request by value and returns it with the fault set, keeping everything gathered so
// far.
PedidoLogin Rechazo(PedidoLogin p, const char* codigo, std::string texto) {
    p.faultcode = codigo;
    p.faultstring = std::move(texto);
    return p;
}

struct BorrarCms {
    void operator()(CMS_ContentInfo* c) const { CMS_ContentInfo_free(c); }
};
struct BorrarBio {
    void operator()(BIO* b) const { BIO_free_all(b); }
};

}  // namespace

bool LeerFechaXsd(const std::string& t, std::int64_t& utc) {
    int y, mo, d, h, mi, s, n = 0;
    // %n must reach 19, so the fixed-width YYYY-MM-DDTHH:MM:SS prefix was read with nothing left
    // out.
    if (std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &n) != 6 || n != 19)
        return false;
    std::size_t p = 19;
    if (p < t.size() && t[p] == '.') {
        ++p;
        while (p < t.size() && t[p] >= '0' && t[p] <= '9') ++p;
    }
    int offset = 0;
    if (p < t.size() && t[p] == 'Z') {
        ++p;
    } else if (p + 6 == t.size() && (t[p] == '+' || t[p] == '-') && t[p + 3] == ':') {
        // The offset is subtracted: 10:00:00-03:00 gives an offset of -10800, so the UTC result is
        // 13:00.
        offset = (std::stoi(t.substr(p + 1, 2)) * 3600 + std::stoi(t.substr(p + 4, 2)) * 60) * (t[p] == '-' ? -1 : 1);
        p += 6;
    } else {
        return false;  // WSAA wants an explicit offset
    }
    if (p != t.size()) return false;
    utc = Dias(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 + mi * 60 + s - offset;
    return true;
}

std::string FechaXsdArgentina(std::int64_t utc) {
    // Uses a fixed UTC-3 with no daylight saving; the rest is the inverse of Dias. For example,
    // 02:00 UTC becomes 23:00 of the previous day.
    std::int64_t local = utc - 3 * 3600;
    std::int64_t z = local / 86400 + 719468;
    const std::int64_t seg = local % 86400;
    const std::int64_t era = z / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d.000-03:00", y, m, d, static_cast<int>(seg / 3600),
                  static_cast<int>(seg % 3600 / 60), static_cast<int>(seg % 60));
    return buf;
}

std::string Base64Aleatorio(int bytes) {
    std::string crudo(static_cast<std::size_t>(bytes), '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(crudo.data()), bytes);
    // Holds four characters per started group of three bytes: 96 bytes give 128 characters, and
    // 192 bytes give 256.
    std::string r(4 * ((crudo.size() + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(r.data()), reinterpret_cast<const unsigned char*>(crudo.data()),
                    bytes);
    return r;
}

PedidoLogin VerificarPedido(const std::string& in0, X509_STORE* autoridad, std::int64_t ahora) {
    PedidoLogin p;
    std::string limpio;
    // Whitespace is dropped so line-wrapped base64 still decodes.
    for (char c : in0)
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t') limpio += c;
    std::string der(limpio.size() / 4 * 3, '\0');
    int largo = limpio.empty() || limpio.size() % 4 ? -1
                                                    : EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                                                                      reinterpret_cast<const unsigned char*>(limpio.data()),
                                                                      static_cast<int>(limpio.size()));
    if (largo < 0) return Rechazo(p, "cms.bad.base64", "Error al decodificar base64 del CMS");
    // EVP_DecodeBlock counts padding as output, three bytes per four characters, so each trailing
    // '=' removes one byte; QQ== yields 3 - 2 = 1 byte.
    while (!limpio.empty() && limpio.back() == '=') {
        limpio.pop_back();
        --largo;
    }
    der.resize(static_cast<std::size_t>(largo));

    std::unique_ptr<BIO, BorrarBio> bio(BIO_new_mem_buf(der.data(), static_cast<int>(der.size())));
    std::unique_ptr<CMS_ContentInfo, BorrarCms> cms(d2i_CMS_bio(bio.get(), nullptr));
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
        return Rechazo(p, "cms.bad", "El CMS no es un SignedData valido");
    ASN1_OCTET_STRING** contenido = CMS_get0_content(cms.get());
    // A detached signature carries no content, and the TRA must come from inside the CMS.
    if (!contenido || !*contenido) return Rechazo(p, "cms.bad", "El CMS no contiene el TRA (firma separada)");

    // CMS_get1_certs hands back a stack the caller must free; every exit below frees it.
    STACK_OF(X509)* certs = CMS_get1_certs(cms.get());
    const int nCerts = certs ? sk_X509_num(certs) : 0;
    if (nCerts == 0) {
        if (certs) sk_X509_pop_free(certs, X509_free);
        return Rechazo(p, "cms.cert.notFound", "No se encontro certificado del firmante en el CMS");
    }
    std::unique_ptr<BIO, BorrarBio> tra(BIO_new(BIO_s_mem()));
    // Only the signature is checked here; the chain is checked below so that an expired
    // certificate can be told apart from an untrusted one. CMS_BINARY keeps the content byte for
    // byte as it is written into tra.
    const bool firmaOk = CMS_verify(cms.get(), nullptr, nullptr, nullptr, tra.get(),
                                    CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) == 1;
    X509* firmante = nullptr;
    if (firmaOk) {
        STACK_OF(X509)* firmantes = CMS_get0_signers(cms.get());
        if (firmantes && sk_X509_num(firmantes) > 0) firmante = sk_X509_value(firmantes, 0);
        // Only the stack is freed; the certificate belongs to the CMS, so firmante stays usable
        // while cms lives.
        sk_X509_free(firmantes);
    }
    if (!firmaOk || !firmante) {
        sk_X509_pop_free(certs, X509_free);
        ERR_clear_error();
        return Rechazo(p, "cms.sign.invalid", "Firma inválida o algoritmo no soportado");
    }
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    // The CMS's certificates serve as untrusted intermediates; only the store anchors the chain.
    X509_STORE_CTX_init(ctx, autoridad, firmante, certs);
    const bool confiable = X509_verify_cert(ctx) == 1;
    const int errorCadena = X509_STORE_CTX_get_error(ctx);
    X509_STORE_CTX_free(ctx);

    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // Written as lowercase hex, two characters per byte, so 32 SHA-256 bytes give 64 characters.
    X509_digest(firmante, EVP_sha256(), md, &n);
    static const char* hex = "0123456789abcdef";
    for (unsigned i = 0; i < n; ++i) {
        p.huella += hex[md[i] >> 4];
        p.huella += hex[md[i] & 15];
    }
    X509_NAME* sujeto = X509_get_subject_name(firmante);
    char sn[128] = {};
    if (X509_NAME_get_text_by_NID(sujeto, NID_serialNumber, sn, sizeof sn) > 0) {
        std::string s = sn;
        // Only a serialNumber starting with "CUIT " sets the CUIT, keeping the text after that
        // prefix as it is.
        if (s.rfind("CUIT ", 0) == 0) p.cuit = s.substr(5);
    }
    std::unique_ptr<BIO, BorrarBio> nombre(BIO_new(BIO_s_mem()));
    X509_NAME_print_ex(nombre.get(), sujeto, 0, XN_FLAG_RFC2253);
    BUF_MEM* nm = nullptr;
    BIO_get_mem_ptr(nombre.get(), &nm);
    p.destino.assign(nm->data, nm->length);
    sk_X509_pop_free(certs, X509_free);
    ERR_clear_error();
    // The identity is recorded before the trust verdict, so a rejected answer still names the
    // signer.
    if (!confiable) {
        if (errorCadena == X509_V_ERR_CERT_HAS_EXPIRED) return Rechazo(p, "cms.cert.expired", "Certificado expirado");
        return Rechazo(p, "cms.cert.untrusted", "Certificado no emitido por AC de confianza");
    }

    BUF_MEM* mem = nullptr;
    BIO_get_mem_ptr(tra.get(), &mem);
    pugi::xml_document doc;
    if (!doc.load_buffer(mem->data, mem->length)) return Rechazo(p, "xml.bad", "El TRA no es un XML valido");
    pugi::xml_node raiz = doc.child("loginTicketRequest");
    pugi::xml_node cab = raiz.child("header");
    p.uniqueId = cab.child_value("uniqueId");
    p.servicio = raiz.child_value("service");
    std::int64_t gen = 0, exp = 0;
    // Allowing at most 10 digits keeps stoull in range, and the value must fit in 32 bits, so
    // 4294967296 fails.
    bool idOk = !p.uniqueId.empty() && p.uniqueId.size() <= 10 &&
                p.uniqueId.find_first_not_of("0123456789") == std::string::npos &&
                std::stoull(p.uniqueId) <= 0xFFFFFFFFull;
    // A missing root has already yielded empty values above. The version attribute must be exactly
    // 1.0.
    if (!raiz || std::string(raiz.attribute("version").value()) != "1.0" || !idOk ||
        !LeerFechaXsd(cab.child_value("generationTime"), gen) || !LeerFechaXsd(cab.child_value("expirationTime"), exp) ||
        p.servicio.empty())
        return Rechazo(p, "xml.bad", "El TRA no cumple con el esquema del loginTicketRequest");
    // generationTime may lead ahora by up to 5 seconds and lag it by up to 24 hours.
    if (gen > ahora + 5 || gen < ahora - 24 * 3600)
        return Rechazo(p, "xml.generationTime.invalid", "El atributo generationTime posee un valor invalido");
    if (exp <= ahora) return Rechazo(p, "xml.expirationTime.expired", "El atributo expirationTime ya expiro");
    // The window must be positive and at most 24 hours; generated 600 s ago and expiring in 600 s
    // makes a 1200 s window.
    if (exp - gen > 24 * 3600 || exp <= gen)
        return Rechazo(p, "xml.bad", "La ventana generationTime-expirationTime es invalida");
    if (p.servicio != "wsfe" && p.servicio != "wscdc")
        return Rechazo(p, "wsn.notFound", "Servicio informado inexistente: " + p.servicio);
    return p;
}

}  // namespace ixo::simulador
