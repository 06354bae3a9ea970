#include "data/platform/sqlite/connection.h"

#include <sqlite3.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <climits>

#include "common/texto.h"
#include "data/platform/connection.h"
#include "data/platform/lexico.h"
#include "data/platform/sqlite/cursor.h"
#include "data/platform/sqlite/errors.h"

namespace ixo::db::sqlite {

namespace {

// The largest number of idle compiled statements kept; past it, the least recently used one is
// finalized.
constexpr std::size_t kMaxPreparadas = 64;
// The largest number of translated batches kept; reaching it clears them all.
constexpr std::size_t kMaxTraducciones = 256;

// Upper-cases one byte for comparison; previo is the raw byte before it, which is needed to fold
// the second byte of a two-byte UTF-8 letter.
unsigned char Plegar(unsigned char b, unsigned char previo) {
    if (b >= 'a' && b <= 'z') return static_cast<unsigned char>(b - 32);
    // Latin-1 small letters (U+00E0..U+00FE, not U+00F7) are C3 A0..BE in UTF-8; capitals C3 80..9E.
    if (previo == 0xC3 && b >= 0xA0 && b <= 0xBE && b != 0xB7) return static_cast<unsigned char>(b - 0x20);
    return b;
}

// Volume and file number of a file, to notice it removed or replaced under an open connection.
bool IdentidadArchivo(const std::filesystem::path& ruta, unsigned long long& dispositivo, unsigned long long& nodo) {
#ifdef _WIN32
    // Access 0 with backup semantics opens the file only for its metadata and also works on
    // directories; the share flags keep other users of the file unblocked.
    HANDLE h = CreateFileW(ruta.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION i{};
    const bool ok = GetFileInformationByHandle(h, &i);
    CloseHandle(h);
    dispositivo = i.dwVolumeSerialNumber;
    // The file index comes in two 32-bit halves; joined, they identify the file within its volume.
    nodo = (static_cast<unsigned long long>(i.nFileIndexHigh) << 32) | i.nFileIndexLow;
    return ok;
#else
    struct stat st {};
    // On POSIX the device and inode numbers play the same role.
    if (::stat(ruta.c_str(), &st) != 0) return false;
    dispositivo = static_cast<unsigned long long>(st.st_dev);
    nodo = static_cast<unsigned long long>(st.st_ino);
    return true;
#endif
}

// Only spaces are removed, not tabs or other blanks.
std::string_view SinBlancosFinales(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// This is SQLite's collation callback: the first argument is user data, unused here, and the
// lengths are byte counts of texts that need not end in a zero.
int ColacionIxo(void*, int n1, const void* a, int n2, const void* b) {
    return CompararIxoCi(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(n1)),
                         std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(n2)));
}

}  // namespace

int CompararIxoCi(std::string_view a, std::string_view b) {
    // Trailing spaces are dropped first, so "abc  " equals "ABC".
    a = SinBlancosFinales(a);
    b = SinBlancosFinales(b);
    std::size_t n = std::min(a.size(), b.size());
    unsigned char pa = 0, pb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // For example é (C3 A9) folds to C3 89, the bytes of É, because the previous raw byte was
        // C3.
        unsigned char ca = Plegar(static_cast<unsigned char>(a[i]), pa), cb = Plegar(static_cast<unsigned char>(b[i]), pb);
        if (ca != cb) return ca < cb ? -1 : 1;
        pa = static_cast<unsigned char>(a[i]);
        pb = static_cast<unsigned char>(b[i]);
    }
    // When one text is a prefix of the other, the shorter one sorts first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// ---- the batch engine over this connection ----------------------------------------------------

class PreparadaSqlite : public SentenciaPreparada {
public:
    // Holds a statement taken from the cache for its whole life; vigilar checks the file, fallar
    // throws the connection's error and devolver gives the statement back.
    PreparadaSqlite(sqlite3* db, sqlite3_stmt* s, Clase clase, std::function<void()> vigilar, std::function<void()> fallar,
                    std::function<void(sqlite3_stmt*)> devolver)
        : db_(db), s_(s), clase_(clase), vigilar_(std::move(vigilar)), fallar_(std::move(fallar)), devolver_(std::move(devolver)) {}
    // Giving the statement back on destruction puts it in the cache, or finalizes it when the
    // connection has closed.
    ~PreparadaSqlite() override { devolver_(s_); }

