#include "data/platform/odbc/errors.h"

#ifdef _WIN32
#include <windows.h>  // before sql.h, which needs its types there
#endif
#include <sql.h>
#include <sqlext.h>

#include "data/platform/sqlite/errors.h"

namespace ixo::db::odbc {

DbError MapearDiagnostico(const std::string& estado, int nativo, const std::string& mensaje) {
    DbError e;
    e.SQLState = estado;
    e.NativeError = nativo;
    e.Description = mensaje;
    e.Source = kOrigen;
    auto clase = estado.substr(0, 2);
    if (estado == "08S01" || estado == "08003" || estado == "08007" || estado == "08001" || estado == "08004") {
        // The link is gone (or could not be made): the connection must be opened again.
        e.Number = hr::Unspecified;
        e.NativeError = nativo::RedCaida;
    } else if (estado == "HYT00" || estado == "HYT01") {
        // The query time-out ran out (waiting for another session's lock, as a rule): the
        // statement failed, the connection and its transaction are still there.
        e.Number = hr::Timeout;
    } else if (clase == "23") {
        e.Number = hr::IntegrityViolation;
    } else if (estado == "42S02") {
        e.Number = hr::TableNotFound;
    } else if (clase == "42" || clase == "37") {
        e.Number = hr::SyntaxError;
    } else if (estado == "22001") {
        e.Number = hr::DataOverflow;
    } else if (clase == "22") {
        e.Number = -2147217913;
    } else if (clase == "28") {
        e.Number = -2147217843;  // authentication failed
    } else {
        e.Number = hr::Unspecified;
    }
    return e;
}

std::vector<DbError> Diagnosticos(short tipo, void* h, Dialecto d) {
    std::vector<DbError> r;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR estado[6] = {0};
        SQLINTEGER nativo = 0;
        SQLCHAR msg[1024] = {0};
        SQLSMALLINT largo = 0;
        SQLRETURN rc = SQLGetDiagRec(tipo, h, i, estado, &nativo, msg, sizeof msg, &largo);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
        std::string e(reinterpret_cast<char*>(estado)), m(reinterpret_cast<char*>(msg));
        if (d == Dialecto::Sqlite && e != "01004" && e.substr(0, 2) != "08" && e.substr(0, 2) != "IM") {
            for (auto& x : sqlite::MapearMensajeOdbc(static_cast<int>(nativo), m)) {
                x.Source = kOrigen;
                r.push_back(std::move(x));
            }
        } else {
            r.push_back(MapearDiagnostico(e, static_cast<int>(nativo), m));
        }
    }
    return r;
}

}  // namespace ixo::db::odbc
