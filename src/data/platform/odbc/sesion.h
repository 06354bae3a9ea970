#pragma once
// What every ODBC connection is told as soon as it is open, before its first statement: the
// isolation level its Connection holds and, on SQL Server, that dates are read day first. The
// provider runs this at every open, so a reconnection gets the same session as the first open.
#include <cstdint>
#include <string>

#include "data/platform/odbc/dialect.h"

namespace ixo::db::odbc {

// The connection handle as the set-up uses it (the provider's own, or a recorder in tests).
class CanalSesion {
public:
    virtual ~CanalSesion() = default;
    // SQLSetConnectAttr with an integer value; false when the driver refused it.
    virtual bool Atributo(int atributo, std::intptr_t valor) = 0;
    // Runs one statement; throws FalloProveedor with the driver's diagnostics when it fails.
    virtual void Ejecutar(const std::string& sql) = 0;
};

// The SQL_TXN_* value of an IsolationLevelEnum level; 0 for adXactUnspecified and levels ODBC
// has no name for.
std::intptr_t AislamientoOdbc(int nivel);

// SQL_ATTR_TXN_ISOLATION for `nivel`, when it names one. A driver that cannot give it (Oracle
// has no read uncommitted, and its readers never wait on writers anyway) keeps its own level.
void AplicarAislamiento(int nivel, CanalSesion& c);

// The whole set-up of a new connection to a DBMS of dialect `d`: the isolation level, then on
// SQL Server "SET DATEFORMAT dmy". The suite writes dates as 'DD/MM/YYYY' texts; a login whose
// language reads the month first would refuse days 13 to 31 and store 03/04 as 4 March. A
// server that refuses the setting fails the open: a session that would swap day and month must
// not be used.
void PrepararSesion(Dialecto d, int nivel, CanalSesion& c);

}  // namespace ixo::db::odbc
