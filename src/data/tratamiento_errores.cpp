// Error treatment: the operator's question about a run-time error and the class's own error
// log, one line per question in the format the shared module's log uses too.
#include "common/dialogos.h"
#include "common/proceso.h"
#include "common/registro_errores.h"
#include "common/variant.h"
#include "data/db_dll.h"

namespace ixo {

std::string DB_Dll::RutaLogErrores() const {
    if (!gLogErr.empty()) return gLogErr;
    return proceso::CarpetaConBarra(proceso::CarpetaAplicacion().string()) + "VLERR.LOG";
}

int DB_Dll::TratamientoErrores(const DatosError& CodErr, int Botones, const std::string& Rutina) {
    if (CodErr.Numero == 0) return 0;
    const std::string mensaje = registro::MensajeDeError(CodErr);
    const std::string titulo = CodErr.Origen + registro::ParteRutina(Rutina) + " Aviso al operador!!! - 5 ";
    const int respuesta = dialogos().MsgBox(mensaje, Botones < 0 ? vbAbortRetryIgnore + vbCritical : Botones, titulo);
    // The log is secondary: a line that cannot be written is dropped.
    registro::AgregarLinea(RutaLogErrores(), registro::LineaLog(FechaHora::Ahora(), Rutina, mensaje, respuesta));
    return respuesta;
}

}  // namespace ixo
