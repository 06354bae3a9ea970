/*
 * Obtains and shares AFIP access tickets among processes. It reads a cache file, takes an
 * exclusive lock beside it, reads the cache again, and only then logs in through a callback. It
 * then writes the new document to the cache atomically. LlamarConTicket uses this to renew a
 * ticket once when AFIP answers error 600. The last known expiry of each cache file is kept in a
 * mutex-guarded map for the whole process. Every step that may fail runs through Trampa::Paso, and
 * the flow stops as soon as Salio reports the trap was left.
 */
#include "afip/ticket.h"

#include "afip/ws/wsfev1.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <fstream>
#include <system_error>

#include <pugixml.hpp>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

#include "common/archivo_ini.h"
#include "common/dialogos.h"
#include "common/proceso.h"
#include "servicios/configuracion.h"
#include "common/texto.h"

namespace ixo::afip {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kErrorAccesoArchivo = 75;  // "path/file access error"

// The message always names the action and the path. The cause is added in parentheses only when it
// is not empty.
[[noreturn]] void ErrorArchivo(const std::string& que, const std::string& ruta, const std::string& causa) {
    throw ErrorEjecucion(kErrorAccesoArchivo,
                         "Error de acceso a la ruta o el archivo: no se pudo " + que + " el ticket de acceso \"" +
                             ruta + "\"" + (causa.empty() ? "" : " (" + causa + ")"),
                         "ConsultaIxo");
}

// A shared file this user may not use: which one, and what the administrator must do.
[[noreturn]] void ErrorPermiso(const std::string& que, const std::string& ruta) {
    // The message names the parent folder so the administrator knows which folder's group and mode
    // to set.
    const std::string carpeta = fs::path(ruta).parent_path().string();
    throw ErrorEjecucion(kErrorAccesoArchivo,
                         "No tiene permiso para " + que + " el archivo \"" + ruta +
                             "\", que comparten los operadores para el ticket de acceso de AFIP. Pida al "
                             "administrador que dé lectura y escritura sobre ese archivo y la carpeta \"" + carpeta +
                             "\" al grupo de los operadores (por ejemplo: chgrp operadores y chmod 660 el archivo, "
                             "chmod 2770 la carpeta), o configure una carpeta de tickets compartida "
                             "(CONSULTAIXO_TICKETS o CarpetaTickets en la sección [AFIP] de ZI000ro.INI). El archivo "
                             "no se borró: borrarlo dejaría a todos sin ticket hasta que venza",
                         "ConsultaIxo");
}

bool EsArchivoComun(const std::string& ruta) {
    std::error_code ec;
    // The error_code overload returns false for a missing entry or a bad path instead of throwing.
    // Directories and other non-regular entries are never read or deleted.
    return fs::is_regular_file(ruta, ec);
}

// Token or sign of the analysed ticket; an absent element counts as none.
std::string Credencial(const ws::WSAA& wsaa, const char* nombre) {
    // A null value gives "". LeerDeCache then leaves the ticket unfilled, and Listo stays false.
    const Variant v = wsaa.ObtenerTagXml(nombre);
    return v.EsNull() ? std::string() : v.Texto();
}

// The expiry of the last ticket seen per cache file, for the operator when AFIP refuses a new one.
std::mutex gMutexVencimientos;
std::map<std::string, std::int64_t>& Vencimientos() {
    // The map is allocated once and never destroyed, so it stays usable during static destruction.
    static auto* m = new std::map<std::string, std::int64_t>();
    return *m;
}
void AnotarVencimiento(const std::string& ruta, std::int64_t vence) {
    // An unknown expiry (0 or less) does not overwrite the last one recorded for this path.
    if (vence <= 0) return;
    std::lock_guard l(gMutexVencimientos);
    Vencimientos()[ruta] = vence;
}
std::int64_t VencimientoConocido(const std::string& ruta) {
    std::lock_guard l(gMutexVencimientos);
    auto it = Vencimientos().find(ruta);
    // This returns 0 when no ticket has been seen for the path.
    return it == Vencimientos().end() ? 0 : it->second;
}

std::string FechaHoraLocal(std::int64_t utc) {
    const std::tm tm = proceso::HoraLocal(static_cast<std::time_t>(utc));
    char buf[64];
    // Gives day/month/year followed by "a las" and hour:minute in local time, which fits easily in
    // the 64-byte buffer.
    std::strftime(buf, sizeof buf, "%d/%m/%Y a las %H:%M", &tm);
    return buf;
}

// Deletes the cache file only while it still holds `linea`: another process may have put a good
// ticket there since it was read.
void EliminarSiContiene(const std::string& ruta, const std::string& linea) {
    std::ifstream f(ruta, std::ios::binary);
    // A file that cannot be opened is left alone.
    if (!f) return;
    std::string actual;
    std::getline(f, actual, '\n');
    // The CR is stripped because GuardarTicketAcceso ends the line with CR LF, and the comparison
    // is against the stripped line.
    if (const auto cr = actual.find('\r'); cr != std::string::npos) actual.erase(cr);
    f.close();
    if (actual == linea) EliminarTicketAcceso(ruta);
}

// The cached ticket when it is valid and not `rechazado`. A file whose content is not a ticket,
// or that holds the rejected one, is deleted.
void LeerDeCache(ws::WSAA& wsaa, TicketAcceso& tk, Trampa& t, const std::string& rechazado) {
    // A missing or non-regular cache leaves tk empty, and the caller goes on to the lock and the
    // login.
    if (!EsArchivoComun(tk.Ruta)) return;
    std::string linea;
    // LeerTicketAcceso raises error 75 when it cannot open the file. The trap receives that error,
    // and the file stays.
    if (!t.Paso([&] { linea = LeerTicketAcceso(tk.Ruta); })) return;
    bool analizado = false;
    t.Paso([&] { analizado = wsaa.AnalizarXml(linea); });
    if (t.Salio()) return;
    // Content that does not parse as a ticket is deleted, but only if the file still holds exactly
    // that line.
    if (!analizado) {
        t.Paso([&] { EliminarSiContiene(tk.Ruta, linea); });
        return;
    }
    std::string token, sign;
    t.Paso([&] { token = Credencial(wsaa, "token"); });
    t.Paso([&] { sign = Credencial(wsaa, "sign"); });
    if (t.Salio()) return;
    // The expiry is recorded before the checks for rejection and expiry. That way a
    // "coe.alreadyAuthenticated" failure can still quote it.
    AnotarVencimiento(tk.Ruta, wsaa.Vence());
    if (!rechazado.empty() && token == rechazado) {
        t.Paso([&] { EliminarSiContiene(tk.Ruta, linea); });
        return;
    }
    // The default is true, so a step that failed counts as an expired ticket and tk is not filled.
    bool expirado = true;
    t.Paso([&] { expirado = wsaa.Expirado(); });
    if (expirado || t.Salio()) return;
    // Both fields are filled, and only here, which is what Listo checks.
    tk.token = token;
    tk.sign = sign;
}

bool Listo(const TicketAcceso& tk) { return !tk.token.empty() && !tk.sign.empty(); }

// Both flows: the cache, then under the lock the cache again, then `login` (which returns the
// ticket document, "" on failure with the component's Excepcion set).
bool ObtenerTicket(ws::WSAA& wsaa, const AjustesFE& a, const std::string& servicio, TicketAcceso& tk,
                   std::string& Mensaje, Trampa& t, const std::string& rechazado,
                   const std::function<std::string()>& login) {
    Mensaje.clear();
    t.Paso([&] {
        // tk is reset, so a token left from an earlier call never counts as ready.
        tk = TicketAcceso{};
        tk.Cuit = CuitLimpio(a.Cuit);
        tk.Ruta = RutaTicketAcceso(a.Cuit, a.Modo, servicio);
    });
    bool reutilizar = false;
    t.Paso([&] { reutilizar = !NoReutilizarTicketAcceso(); });
    if (t.Salio()) return false;

    std::optional<CerrojoTicket> cerrojo;
    if (reutilizar) {
        // When a token was just rejected, the unlocked read is skipped. The cache is read only
        // under the lock, where a file still holding the rejected token is deleted.
        if (rechazado.empty()) {
            LeerDeCache(wsaa, tk, t, {});
            if (t.Salio()) return false;
            if (Listo(tk)) return true;
        }
        // Another process may be logging in: wait for it, then its ticket serves.
        bool tomado = false, intentado = false;
        // The lock object lives until return, so a login below stays under the lock.
        cerrojo.emplace(tk.Ruta);
        t.Paso([&] {
            intentado = true;
            // Tomar returns false when kEsperaCerrojo runs out. Even then the cache is read again
            // below, and a ticket that appeared meanwhile still serves.
            tomado = cerrojo->Tomar(kEsperaCerrojo);
        });
        if (t.Salio()) return false;
        LeerDeCache(wsaa, tk, t, rechazado);
        if (t.Salio()) return false;
        if (Listo(tk)) return true;
        // The wait ran out and no ticket appeared, so the process gives up instead of logging in
        // beside the other one.
        if (intentado && !tomado) {
            Mensaje = "Otro proceso está obteniendo el ticket de acceso de AFIP desde hace más de " +
                      std::to_string(kEsperaCerrojo.count()) + " segundos (archivo \"" + cerrojo->Ruta() +
                      "\"). Vuelva a intentarlo en unos minutos";
            return false;
        }
    }

    std::string documento;
    // Without reuse, no lock is taken and no cache is touched. The login simply runs.
    t.Paso([&] { documento = login(); });
    if (t.Salio()) return false;
    if (!documento.empty()) {
        AnotarVencimiento(tk.Ruta, wsaa.Vence());
        t.Paso([&] {
            // The setting is checked again, so a change to "SI" during the login keeps the
            // document from being written.
            if (reutilizar && !NoReutilizarTicketAcceso()) GuardarTicketAcceso(tk.Ruta, documento);
        });
        t.Paso([&] { tk.token = wsaa.token(); });
        t.Paso([&] { tk.sign = wsaa.sign(); });
        return !t.Salio();
    }
    const std::string excepcion = wsaa.Excepcion();
    // An empty document with no exception gives true with tk possibly empty.
    // ObtenerTicketConstatacion checks Listo for this case.
    if (excepcion.empty()) return true;  // nothing reported: the caller goes on as the component left it
    // A failed or unanswered login: a ticket cached meanwhile (by a process that did not wait
    // for the lock) serves as well. The login itself is not repeated.
    if (reutilizar) {
        LeerDeCache(wsaa, tk, t, rechazado);
        if (t.Salio()) return false;
        if (Listo(tk)) return true;
    }
    Mensaje = excepcion;
    // For "coe.alreadyAuthenticated" the expiry last seen in this process is added, but only when
    // one is known.
    if (excepcion.find("coe.alreadyAuthenticated") != std::string::npos) {
        const std::int64_t vence = VencimientoConocido(tk.Ruta);
        if (vence > 0)
            Mensaje += ". El ticket que AFIP tiene vigente vence el " + FechaHoraLocal(vence);
    }
    return false;
}

}  // namespace

