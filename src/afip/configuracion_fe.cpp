/*
 * Settles the electronic-invoicing settings from configuration keys and, for a query with a
 * business unit, from that unit's row, then checks that the three signing files exist. Each step
 * that can throw goes through Paso, which runs it under the caller's Trampa when there is one and
 * otherwise lets its error propagate. Salio is checked after each group of steps, so a trap that
 * was left ends the call with Mensaje untouched. The recordset opened in step 2 stays open through
 * step 4, where the unit's file paths are read from it.
 */
#include "afip/configuracion_fe.h"

#include "common/archivos.h"
#include "common/dialogos.h"
#include "common/generales.h"
#include "common/proceso.h"
#include "servicios/configuracion.h"
#include "common/texto.h"
#include "data/db_dll.h"

namespace ixo::afip {
namespace {

using texto::Recortar;

// One step of the procedure: under the caller's trap when there is one.
bool Paso(Trampa* t, const std::function<void()>& f) {
    // With a trap, its answer says whether the step ran; without one, an exception from f leaves
    // this function, so true only means f returned.
    if (t) return t->Paso(f);
    f();
    return true;
}

bool Salio(const Trampa* t) { return t && t->Salio(); }

std::string CarpetaPrograma() { return proceso::CarpetaConBarra(proceso::CarpetaAplicacion().string()); }

}  // namespace

bool ResolverAjustesFE(UsoAjustes uso, const std::string& UnidadNegocio, AjustesFE& a, std::string& Mensaje,
                       Trampa* t, bool cederEventos) {
    const bool consulta = uso == UsoAjustes::Consulta;
    const clsGenerales& g = Generales();
    // Reset first, so a field never set before an early return is empty, not left from the
    // caller's earlier use.
    a = AjustesFE{};

    // 1. Addresses.
    Paso(t, [&] { a.UrlWsaa = Recortar(Cfg("WSAA_URL")); });
    if (consulta) Paso(t, [&] { a.UrlWsfe = Recortar(Cfg("WSFE_URL")); });
    if (Salio(t)) return false;
    // Salio is checked first because a left trap may leave the addresses empty, and then no
    // message must be set. Verification needs only WSAA_URL; a query also needs WSFE_URL.
    if (a.UrlWsaa.empty() || (consulta && a.UrlWsfe.empty())) {
        Mensaje = kSinModoOperacion;
        return false;
    }
    if (cederEventos) dialogos().DoEvents();

    // 2. Business unit: its own CUIT and files when it issues electronic vouchers.
    db::Recordset rs;
    bool unidadFE = false;
    if (consulta && !Recortar(UnidadNegocio).empty()) {
        // The code goes into the statement as a literal: its apostrophes are doubled.
        const std::string codigo = texto::Reemplazar(Recortar(UnidadNegocio), "'", "''");
        Paso(t, [&] {
            DB().AbrirRecordset("SELECT * FROM V_TA_UNIDADNEGOCIO WHERE LTRIM(Codigo)='" + codigo + "'", rs);
        });
        bool hayFila = false;
        // hayFila is true only when the open succeeded and found a row; otherwise the
        // configuration's CUIT and files are used.
        Paso(t, [&] { hayFila = rs.State() == db::adStateOpen && !rs.EOF(); });
        if (hayFila) {
            Paso(t, [&] {
                const std::string usa = Recortar(g.CampoATexto(rs.Fields("usaixo")));
                // Only "1" or "true" count; any other value, such as "0" or "S", keeps the
                // configuration's data.
                unidadFE = usa == "1" || texto::IgualesSinMayusculas(usa, "true");
            });
            if (unidadFE)
                Paso(t, [&] {
                    const std::string cuit = Recortar(g.CampoATexto(rs.Fields("Cuit")));
                    // "20-12345678-9" becomes "20123456789"; an empty unit CUIT leaves a.Cuit
                    // empty, so step 3 supplies it.
                    if (!cuit.empty()) a.Cuit = texto::Reemplazar(cuit, "-", "");
                });
        }
    }

    // 3. CUIT from the configuration.
    if (Recortar(a.Cuit).empty()) Paso(t, [&] { a.Cuit = Recortar(Cfg("WSFE_CUIT")); });
    // Reached only when both the unit and WSFE_CUIT gave nothing.
    if (Recortar(a.Cuit).empty()) Paso(t, [&] { a.Cuit = Recortar(Cfg("CUIT")); });

    // 4. Certificate and private key.
    if (unidadFE) {
        Paso(t, [&] { a.RutaCertificado = Recortar(g.CampoATexto(rs.Fields("RUTA_CRT"))); });
        Paso(t, [&] { a.RutaClavePrivada = Recortar(g.CampoATexto(rs.Fields("RUTA_KEY"))); });
    } else {
        Paso(t, [&] { a.RutaCertificado = Recortar(Cfg("RUTA_CRT")); });
        Paso(t, [&] { a.RutaClavePrivada = Recortar(Cfg("RUTA_ARCHIVOPRIVADA")); });
    }
    // Closed only here, after step 4 read RUTA_CRT and RUTA_KEY from the same row.
    if (rs.State() != db::adStateClosed) Paso(t, [&] { DB().CierraRecordset(rs); });
    if (Salio(t)) return false;

    // 5 and 6. Mode and the authority's certificate.
    Paso(t, [&] {
        a.Modo = kModoProduccion;
        a.RutaAutoridad = Recortar(Cfg("rutaCertificadoAutCertificanteFE"));
        if (a.RutaAutoridad.empty()) a.RutaAutoridad = CarpetaPrograma() + "afip_ca_info.crt";
    });
    // Test mode replaces both the mode and any configured authority certificate: the test
    // certificate always comes from the program folder.
    if (texto::Contiene(a.UrlWsaa, "homo", true)) {
        a.Modo = kModoHomologacion;
        a.RutaAutoridad = CarpetaPrograma() + "afip_ca_info_homo.crt";
    }
    if (Salio(t)) return false;
    if (cederEventos) dialogos().DoEvents();

    // 7. The files must open, in this order.
    if (!ExisteArchivo(a.RutaCertificado)) {
        Mensaje = std::string(kRutaCertificadoIncorrecta) + texto::CRLF + a.RutaCertificado;
        return false;
    }
    if (!ExisteArchivo(a.RutaClavePrivada)) {
        Mensaje = std::string(kRutaClaveIncorrecta) + texto::CRLF + a.RutaClavePrivada;
        return false;
    }
    if (!ExisteArchivo(a.RutaAutoridad)) {
        Mensaje = kRutaAutoridadIncorrecta;
        return false;
    }
    return true;
}

}  // namespace ixo::afip
