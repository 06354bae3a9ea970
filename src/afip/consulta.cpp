#include "afip/consulta.h"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <charconv>
#include <map>
#include <thread>
#include <tuple>
#include <fstream>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "afip/componentes.h"
#include "afip/configuracion_fe.h"
#include "afip/ticket.h"
#include "afip/ws/llamadas.h"
#include "common/aviso_error.h"
#include "common/dialogos.h"
#include "common/generales.h"
#include "common/proceso.h"
#include "common/texto.h"
#include "servicios/configuracion.h"

namespace ixo::afip {
namespace {

constexpr const char* kRutinaAviso = "Aviso al operador!!";
// While a run waits for an answer, pending window events run at least this often (ms).
constexpr int kEsperaMs = 15;

// A value taken "as it comes": an absent element cannot become text, as in the suite.
std::string TalCual(const Variant& v) {
    if (v.EsNull()) throw ErrorEjecucion(nro_error::UsoInvalidoDeNull, "Uso no válido de Null", "ConsultaIxo");
    return v.Texto();
}

// The first VAT rate: an absent value is the number 0.
std::string CeroSiFalta(const Variant& v) { return v.EsNull() ? std::string("0") : v.Texto(); }

// Appends to a file created owner-only; "" when written, else why not.
std::string Anexar(const std::filesystem::path& ruta, const std::string& texto) {
#ifndef _WIN32
    // Never through a link: in a shared folder another user could plant one to make us write
    // (tickets, requests) into a file of their choosing.
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
        ::close(fd);
        return "no es un archivo propio de este usuario";
    }
    // A file left readable by others by an older version is closed to them now.
    ::fchmod(fd, 0600);
    std::size_t escrito = 0;
    std::string error;
    while (escrito < texto.size()) {
        const ssize_t n = ::write(fd, texto.data() + escrito, texto.size() - escrito);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            break;
        }
        escrito += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
    return error;
#else
    std::ofstream f(ruta, std::ios::binary | std::ios::app);
    if (!f) return "no se pudo abrir";
    f << texto;
    f.flush();
    return f ? "" : "no se pudo escribir";
#endif
}

}  // namespace

// The check of steps 5 to 8: a failure the component reported is logged and ends the query
// with its text. True when the query ends (also when the operator left the trap).
bool CorridaConsulta::Reportado(const ws::WSFEv1& fe, Trampa& t, bool& HayError, std::string& MensajeError) {
    bool hay = false;
    t.Paso([&] { GuardarExcepcion(fe); });
    t.Paso([&] {
        const std::string excepcion = Generales().CampoATexto(Variant(fe.Excepcion()));
        if (!excepcion.empty()) {
            HayError = true;
            MensajeError = excepcion;
            hay = true;
        }
    });
    return hay || t.Salio();
}

std::filesystem::path RutaArchivoExcepcion() {
#ifdef _WIN32
    return "c:\\excepcion.txt";
#else
    return proceso::CarpetaAplicacion() / "excepcion.txt";
#endif
}

std::filesystem::path RutaArchivoExcepcionAlternativa() {
    // One file per user: the temporary folder is shared by every user of the computer.
#ifdef _WIN32
    const auto usuario = proceso::Entorno("USERNAME");
    return std::filesystem::path(CarpetaTemporalAviso()) /
           ("excepcion-" + (usuario && !usuario->empty() ? *usuario : std::string("usuario")) + ".txt");
#else
    return std::filesystem::path(CarpetaTemporalAviso()) / ("excepcion-" + std::to_string(::geteuid()) + ".txt");
#endif
}