fs::path CarpetaTickets() {
    // A variable that is blank after trimming counts as unset, and so does the INI key.
    if (auto e = proceso::Entorno("CONSULTAIXO_TICKETS"); e && !texto::Recortar(*e).empty())
        return fs::path(texto::Recortar(*e));
    const std::string ini = texto::Recortar(ArchivoIni().LeerClave("ZI000ro.INI", "AFIP", "CarpetaTickets", ""));
    if (!ini.empty()) return fs::path(ini);
    return proceso::CarpetaAplicacion();
}

std::string CuitLimpio(const std::string& Cuit) {
    std::string r;
    // Example: "12-345 6/7" gives "1234567".
    for (char c : Cuit)
        if (c != '-' && c != ' ' && c != '/') r += c;
    return r;
}

std::string RutaTicketAcceso(const std::string& Cuit, const std::string& Modo, const std::string& Servicio) {
    std::string nombre = CuitLimpio(Cuit);
    // The service name is trimmed and compared ignoring case. "WSFE" adds no suffix, while " wscdc
    // " in homologation gives "<CUIT>_WSCDC_HOMO.xml". Modo must equal kModoHomologacion exactly.
    if (!texto::IgualesSinMayusculas(texto::Recortar(Servicio), "wsfe"))
        nombre += "_" + texto::Mayusculas(texto::Recortar(Servicio));
    if (Modo == kModoHomologacion) nombre += "_HOMO";
    return proceso::CarpetaConBarra(CarpetaTickets().string()) + nombre + ".xml";
}

