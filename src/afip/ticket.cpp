#include "afip/ticket.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <pugixml.hpp>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "common/dialogos.h"
#include "common/proceso.h"
#include "servicios/configuracion.h"
#include "common/texto.h"

namespace ixo::afip {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kErrorAccesoArchivo = 75;  // "path/file access error"

[[noreturn]] void ErrorArchivo(const std::string& que, const std::string& ruta, const std::string& causa) {
    throw ErrorEjecucion(kErrorAccesoArchivo,
                         "Error de acceso a la ruta o el archivo: no se pudo " + que + " el ticket de acceso \"" +
                             ruta + "\"" + (causa.empty() ? "" : " (" + causa + ")"),
                         "ConsultaIxo");
}

bool EsArchivoComun(const std::string& ruta) {
    std::error_code ec;
    return fs::is_regular_file(ruta, ec);
}

// Token or sign of the analysed ticket; an absent element counts as none.
std::string Credencial(const ws::WSAA& wsaa, const char* nombre) {
    const Variant v = wsaa.ObtenerTagXml(nombre);
    return v.EsNull() ? std::string() : v.Texto();
}

// Step 3 of both flows: the cached ticket when it is still valid.
void LeerDeCache(ws::WSAA& wsaa, TicketAcceso& tk, Trampa& t) {
    std::string linea;
    if (!t.Paso([&] { linea = LeerTicketAcceso(tk.Ruta); })) return;
    t.Paso([&] { wsaa.AnalizarXml(linea); });
    bool expirado = true;
    t.Paso([&] { expirado = wsaa.Expirado(); });
    if (expirado || t.Salio()) return;
    t.Paso([&] { tk.token = Credencial(wsaa, "token"); });
    t.Paso([&] { tk.sign = Credencial(wsaa, "sign"); });
}

}  // namespace

std::string CuitLimpio(const std::string& Cuit) {
    std::string r;
    for (char c : Cuit)
        if (c != '-' && c != ' ' && c != '/') r += c;
    return r;
}

std::string RutaTicketAcceso(const std::string& Cuit, const std::string& Modo, const std::string& Servicio) {
    std::string nombre = CuitLimpio(Cuit);
    if (!texto::IgualesSinMayusculas(texto::Recortar(Servicio), "wsfe"))
        nombre += "_" + texto::Mayusculas(texto::Recortar(Servicio));
    if (Modo == kModoHomologacion) nombre += "_HOMO";
    return proceso::CarpetaConBarra(proceso::CarpetaAplicacion().string()) + nombre + ".xml";
}

bool NoReutilizarTicketAcceso() {
    return texto::IgualesSinMayusculas(texto::Recortar(Cfg("NoReutilizarTicketAcceso")), "SI");
}

std::string LeerTicketAcceso(const std::string& Ruta) {
    std::ifstream f(Ruta, std::ios::binary);
    if (!f) {
        const std::string causa = std::strerror(errno);
        // A cache that cannot be read is no use: the next query logs in anew.
        EliminarTicketAcceso(Ruta);
        ErrorArchivo("leer", Ruta, causa);
    }
    std::string linea;
    std::getline(f, linea, '\n');
    if (f.bad()) {
        f.close();
        EliminarTicketAcceso(Ruta);
        ErrorArchivo("leer", Ruta, "");
    }
    if (const auto cr = linea.find('\r'); cr != std::string::npos) linea.erase(cr);
    return linea;
}

void GuardarTicketAcceso(const std::string& Ruta, const std::string& Documento) {
    const std::string contenido = Documento + texto::CRLF;
#ifndef _WIN32
    const std::string temporal = Ruta + ".tmp" + std::to_string(::getpid());
    ::unlink(temporal.c_str());  // left over by a process that died half-way
    const int fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) ErrorArchivo("guardar", Ruta, std::strerror(errno));
    std::size_t escrito = 0;
    int error = 0;
    while (escrito < contenido.size()) {
        const ssize_t n = ::write(fd, contenido.data() + escrito, contenido.size() - escrito);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        escrito += static_cast<std::size_t>(n);
    }
    // On disk before the rename, so a crash leaves the old ticket or the new one, never half.
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(temporal.c_str(), Ruta.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temporal.c_str());
        ErrorArchivo("guardar", Ruta, std::strerror(error));
    }