void GuardarExcepcion(const ws::Componente& c) {
    if (c.Excepcion().empty()) return;
    const std::string crlf = texto::CRLF;
    // The ticket lets its holder act for the company for hours: it never goes into the log whole.
    const auto m = ws::EnmascararSecretos;
    const std::string texto =
        m(c.Excepcion()) + crlf + m(c.Traceback()) + crlf + m(c.XMLRequest()) + crlf + m(c.XMLResponse()) + crlf;
    // Ordinary users often may not write where the log belongs: the dump then goes to the
    // temporary folder rather than burying the service's failure under a file error.
    const std::string error = Anexar(RutaArchivoExcepcion(), texto);
    if (error.empty()) return;
    const std::string error2 = Anexar(RutaArchivoExcepcionAlternativa(), texto);
    if (error2.empty()) return;
    throw ErrorEjecucion(75,
                         "Error de acceso a la ruta o el archivo: no se pudo escribir \"" +
                             RutaArchivoExcepcion().string() + "\" (" + error + ") ni \"" +
                             RutaArchivoExcepcionAlternativa().string() + "\" (" + error2 + ")",
                         "ConsultaIxo");
}

int ConsultasSimultaneas() {
    const std::string v = texto::Recortar(Cfg("WSFE_CONSULTAS_SIMULTANEAS"));
    long long k = 0;
    const auto [fin, error] = std::from_chars(v.data(), v.data() + v.size(), k);
    if (v.empty() || error == std::errc::invalid_argument || fin != v.data() + v.size())
        return kSimultaneasPorDefecto;
    if (error == std::errc::result_out_of_range) return v[0] == '-' ? 1 : kSimultaneasMaximo;
    return static_cast<int>(std::clamp<long long>(k, 1, kSimultaneasMaximo));
}

struct CorridaConsulta::Estado {
    std::string unidad;
    bool enVuelo = true;  // false: each FECompConsultar waited for in turn (the single query)
    bool abierta = false;
    int simultaneas = 1;
    std::shared_ptr<ws::WSAA> wsaa;
    std::shared_ptr<ws::WSFEv1> fe;
    TicketAcceso ticket;
    AjustesFE ajustes;  // the run's settings, for a ticket renewed during it
    // The vouchers in flight, by type, point of sale and number: their call numbers.
    std::map<std::tuple<std::int16_t, std::int32_t, std::int32_t>, int> llamadas;

    void DescartarEnVuelo() {
        for (const auto& [clave, id] : llamadas) fe->DescartarLlamada(id);
        llamadas.clear();
    }

    // Step 7 in a run: the voucher's FECompConsultar, sent now unless it is in flight already,
    // with the following numbers put out while there is room, its answer waited for and taken
    // in. Calls of vouchers not wanted any more are dropped first.
    void Recibir(std::int16_t tipo, std::int32_t pv, std::int32_t numero, std::int32_t siguientes) {
        const std::int64_t ultimo =
            static_cast<std::int64_t>(numero) + std::clamp<std::int64_t>(siguientes, 0, simultaneas - 1);
        for (auto it = llamadas.begin(); it != llamadas.end();) {
            const auto& [t, p, n] = it->first;
            if (t != tipo || p != pv || n < numero || n > ultimo) {
                fe->DescartarLlamada(it->second);
                it = llamadas.erase(it);
            } else {
                ++it;
            }
        }
        auto enviar = [&](std::int32_t n) {
            if (llamadas.count({tipo, pv, n})) return true;
            const int id = fe->EnviarCompConsultar(tipo, pv, n);
            if (id) llamadas[{tipo, pv, n}] = id;
            return id != 0;
        };
        const std::tuple<std::int16_t, std::int32_t, std::int32_t> clave{tipo, pv, numero};
        for (;;) {
            if (!enviar(numero)) {
                // The request could not be made (no ticket, a wrong CUIT): the component says
                // why, as CompConsultar would have.
                if (!fe->Excepcion().empty()) return;
            } else {
                for (std::int64_t n = numero + 1; n <= ultimo; ++n)
                    if (!enviar(static_cast<std::int32_t>(n))) break;
                if (fe->LlamadaTerminada(llamadas[clave])) break;
            }
            dialogos().DoEvents();
            fe->Avanzar(kEsperaMs);
        }
        const int id = llamadas[clave];
        llamadas.erase(clave);
        fe->RecibirCompConsultar(id, tipo, pv, numero);
    }

