#include "common/aviso_error.h"

#include <fstream>

#include "common/dialogos.h"
#include "common/equipo.h"
#include "common/generales.h"
#include "common/proceso.h"
#include "common/registro_errores.h"
#include "common/texto.h"

namespace ixo {

std::string CarpetaTemporalAviso() {
    std::string carpeta;
    // As the suite does it: a non-empty "temp" sends the log to the folder of "tmp".
    if (auto temp = proceso::Entorno("temp"); temp && !temp->empty()) carpeta = proceso::Entorno("tmp").value_or("");
    carpeta = texto::Recortar(carpeta);
    if (carpeta.empty()) carpeta = Equipo().CarpetaTemporal();
    return proceso::CarpetaConBarra(carpeta);
}

int AvisoError(const DatosError& Error, int Botones, const std::string& Rutina) {
    std::filesystem::path archivo;
    try {
        archivo = std::filesystem::path(CarpetaTemporalAviso()) / "VLERR.LOG";
        // Opened for appending at every call, even when nothing is written.
        std::ofstream(archivo, std::ios::binary | std::ios::app);
    } catch (...) {
    }
    const std::string mensaje = registro::MensajeDeError(Error);
    const std::string titulo = Error.Origen + registro::ParteRutina(Rutina) + " Aviso al operador!!! - 2 ";
    const int botones = Botones >= 0 ? Botones : vbAbortRetryIgnore + vbCritical;
    if (Error.Numero == 0) return 0;
    const int respuesta = dialogos().MsgBox(mensaje, botones, titulo);
    if (!archivo.empty()) registro::AgregarLinea(archivo, registro::LineaLog(FechaHora::Ahora(), Rutina, mensaje, respuesta));
    return respuesta;
}

}  // namespace ixo
