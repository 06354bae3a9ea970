#pragma once
// The ODBC provider, through the unixODBC driver manager: SQL Server (its ODBC driver or
// FreeTDS), Oracle, Jet files (MDBTools) and any DRIVER=/DSN= string. When the driver reports
// the DBMS "SQLite" the statements get the SQLite translation, batches run statement by
// statement (lote.h) and the length and date checks of the embedded provider are installed.
#include <memory>
#include <optional>
#include <string>

#include "data/platform/connection_string.h"
#include "data/platform/escritura.h"
#include "data/platform/lote.h"
#include "data/platform/odbc/dialect.h"
#include "data/platform/odbc/errors.h"
#include "data/platform/provider.h"
#include "data/platform/sqlite/catalogo.h"

namespace ixo::db::odbc {

class ConexionOdbc : public ProviderConnection,
                     public EscritorDeFilas,
                     public std::enable_shared_from_this<ConexionOdbc> {
public:
    static std::shared_ptr<ConexionOdbc> Abrir(const Destino& d, const OpcionesConexion& op);
    ~ConexionOdbc() override;

    std::string Dbms() const override { return dbms_; }
    std::string Origen() const override { return kOrigen; }
    bool Abierta() const override { return dbc_ != nullptr; }
    void Cerrar() override;
    void EstablecerTiempoComando(int segundos) override { tiempoComando_ = segundos; }
    void EstablecerAislamiento(int nivel) override;
    void EstablecerBaseDefecto(const std::string& nombre) override;
    ResultadoEjecucion Ejecutar(const std::string& sql) override;
    std::shared_ptr<ProviderCursor> AbrirCursor(const std::string& sql, bool actualizable) override;
    void IniciarTransaccion() override;
    int TransaccionesAbiertas() const override;
    void ConfirmarTransaccion() override;
    void DeshacerTransaccion() override;
    std::shared_ptr<ProviderCursor> Esquema(int esquema, const std::vector<Variant>& restricciones) override;

    Dialecto Dialect() const { return dialecto_; }

    // For cursors writing back.
    std::int64_t EjecutarEscritura(const SqlConParametros& s, const std::vector<ColumnaResultado>& columnas) override;
    std::int64_t UltimoRowid() override;
    std::optional<Fila> LeerPorRowid(const std::string& tabla, const std::vector<std::string>& base,
                                     const std::vector<ColumnaResultado>& columnas, std::int64_t rowid) override;

    // A statement handle with the command time-out applied; freed by the caller (Sentencia).
    void* NuevaSentencia();
    [[noreturn]] void Fallar(short tipoHandle, void* handle);

private:
    ConexionOdbc() = default;
    class Motor;
    std::vector<sqlite::FilaTexto> ConsultarTexto(const std::string& sql);
    void VigilarSqlite();
    ResultadoEjecucion EjecutarNativo(const std::string& sql);
    std::shared_ptr<ProviderCursor> CursorActualizable(const std::string& sql, bool sqlite);
    sqlite::OpcionesTraduccion Opciones();

    void* dbc_ = nullptr;
    std::string dbms_;
    Dialecto dialecto_ = Dialecto::Otro;
    int tiempoComando_ = 30;
    std::string catalogo_;   // catalogue name of the open database
    // SQLite dialect
    std::unique_ptr<sqlite::CatalogoSqlite> esquemaSqlite_;
    long long versionTempValidada_ = -1;
    NivelTransaccion nivel_{kOrigen};
    // Other DBMS: manual-commit nesting of BeginTrans
    int nivelManual_ = 0;
};

}  // namespace ixo::db::odbc
