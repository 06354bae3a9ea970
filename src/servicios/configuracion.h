#pragma once
// The configuration store: key/value rows of TA_CONFIGURACION read and written by group and key.
// Cfg/GrabaDfg work on the company database (DB(), table gTablaConfiguracion); CfgVL/GrabaCfgVL
// on the installation-wide statistics database (DBEstadisticas(), table TA_CONFIGURACION).
#include <string>

#include "common/variant.h"

namespace ixo {

// VALOR of the key, valoraux into ValorAux. A missing key reads as " " (one blank) with ValorAux
// "", a missing or blank "THEME" as "1"; no open connection on DB() gives "" without a query.
// Group "DATOS" matches the key in any group. Failures go to AvisoError ("Cfg"); Ignorar goes
// on, any other answer gives "".
std::string Cfg(const std::string& Clave, std::string& ValorAux, const std::string& Grupo = "DATOS");
// The same in group "DATOS", without the auxiliary value.
std::string Cfg(const std::string& Clave);

// Writes (adds, rewrites or, with Eliminar, deletes) the row of the key through an updatable
// recordset. The key is stored trimmed and in upper case; Recortar trims Valor and ValorAux;
// an empty ValorAux leaves valoraux as it was. Failing steps are skipped silently.
void GrabaDfg(const std::string& Clave, const Variant& Valor, const std::string& ValorAux = "",
              bool PoliticaNegocio = false, const std::string& Grupo = "DATOS", bool Recortar = true,
              bool Eliminar = false);

// VALOR of the key in the statistics database, whatever its group. Failures go to AvisoError
// ("CfgVL"): Reintentar repeats the step, Ignorar goes on, any other answer gives "".
std::string CfgVL(const std::string& Clave, std::string& ValorAux);
std::string CfgVL(const std::string& Clave);

// Writes the row of the key in the statistics database (found whatever its group; Grupo is only
// stored). valoraux, when given, is always stored trimmed.
void GrabaCfgVL(const std::string& Clave, const Variant& Valor, const std::string& ValorAux = "",
                bool PoliticaNegocio = false, const std::string& Grupo = "DATOS", bool Recortar = true);

}  // namespace ixo
