// HTTPS POST for the components on Windows, over WinHTTP; the same ClienteHttps as the libcurl
// one on Linux (transporte.h).
//
// Why WinHTTP and CryptoAPI (and not libcurl and OpenSSL built for Windows): they come with
// every Windows, so the program needs no DLLs of its own, gets the system's TLS updates and its
// proxy settings, and the cross-build compiles in seconds instead of adding a long OpenSSL
// build to every fresh CI machine. What is trusted stays as on Linux: with an authority file
// (afip_ca_info.crt beside the program, as the suite installs it) only the authorities in that
// file are trusted for AFIP's servers, so the same installation behaves the same on both
// systems and an operator's copy of AFIP's chain is what decides; without a file, Windows' own
// certificate store, as every Windows program does.
//
// An authority file is checked by us, not by WinHTTP (which only knows the store): WinHTTP is
// told to accept an unknown root and leave the name to us, keeps checking dates and signatures,
// and the request
// body (the signed login or the ticket) is written only after the server's chain has been found
// to end in one of the file's certificates.
#include "afip/ws/transporte.h"
#include "afip/ws/transporte_interno.h"

#include <windows.h>
#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>


namespace ixo::afip::ws {
namespace {

std::wstring Ancho(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string Angosto(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::string TextoError(DWORD e) {
    wchar_t* buf = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                       FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   GetModuleHandleW(L"winhttp.dll"), e, 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
    std::string s = n && buf ? Angosto(std::wstring(buf, n)) : std::string();
    if (buf) LocalFree(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
    return (s.empty() ? std::string("WinHTTP") : s) + " (" + std::to_string(e) + ")";
}

// Process-wide cache of authority files as memory stores, reloaded when size or time change.
struct EntradaAlmacen {
    HCERTSTORE almacen = nullptr;
    std::filesystem::file_time_type mtime{};
    std::uintmax_t tamano = 0;
};
std::mutex gMutexAlmacenes;
std::map<std::string, EntradaAlmacen>& Almacenes() {
    static auto* m = new std::map<std::string, EntradaAlmacen>();  // lives until exit
    return *m;
}

// The certificates of a PEM file (any number of "CERTIFICATE" blocks) in a new memory store.
HCERTSTORE CargarPem(const std::filesystem::path& ruta, std::size_t& cantidad) {
    cantidad = 0;
    std::ifstream f(ruta, std::ios::binary);
    const std::string texto((std::istreambuf_iterator<char>(f)), {});
    HCERTSTORE s = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr);
    if (!s) return nullptr;
    const std::string inicio = "-----BEGIN CERTIFICATE-----", fin = "-----END CERTIFICATE-----";
    for (std::size_t p = texto.find(inicio); p != std::string::npos; p = texto.find(inicio, p)) {
        const std::size_t q = texto.find(fin, p);
        if (q == std::string::npos) break;
        const std::string bloque = texto.substr(p, q + fin.size() - p);
        DWORD n = 0;
        if (CryptStringToBinaryA(bloque.data(), static_cast<DWORD>(bloque.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                                 &n, nullptr, nullptr)) {
            std::vector<BYTE> der(n);
            if (CryptStringToBinaryA(bloque.data(), static_cast<DWORD>(bloque.size()), CRYPT_STRING_BASE64HEADER,
                                     der.data(), &n, nullptr, nullptr) &&
                CertAddEncodedCertificateToStore(s, X509_ASN_ENCODING, der.data(), n, CERT_STORE_ADD_REPLACE_EXISTING,
                                                 nullptr))
                ++cantidad;
        }
        p = q + fin.size();
    }
    return s;
}

// Returns a duplicated store handle, or nullptr with the message in `error`.
HCERTSTORE ObtenerAlmacen(const std::string& archivo, std::string& error) {
    std::lock_guard lock(gMutexAlmacenes);
    const std::filesystem::path ruta(std::u8string(archivo.begin(), archivo.end()));
    EntradaAlmacen nueva;
    std::error_code ec;
    nueva.tamano = std::filesystem::file_size(ruta, ec);
    if (!ec) nueva.mtime = std::filesystem::last_write_time(ruta, ec);
    if (ec) {
        error = "No se encuentra el archivo de autoridades certificantes \"" + archivo +
                "\", verifiquelo y vuelva a intentarlo";
        return nullptr;
    }
    auto& m = Almacenes();
    auto it = m.find(archivo);
    if (it != m.end() && it->second.tamano == nueva.tamano && it->second.mtime == nueva.mtime)
        return CertDuplicateStore(it->second.almacen);
    std::size_t cantidad = 0;
    HCERTSTORE s = CargarPem(ruta, cantidad);
    if (!s || cantidad == 0) {
        error = "El archivo de autoridades certificantes \"" + archivo +
                "\" no se puede leer o no contiene certificados en formato PEM";
        if (s) CertCloseStore(s, 0);
        return nullptr;
    }
    if (it != m.end()) CertCloseStore(it->second.almacen, 0);
    nueva.almacen = s;
    m[archivo] = nueva;
    return CertDuplicateStore(s);
}

// "a.b.c.d" as its four bytes.
bool Ipv4(const std::wstring& host, BYTE (&ip)[4]) {
    unsigned v[4];
    wchar_t resto = 0;
    if (swscanf(host.c_str(), L"%u.%u.%u.%u%lc", &v[0], &v[1], &v[2], &v[3], &resto) != 4) return false;
    for (int i = 0; i < 4; ++i) {
        if (v[i] > 255) return false;
        ip[i] = static_cast<BYTE>(v[i]);
    }
    return true;
}

// A DNS name against a certificate's, "*." standing for one whole leftmost label.
bool NombreCoincide(std::wstring patron, std::wstring host) {
    CharLowerW(patron.data());
    CharLowerW(host.data());
    if (patron.rfind(L"*.", 0) == 0) {
        const std::size_t punto = host.find(L'.');
        return punto != std::wstring::npos && punto > 0 && host.substr(punto) == patron.substr(1);
    }
    return patron == host;
}

// Whether the certificate names `host`: its subject alternative names (DNS names, or IP
// addresses for a numeric host), or without them its common name. Checked here because not
// every WinHTTP matches IP addresses (Wine's does not).
bool NombraAlServidor(PCCERT_CONTEXT cert, const std::wstring& host) {
    BYTE ip[4];
    const bool esIp = Ipv4(host, ip);
    const CERT_INFO* info = cert->pCertInfo;
    if (PCERT_EXTENSION ext = CertFindExtension(szOID_SUBJECT_ALT_NAME2, info->cExtension, info->rgExtension)) {
        CERT_ALT_NAME_INFO* nombres = nullptr;
        DWORD n = 0;
        if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, ext->Value.pbData, ext->Value.cbData,
                                 CRYPT_DECODE_ALLOC_FLAG, nullptr, &nombres, &n))
            return false;
        bool coincide = false;
        for (DWORD i = 0; i < nombres->cAltEntry && !coincide; ++i) {
            const CERT_ALT_NAME_ENTRY& e = nombres->rgAltEntry[i];
            if (esIp && e.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS)
                coincide = e.IPAddress.cbData == 4 && std::equal(ip, ip + 4, e.IPAddress.pbData);
            else if (!esIp && e.dwAltNameChoice == CERT_ALT_NAME_DNS_NAME)
                coincide = NombreCoincide(e.pwszDNSName, host);
        }
        LocalFree(nombres);
        return coincide;
    }
    wchar_t cn[256] = {};
    CertGetNameStringW(cert, CERT_NAME_ATTR_TYPE, 0, const_cast<char*>(szOID_COMMON_NAME), cn, 256);
    return esIp ? host == cn : NombreCoincide(cn, host);
}

// Whether the server's certificate chains up to one of the anchors and names `host`.
bool VerificarContraAnclas(PCCERT_CONTEXT servidor, HCERTSTORE anclas, const std::wstring& host, std::string& motivo) {
    HCERTSTORE coleccion = CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
    if (!coleccion) {
        motivo = "CertOpenStore";
        return false;
    }
    CertAddStoreToCollection(coleccion, anclas, 0, 0);
    if (servidor->hCertStore) CertAddStoreToCollection(coleccion, servidor->hCertStore, 0, 0);
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    PCCERT_CHAIN_CONTEXT cadena = nullptr;
    bool ok = CertGetCertificateChain(nullptr, servidor, nullptr, coleccion, &para, 0, nullptr, &cadena) && cadena &&
              cadena->cChain > 0 && cadena->rgpChain[0]->cElement > 0;
    if (!ok) motivo = "no se pudo armar la cadena de certificados";
    if (ok) {
        // The root is not in Windows' store (that is the point), so "untrusted root" is expected;
        // anything else (expired, bad signature, incomplete chain) is a failure.
        const DWORD errores = cadena->TrustStatus.dwErrorStatus & ~static_cast<DWORD>(CERT_TRUST_IS_UNTRUSTED_ROOT);
        const CERT_SIMPLE_CHAIN* simple = cadena->rgpChain[0];
        PCCERT_CONTEXT raiz = simple->rgpElement[simple->cElement - 1]->pCertContext;
        PCCERT_CONTEXT hallada = CertFindCertificateInStore(anclas, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, raiz, nullptr);
        if (errores != 0) {
            ok = false;
            motivo = "la cadena del certificado no es válida (estado " + std::to_string(errores) + ")";
        } else if (!hallada) {
            ok = false;
            motivo = "el certificado no fue emitido por una de las autoridades del archivo";
        }
        if (hallada) CertFreeCertificateContext(hallada);
    }
    if (ok && !NombraAlServidor(servidor, host)) {
        ok = false;
        motivo = "el certificado no corresponde al servidor";
    }
    if (cadena) CertFreeCertificateChain(cadena);
    CertCloseStore(coleccion, 0);
    return ok;
}

struct Manija {
    HINTERNET h = nullptr;
    Manija() = default;
    explicit Manija(HINTERNET x) : h(x) {}
    Manija(const Manija&) = delete;
    Manija& operator=(const Manija&) = delete;
    ~Manija() { Cerrar(); }
    void Cerrar() {
        if (h) WinHttpCloseHandle(h);
        h = nullptr;
    }
    void Tomar(HINTERNET x) {
        Cerrar();
        h = x;
    }
};

}  // namespace

// The same exchanges as libcurl's transient codes: no connection, no answer in time, a
// connection dropped (or closed with nothing) before the whole answer came.
bool FallaTransitoria(const ResultadoHttp& r) {
    if (r.respondio || r.excedido) return false;
    switch (static_cast<DWORD>(r.codigoCurl)) {
        case ERROR_WINHTTP_CANNOT_CONNECT:
        case ERROR_WINHTTP_TIMEOUT:
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            return true;
        default:
            return false;
    }
}

struct ClienteHttps::Impl {
    Manija sesion;
    Manija conexion;        // to anfitrion:puerto; WinHTTP keeps its sockets alive underneath
    std::wstring anfitrion;
    INTERNET_PORT puerto = 0;
    std::string proxySesion;
    HCERTSTORE anclas = nullptr;  // null: Windows' store
    std::string archivoCA;
    long tiempoEspera = 60;
    std::string proxy;
    long conexiones = 0;
    bool nuevaConexion = true;

