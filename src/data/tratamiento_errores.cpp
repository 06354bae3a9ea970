// Error treatment: the operator's question about a run-time error and the class's own error
// log, one line per question, single-byte text with CR LF.
#include <cstdio>
#include <fstream>

#include "common/dialogos.h"
#include "common/proceso.h"
#include "common/texto.h"
#include "common/variant.h"
#include "data/db_dll.h"

namespace ixo {

namespace {

std::string PalabraDeRespuesta(int respuesta) {
    switch (respuesta) {
        case vbRetry: return "Reintentar";
        case vbIgnore: return "Ignorar";
        case vbAbort: return "Abortar";
        case vbCancel: return "Cancelar";
        case vbYes: return "Sí";
        case vbNo: return "No";
        default: return "";
    }
}

// Appends one line; the log is secondary, so any failure is dropped.
void AgregarLinea(const std::string& ruta, const std::string& linea) {
    try {
        std::ofstream f(ruta, std::ios::binary | std::ios::app);
        if (!f) return;
        const std::string bytes = texto::Utf8A1252(linea) + "\r\n";
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    } catch (...) {
    }
}

}  // namespace

std::string DB_Dll::RutaLogErrores() const {
    if (!gLogErr.empty()) return gLogErr;
    return proceso::CarpetaConBarra(proceso::CarpetaAplicacion().string()) + "VLERR.LOG";
}

int DB_Dll::TratamientoErrores(const DatosError& CodErr, int Botones, const std::string& Rutina) {
    if (CodErr.Numero == 0) return 0;
    const std::string mensaje =
        "Ha ocurrido el Siguiente Error (" + std::to_string(CodErr.Numero) + ") " + texto::Recortar(CodErr.Descripcion);
    const std::string parteRutina = Rutina.empty() ? std::string() : " - " + Rutina;
    const std::string titulo = CodErr.Origen + parteRutina + " Aviso al operador!!! - 5 ";
    const int respuesta = dialogos().MsgBox(mensaje, Botones < 0 ? vbAbortRetryIgnore + vbCritical : Botones, titulo);

    const FechaHora ahora = FechaHora::Ahora();
    char sello[80];
    std::snprintf(sello, sizeof sello, "%02d-%02d-%04d %02d:%02d:%02d", ahora.mes, ahora.dia, ahora.anio, ahora.hora,
                  ahora.minuto, ahora.segundo);
    AgregarLinea(RutaLogErrores(), std::string(sello) + " Rutina: " + texto::Recortar(parteRutina) + " Mensaje " +
                                       texto::Recortar(mensaje) + " Respondió : " + PalabraDeRespuesta(respuesta));
    return respuesta;
}

}  // namespace ixo
