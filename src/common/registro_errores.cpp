/*
 * Builds one error-log line and appends it to a file. LineaLog trims the routine part and the
 * message and places them after a month-first timestamp, with PalabraRespuesta's word for the
 * operator's button code. AgregarLinea converts the line to Windows-1252 and appends it with CR
 * LF.
 */
#include "common/registro_errores.h"

#include <cstdio>
#include <fstream>

#include "common/texto.h"

namespace ixo::registro {

std::string MensajeDeError(const DatosError& e) {
    return "Ha ocurrido el Siguiente Error (" + std::to_string(e.Numero) + ") " + texto::Recortar(e.Descripcion);
}

std::string ParteRutina(const std::string& rutina) { return rutina.empty() ? std::string() : " - " + rutina; }

// Unknown codes give an empty word, so the line ends in "Respondió : ".
std::string PalabraRespuesta(int r) {
    switch (r) {
        case 4: return "Reintentar";
        case 5: return "Ignorar";
        case 3: return "Abortar";
        case 2: return "Cancelar";
        case 6: return "Sí";
        case 7: return "No";
        default: return "";
    }
}

std::string LineaLog(const FechaHora& f, const std::string& rutina, const std::string& mensaje, int respuesta) {
    char b[32];
    std::snprintf(b, sizeof b, "%02d-%02d-%04d %02d:%02d:%02d", f.mes, f.dia, f.anio, f.hora, f.minuto, f.segundo);
    // The trim removes ParteRutina's leading blank, giving "Rutina: - Cargar"; with no routine the
    // line reads "Rutina:  Mensaje".
    return std::string(b) + " Rutina: " + texto::Recortar(ParteRutina(rutina)) + " Mensaje " + texto::Recortar(mensaje) +
           " Respondió : " + PalabraRespuesta(respuesta);
}

bool AgregarLinea(const std::filesystem::path& archivo, const std::string& linea) {
    try {
        // Binary mode keeps the explicit "\r\n" from being widened on Windows, and app mode writes
        // each line at the end of the file.
        std::ofstream f(archivo, std::ios::binary | std::ios::app);
        if (!f) return false;
        f << texto::Utf8A1252(linea) << "\r\n";
        f.close();
        // close() flushes, so a write error that shows only at flush still sets fail().
        return !f.fail();
    } catch (...) {
        return false;
    }
}

}  // namespace ixo::registro