    void Descartar() {
        if (fe)
            for (const auto& [clave, id] : llamadas) fe->DescartarLlamada(id);
        llamadas.clear();
    }
};

CorridaConsulta::CorridaConsulta(std::string UnidadNegocio) : e_(std::make_unique<Estado>()) {
    e_->unidad = std::move(UnidadNegocio);
}

CorridaConsulta::~CorridaConsulta() { e_->Descartar(); }

int CorridaConsulta::Simultaneas() const { return e_->simultaneas; }

std::optional<ResCpteElectronicoConsulta> ConsultarComprobanteElectronico(std::int16_t TipoCpte, std::int32_t PtoVta,
                                                                          std::int32_t Numero,
                                                                          const std::string& UnidadNegocio,
                                                                          bool& HayError, std::string& MensajeError) {
    // A run of one voucher, waited for: every step of the query, FEDummy included.
    CorridaConsulta c(UnidadNegocio);
    c.e_->enVuelo = false;
    return c.Consultar(TipoCpte, PtoVta, Numero, 0, HayError, MensajeError);
}

// Steps 1 to 6, once for a run. False when the query ends there (the flag and message set, or
// the operator left after a run-time error report).
bool CorridaConsulta::Abrir(Trampa& t, bool& HayError, std::string& MensajeError) {
    auto fallar = [&](const std::string& mensaje) {
        HayError = true;
        MensajeError = mensaje;
    };
    Estado& e = *e_;
    std::shared_ptr<ws::WSAA>& wsaa = e.wsaa;
    std::shared_ptr<ws::WSFEv1>& fe = e.fe;
    auto reportado = [&] { return Reportado(*fe, t, HayError, MensajeError); };

    // 1. The components.
    t.Paso([&] { wsaa = ObtenerWSAA(); });
    if (t.Salio()) return false;
    if (!wsaa) {
        fallar(kSinWSAA);
        return false;
    }
    t.Paso([&] { fe = ObtenerWSFEv1(); });
    if (t.Salio()) return false;
    if (!fe) {
        fallar(kSinWSFEv1);
        return false;
    }

    // 2. Settings, and the run's vouchers in flight.
    AjustesFE ajustes;
    std::string mensaje;
    if (!ResolverAjustesFE(UsoAjustes::Consulta, e.unidad, ajustes, mensaje, &t, true)) {
        if (!t.Salio()) fallar(mensaje);
        return false;
    }
    e.ajustes = ajustes;
    if (e.enVuelo) t.Paso([&] { e.simultaneas = ConsultasSimultaneas(); });
    if (t.Salio()) return false;

    // 3. Access ticket.
    TicketAcceso& ticket = e.ticket;
    if (!ObtenerTicketConsulta(*wsaa, ajustes, ticket, mensaje, t)) {
        if (!t.Salio()) fallar(mensaje);
        return false;
    }

    // 4 and 5. Connect to the invoicing service (the kept connection when the address is the same).
    dialogos().DoEvents();
    t.Paso([&] {
        fe->token(ticket.token);
        fe->sign(ticket.sign);
        fe->Cuit(ticket.Cuit);
        fe->LanzarExcepciones(false);
    });
    t.Paso([&] { fe->Conectar("", ajustes.UrlWsfe, "", "", ""); });
    if (t.Salio() || reportado()) return false;

    // 6. The service's health.
    dialogos().DoEvents();
    t.Paso([&] { fe->Dummy(); });
    if (t.Salio() || reportado()) return false;
    if (e.enVuelo) t.Paso([&] { fe->Simultaneas(e.simultaneas); });
    if (t.Salio()) return false;
    e.abierta = true;
    return true;
}