    void AbrirSesion() {
        const bool conProxy = !proxy.empty();
        const std::wstring p = Ancho(proxy);
        HINTERNET h = WinHttpOpen(L"ConsultaIxo",
                                  conProxy ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                  conProxy ? p.c_str() : WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
        if (!h) throw std::runtime_error("WinHTTP no pudo abrir una sesión: " + TextoError(GetLastError()));
        DWORD protocolos = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
#ifdef WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3
        DWORD conTls13 = protocolos | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
        if (!WinHttpSetOption(h, WINHTTP_OPTION_SECURE_PROTOCOLS, &conTls13, sizeof conTls13))
#endif
            WinHttpSetOption(h, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocolos, sizeof protocolos);
        conexion.Cerrar();
        sesion.Tomar(h);
        proxySesion = proxy;
        anfitrion.clear();
        nuevaConexion = true;
    }
};

ClienteHttps::ClienteHttps() : p_(std::make_unique<Impl>()) { p_->AbrirSesion(); }

ClienteHttps::~ClienteHttps() {
    p_->conexion.Cerrar();
    p_->sesion.Cerrar();
    if (p_->anclas) CertCloseStore(p_->anclas, 0);
}

std::string ClienteHttps::Preparar(const std::string& archivoCA) {
    HCERTSTORE s = nullptr;
    if (!archivoCA.empty()) {
        std::string error;
        s = ObtenerAlmacen(archivoCA, error);
        if (!s) return error;
    }
    if (archivoCA == p_->archivoCA && (s != nullptr) == (p_->anclas != nullptr) && !p_->nuevaConexion) {
        if (s) CertCloseStore(s, 0);
        return {};
    }
    if (p_->anclas) CertCloseStore(p_->anclas, 0);
    p_->anclas = s;
    // A connection kept alive was verified against other anchors: start afresh.
    if (archivoCA != p_->archivoCA) p_->AbrirSesion();
    p_->archivoCA = archivoCA;
    return {};
}

const std::string& ClienteHttps::ArchivoCA() const { return p_->archivoCA; }

void ClienteHttps::TiempoEspera(long segundos) { p_->tiempoEspera = segundos > 0 ? segundos : 60; }

void ClienteHttps::Proxy(const std::string& proxy) { p_->proxy = proxy; }

long ClienteHttps::ConexionesNuevas() const { return p_->conexiones; }

ResultadoHttp ClienteHttps::Post(const std::string& url, const std::string& soapAction, const std::string& cuerpo) {
    if (const RespuestaSimulada& simulada = RespuestasSimuladas()) return simulada(url, cuerpo);
    ResultadoHttp r;
    Impl& s = *p_;
    if (s.proxy != s.proxySesion) s.AbrirSesion();

    std::wstring wurl = Ancho(url);
    URL_COMPONENTS partes{};
    partes.dwStructSize = sizeof partes;
    partes.dwHostNameLength = static_cast<DWORD>(-1);
    partes.dwUrlPathLength = static_cast<DWORD>(-1);
    partes.dwExtraInfoLength = static_cast<DWORD>(-1);
    partes.dwSchemeLength = static_cast<DWORD>(-1);
    std::string host = url;
    auto fallo = [&](DWORD e, const std::string& mensaje) {
        r.codigoCurl = static_cast<int>(e);
        r.detalle = TextoError(e);
        r.mensaje = mensaje.empty() ? "Falló la comunicación con el servicio de AFIP (" + host + "): " + r.detalle : mensaje;
        return r;
    };
    if (!WinHttpCrackUrl(wurl.c_str(), static_cast<DWORD>(wurl.size()), 0, &partes) ||
        partes.nScheme != INTERNET_SCHEME_HTTPS)
        return fallo(ERROR_WINHTTP_UNRECOGNIZED_SCHEME,
                     "La dirección del servicio de AFIP no es válida o no es https: " + url);
    const std::wstring anfitrion(partes.lpszHostName, partes.dwHostNameLength);
    host = Angosto(anfitrion) + (partes.nPort != INTERNET_DEFAULT_HTTPS_PORT ? ":" + std::to_string(partes.nPort) : "");
    std::wstring ruta(partes.lpszUrlPath, partes.dwUrlPathLength);
    ruta.append(partes.lpszExtraInfo, partes.dwExtraInfoLength);
    if (ruta.empty()) ruta = L"/";

    if (!s.conexion.h || anfitrion != s.anfitrion || partes.nPort != s.puerto) {
        s.conexion.Tomar(WinHttpConnect(s.sesion.h, anfitrion.c_str(), partes.nPort, 0));
        if (!s.conexion.h) return fallo(GetLastError(), {});
        s.anfitrion = anfitrion;
        s.puerto = partes.nPort;
    }
    Manija pedido(WinHttpOpenRequest(s.conexion.h, L"POST", ruta.c_str(), nullptr, WINHTTP_NO_REFERER,
                                     WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (!pedido.h) return fallo(GetLastError(), {});
    const int espera = static_cast<int>(s.tiempoEspera * 1000);
    WinHttpSetTimeouts(pedido.h, 15000, 15000, espera, espera);
    if (s.anclas) {
        // Root and name are checked by VerificarContraAnclas before the body goes out.
        DWORD banderas = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
        WinHttpSetOption(pedido.h, WINHTTP_OPTION_SECURITY_FLAGS, &banderas, sizeof banderas);
    }
    const std::wstring cabeceras = L"Content-Type: text/xml; charset=utf-8\r\nSOAPAction: \"" + Ancho(soapAction) + L"\"\r\n";
    // Headers first, body only once the server is known to be the right one.
    if (!WinHttpSendRequest(pedido.h, cabeceras.c_str(), static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0,
                            static_cast<DWORD>(cuerpo.size()), 0)) {
        const DWORD e = GetLastError();
        s.nuevaConexion = true;
        switch (e) {
            case ERROR_WINHTTP_NAME_NOT_RESOLVED:
                return fallo(e, "No se encuentra el servidor " + host +
                                    ". Verifique la conexión a Internet y la dirección configurada del servicio");
            case ERROR_WINHTTP_CANNOT_CONNECT:
                return fallo(e, "No se pudo conectar con el servicio de AFIP en " + host +
                                    ". Verifique la conexión a Internet y la dirección configurada; si AFIP está fuera "
                                    "de servicio, vuelva a intentarlo más tarde");
            case ERROR_WINHTTP_TIMEOUT:
                return fallo(e, "El servicio de AFIP (" + host + ") no respondió en " +
                                    std::to_string(s.tiempoEspera) + " segundos. Vuelva a intentarlo más tarde");
            case ERROR_WINHTTP_SECURE_FAILURE:
            case ERROR_WINHTTP_SECURE_INVALID_CA:
            case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
            case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
            case ERROR_WINHTTP_SECURE_INVALID_CERT:
                return fallo(e, "No se pudo verificar la identidad del servidor " + host + " (" + TextoError(e) +
                                    "). Se confió en " +
                                    (s.anclas ? "el archivo \"" + s.archivoCA + "\""
                                              : std::string("el almacén de certificados de Windows")) +
                                    "; verifique ese archivo de autoridades certificantes y la fecha y hora de esta "
                                    "computadora");
            default:
                return fallo(e, {});
        }
    }
    // A connection counts once, when first used (WinHTTP does not say when it reuses one).
    if (s.nuevaConexion) {
        ++s.conexiones;
        s.nuevaConexion = false;
    }
    if (s.anclas) {
        PCCERT_CONTEXT cert = nullptr;
        DWORD n = sizeof cert;
        std::string motivo = "el servidor no presentó certificado";
        const bool ok = WinHttpQueryOption(pedido.h, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &cert, &n) && cert &&
                        VerificarContraAnclas(cert, s.anclas, anfitrion, motivo);
        if (cert) CertFreeCertificateContext(cert);
        if (!ok) {
            pedido.Cerrar();
            s.AbrirSesion();  // never reuse that connection
            return fallo(ERROR_WINHTTP_SECURE_INVALID_CA,
                         "No se pudo verificar la identidad del servidor " + host + " (" + motivo +
                             "). Se confió en el archivo \"" + s.archivoCA +
                             "\"; verifique ese archivo de autoridades certificantes y la fecha y hora de esta "
                             "computadora");
        }
    }
    auto excedido = [&] {
        // A runaway answer costs at most the cap in memory; the connection, with the rest of the
        // answer still on it, is dropped with the request.
        pedido.Cerrar();
        s.nuevaConexion = true;
        r = ResultadoHttp{};
        r.excedido = true;
        r.codigoCurl = ERROR_WINHTTP_RESPONSE_DRAIN_OVERFLOW;
        r.detalle = TextoError(ERROR_WINHTTP_RESPONSE_DRAIN_OVERFLOW);
        r.mensaje = "La respuesta del servicio de AFIP (" + host + ") supera el máximo admitido de " +
                    std::to_string(kMaximoRespuesta / (1024 * 1024)) +
                    " MiB y se interrumpió su recepción. Verifique la dirección configurada del servicio; si se "
                    "repite, informe este mensaje a soporte";
        return r;
    };
    DWORD escritos = 0;
    bool ok = cuerpo.empty() || WinHttpWriteData(pedido.h, cuerpo.data(), static_cast<DWORD>(cuerpo.size()), &escritos);
    ok = ok && WinHttpReceiveResponse(pedido.h, nullptr);
    DWORD e = ok ? 0 : GetLastError();
    // The length the server announced, when it did: an answer that ends short of it was cut, even
    // when WinHTTP reports the end of the data as a normal one (as Wine's does).
    std::optional<unsigned long long> anunciado;
    if (ok) {
        DWORD estado = 0, n = sizeof estado;
        ok = WinHttpQueryHeaders(pedido.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &estado, &n, WINHTTP_NO_HEADER_INDEX);
        if (!ok) e = GetLastError();
        r.estado = static_cast<long>(estado);
        wchar_t largo[32] = {};
        n = sizeof largo;
        if (ok && WinHttpQueryHeaders(pedido.h, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, largo, &n,
                                      WINHTTP_NO_HEADER_INDEX)) {
            wchar_t* fin = nullptr;
            const unsigned long long v = std::wcstoull(largo, &fin, 10);
            if (fin != largo && *fin == L'\0') anunciado = v;
        }
        if (anunciado && *anunciado > kMaximoRespuesta) return excedido();
    }
    while (ok) {
        DWORD disponible = 0;
        if (!WinHttpQueryDataAvailable(pedido.h, &disponible)) {
            ok = false;
            e = GetLastError();
            break;
        }
        if (disponible == 0) break;
        const std::size_t antes = r.cuerpo.size();
        if (antes + disponible > kMaximoRespuesta) return excedido();
        r.cuerpo.resize(antes + disponible);
        DWORD leidos = 0;
        if (!WinHttpReadData(pedido.h, r.cuerpo.data() + antes, disponible, &leidos)) {
            ok = false;
            e = GetLastError();
            break;
        }
        r.cuerpo.resize(antes + leidos);
        if (leidos == 0) break;
    }
    if (ok && anunciado && r.cuerpo.size() < *anunciado) {
        ok = false;
        e = ERROR_WINHTTP_CONNECTION_ERROR;
    }
    if (ok) {
        r.respondio = true;
        return r;
    }
    s.nuevaConexion = true;
    r.cuerpo.clear();
    r.estado = 0;
    if (e == ERROR_WINHTTP_TIMEOUT)
        return fallo(e, "El servicio de AFIP (" + host + ") no respondió en " + std::to_string(s.tiempoEspera) +
                            " segundos. Vuelva a intentarlo más tarde");
    return fallo(e, "La conexión con el servicio de AFIP (" + host +
                        ") se cortó antes de recibir la respuesta completa. Vuelva a intentarlo; si se repite, "
                        "el servicio de AFIP puede estar con problemas");
}

// Several requests "in flight" on Windows: each one is sent and answered when it is handed in,
// one after the other, on the caller's thread (WinHTTP keeps the connection alive between
// them). The caller's protocol stays the same (Enviar, Avanzar, Terminado, Tomar); only the
// overlap of requests that libcurl's multi interface gives on Linux is missing here.
void* ClienteHttps::Comenzar(const std::string&, const std::string&, const std::string&) { return nullptr; }
ResultadoHttp ClienteHttps::Concluir(int) { return {}; }

LoteHttps::LoteHttps() { Maximo(1); }
LoteHttps::~LoteHttps() = default;

void LoteHttps::Maximo(int k) {
    maximo_ = k < 1 ? 1 : k > 8 ? 8 : k;
    if (ranuras_.empty()) {
        Ranura r;
        r.cliente = std::make_unique<ClienteHttps>();
        r.cliente->TiempoEspera(tiempoEspera_);
        r.cliente->Proxy(proxy_);
        if (preparado_) r.cliente->Preparar(archivoCA_);
        ranuras_.push_back(std::move(r));
    }
}

void LoteHttps::Compartir(ClienteHttps&) {}

int LoteHttps::Enviar(const std::string& url, const std::string& soapAction, const std::string& cuerpo) {
    const int id = ++ultimoId_;
    terminados_[id] = ranuras_.front().cliente->Post(url, soapAction, cuerpo);
    return id;
}

int LoteHttps::EnCurso() const { return 0; }

void LoteHttps::Recoger() {}

void LoteHttps::Avanzar(int) {}

bool LoteHttps::Terminado(int id) const { return terminados_.count(id) != 0; }

ResultadoHttp LoteHttps::Tomar(int id) {
    ResultadoHttp r;
    auto it = terminados_.find(id);
    if (it == terminados_.end()) return r;
    r = std::move(it->second);
    terminados_.erase(it);
    return r;
}

void LoteHttps::Descartar(int id) { terminados_.erase(id); }

void LoteHttps::DescartarTodos() { terminados_.clear(); }

long LoteHttps::ConexionesNuevas() const {
    long n = 0;
    for (const Ranura& r : ranuras_) n += r.cliente->ConexionesNuevas();
    return n;
}

}  // namespace ixo::afip::ws