bool NoReutilizarTicketAcceso() {
    return texto::IgualesSinMayusculas(texto::Recortar(Cfg("NoReutilizarTicketAcceso")), "SI");
}

std::string LeerTicketAcceso(const std::string& Ruta) {
    std::ifstream f(Ruta, std::ios::binary);
    if (!f) {
        const int error = errno;
        // With EACCES or EPERM the operator gets the permission message. With any other error the
        // message carries the system's text.
        if (error == EACCES || error == EPERM) ErrorPermiso("leer", Ruta);
        ErrorArchivo("leer", Ruta, std::strerror(error));
    }
    std::string linea;
    // Only the first line is read. An empty file gives "" and is not an error, since getline then
    // sets failbit, not badbit.
    std::getline(f, linea, '\n');
    if (f.bad()) ErrorArchivo("leer", Ruta, "");
    if (const auto cr = linea.find('\r'); cr != std::string::npos) linea.erase(cr);
    return linea;
}

void GuardarTicketAcceso(const std::string& Ruta, const std::string& Documento) {
    const std::string contenido = Documento + texto::CRLF;
#ifndef _WIN32
    // The temporary name carries the process id, so two processes renewing at once never write the
    // same temporary file.
    const std::string temporal = Ruta + ".tmp" + std::to_string(::getpid());
    ::unlink(temporal.c_str());  // left over by a process that died half-way
    // With O_EXCL and O_NOFOLLOW the open fails if the name still exists or is a symbolic link.
    // The file is never opened through a link.
    const int fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0660);
    if (fd < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM) ErrorPermiso("escribir en la carpeta de", Ruta);
        ErrorArchivo("guardar", Ruta, std::strerror(error));
    }
    // The operators of the folder's group share the file, whatever this user's umask and group.
    struct stat carpeta {};
    // The file is given the folder's group; the result of fchown is discarded, so a failure leaves
    // the file's current group.
    if (::stat(fs::path(Ruta).parent_path().c_str(), &carpeta) == 0) (void)!::fchown(fd, static_cast<uid_t>(-1), carpeta.st_gid);
    ::fchmod(fd, 0660);
    std::size_t escrito = 0;
    int error = 0;
    // The loop finishes short writes and retries after EINTR. Any other error stops it.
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
    // A close error is counted only when no earlier error was recorded.
    if (::close(fd) != 0 && !error) error = errno;
    // rename replaces the old cache in one step, so readers see either the old line or the new
    // one.
    if (!error && ::rename(temporal.c_str(), Ruta.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temporal.c_str());
        if (error == EACCES || error == EPERM) ErrorPermiso("reemplazar", Ruta);
        ErrorArchivo("guardar", Ruta, std::strerror(error));
    }
