/*
 * Writes dates in fixed day/month/year formats and fetches the database server's current date.
 * FormatearFecha scans the format left to right, putting a two- or four-digit field in place of
 * each code and copying every other character. FechaServidor asks DB() for getDate() and
 * normalises the value through FechaDeServidor, which writes it with seconds and parses it back;
 * with no row it falls back to FechaSinServidor.
 */
#include "servicios/fechas.h"

#include <cstdio>

#include "common/errores.h"
#include "servicios/configuracion.h"
#include "common/sesion.h"
#include "data/db_dll.h"

namespace ixo {

std::string FormatoFechaHora() { return "dd/mm/yy hh:mm"; }
std::string FormatoFecha() { return "dd/mm/yy"; }
std::string FormatoHora() { return "hh:mm"; }

std::string FormatearFecha(const FechaHora& f, const std::string& formato) {
    auto dos = [](int n) {
        char b[8];
        // Always two digits: 1987 gives 87, 5 gives 05, and the double modulo keeps a negative
        // value in 00-99, so -1 gives 99.
        std::snprintf(b, sizeof b, "%02d", ((n % 100) + 100) % 100);
        return std::string(b);
    };
    auto codigo = [&](std::size_t i, const char* c) {
        for (std::size_t k = 0; c[k]; ++k)
            if (i + k >= formato.size() || (formato[i + k] | 0x20) != c[k]) return false;
        return true;
    };
    std::string r;
    bool trasHora = false;  // "mm" right after "hh" is minutes
    for (std::size_t i = 0; i < formato.size();) {
        // yyyy is tried before yy, so four y's give the full year rather than two short years.
        if (codigo(i, "yyyy")) {
            char b[8];
            std::snprintf(b, sizeof b, "%04d", f.anio);
            r += b;
            i += 4;
            trasHora = false;
        } else if (codigo(i, "yy")) {
            r += dos(f.anio);
            i += 2;
            trasHora = false;
        } else if (codigo(i, "dd")) {
            r += dos(f.dia);
            i += 2;
            trasHora = false;
        } else if (codigo(i, "hh")) {
            r += dos(f.hora);
            i += 2;
            trasHora = true;
        } else if (codigo(i, "mm")) {
            // Example: "hh:mm" with hour 14 and minute 7 gives "14:07", while in "dd/mm" the same
            // code gives the month; the ":" between them is copied by the last branch, which
            // leaves trasHora set.
            r += dos(trasHora ? f.minuto : f.mes);
            i += 2;
            trasHora = false;
        } else if (codigo(i, "nn")) {
            r += dos(f.minuto);
            i += 2;
        } else if (codigo(i, "ss")) {
            r += dos(f.segundo);
            i += 2;
            trasHora = false;
        } else {
            r += formato[i++];
        }
    }
    return r;
}

std::optional<FechaHora> FechaDeServidor(const Variant& valor) {
    if (const FechaHora* f = valor.SiFecha()) {
        if (!f->Valida()) return std::nullopt;
        return FechaHora::Parse(FormatearFecha(*f, "dd/mm/yyyy hh:mm:ss"));
    }
    if (const std::string* s = valor.SiTexto()) return FechaHora::Parse(*s);
    return std::nullopt;
}

FechaHora FechaSinServidor() {
    if (gUtilizarFechaDia)
        if (auto f = FechaHora::Parse(Cfg("FECHAOPERHASTA"))) return *f;
    return FechaHora::Ahora();
}

FechaHora FechaServidor() {
    Trampa t([](const DatosError&) { return AccionTrampa::Continuar; });
    DB_Dll& base = DB();
    db::Recordset rs;
    std::optional<FechaHora> r;
    t.Paso([&] { base.AbrirRecordset("select  getDate() as fecha", rs, nullptr, db::adOpenForwardOnly, db::adLockReadOnly); });
    bool hayFila = false;
    t.Paso([&] { hayFila = !rs.EOF(); });
    if (hayFila) t.Paso([&] { r = FechaDeServidor(rs.Fields("fecha").Value()); });
    else r = FechaSinServidor();
    t.Paso([&] { base.CierraRecordset(rs); });
    // A row whose value is no date: the workstation's clock rather than a zero date.
    return r ? *r : FechaHora::Ahora();
}

}  // namespace ixo
