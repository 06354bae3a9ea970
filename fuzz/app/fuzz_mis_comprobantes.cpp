// Any "Mis Comprobantes" export, read as either list: the reader never throws and always ends;
// every row it accepts has a YYYYMMDD date, a line after the header, UTF-8 names and digits-only
// document numbers, and can be turned into the voucher the recording books.
#include <cstdint>
#include <string>

#include "app/lotes/mis_comprobantes.h"
#include "comun.h"

using namespace ixo::lotes;
using ixo::fuzz::Exigir;

namespace {

bool SoloDigitos(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(ixo::fuzz::Texto(data, size));
    for (Lista lista : {Lista::Recibidos, Lista::Emitidos}) {
        const LecturaMisComprobantes l = LeerMisComprobantes(bytes, lista);
        if (!l.Valida) Exigir(!l.Mensaje.empty(), "archivo rechazado sin decir por qué", bytes);
        for (const auto& f : l.Filas) {
            Exigir(f.Linea >= 2, "fila antes del encabezado", bytes);
            Exigir(f.Fecha.size() == 8 && SoloDigitos(f.Fecha), "fecha que no es AAAAMMDD", f.Fecha);
            Exigir(SoloDigitos(f.NroDocEmisor) && SoloDigitos(f.NroDocReceptor), "documento con algo más que dígitos",
                   bytes);
            Exigir(ixo::fuzz::Utf8Valido(f.DenominacionEmisor) && ixo::fuzz::Utf8Valido(f.DenominacionReceptor),
                   "denominación que no es UTF-8", bytes);
            if (!TipoDeAfip(f.TipoAfip).Tc.empty()) (void)ComprobanteDeFila(f);
        }
        for (const auto& e : l.Errores) Exigir(e.Linea >= 1 && !e.Motivo.empty(), "línea errónea sin motivo", bytes);
    }
    return 0;
}