    ResultadoSentencia Ejecutar() override {
        // The file check runs before each statement of a batch, not only once per batch.
        vigilar_();
        ResultadoSentencia r;
        if (sqlite3_column_count(s_) > 0) {
            // A statement with result columns becomes a cursor read by LeerFilas; any other
            // statement is stepped to the end.
            r.cursor = LeerFilas(s_, false, fallar_);
        } else {
            int rc;
            while ((rc = sqlite3_step(s_)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) fallar_();
            // Changed-row counts are reported only for action statements.
            if (clase_ == Clase::Accion) r.cambios = sqlite3_changes(db_);
        }
        // The reset lets the same statement run again.
        sqlite3_reset(s_);
        return r;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* s_;
    Clase clase_;
    std::function<void()> vigilar_, fallar_;
    std::function<void(sqlite3_stmt*)> devolver_;
};

// Adapter that lets EjecutarLote and NivelTransaccion prepare and run statements on this
// connection.
class ConexionSqlite::Motor : public MotorLote {
public:
    explicit Motor(ConexionSqlite& c) : c_(c) {}
    std::unique_ptr<SentenciaPreparada> Preparar(const Sentencia& s) override {
        sqlite3_stmt* st = c_.Preparar(s.sql);
        return std::make_unique<PreparadaSqlite>(
            c_.db_, st, s.clase, [this] { c_.VigilarArchivo(); }, [this] { c_.Fallar(); },
            [c = &c_, sql = s.sql](sqlite3_stmt* x) { c->Devolver(sql, x); });
    }
    // Runs a text with sqlite3_exec after the file check and throws the connection's error when it
    // fails.
    void Verbo(const char* sql) override {
        c_.VigilarArchivo();
        if (sqlite3_exec(c_.db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) c_.Fallar();
    }
    // SQLite leaves autocommit mode while a transaction is open, so autocommit being off tells
    // whether one is.
    bool TransaccionAbierta() override { return c_.db_ && !sqlite3_get_autocommit(c_.db_); }

private:
    ConexionSqlite& c_;
};

// ---- connection -------------------------------------------------------------------------------

std::shared_ptr<ConexionSqlite> ConexionSqlite::Abrir(const Destino& d, const OpcionesConexion& op) {
    // The constructor is private, so connections are made only here, already inside a shared_ptr
    // that weak_from_this relies on later.
    std::shared_ptr<ConexionSqlite> c(new ConexionSqlite());
    c->base_ = d.baseDatos;
    c->archivo_ = d.archivo;
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be read counts as no file.
    if (!std::filesystem::is_regular_file(d.archivo, ec))
        throw FalloProveedor(NoSePudoAbrir(d.baseDatos, "no database file " + d.archivo.string()));
    // VigilarArchivo later compares the file against the identity recorded here.
    if (!IdentidadArchivo(d.archivo, c->dispositivo_, c->inodo_))
        throw FalloProveedor(NoSePudoAbrir(d.baseDatos, "cannot read " + d.archivo.string()));

    // READWRITE without CREATE: a missing database is an error, never a new empty file.
    const std::u8string utf8 = d.archivo.u8string();  // SQLite takes UTF-8 names everywhere
    int rc = sqlite3_open_v2(reinterpret_cast<const char*>(utf8.c_str()), &c->db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // open_v2 may return a handle even when it fails; its message is taken before the handle
        // is closed.
        std::string m = c->db_ ? sqlite3_errmsg(c->db_) : sqlite3_errstr(rc);
        sqlite3_close_v2(c->db_);
        c->db_ = nullptr;
        throw FalloProveedor(NoSePudoAbrir(d.baseDatos, m));
    }
    // Extended codes give Mapear the finer kind of error.
    sqlite3_extended_result_codes(c->db_, 1);
    // While opening, the connection waits at least one second on a locked database;
    // EstablecerTiempoComando replaces this wait at the end.
    sqlite3_busy_timeout(c->db_, std::max(1, op.tiempoConexion) * 1000);
    // Closes the handle and throws; nothing after a call to it runs.
    auto cerrarConError = [&](const std::string& m) {
        sqlite3_close_v2(c->db_);
        c->db_ = nullptr;
        throw FalloProveedor(NoSePudoAbrir(d.baseDatos, m));
    };
    // The first read tells a database from any other file.
    if (sqlite3_prepare_v2(c->db_, "PRAGMA schema_version", -1, &c->version_, nullptr) != SQLITE_OK ||
        sqlite3_step(c->version_) != SQLITE_ROW) {
        std::string m = sqlite3_errmsg(c->db_);
        sqlite3_finalize(c->version_);
        c->version_ = nullptr;
        cerrarConError(m);
    }
    // The statement is reset and kept so that Vigilar can step it again on every check.
    sqlite3_reset(c->version_);
    if (sqlite3_prepare_v2(c->db_, "PRAGMA temp.schema_version", -1, &c->versionTemp_, nullptr) != SQLITE_OK) cerrarConError(sqlite3_errmsg(c->db_));
    // WAL with NORMAL sync: a commit does not wait for the disk, which keeps a run of hundreds of
    // single-statement writes fast; an application crash still loses nothing committed.
    sqlite3_exec(c->db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(c->db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(c->db_, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    sqlite3_create_collation(c->db_, "IXO_CI", SQLITE_UTF8, nullptr, ColacionIxo);
    // The query function holds a raw pointer; the catalogue belongs to the connection and does not
    // outlive it.
    c->catalogo_ = std::make_unique<CatalogoSqlite>([c = c.get()](const std::string& q) { return c->ConsultarTexto(q); });
    try {
        // The first Vigilar reads the catalogue and creates the triggers; a failure closes the
        // connection and reports the first error's text as an open failure.
        c->Vigilar();
    } catch (const FalloProveedor& f) {
        cerrarConError(f.Errores().empty() ? std::string() : f.Errores().front().Description);
    }
    c->EstablecerTiempoComando(op.tiempoComando);
    return c;
}

ConexionSqlite::~ConexionSqlite() { Cerrar(); }

void ConexionSqlite::Cerrar() {
    // A second call, or a call after a failed open, does nothing.
    if (!db_) return;
    // Statements are finalized before the handle is closed; statements still in use are finalized
    // when they come back, because db_ is null by then.
    OlvidarPreparadas();
    traducciones_.clear();
    sqlite3_finalize(version_);
    sqlite3_finalize(versionTemp_);
    version_ = versionTemp_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    nivel_.Reiniciar();
}

void ConexionSqlite::EstablecerTiempoComando(int segundos) {
    tiempoComando_ = segundos;
    // Zero or less means waiting without limit; 30 seconds becomes a busy timeout of 30000 ms.
    if (db_) sqlite3_busy_timeout(db_, segundos <= 0 ? INT_MAX : segundos * 1000);
}

void ConexionSqlite::EstablecerBaseDefecto(const std::string& nombre) {
    std::string n = texto::Recortar(nombre);
    // Only the connection's own name is accepted, compared trimmed and without regard to case; a
    // blank name is ignored.
    if (n.empty() || texto::IgualesSinMayusculas(n, base_)) return;
    DbError e;
    e.Number = hr::Unspecified;
    e.SQLState = "42000";
    e.NativeError = 911;
    // Any other name gets SQL Server's error 911 with state 42000.
    e.Description = "Database '" + n + "' does not exist. Make sure that the name is entered correctly.";
    e.Source = kOrigen;
    throw FalloProveedor(e);
}

void ConexionSqlite::Fallar() {
    auto e = Mapear(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
    // State 08S01 marks the connection as lost, so every later file check throws at once.
    if (e.front().SQLState == "08S01") rota_ = true;
    throw FalloProveedor(std::move(e));
}

sqlite3_stmt* ConexionSqlite::Preparar(const std::string& sql) {
    // A hit removes the entry from both the list and the map, so only one caller uses the
    // statement; another run of the same text at the same time prepares its own.
    if (auto i = preparadas_.find(sql); i != preparadas_.end()) {
        sqlite3_stmt* s = i->second->second;
        usoPreparadas_.erase(i->second);
        preparadas_.erase(i);
        return s;
    }
    sqlite3_stmt* s = nullptr;
    const char* resto = nullptr;
    // The persistent flag tells SQLite that the statement will be kept and reused.
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, &resto) !=
        SQLITE_OK) {
        sqlite3_finalize(s);
        Fallar();
    }
    if (!s) {  // only blanks or comments
        // A statement that returns no rows takes its place, so callers always get a non-null
        // statement.
        sqlite3_prepare_v2(db_, "SELECT 1 WHERE 0", -1, &s, nullptr);
    }
    return s;
}

void ConexionSqlite::Devolver(const std::string& sql, sqlite3_stmt* s) {
    if (!s) return;
    // A statement of a connection since closed (or opened again) is not kept.
    if (!db_ || sqlite3_db_handle(s) != db_) {
        sqlite3_finalize(s);
        return;
    }
    // The reset and the cleared bindings let the kept statement start clean for its next user.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (preparadas_.count(sql)) {  // the same text was running twice at once
        sqlite3_finalize(s);
        return;
    }
    // With 64 statements kept, the 65th pushes out the one at the back, the least recently used.
    if (preparadas_.size() >= kMaxPreparadas) {
        sqlite3_finalize(usoPreparadas_.back().second);
        preparadas_.erase(usoPreparadas_.back().first);
        usoPreparadas_.pop_back();
    }
    // The newest goes to the front, and the map points at its list node.
    usoPreparadas_.emplace_front(sql, s);
    preparadas_.emplace(sql, usoPreparadas_.begin());
}

void ConexionSqlite::OlvidarPreparadas() {
    // Only idle statements are finalized here.
    for (auto& [sql, s] : usoPreparadas_) sqlite3_finalize(s);
    usoPreparadas_.clear();
    preparadas_.clear();
}

const std::vector<Sentencia>& ConexionSqlite::TraducirLote(const std::string& sql) {
    // The result is a reference into the map, valid until the map is cleared by a full cache or a
    // schema change, so callers copy it.
    if (auto i = traducciones_.find(sql); i != traducciones_.end()) return i->second;
    auto lote = Traducir(sql, Opciones());
    if (traducciones_.size() >= kMaxTraducciones) traducciones_.clear();
    return traducciones_.emplace(sql, std::move(lote)).first->second;
}

std::vector<FilaTexto> ConexionSqlite::ConsultarTexto(const std::string& sql) {
    std::vector<FilaTexto> r;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        Fallar();
    }
    int n = sqlite3_column_count(s), rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        FilaTexto f;
        for (int i = 0; i < n; ++i) {
            const unsigned char* t = sqlite3_column_text(s, i);
            f.push_back(t ? std::optional<std::string>(reinterpret_cast<const char*>(t)) : std::nullopt);
        }
        r.push_back(std::move(f));
    }
    sqlite3_finalize(s);
    // A step that ends in anything other than SQLITE_DONE throws after the statement is finalized.
    if (rc != SQLITE_DONE) Fallar();
    return r;
}

void ConexionSqlite::VigilarArchivo() {
    // A closed connection raises the ADO unusable-connection error.
    if (!db_) ErrorAdo(hr::ConnectionUnusable, "ADODB.Connection");
    // Once a connection is marked lost, it stays lost.
    if (rota_) throw FalloProveedor(RedCaida("Communication link failure: the database file is no longer available."));
    unsigned long long dispositivo = 0, nodo = 0;
    // A file that cannot be read, or whose device or file number differ, means the file was
    // removed or replaced.
    if (!IdentidadArchivo(archivo_, dispositivo, nodo) || dispositivo != dispositivo_ || nodo != inodo_) {
        rota_ = true;
        throw FalloProveedor(RedCaida("Communication link failure: the database file " + archivo_.string() + " was removed or replaced."));
    }
}

void ConexionSqlite::Vigilar() {
    VigilarArchivo();
    // Steps a version statement, reads its single value and resets it before any throw, so the
    // statement stays usable.
    auto leer = [&](sqlite3_stmt* s) {
        long long v = -1;
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) v = sqlite3_column_int64(s, 0);
        sqlite3_reset(s);
        if (rc != SQLITE_ROW) Fallar();
        return v;
    };
    bool cambio = catalogo_->Refrescar(leer(version_));
    // Translations read the declared columns; compiled statements recompile by themselves.
    if (cambio) traducciones_.clear();
    // The triggers live in the temp schema: a rollback may have taken them away.
    if (cambio || leer(versionTemp_) != versionTempValidada_) {
        Validaciones();
        // Creating the triggers moves the temp schema version by itself, so the version is read
        // again after them, not before.
        versionTempValidada_ = leer(versionTemp_);
    }
}

void ConexionSqlite::Validaciones() {
    // A trigger that cannot be created only loses its check; the statement itself goes on.
    for (const auto& s : catalogo_->SqlValidaciones()) sqlite3_exec(db_, s.c_str(), nullptr, nullptr, nullptr);
}

// Translation uses the IXO_CI collation registered at open and the live catalogue for declared
// columns.
OpcionesTraduccion ConexionSqlite::Opciones() {
    OpcionesTraduccion o;
    o.colacion = "IXO_CI";
    o.catalogo = catalogo_.get();
    return o;
}

namespace {
// Keeps the non-empty statement texts of the batch for ultimas_.
std::vector<std::string> TextosDelLote(const std::vector<Sentencia>& lote) {
    std::vector<std::string> r;
    for (const auto& s : lote)
        if (!s.sql.empty()) r.push_back(s.sql);
    return r;
}
}  // namespace

ResultadoEjecucion ConexionSqlite::Ejecutar(const std::string& sql) {
    // Vigilar runs first so that the translation sees the current catalogue.
    Vigilar();
    ultimas_.clear();
    // auto deduces a vector here, so this is a copy that stays intact if the translation cache is
    // cleared while the batch runs.
    const auto lote = TraducirLote(sql);
    ultimas_ = TextosDelLote(lote);
    Motor m(*this);
    return EjecutarLote(lote, m, nivel_);
}

std::shared_ptr<ProviderCursor> ConexionSqlite::AbrirCursor(const std::string& fuente, bool actualizable) {
    Vigilar();
    // A bare name is read as the whole table.
    std::string sql = sql::EsNombreSolo(fuente) ? "SELECT * FROM " + texto::Recortar(fuente) : fuente;
    ultimas_.clear();
    const auto lote = TraducirLote(sql);
    ultimas_ = TextosDelLote(lote);
    // Only a batch of exactly one query can be made updatable; anything else runs as a normal
    // batch.
    if (actualizable && lote.size() == 1 && lote.front().clase == Clase::Consulta) return CursorActualizable(lote.front().sql);
    Motor m(*this);
    return EjecutarLote(lote, m, nivel_).cursor;
}

std::shared_ptr<ProviderCursor> ConexionSqlite::CursorActualizable(const std::string& sql) {
    auto fallar = [this] { Fallar(); };
    // ConRowid gives the query with the rowid asked for beside its columns, when it can.
    if (auto conRowid = ConRowid(sql)) {
        // Ask for the rowid beside the columns; it fails on joins, views and WITHOUT ROWID tables.
        sqlite3_stmt* s = nullptr;
        // This statement skips the cache and is finalized on every path; sqlite3_finalize accepts
        // null when the prepare failed.
        if (sqlite3_prepare_v2(db_, conRowid->c_str(), -1, &s, nullptr) == SQLITE_OK && s) {
            int n = sqlite3_column_count(s);
            const char* t0 = sqlite3_column_table_name(s, 0);
            std::string tabla = t0 ? t0 : "";
            // Every column must report the same base table, and there must be more than one
            // column.
            bool unaTabla = !tabla.empty() && n > 1;
            for (int i = 1; i < n && unaTabla; ++i) {
                const char* t = sqlite3_column_table_name(s, i);
                unaTabla = t && tabla == t;
            }
            if (unaTabla) {
                std::shared_ptr<CursorSqlite> c;
                try {
                    c = LeerFilas(s, true, fallar);
                } catch (...) {
                    sqlite3_finalize(s);
                    throw;
                }
                sqlite3_finalize(s);
                PlanEscritura p;
                p.tabla = tabla;
                // Rows of this cursor are written back to that one table by rowid.
                p.modo = PlanEscritura::Modo::Rowid;
                for (const auto& col : c->columnas) p.columnas.push_back(col.columnaBase);
                c->HacerActualizable(weak_from_this(), std::move(p));
                return c;
            }
        }
        sqlite3_finalize(s);
    }
    // Fallback: run the query as it is and look at the base tables of its columns.
    sqlite3_stmt* s = Preparar(sql);
    std::shared_ptr<CursorSqlite> c;
    try {
        c = LeerFilas(s, false, fallar);
    } catch (...) {
        Devolver(sql, s);
        throw;
    }
    Devolver(sql, s);
    std::string tabla = c->columnas.empty() ? "" : c->columnas.front().tablaBase;
    for (const auto& col : c->columnas)
        if (col.tablaBase != tabla) tabla.clear();
    if (tabla.empty()) return c;  // reads fine; writing raises "does not support updating"
    PlanEscritura p;
    p.tabla = tabla;
    for (const auto& col : c->columnas) p.columnas.push_back(col.columnaBase);
    // When the result lacks a full primary key, rows are found by all their columns.
    p.modo = PlanEscritura::Modo::Todas;
    if (const auto* decl = catalogo_->Columnas(tabla)) {
        std::vector<std::size_t> clave;
        bool completa = false;
        // Each declared primary-key column must appear among the cursor's columns; for a key (a,
        // b) and columns b, a, c, the positions kept are 1 then 0.
        for (const auto& dc : *decl) {
            if (!dc.clave) continue;
            completa = true;
            bool esta = false;
            for (std::size_t i = 0; i < p.columnas.size(); ++i)
                if (texto::IgualesSinMayusculas(p.columnas[i], dc.nombre)) clave.push_back(i), esta = true;
            completa = completa && esta;
            // A missing key column stops the search and leaves all-columns mode.
            if (!esta) break;
        }
        if (completa && !clave.empty()) {
            p.modo = PlanEscritura::Modo::Clave;
            p.clave = std::move(clave);
        }
    }
    c->HacerActualizable(weak_from_this(), std::move(p));
    return c;
}

std::int64_t ConexionSqlite::EjecutarEscritura(const SqlConParametros& q, const std::vector<ColumnaResultado>& columnas) {
    Vigilar();
    sqlite3_stmt* s = Preparar(q.sql);
    for (std::size_t i = 0; i < q.parametros.size(); ++i) {
        // Each parameter takes the type of the column it writes; a column index out of range binds
        // as an integer.
        std::size_t col = q.columnaDe[i];
        TipoDato t = col < columnas.size() ? columnas[col].tipo : TipoDato::Entero;
        // SQLite numbers its parameters from 1.
        Vincular(s, static_cast<int>(i + 1), q.parametros[i], t);
    }
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) {
        // The error is read before the statement is reset.
        try {
            Fallar();
        } catch (...) {
            // On failure the statement goes back to the cache and the error is thrown again.
            Devolver(q.sql, s);
            throw;
        }
    }
    Devolver(q.sql, s);
    Motor m(*this);
    nivel_.Sincronizar(m);
    // sqlite3_changes counts the rows changed by the last completed statement on the handle; the
    // reset in Devolver does not change it.
    return sqlite3_changes(db_);
}

// 0 when the connection is closed.
std::int64_t ConexionSqlite::UltimoRowid() { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

std::optional<Fila> ConexionSqlite::LeerPorRowid(const std::string& tabla, const std::vector<std::string>& base,
                                                 const std::vector<ColumnaResultado>& columnas, std::int64_t rowid) {
    std::string lista;
    // An empty base name selects NULL, which keeps each select position aligned with columnas.
    for (const auto& b : base) lista += (lista.empty() ? "" : ",") + (b.empty() ? std::string("NULL") : CitarNombre(b));
    const std::string sql = "SELECT " + lista + " FROM " + CitarNombre(tabla) + " WHERE rowid = ?";
    // The text depends only on the table and column list, so repeated reads for one cursor reuse
    // the cached statement.
    sqlite3_stmt* s = Preparar(sql);
    sqlite3_bind_int64(s, 1, rowid);
    std::optional<Fila> r;
    // When the step gives no row, for instance after the row was deleted, the result is empty.
    if (sqlite3_step(s) == SQLITE_ROW) {
        Fila f;
        for (std::size_t i = 0; i < columnas.size(); ++i) f.push_back(LeerValor(s, static_cast<int>(i), columnas[i].tipo));
        r = std::move(f);
    }
    Devolver(sql, s);
    return r;
}

int ConexionSqlite::TransaccionesAbiertas() const {
    // The engine knows whether a transaction is open (it may have rolled one back by itself);
    // the count knows how deeply BEGINs were nested.
    if (!db_ || sqlite3_get_autocommit(db_)) return 0;
    // With BEGIN nested twice this is 2; an open transaction the count does not know of still
    // reports 1.
    return std::max(1, nivel_.Nivel());
}

void ConexionSqlite::IniciarTransaccion() {
    // Each transaction call checks the file first, then lets NivelTransaccion issue the verbs
    // through a Motor.
    Vigilar();
    Motor m(*this);
    nivel_.Iniciar(m);
}

void ConexionSqlite::ConfirmarTransaccion() {
    Vigilar();
    Motor m(*this);
    nivel_.Confirmar(m);
}

void ConexionSqlite::DeshacerTransaccion() {
    Vigilar();
    Motor m(*this);
    nivel_.Deshacer(m);
}

std::shared_ptr<ProviderCursor> ConexionSqlite::Esquema(int esquema, const std::vector<Variant>& r) {
    Vigilar();
    // Rows come from the catalogue as refreshed by Vigilar, with base_ as the catalogue name.
    return CursorEsquema(esquema, FilasEsquema(*catalogo_, esquema, r, base_));
}

}  // namespace ixo::db::sqlite
