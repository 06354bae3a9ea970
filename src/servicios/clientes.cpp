/*
 * Finds customer or supplier codes by document number and checks whether an account code exists,
 * both through statements on DB(). CodigoPorDocumento tries the document as typed, then without
 * separators, then rebuilt as a CUIT with each separator in turn, stopping at the first row found;
 * every try goes through BuscarDocumento. ExisteCliPro runs a chain of SELECTs into one recordset
 * under a single Trampa, so a failure at any step ends the chain and gives false.
 */
#include "servicios/clientes.h"

#include "common/aviso_error.h"
#include "common/errores.h"
#include "common/generales.h"
#include "servicios/sentencias.h"
#include "common/sesion.h"
#include "common/texto.h"

namespace ixo {

using texto::IgualesSinMayusculas;

namespace {

// The codes in the part's order: removed all at once, then tried one by one as CUIT separators.
constexpr const char* kSeparadores[] = {"-", "/", "\\", ".", " "};

// Reads Codigo from the row found and closes the recordset; with no match it returns false and
// leaves codigo as it was.
bool BuscarDocumento(const std::string& tabla, const std::string& documento, std::string& codigo) {
    db::Recordset rs;
    // The document goes as it is: the lookup writes it as a literal, quotes doubled.
    if (!DB().ExisteEnTabla(tabla, documento, "NUMERO_DOCUMENTO", &rs, 8, "", true)) return false;
    codigo = Generales().CampoATexto(rs.Fields("Codigo"));
    DB().CierraRecordset(rs);
    return true;
}

}  // namespace

std::string CodigoPorDocumento(std::string& Documento, bool EsCliente) {
    const std::string tabla = EsCliente ? "VT_CLIENTES" : "VT_PROVEEDORES";
    std::string codigo;
    if (BuscarDocumento(tabla, Documento, codigo)) return codigo;
    std::string limpio = Documento;
    // Each entry of kSeparadores is removed in turn, so "20-12345678-9" becomes "20123456789".
    for (const char* s : kSeparadores) limpio = Generales().QuitarCaracter(limpio, s);
    if (BuscarDocumento(tabla, limpio, codigo)) return codigo;
    // Only reached when both lookups failed: the caller's Documento becomes the trimmed bare
    // number even if every CUIT try below also fails.
    Documento = texto::Recortar(limpio);
    const std::size_t largo = texto::Largo(Documento);
    if (largo > 6) {
        for (const char* s : kSeparadores) {
            // Two leading characters, the middle from position 3, then the last character:
            // "20123456789" (11 long) with "-" gives "20-12345678-9".
            const std::string cuit = texto::Izquierda(Documento, 2) + s + texto::Medio(Documento, 3, largo - 3) + s +
                                     texto::Derecha(Documento, 1);
            if (BuscarDocumento(tabla, cuit, codigo)) return codigo;
        }
    }
    return "";
}

bool ExisteCliPro(const std::string& Tabla, std::string& Codigo, db::Recordset* Registro, bool SoloLectura,
                  std::int32_t Sucursal) {
    DB_Dll& base = DB();
    const std::string K = texto::Recortar(Codigo);
    const std::string k = DentroDeComillas(K);
    // Read-only lookups get a forward-only, read-only cursor; otherwise a dynamic, optimistic one,
    // so rows reached through Registro can be edited.
    const int cursor = SoloLectura ? db::adOpenForwardOnly : db::adOpenDynamic;
    const int bloqueo = SoloLectura ? db::adLockReadOnly : db::adLockOptimistic;
    db::Recordset propio;
    // Every statement opens into the caller's recordset, so it ends up holding the last one.
    db::Recordset& rs = Registro ? *Registro : propio;
    Trampa t([](const DatosError& e) { return AccionPorRespuesta(AvisoError(e, -1, "ExisteCliPro")); });
    auto abrir = [&](std::string sql) {
        t.Paso([&] { base.AbrirRecordset(sql, rs, nullptr, cursor, bloqueo); });
        bool fila = false;
        t.Paso([&] { fila = !rs.EOF(); });
        // A row counts only while the trap has not been left, so a failure after the open never
        // reads as found.
        return fila && !t.Salio();
    };

    bool encontrado = false;
    if (Sucursal >= 1) {
        encontrado = abrir("SELECT * FROM ma_cuentassuc  with(nolock)  WHERE CODIGO = '" + k + "' and SUCURSAL = " +
                           std::to_string(Sucursal));
    } else {
        std::string T = Tabla;
        // MA_CUENTASSUC without a branch is looked up in MA_CUENTAS, whatever the case of the
        // name.
        if (IgualesSinMayusculas(T, "MA_CUENTASSUC")) T = "MA_CUENTAS";
        encontrado = abrir("SELECT * FROM " + T + "  with (nolock)  WHERE CODIGO = '" + k + "'");
        // Fallback only for vt_clientes and a code longer than 3 whose first three characters
        // match those of gTituloClientes, ignoring case.
        if (!encontrado && !t.Salio() && IgualesSinMayusculas(T, "vt_clientes") && texto::Largo(K) > 3 &&
            IgualesSinMayusculas(texto::Izquierda(K, 3), texto::Izquierda(gTituloClientes, 3))) {
            if (abrir("SELECT * FROM MA_CUENTAS with(nolock)   WHERE CODIGO = '" + k + "'")) {
                bool sinError = false;
                t.Paso([&] {
                    // Only this statement's outcome counts, not an older failure left in the collection.
                    base.gCnn().GetErrors().Clear();
                    std::string marcar = "UPDATE MA_CUENTAS SET TIPOVISTA = 'CL' WHERE CODIGO = '" +
                                         DentroDeComillas(Codigo) + "' ";
                    base.EjecutaConsultaSQL(marcar);
                    sinError = base.gCnn().GetErrors().Empty();
                });
                // The customers table is asked again only when the UPDATE left no error; if it
                // still shows no row, the CODIGOOPCIONAL lookup below runs.
                if (sinError) encontrado = abrir("SELECT * FROM " + T + " with(nolock)   WHERE CODIGO = '" + k + "'");
            }
        }
        if (!encontrado && !t.Salio()) {
            encontrado = abrir("SELECT * FROM " + T + " with(nolock)   WHERE CODIGOOPCIONAL = '" + k + "'");
            if (encontrado) t.Paso([&] { Codigo = Generales().CampoATexto(rs.Fields("Codigo")); });
        }
    }
    if (t.Salio()) return false;
    // With a caller's Registro the recordset stays open for the caller to read and close.
    if (!Registro) base.CierraRecordset(propio);
    return encontrado;
}

}  // namespace ixo
