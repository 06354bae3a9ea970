#pragma once
// The audit trail: the suite's action log V_MV_CPTEACCIONES (one row per failed login try) and
// the access log Control_Acceso (one row per run, written once the user is known).
#include <string>

#include "common/variant.h"

namespace ixo {

// One row of V_MV_CPTEACCIONES on DB(). Tipo_accion is 'ER' with EsError, else 'A' with Alta,
// else 'M' with Modificacion, else 'B'. An empty IdComplemento becomes "0" (in the caller's
// variable too). Quotes in texts are doubled. Failing steps are skipped; nothing is shown
// beyond what the data-access layer shows.
void GrabaAccion(const std::string& TC, const std::string& IdComprobante, std::string& IdComplemento, bool Alta,
                 bool Modificacion, const std::string& TextoAccion, const std::string& Cuenta, bool EsError);

// The INSERT that GrabaAccion runs, with the server time and computer given.
std::string SentenciaAccion(const std::string& TC, const std::string& IdComprobante, const std::string& IdComplemento,
                            bool Alta, bool Modificacion, const std::string& TextoAccion, const std::string& Cuenta,
                            bool EsError, const FechaHora& fechaServidor, const std::string& equipo);

// The Control_Acceso row through the transaction runner (messages shown, nothing kept quiet):
// computer, user, form and task trimmed and in upper case, Ingreso "dd/mm/yy hh:mm", and the
// user unchanged. Values lose their apostrophes; "NULL" in any case is written as Null.
void GrabarControlAcceso(const std::string& Maquina, const std::string& Usuario, const std::string& Formulario,
                         const std::string& Tarea, const FechaHora& Ingreso);

}  // namespace ixo
