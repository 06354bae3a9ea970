/*
 * Reads the look settings for the OS user and current database from "zi000ro.ini", maps a skin
 * number to its style file, decides per control whether its font and border change, and builds and
 * fills the main window's status bar. BarraEstadoNueva creates the panels whose keys
 * ArmarBarraEstado later finds through BarraEstado::Panel. ArmarBarraEstado runs each step under a
 * trap whose handler answers Continuar for every error. A failed step is skipped and the next one
 * still runs. The cash-register step may insert a row built by SentenciaCajaNueva.
 */
#include "app/arranque/apariencia.h"

#include <cmath>
#include <utility>
#include <filesystem>

#include "app/arranque/configuracion_sesion.h"
#include "common/archivo_ini.h"
#include "common/equipo.h"
#include "common/errores.h"
#include "common/generales.h"
#include "common/proceso.h"
#include "common/sesion.h"
#include "common/texto.h"
#include "data/db_dll.h"
#include "data/reescritura.h"

namespace ixo {

using texto::IgualesSinMayusculas;
using texto::Recortar;

namespace {
AccionTrampa SeguirSiempre(const DatosError&) { return AccionTrampa::Continuar; }

// Joins "Styles" and the file name with the platform's separator, e.g. "Styles/Vista.cjstyles"
// where the separator is a slash.
std::string EnEstilos(const std::string& archivo) {
    return std::string("Styles") + static_cast<char>(std::filesystem::path::preferred_separator) + archivo;
}
}  // namespace

Apariencia LeerApariencia() {
    Apariencia a;
    // The section prefix is the upper-case user, "_" and the upper-case database name; each key
    // name is appended to it.
    const std::string seccion =
        texto::Mayusculas(Equipo().NombreUsuario()) + "_" + texto::Mayusculas(DB().gDBName);
    const clsArchivoIni& ini = ArchivoIni();
    a.Fuente = Recortar(ini.LeerClave("zi000ro.ini", seccion + "Font", "Font", "Segoe UI"));
    a.Tamano = datos::ValorNumerico(Recortar(ini.LeerClave("zi000ro.ini", seccion + "FontSize", "FontSize", "9")));
    // A number beyond 16 bits cannot be a skin number: it falls to the last skin like any other.
    a.Estilo = 0;
    EnteroCorto(ini.LeerClave("zi000ro.ini", seccion + "Styles", "Styles", "4"), a.Estilo);
    return a;
}

ArchivoPiel PielDeEstilo(int estilo) {
    switch (estilo) {
        case 1: return {Piel::Vista, EnEstilos("Vista.cjstyles"), ""};
        case 2: return {Piel::Luna, EnEstilos("WinXP.Luna.cjstyles"), ""};
        case 3: return {Piel::Royale, EnEstilos("WinXP.Royale.cjstyles"), ""};
        case 4: return {Piel::ITunes, EnEstilos("iTunes"), "Normalitunes.ini"};
        default: return {Piel::Office2007, EnEstilos("Office2007.cjstyles"), ""};
    }
}

CambioControl DecidirControl(TipoControl tipo, const std::string& fuenteActual, double tamanoActual, bool Aplanar,
                             const Apariencia& a) {
    CambioControl c;
    switch (tipo) {
        case TipoControl::CommandButton: case TipoControl::Label: case TipoControl::TextBox:
        case TipoControl::CheckBox: case TipoControl::OptionButton: case TipoControl::ComboBox:
        case TipoControl::ListBox: case TipoControl::SSTab: case TipoControl::ListView:
        case TipoControl::MSFlexGrid:
            // Symbol glyphs and title-sized text keep their font.
            if (!IgualesSinMayusculas(fuenteActual, "Marlett") && !(tamanoActual > 12)) {
                c.CambiarFuente = true;
                c.Fuente = a.Fuente;
                // A size that is zero or negative becomes 0, which tells the view to leave the
                // control's size alone.
                c.Tamano = a.Tamano > 0 ? a.Tamano : 0;
            }
            break;
        default: break;
    }
    // Flattening does not depend on the font decision; kinds not named here get all three flags
    // false.
    if (Aplanar) {
        c.SinBorde = tipo == TipoControl::TextBox;
        c.Plano = tipo == TipoControl::ComboBox || tipo == TipoControl::CommandButton;
        c.Grafico = tipo == TipoControl::CommandButton;
    }
    return c;
}

bool SoloPiel(const std::string& nombreVentana) { return IgualesSinMayusculas(nombreVentana, "FRMMdi"); }

PanelEstado* BarraEstado::Panel(const std::string& key) {
    for (PanelEstado& p : Panels)
        if (!key.empty() && IgualesSinMayusculas(p.Key, key)) return &p;
    return nullptr;
}

BarraEstado BarraEstadoNueva() {
    BarraEstado b;
    const std::pair<const char*, double> paneles[] = {
        {"VERSION", 0.05}, {"SERVER", 0.15}, {"BASEDEDATOS", 0.15}, {"USUARIO", 0.15},
        {"CAJA", 0.10},    {"", 0.10},       {"MENSAJE", 0.30},
    };
    for (const auto& [key, porcion] : paneles) {
        PanelEstado p;
        p.Key = key;
        p.Porcion = porcion;
        // Only the panel with the empty key is marked to show the date.
        p.EsFecha = p.Key.empty();
        b.Panels.push_back(p);
    }
    return b;
}

std::string SentenciaCajaNueva(const std::string& caja) {
    const DB_Dll& db = DB();
    // For caja "3" the id is the trimmed text right-aligned to four characters ("   3") and the
    // description is "CAJA 3" built from the untrimmed text.
    return "INSERT INTO @Admin_V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES(" +
           db.SQLValue(Generales().AlinearDerecha(Recortar(caja), 4), "'").Texto() + "," +
           db.SQLValue("CAJA " + caja, "'").Texto() + ")";
}

void ArmarBarraEstado(BarraEstado& sb, const std::string& Mensaje) {
    Trampa t(SeguirSiempre);
    auto panel = [&](const char* key) -> PanelEstado& {
        PanelEstado* p = sb.Panel(key);
        // A missing panel raises 35601, which the trap absorbs, so only that step is skipped.
        if (!p) throw ErrorEjecucion(35601, "Elemento no encontrado");
        return *p;
    };
    t.Paso([&] { panel("MENSAJE").Text = Mensaje; });
    bool lleno = false;
    t.Paso([&] { lleno = !panel("SERVER").Text.empty(); });
    // A filled SERVER panel means the bar was built before, and later calls only replace the
    // message. If reading SERVER failed, the full build runs.
    if (lleno) return;

    t.Paso([&] {
        int ancho = 0;
        // The width must fit a short integer, or this step fails and the widths stay unset. For
        // example, width 1000 gives SERVER 150 and MENSAJE 300.
        if (!EnteroCorto(sb.Width, ancho)) throw ErrorEjecucion(6, "Desbordamiento");
        for (PanelEstado& p : sb.Panels) p.Width = ancho * p.Porcion;
    });
    DB_Dll& db = DB();
    t.Paso([&] {
        PanelEstado& p = panel("SERVER");
        p.Text = "Srv: " + db.gServidor;
        p.ToolTipText = p.Text;
    });
    t.Paso([&] {
        PanelEstado& p = panel("USUARIO");
        // The user who passed the login check wins; the connection's user is shown only while
        // gUsuarioActual is empty.
        p.Text = "Uid: " + (gUsuarioActual.empty() ? db.gUsuario : gUsuarioActual);
        p.ToolTipText = p.Text;
    });
    t.Paso([&] {
        PanelEstado& p = panel("BASEDEDATOS");
        p.Text = "Db: " + db.gDBName;
        p.ToolTipText = p.Text;
    });
    t.Paso([&] {
        // The default "1" is written to the shared gCaja, so later readers see it too.
        if (gCaja.empty()) gCaja = "1";
        const std::string d =
            db.DatosTabla("@Admin_V_TA_Cajas", gCaja, "Descripcion", "IdCajas", 8, "", true, true).Texto();
        // Creates the register only when its description in "@Admin_V_TA_Cajas" is blank; the next
        // step reads the description from "V_TA_Cajas".
        if (Recortar(d).empty()) db.EjecutaConsultaSQL(SentenciaCajaNueva(gCaja));
    });
    t.Paso([&] {
        panel("CAJA").Text =
            gCaja + " " + db.DatosTabla("V_TA_Cajas", gCaja, "Descripcion", "IdCajas", 8, "", true, true).Texto();
    });
    t.Paso([&] { panel("VERSION").Text = "V." + proceso::Version(); });
    // Repeats the tool tips so each matches its panel's final text after all earlier steps.
    t.Paso([&] {
        for (const char* k : {"SERVER", "USUARIO", "BASEDEDATOS", "CAJA"}) panel(k).ToolTipText = panel(k).Text;
    });
}

}  // namespace ixo