#else
    const std::string temporal = Ruta + ".tmp";
    {
        std::ofstream f(temporal, std::ios::binary | std::ios::trunc);
        f << contenido;
        f.flush();
        if (!f) {
            std::error_code ec;
            fs::remove(temporal, ec);
            ErrorArchivo("guardar", Ruta, "");
        }
    }
    std::error_code ec;
    fs::rename(temporal, Ruta, ec);
    if (ec) {
        fs::remove(temporal, ec);
        ErrorArchivo("guardar", Ruta, ec.message());
    }
#endif
}

void EliminarTicketAcceso(const std::string& Ruta) {
    std::error_code ec;
    if (EsArchivoComun(Ruta)) fs::remove(Ruta, ec);
}

bool TicketRechazado(const ws::Componente& Componente) {
    pugi::xml_document doc;
    if (!doc.load_string(Componente.XMLResponse().c_str())) return false;
    // AFIP's Errors/Err/Code, whatever the namespace prefixes.
    for (pugi::xpath_node n : doc.select_nodes("//*[local-name()='Err']/*[local-name()='Code']"))
        if (texto::Recortar(n.node().text().as_string()) == "600") return true;
    return false;
}

bool ObtenerTicketConsulta(ws::WSAA& wsaa, const AjustesFE& a, TicketAcceso& tk, std::string& Mensaje,
                           Trampa& t) {
    // 1 and 2.
    t.Paso([&] {
        tk = TicketAcceso{};
        tk.Cuit = CuitLimpio(a.Cuit);
        tk.Ruta = RutaTicketAcceso(a.Cuit, a.Modo);
    });
    // 3. The cached ticket.
    bool reutilizar = false;
    t.Paso([&] { reutilizar = !NoReutilizarTicketAcceso(); });
    if (reutilizar && EsArchivoComun(tk.Ruta)) LeerDeCache(wsaa, tk, t);
    if (t.Salio()) return false;

    // 4 and 5. A new one when there is none.
    if (tk.token.empty() || tk.sign.empty()) {
        std::string pedido, firmado, documento;
        t.Paso([&] { pedido = wsaa.CreateTRA("wsfe", kDuracionTicket); });
        t.Paso([&] { firmado = wsaa.SignTRA(pedido, a.RutaCertificado, a.RutaClavePrivada); });
        if (!firmado.empty()) {
            t.Paso([&] { wsaa.Conectar("", a.UrlWsaa, "", "", ""); });
            t.Paso([&] { documento = wsaa.LoginCMS(firmado); });
            t.Paso([&] {
                if (!NoReutilizarTicketAcceso() && !documento.empty()) GuardarTicketAcceso(tk.Ruta, documento);
            });
            t.Paso([&] { tk.token = wsaa.token(); });
            t.Paso([&] { tk.sign = wsaa.sign(); });
        }
        if (t.Salio()) return false;
    }

    // 6. A failure the component reported ends the query; without one it goes on regardless.
    if (!wsaa.Excepcion().empty()) {
        Mensaje = wsaa.Excepcion();
        return false;
    }
    return true;
}

bool ObtenerTicketConstatacion(ws::WSAA& wsaa, const AjustesFE& a, TicketAcceso& tk, Trampa& t) {
    t.Paso([&] {
        tk = TicketAcceso{};
        tk.Cuit = CuitLimpio(a.Cuit);
        tk.Ruta = RutaTicketAcceso(a.Cuit, a.Modo, "wscdc");
    });
    bool reutilizar = false;
    t.Paso([&] { reutilizar = !NoReutilizarTicketAcceso(); });
    if (reutilizar && EsArchivoComun(tk.Ruta)) LeerDeCache(wsaa, tk, t);
    if (t.Salio()) return false;
    if (!tk.token.empty() && !tk.sign.empty()) return true;

    std::string documento;
    t.Paso([&] {
        documento = wsaa.Autenticar("wscdc", a.RutaCertificado, a.RutaClavePrivada, a.UrlWsaa, kDuracionTicket);
    });
    if (t.Salio()) return false;
    if (documento.empty()) {
        dialogos().MsgBox(wsaa.Excepcion(), vbCritical, "Aviso");
        return false;
    }
    t.Paso([&] {
        if (reutilizar) GuardarTicketAcceso(tk.Ruta, documento);
    });
    t.Paso([&] { tk.token = wsaa.token(); });
    t.Paso([&] { tk.sign = wsaa.sign(); });
    return !t.Salio();
}

}  // namespace ixo::afip
