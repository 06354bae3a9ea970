/*
 * Applies session settings on a channel. The ADO isolation level is mapped to the ODBC
 * transaction-isolation attribute, and SQL Server sessions are also set to parse dates as
 * day-month-year.
 */
#include "data/platform/odbc/sesion.h"

#ifdef _WIN32
#include <windows.h>  // before sql.h, which needs its types there
#endif
#include <sql.h>
#include <sqlext.h>

#include "data/platform/connection.h"

namespace ixo::db::odbc {

std::intptr_t AislamientoOdbc(int nivel) {
    switch (nivel) {
        case adXactReadUncommitted: return SQL_TXN_READ_UNCOMMITTED;
        case adXactReadCommitted: return SQL_TXN_READ_COMMITTED;
        case adXactRepeatableRead: return SQL_TXN_REPEATABLE_READ;
        case adXactSerializable: return SQL_TXN_SERIALIZABLE;
        // Unknown levels map to 0, which AplicarAislamiento skips, leaving the isolation
        // unchanged.
        default: return 0;
    }
}

void AplicarAislamiento(int nivel, CanalSesion& c) {
    if (const std::intptr_t v = AislamientoOdbc(nivel)) c.Atributo(SQL_ATTR_TXN_ISOLATION, v);
}

void PrepararSesion(Dialecto d, int nivel, CanalSesion& c) {
    AplicarAislamiento(nivel, c);
    if (d == Dialecto::SqlServer) c.Ejecutar("SET DATEFORMAT dmy");
}

}  // namespace ixo::db::odbc
