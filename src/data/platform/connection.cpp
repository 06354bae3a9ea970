/*
 * Connection keeps its settings, session number and errors collection in Impl, and holds the live
 * link as a shared ProviderConnection that AbrirProveedor builds from the connection string. Each
 * operation that needs the link goes through Impl::Abierto, which raises ObjectClosed when there
 * is none, and then runs the provider call under Proteger with the errors collection. Timeouts and
 * isolation level set while closed reach the provider at the next Open. A process-wide hook hears
 * about Execute and each transaction call before it runs.
 */
#include "data/platform/connection.h"

#include "common/texto.h"
#include "data/platform/provider.h"

namespace ixo::db {

namespace {
constexpr const char* kConexion = "ADODB.Connection";

// Raised by Execute when the statement text is blank, before the provider sees it.
DbError SinTexto() {
    DbError e;
    e.Number = -2147217908;
    e.SQLState = "42000";
    e.Description = "Command text was not set for the command object.";
    e.Source = kConexion;
    return e;
}

// An empty string is blank too, since the loop finds nothing else; only space, tab, CR and LF
// count as blank.
bool Vacio(const std::string& s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

// Function-local static: one hook for the whole process, created on first use and shared by every
// Connection.
GanchoOperacion& Gancho() {
    static GanchoOperacion g;
    return g;
}
}  // namespace

void EstablecerGanchoOperacion(GanchoOperacion g) { Gancho() = std::move(g); }
// An empty std::function is skipped, so with no hook installed nothing is called.
void AvisarGanchoOperacion(const char* operacion, const std::string& sql) {
    if (Gancho()) Gancho()(operacion, sql);
}

namespace {
// The first open gets 1, which leaves SessionId's 0 meaning closed.
std::uint64_t NuevaSesion() {
    static std::uint64_t n = 0;
    return ++n;
}
}  // namespace

struct Connection::Impl {
    std::uint64_t sesion = 0;
    int tiempoConexion = 15;
    int tiempoComando = 30;
    int ubicacion = adUseServer;
    int aislamiento = adXactUnspecified;
    std::string cadena;
    Errors errores;
    std::shared_ptr<ProviderConnection> proveedor;

