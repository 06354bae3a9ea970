#pragma once
// The embedded provider: one SQLite file per database in the data folder (see provider.h).
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/platform/connection_string.h"
#include "data/platform/escritura.h"
#include "data/platform/lote.h"
#include "data/platform/provider.h"
#include "data/platform/sqlite/catalogo.h"
#include "data/platform/sqlite/errors.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ixo::db::sqlite {

class ConexionSqlite : public ProviderConnection,
                       public EscritorDeFilas,
                       public std::enable_shared_from_this<ConexionSqlite> {
public:
    static std::shared_ptr<ConexionSqlite> Abrir(const Destino& d, const OpcionesConexion& op);
    ~ConexionSqlite() override;

    std::string Dbms() const override { return "SQLite"; }
    std::string Origen() const override { return kOrigen; }
    bool Abierta() const override { return db_ != nullptr; }
    void Cerrar() override;
    void EstablecerTiempoComando(int segundos) override;
    // Nothing to do. In WAL mode a reader never waits on a writer's locks: it reads the last
    // committed state, which is what read uncommitted buys on SQL Server without its dirty rows
    // (SQLite offers dirty reads only between connections of one shared cache, not used here).
    // Dates need no session setting either: the dialect translation reads the suite's
    // DD/MM/YYYY texts day first and stores ISO text.
    void EstablecerAislamiento(int) override {}
    void EstablecerBaseDefecto(const std::string& nombre) override;
    ResultadoEjecucion Ejecutar(const std::string& sql) override;
    std::shared_ptr<ProviderCursor> AbrirCursor(const std::string& sql, bool actualizable) override;
    void IniciarTransaccion() override;
    int TransaccionesAbiertas() const override;
    void ConfirmarTransaccion() override;
    void DeshacerTransaccion() override;
    std::shared_ptr<ProviderCursor> Esquema(int esquema, const std::vector<Variant>& restricciones) override;

    // For cursors writing back: runs one statement with parameters typed by their columns and
    // returns the rows it changed.
    std::int64_t EjecutarEscritura(const SqlConParametros& s, const std::vector<ColumnaResultado>& columnas) override;
    std::int64_t UltimoRowid() override;
    // The row with that rowid: the named base columns (empty names give Null), typed as `columnas`.
    std::optional<Fila> LeerPorRowid(const std::string& tabla, const std::vector<std::string>& base,
                                     const std::vector<ColumnaResultado>& columnas, std::int64_t rowid) override;
    // Throws the lost-connection error when the file is no longer the one opened; refreshes the
    // catalogue and its validation triggers when the schema changed.
    void Vigilar();
    // Only the first half of Vigilar: the file check run before every statement of a batch.
    void VigilarArchivo();

private:
    ConexionSqlite() = default;
    class Motor;
    friend class Motor;
    [[noreturn]] void Fallar();  // throws the error of the last call on db_
    // A statement for `sql`: an idle one kept from an earlier run of the same text, or a new one.
    // Each goes back through Devolver, never sqlite3_finalize.
    sqlite3_stmt* Preparar(const std::string& sql);
    void Devolver(const std::string& sql, sqlite3_stmt* s);
    void OlvidarPreparadas();
    // The batch as translated, from the cache while the catalogue stays the same.
    const std::vector<Sentencia>& TraducirLote(const std::string& sql);
    std::vector<FilaTexto> ConsultarTexto(const std::string& sql);
    void Validaciones();
    std::shared_ptr<ProviderCursor> CursorActualizable(const std::string& sql);
    OpcionesTraduccion Opciones();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* version_ = nullptr;       // PRAGMA schema_version
    sqlite3_stmt* versionTemp_ = nullptr;   // PRAGMA temp.schema_version
    long long versionTempValidada_ = -1;    // temp schema version once the triggers were made
    std::string base_;
    std::filesystem::path archivo_;
    unsigned long long dispositivo_ = 0, inodo_ = 0;
    bool rota_ = false;
    std::unique_ptr<CatalogoSqlite> catalogo_;
    NivelTransaccion nivel_{kOrigen};
    int tiempoComando_ = 30;
    // The program repeats a few texts all the time (settings read per voucher, the same lookup
    // twice): keeping their translation and their compiled statement saves most of the cost
    // of running them. Idle statements are kept most recently used first, the oldest dropped
    // when the list is full; translations start over when full.
    using Preparada = std::pair<std::string, sqlite3_stmt*>;
    std::list<Preparada> usoPreparadas_;
    std::unordered_map<std::string, std::list<Preparada>::iterator> preparadas_;
    std::unordered_map<std::string, std::vector<Sentencia>> traducciones_;
};

// Compares texts like SQL Server's default collation: letter case (ASCII and Latin-1 letters)
// and trailing blanks do not count. Registered as IXO_CI on every connection.
int CompararIxoCi(std::string_view a, std::string_view b);

}  // namespace ixo::db::sqlite