#else
    // One temporary file per process: two workstations may renew the ticket at once.
    const std::string temporal = Ruta + ".tmp" + std::to_string(::GetCurrentProcessId());
    {
        // trunc empties a temporary file left by an earlier run of a process with the same id.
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
    // fs::rename replaces an existing cache. On failure the temporary file is removed and the old
    // cache stays.
    fs::rename(temporal, Ruta, ec);
    if (ec) {
        fs::remove(temporal, ec);
        ErrorArchivo("guardar", Ruta, ec.message());
    }
#endif
}

void EliminarTicketAcceso(const std::string& Ruta) {
    std::error_code ec;
    // Errors from remove are swallowed. A missing or non-regular path is left alone.
    if (EsArchivoComun(Ruta)) fs::remove(Ruta, ec);
}

// The lock file is the cache path plus ".lock", for example "<CUIT>_HOMO.xml.lock".
CerrojoTicket::CerrojoTicket(std::string RutaCache) : ruta_(std::move(RutaCache) + ".lock") {}

CerrojoTicket::~CerrojoTicket() {
#ifndef _WIN32
    // Closing the descriptor releases the flock.
    if (manejador_ >= 0) ::close(static_cast<int>(manejador_));  // releases the lock
#else
    if (manejador_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(manejador_));
#endif
}

