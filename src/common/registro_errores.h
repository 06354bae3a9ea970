#pragma once
// The "VLERR.LOG" format shared by the two error reporters (the data-access class's and the
// shared module's): message text, routine part, answer words and the log line, written as
// Windows-1252 with CR LF, opened and closed per call, failures ignored.
#include <filesystem>
#include <string>

#include "common/errores.h"
#include "common/variant.h"

namespace ixo::registro {

// "Ha ocurrido el Siguiente Error (" + number + ") " + description trimmed.
std::string MensajeDeError(const DatosError& e);
// " - " + routine, or "" without a routine.
std::string ParteRutina(const std::string& rutina);
// The word written for an answer code ("Reintentar", "Ignorar", "Abortar", "Cancelar", "Sí", "No", "").
std::string PalabraRespuesta(int respuesta);
// "MM-DD-YYYY HH:MM:SS Rutina: <routine part trimmed> Mensaje <message trimmed> Respondió : <word>"
std::string LineaLog(const FechaHora& ahora, const std::string& rutina, const std::string& mensaje, int respuesta);
// Appends the line plus CR LF to the file in Windows-1252; returns false (and says nothing) on failure.
bool AgregarLinea(const std::filesystem::path& archivo, const std::string& linea);

}  // namespace ixo::registro