std::optional<ResCpteElectronicoConsulta> CorridaConsulta::Consultar(std::int16_t TipoCpte, std::int32_t PtoVta,
                                                                     std::int32_t Numero, std::int32_t Siguientes,
                                                                     bool& HayError, std::string& MensajeError) {
    // A run-time failure keeps the cached ticket: only a ticket shown to be bad is dropped (an
    // unreadable cache file, where it is read; AFIP rejecting the ticket, below).
    Trampa t([](const DatosError& e) { return AccionPorRespuesta(AvisoError(e, -1, kRutinaAviso)); });
    if (!e_->abierta && !Abrir(t, HayError, MensajeError)) return std::nullopt;
    Estado& e = *e_;
    std::shared_ptr<ws::WSFEv1>& fe = e.fe;
    const TicketAcceso& ticket = e.ticket;
    const clsGenerales& g = Generales();
    auto reportado = [&] { return Reportado(*fe, t, HayError, MensajeError); };

    // 7. The voucher. A failure the component reports here (a rejected ticket, a fault, a
    // time-out) is checked like the two before: read as "not held" it would silently drop the
    // voucher from the list, and analysing the answer again would replace the component's
    // account of the failure with a poorer one.
    // A ticket AFIP rejects is renewed once and the voucher asked for again. Calls in flight went
    // out with the rejected ticket: they are dropped, and go out again with the new one.
    bool sinTicket = false;
    std::string mensajeTicket;
    LlamarConTicket(
        *fe, e.ticket,
        [&] {
            if (e.enVuelo) e.Recibir(TipoCpte, PtoVta, Numero, Siguientes);
            else fe->CompConsultar(TipoCpte, PtoVta, Numero);
        },
        RenovadorTicket(*e.wsaa, e.ajustes, e.ticket, sinTicket, mensajeTicket, t),
        [&](const TicketAcceso& tk) {
            e.DescartarEnVuelo();
            FijarTicket(*fe, tk);
        },
        t);
    if (t.Salio()) return std::nullopt;
    if (sinTicket) {
        HayError = true;
        MensajeError = mensajeTicket;
        return std::nullopt;
    }
    // A transient failure of a call in flight (HTTP 5xx, a dropped connection, a time-out) is
    // tried again as a lone call, which goes on with the same count of retries, waits and
    // progress notices as any read-only call.
    if (e.enVuelo && !fe->Excepcion().empty() && fe->UltimaFallaTransitoria()) {
        const ws::PoliticaReintentos politica = ws::PoliticaReintentosVigente();
        if (politica.maximo > 0) {
            ws::AvisarReintento(1, politica.maximo);
            std::this_thread::sleep_for(politica.primeraEspera);
            fe->ContinuarReintentos(1);
            t.Paso([&] { fe->CompConsultar(TipoCpte, PtoVta, Numero); });
            if (t.Salio()) return std::nullopt;
        }
    }
    auto ticketRechazado = [&] {
        t.Paso([&] {
            if (TicketRechazado(*fe)) DescartarTicketRechazado(ticket);
        });
    };
    if (!fe->Excepcion().empty()) {
        ticketRechazado();
        reportado();
        return std::nullopt;
    }

    // 8. An answer that does not analyse: AFIP does not hold the voucher (Excepcion empty:
    // nothing, no message), or a failure.
    bool analizado = false;
    t.Paso([&] { analizado = fe->AnalizarXml("XmlResponse"); });
    if (t.Salio()) return std::nullopt;
    if (!analizado) {
        if (!fe->Excepcion().empty()) {
            ticketRechazado();
            reportado();
        }
        return std::nullopt;
    }

    // 9. The record.
    ResCpteElectronicoConsulta r;
    auto campo = [&](std::string& destino, const std::function<std::string()>& valor) {
        t.Paso([&] { destino = valor(); });
    };
    auto tag = [&](auto... ruta) { return fe->ObtenerTagXml(ruta...); };
    campo(r.Cae, [&] { return TalCual(tag("CodAutorizacion")); });
    campo(r.fecha, [&] { return TalCual(tag("CbteFch")); });
    campo(r.Moneda, [&] { return TalCual(tag("MonId")); });
    campo(r.Cotizacion, [&] { return TalCual(tag("MonCotiz")); });
    campo(r.DocTipo, [&] { return TalCual(tag("DocTipo")); });
    campo(r.DocNro, [&] { return TalCual(tag("DocNro")); });
    campo(r.iva1_alic, [&] { return CeroSiFalta(tag("Iva", "AlicIva", 0, "Id")); });
    campo(r.iva1_importe, [&] { return CeroSiFalta(tag("Iva", "AlicIva", 0, "Importe")); });
    campo(r.iva2_alic, [&] { return g.CampoATexto(tag("Iva", "AlicIva", 1, "Id")); });
    campo(r.iva2_importe, [&] { return g.CampoATexto(tag("Iva", "AlicIva", 1, "Importe")); });
    campo(r.tributo1, [&] { return g.CampoATexto(tag("Tributos", "Tributo", 0, "Desc")); });
    campo(r.tributo1_importe, [&] { return g.CampoATexto(tag("Tributos", "Tributo", 0, "Importe")); });
    campo(r.tributo2, [&] { return g.CampoATexto(tag("Tributos", "Tributo", 1, "Desc")); });
    campo(r.tributo2_importe, [&] { return g.CampoATexto(tag("Tributos", "Tributo", 1, "Importe")); });
    campo(r.tributo3, [&] { return g.CampoATexto(tag("Tributos", "Tributo", 2, "Desc")); });
    campo(r.tributo3_importe, [&] { return g.CampoATexto(tag("Tributos", "Tributo", 2, "Importe")); });
    campo(r.iva, [&] { return TalCual(tag("ImpIVA")); });
    campo(r.total, [&] { return TalCual(tag("ImpTotal")); });
    campo(r.vencimiento, [&] { return TalCual(tag("FchVto")); });
    campo(r.tributos, [&] { return TalCual(tag("ImpTrib")); });
    campo(r.neto, [&] { return TalCual(tag("ImpNeto")); });
    campo(r.exento, [&] { return TalCual(tag("ImpOpEx")); });
    campo(r.CpteDesde, [&] { return TalCual(tag("CbteDesde")); });
    campo(r.PtoVta, [&] { return std::to_string(PtoVta); });
    campo(r.CpteTipo, [&] { return TalCual(tag("CbteTipo")); });
    campo(r.concepto, [&] { return TalCual(tag("Concepto")); });
    // The whole voucher: elements a service may leave out read as empty.
    auto Opcional = [&](const Variant& v) { return g.CampoATexto(v); };
    campo(r.ImpTotConc, [&] { return Opcional(tag("ImpTotConc")); });
    campo(r.Resultado, [&] { return Opcional(tag("Resultado")); });
    campo(r.EmisionTipo, [&] { return Opcional(tag("EmisionTipo")); });
    t.Paso([&] {
        for (int i = 0; !tag("Iva", "AlicIva", i, "Id").EsNull(); ++i)
            r.Alicuotas.push_back({Opcional(tag("Iva", "AlicIva", i, "Id")), Opcional(tag("Iva", "AlicIva", i, "BaseImp")),
                                   Opcional(tag("Iva", "AlicIva", i, "Importe"))});
    });
    t.Paso([&] {
        for (int i = 0; !tag("Tributos", "Tributo", i, "Id").EsNull(); ++i)
            r.Tributos.push_back({Opcional(tag("Tributos", "Tributo", i, "Id")), Opcional(tag("Tributos", "Tributo", i, "Desc")),
                                  Opcional(tag("Tributos", "Tributo", i, "BaseImp")),
                                  Opcional(tag("Tributos", "Tributo", i, "Alic")),
                                  Opcional(tag("Tributos", "Tributo", i, "Importe"))});
    });
    if (t.Salio()) return std::nullopt;
    return r;
}

}  // namespace ixo::afip