bool CerrojoTicket::Tomar(std::chrono::milliseconds espera) {
    // The deadline is set once. The loop tries at least once even with a zero wait, then polls
    // every 50 ms.
    const auto limite = std::chrono::steady_clock::now() + espera;
#ifndef _WIN32
    if (manejador_ < 0) {
        // Kept between logins and shared like the cache; a lock needs no write access to it.
        int fd = ::open(ruta_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0660);
        if (fd >= 0) {
            struct stat st {}, carpeta {};
            // Only the owner may change the group and mode, so other users skip this step on a
            // file someone else created.
            if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()) {
                if (::stat(fs::path(ruta_).parent_path().c_str(), &carpeta) == 0)
                    (void)!::fchown(fd, static_cast<uid_t>(-1), carpeta.st_gid);
                ::fchmod(fd, 0660);
            }
        } else if (errno == EACCES || errno == EPERM) {
            fd = ::open(ruta_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            const int error = errno;
            if (error == EACCES || error == EPERM) ErrorPermiso("usar", ruta_);
            ErrorArchivo("bloquear", ruta_, std::strerror(error));
        }
        // The descriptor is kept, so a second Tomar on the same object reuses it.
        manejador_ = fd;
    }
    for (;;) {
        // The non-blocking attempt lets the wait stay bounded. An interruption by a signal is
        // treated like a busy lock and tried again.
        if (::flock(static_cast<int>(manejador_), LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) ErrorArchivo("bloquear", ruta_, std::strerror(errno));
        if (std::chrono::steady_clock::now() >= limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
#else
    if (manejador_ == -1) {
        // OPEN_ALWAYS creates the file when missing. The share flags let other processes open the
        // same file to contend for its lock.
        HANDLE h = ::CreateFileW(fs::path(ruta_).wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_ACCESS_DENIED) ErrorPermiso("usar", ruta_);
            ErrorArchivo("bloquear", ruta_, "");
        }
        manejador_ = reinterpret_cast<std::intptr_t>(h);
    }
    for (;;) {
        OVERLAPPED ov{};
        // An exclusive lock on byte 0, one byte long. Another holder makes the call fail with
        // ERROR_LOCK_VIOLATION, which is retried until the deadline.
        if (::LockFileEx(reinterpret_cast<HANDLE>(manejador_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                         1, 0, &ov))
            return true;
        if (const DWORD e = ::GetLastError(); e != ERROR_LOCK_VIOLATION && e != ERROR_IO_PENDING)
            ErrorArchivo("bloquear", ruta_, std::system_category().message(static_cast<int>(e)));
        if (std::chrono::steady_clock::now() >= limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
#endif
}

bool TicketRechazado(const ws::Componente& Componente) {
    pugi::xml_document doc;
    // An answer that does not parse counts as no rejection.
    if (!doc.load_string(Componente.XMLResponse().c_str())) return false;
    // AFIP's Errors/Err/Code, whatever the namespace prefixes.
    for (pugi::xpath_node n : doc.select_nodes("//*[local-name()='Err']/*[local-name()='Code']"))
        if (texto::Recortar(n.node().text().as_string()) == "600") return true;
    return false;
}

bool ObtenerTicketConsulta(ws::WSAA& wsaa, const AjustesFE& a, TicketAcceso& tk, std::string& Mensaje, Trampa& t,
                           const std::string& Rechazado) {
    // The rejected token goes to ws::OlvidarTicketRecordado before a new ticket is sought.
    if (!Rechazado.empty()) ws::OlvidarTicketRecordado(Rechazado);
    return ObtenerTicket(wsaa, a, "wsfe", tk, Mensaje, t, Rechazado, [&]() -> std::string {
        std::string pedido = wsaa.CreateTRA("wsfe", kDuracionTicket);
        std::string firmado = wsaa.SignTRA(pedido, a.RutaCertificado, a.RutaClavePrivada);
        // An empty signature returns "", so ObtenerTicket treats this as a failed login and reads
        // wsaa.Excepcion.
        if (firmado.empty()) return {};
        wsaa.Conectar("", a.UrlWsaa, "", "", "");
        return wsaa.LoginCMS(firmado);
    });
}

bool ObtenerTicketConstatacion(ws::WSAA& wsaa, const AjustesFE& a, TicketAcceso& tk, Trampa& t,
                               const std::string& Rechazado) {
    if (!Rechazado.empty()) ws::OlvidarTicketRecordado(Rechazado);
    std::string mensaje;
    const bool listo = ObtenerTicket(wsaa, a, "wscdc", tk, mensaje, t, Rechazado, [&] {
        // Autenticar returns the ticket document, or "" on failure, as ObtenerTicket expects.
        return wsaa.Autenticar("wscdc", a.RutaCertificado, a.RutaClavePrivada, a.UrlWsaa, kDuracionTicket);
    });
    if (t.Salio()) return false;
    if (!listo || !Listo(tk)) {
        // ObtenerTicket's message is shown, or else the component's exception. This also covers a
        // true result that left tk without token or sign.
        dialogos().MsgBox(mensaje.empty() ? wsaa.Excepcion() : mensaje, vbCritical, "Aviso");
        return false;
    }
    return true;
}

void DescartarTicketRechazado(const TicketAcceso& tk) {
    // The token is forgotten in this process even when it is empty or no cache file exists.
    ws::OlvidarTicketRecordado(tk.token);
    if (tk.token.empty() || !EsArchivoComun(tk.Ruta)) return;
    std::ifstream f(tk.Ruta, std::ios::binary);
    std::string linea;
    if (!f || !std::getline(f, linea, '\n')) return;
    f.close();
    if (const auto cr = linea.find('\r'); cr != std::string::npos) linea.erase(cr);
    // The file is deleted only when its first line contains this exact token element.
    // EliminarSiContiene checks the line once more just before deleting.
    if (linea.find("<token>" + tk.token + "</token>") != std::string::npos) EliminarSiContiene(tk.Ruta, linea);
}

std::function<bool(const std::string&)> RenovadorTicket(ws::WSAA& wsaa, const AjustesFE& ajustes, TicketAcceso& ticket,
                                                        bool& SinTicket, std::string& Mensaje, Trampa& t) {
    // Everything is captured by reference, so the caller must keep all six objects alive while the
    // function is in use.
    return [&wsaa, &ajustes, &ticket, &SinTicket, &Mensaje, &t](const std::string& rechazado) {
        std::string mensaje;
        if (ObtenerTicketConsulta(wsaa, ajustes, ticket, mensaje, t, rechazado)) return true;
        // When the trap was left, SinTicket and Mensaje stay as they were.
        if (!t.Salio()) {
            SinTicket = true;
            Mensaje = mensaje;
        }
        return false;
    };
}

void FijarTicket(ws::WSFEv1& fe, const TicketAcceso& tk) {
    fe.token(tk.token);
    fe.sign(tk.sign);
    fe.Cuit(tk.Cuit);
}

void LlamarConTicket(ws::Componente& servicio, TicketAcceso& Ticket, const std::function<void()>& llamar,
                     const std::function<bool(const std::string&)>& renovar,
                     const std::function<void(const TicketAcceso&)>& fijar, Trampa& t) {
    t.Paso(llamar);
    // Only an answer that AFIP's error 600 marks as a ticket rejection leads to a renewal.
    if (t.Salio() || !TicketRechazado(servicio)) return;
    // AFIP no longer accepts the ticket (it was revoked, or AFIP lost it): a new one, once.
    const std::string rechazado = Ticket.token;  // a copy: renewing rewrites Ticket
    // When renewal fails, the rejected answer stays in servicio for the caller.
    if (!renovar(rechazado) || t.Salio()) return;
    t.Paso([&] { fijar(Ticket); });
    // The second call is not checked again, so a second rejection is not renewed.
    t.Paso(llamar);
}

}  // namespace ixo::afip