    // Raises both when no provider is held and when the held one reports itself closed.
    ProviderConnection& Abierto() {
        if (!proveedor || !proveedor->Abierta()) ErrorAdo(hr::ObjectClosed, kConexion);
        return *proveedor;
    }
};

Connection::Connection() : d_(std::make_unique<Impl>()) {}
Connection::~Connection() {
    if (d_->proveedor) d_->proveedor->Cerrar();
}

void Connection::SetConnectionTimeout(int s) { d_->tiempoConexion = s; }
void Connection::SetCommandTimeout(int s) {
    d_->tiempoComando = s;
    // While closed the value is only stored; Open passes it on through OpcionesConexion.
    if (State() == adStateOpen) d_->proveedor->EstablecerTiempoComando(s);
}
void Connection::SetCursorLocation(int u) { d_->ubicacion = u; }
void Connection::SetIsolationLevel(int nivel) {
    d_->aislamiento = nivel;
    if (State() == adStateOpen) Proteger(&d_->errores, [&] { d_->proveedor->EstablecerAislamiento(nivel); });
}
int Connection::IsolationLevel() const { return d_->aislamiento; }
int Connection::ConnectionTimeout() const { return d_->tiempoConexion; }
int Connection::CommandTimeout() const { return d_->tiempoComando; }
int Connection::CursorLocation() const { return d_->ubicacion; }

void Connection::Open(const std::string& cadena) {
    // Cleared before the already-open check, so earlier failures are gone even when this call
    // raises ObjectOpen.
    d_->errores.Clear();
    if (State() == adStateOpen) ErrorAdo(hr::ObjectOpen, kConexion);
    d_->cadena = cadena;
    // Dropping the old provider first means a failed AbrirProveedor leaves no provider, so State
    // reports closed; the session number advances only after a successful open.
    d_->proveedor.reset();
    OpcionesConexion op;
    op.tiempoConexion = d_->tiempoConexion;
    op.tiempoComando = d_->tiempoComando;
    op.aislamiento = d_->aislamiento;
    d_->proveedor = Proteger(&d_->errores, [&] { return AbrirProveedor(cadena, op); });
    d_->sesion = NuevaSesion();
}

void Connection::Close() {
    d_->Abierto().Cerrar();
    d_->proveedor.reset();
}

int Connection::State() const { return d_->proveedor && d_->proveedor->Abierta() ? adStateOpen : adStateClosed; }
const std::string& Connection::ConnectionString() const { return d_->cadena; }

void Connection::SetDefaultDatabase(const std::string& nombre) {
    auto& p = d_->Abierto();
    Proteger(&d_->errores, [&] { p.EstablecerBaseDefecto(nombre); });
}

std::string Connection::Dbms() const { return State() == adStateOpen ? d_->proveedor->Dbms() : std::string(); }

std::unique_ptr<Recordset> Connection::Execute(const std::string& sql, std::int32_t& recordsAffected) {
    auto& p = d_->Abierto();
    // Set before any check, so a call that raises leaves -1.
    recordsAffected = -1;
    if (Vacio(sql)) LanzarFallo(&d_->errores, FalloProveedor(SinTexto()));
    AvisarGanchoOperacion("Execute", sql);
    ResultadoEjecucion r = Proteger(&d_->errores, [&] { return p.Ejecutar(sql); });
    recordsAffected = r.registrosAfectados;
    if (!r.cursor) return nullptr;
    auto rs = std::make_unique<Recordset>();
    // The recordset shares this provider and points at this connection's errors collection.
    rs->Attach(std::move(r.cursor), d_->proveedor, &d_->errores);
    return rs;
}

void Connection::BeginTrans() {
    auto& p = d_->Abierto();
    AvisarGanchoOperacion("BeginTrans", {});
    Proteger(&d_->errores, [&] { p.IniciarTransaccion(); });
}
void Connection::CommitTrans() {
    auto& p = d_->Abierto();
    AvisarGanchoOperacion("CommitTrans", {});
    Proteger(&d_->errores, [&] { p.ConfirmarTransaccion(); });
}
void Connection::RollbackTrans() {
    auto& p = d_->Abierto();
    // Only the first item counts: it must carry the lost-network native number left by the failure
    // that lost the link.
    const bool perdida = !d_->errores.Empty() && d_->errores.Item(0).NativeError == nativo::RedCaida;
    // With the link lost and a transaction counted, the provider drops it, anything it throws is
    // swallowed, and neither hook nor errors collection is touched; a lost link with no
    // transaction takes the normal path.
    if (perdida && p.TransaccionesAbiertas() > 0) {
        // Nothing to undo on this side: the lost session took its transaction with it. The
        // provider forgets it; the errors collection still tells why.
        try {
            p.DeshacerTransaccion();
        } catch (const std::exception&) {
        }
        return;
    }
    AvisarGanchoOperacion("RollbackTrans", {});
    Proteger(&d_->errores, [&] { p.DeshacerTransaccion(); });
}
int Connection::TransactionLevel() const { return State() == adStateOpen ? d_->proveedor->TransaccionesAbiertas() : 0; }
std::uint64_t Connection::SessionId() const { return State() == adStateOpen ? d_->sesion : 0; }

std::unique_ptr<Recordset> Connection::OpenSchema(int schema, const std::vector<Variant>& restrictions) {
    auto& p = d_->Abierto();
    // Only these two schema rowsets are served; any other value raises 3251 before the provider is
    // asked.
    if (schema != adSchemaTables && schema != adSchemaColumns) ErrorAdo(3251, kConexion);
    auto c = Proteger(&d_->errores, [&] { return p.Esquema(schema, restrictions); });
    auto rs = std::make_unique<Recordset>();
    rs->Attach(std::move(c), d_->proveedor, &d_->errores);
    return rs;
}

Errors& Connection::GetErrors() { return d_->errores; }
const Errors& Connection::GetErrors() const { return d_->errores; }
std::shared_ptr<ProviderConnection> Connection::Provider() const { return d_->proveedor; }

std::vector<std::string> Connection::LastStatements() const {
    // Still answers after Close as long as a provider object is held, since only the pointer is
    // tested.
    return d_->proveedor ? d_->proveedor->UltimasSentencias() : std::vector<std::string>{};
}

}  // namespace ixo::db
