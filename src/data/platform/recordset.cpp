/*
 * Presents a ProviderCursor held in memory as a recordset. Open asks the connection's provider for
 * a cursor, and Attach builds one Field per column. Navigation moves pos over cursor->filas,
 * skipping rows deleted here, and Cargar copies the pending row, the current row or Empty into the
 * fields after every move or edit. Field::SetValue calls back into MarkEdited, which starts an
 * edit on the first change. Moving off the row or calling AddNew writes that edit through Update.
 * Deletion only marks borrada, so row indices stay aligned with the cursor's rows.
 */
#include "data/platform/connection.h"

#include "common/texto.h"
#include "data/platform/provider.h"

namespace ixo::db {

namespace {
constexpr const char* kRecordset = "ADODB.Recordset";
constexpr const char* kCampo = "ADODB.Field";
}  // namespace

struct Recordset::Impl {
    enum class Edicion { Ninguna, Nueva, Modificada };

    bool abierto = false;
    int lockType = adLockReadOnly;
    std::shared_ptr<ProviderCursor> cursor;
    std::shared_ptr<ProviderConnection> cnn;
    Errors* errores = nullptr;
    std::vector<Field> campos;
    // One flag per cursor row, 1 once deleted here; deleted rows stay in filas so that indices
    // remain valid.
    std::vector<char> borrada;
    std::size_t pos = 0;          // current row; filas.size() at end of file
    bool bof = true, eof = true;
    Edicion edicion = Edicion::Ninguna;
    // The full row being edited, with marcados telling which columns were assigned; only flagged
    // columns are written.
    Fila pendiente;
    std::vector<bool> marcados;
    // The position before AddNew, which CancelUpdate restores.
    std::size_t posAntes = 0;
    bool bofAntes = true, eofAntes = true;

    std::size_t Filas() const { return cursor->filas.size(); }
    // A row being added always counts as current; otherwise pos must be in range, not at either
    // end and not deleted.
    bool HayActual() const { return edicion == Edicion::Nueva || (!bof && !eof && pos < Filas() && !borrada[pos]); }
    void Abierto() const {
        if (!abierto) ErrorAdo(hr::ObjectClosed, kRecordset);
    }
    void Cargar() {
        for (std::size_t i = 0; i < campos.size(); ++i) {
            if (edicion != Edicion::Ninguna) campos[i].value_ = pendiente[i];
            else if (HayActual()) campos[i].value_ = cursor->filas[pos][i];
            else campos[i].value_ = Variant();
        }
    }
    // First row at or after i that was not deleted.
    void IrA(std::size_t i) {
        while (i < Filas() && borrada[i]) ++i;
        pos = i;
        eof = i >= Filas();
    }
    // Writing needs both a lock other than read-only and a cursor that can write back.
    bool Actualizable() const { return lockType != adLockReadOnly && cursor && cursor->Actualizable(); }
};

Recordset::Recordset() : d_(std::make_unique<Impl>()) {}
Recordset::~Recordset() = default;

const Variant& Field::Value() const {
    // A field with no owner returns its value without the current-row check.
    if (owner_ && !owner_->d_->HayActual()) ErrorAdo(hr::EofOrBof, kCampo);
    return value_;
}

void Field::SetValue(Variant v) {
    if (!owner_) {
        value_ = std::move(v);
        return;
    }
    // If MarkEdited refuses the change (read-only, no current row), the old value is put back so
    // the field still matches the row.
    Variant anterior = std::move(value_);
    value_ = std::move(v);
    try {
        owner_->MarkEdited(*this);
    } catch (...) {
        value_ = std::move(anterior);
        throw;
    }
}

void Recordset::Attach(std::shared_ptr<ProviderCursor> cursor, std::shared_ptr<ProviderConnection> cnn, Errors* errores) {
    auto& d = *d_;
    d.cursor = std::move(cursor);
    d.cnn = std::move(cnn);
    d.errores = errores;
    d.abierto = true;
    d.edicion = Impl::Edicion::Ninguna;
    d.borrada.assign(d.Filas(), 0);
    d.campos.clear();
    d.campos.resize(d.cursor->columnas.size());
    for (std::size_t i = 0; i < d.campos.size(); ++i) {
        d.campos[i].name_ = d.cursor->columnas[i].nombre;
        d.campos[i].definedSize_ = d.cursor->columnas[i].largo;
        d.campos[i].type_ = TipoOleDb(d.cursor->columnas[i].tipo);
        d.campos[i].owner_ = this;
    }
    d.pos = 0;
    // An empty result sets both BOF and EOF; otherwise the recordset starts at row 0.
    d.bof = d.eof = d.Filas() == 0;
    d.Cargar();
}

void Recordset::Open(const std::string& source, Connection& cnn, int cursorType, int lockType, int options) {
    (void)cursorType;
    (void)options;
    if (d_->abierto) ErrorAdo(hr::ObjectOpen, kRecordset);
    auto p = cnn.Provider();
    if (!p || !p->Abierta()) ErrorAdo(hr::ConnectionUnusable, kRecordset);
    Errors* errores = &cnn.GetErrors();
    // A source that is blank after trimming, or only CR/LF/tab, is refused before the provider is
    // called. It goes through LanzarFallo, so it also replaces Errors.
    if (texto::Recortar(source).find_first_not_of("\r\n\t") == std::string::npos) {
        DbError e;
        e.Number = -2147217908;
        e.SQLState = "42000";
        e.Description = "Command text was not set for the command object.";
        e.Source = kRecordset;
        LanzarFallo(errores, FalloProveedor(e));
    }
    bool escribir = lockType != adLockReadOnly;
    AvisarGanchoOperacion("Open", source);
    auto c = Proteger(errores, [&] { return p->AbrirCursor(source, escribir); });
    d_->lockType = lockType;
    // lockType is stored before this check, so a recordset closed after an action statement still
    // keeps it.
    if (!c) return;  // an action statement: it ran, and the recordset stays closed
    Attach(std::move(c), std::move(p), errores);
    d_->lockType = lockType;
}

int Recordset::State() const { return d_->abierto ? adStateOpen : adStateClosed; }

void Recordset::Close() {
    d_->Abierto();
    if (d_->edicion != Impl::Edicion::Ninguna) ErrorAdo(hr::NotAllowedInContext, kRecordset);
    auto lock = d_->lockType;
    *d_ = Impl{};
    d_->lockType = lock;
}

void Recordset::CancelUpdate() {
    auto& d = *d_;
    d.Abierto();
    // Only AddNew saved a position to return to; a cancelled edit of an existing row stays put,
    // and Cargar reloads the stored values.
    if (d.edicion == Impl::Edicion::Nueva) {
        d.pos = d.posAntes;
        d.bof = d.bofAntes;
        d.eof = d.eofAntes;
    }
    d.edicion = Impl::Edicion::Ninguna;
    d.Cargar();
}

bool Recordset::BOF() const {
    d_->Abierto();
    return d_->edicion != Impl::Edicion::Nueva && d_->bof;
}

bool Recordset::EOF() const {
    d_->Abierto();
    return d_->edicion != Impl::Edicion::Nueva && d_->eof;
}

void Recordset::MoveNext() {
    auto& d = *d_;
    d.Abierto();
    // The pending edit is written before moving. If Update throws, the position is unchanged.
    if (d.edicion != Impl::Edicion::Ninguna) Update();
    if (d.eof) ErrorAdo(hr::EofOrBof, kRecordset);
    d.bof = false;
    // With rows 0..3 and row 1 deleted, moving from 0 lands on 2; moving from 3 gives pos 4, equal
    // to Filas(), so EOF is true.
    d.IrA(d.pos + 1);
    d.Cargar();
}

void Recordset::MoveFirst() {
    auto& d = *d_;
    d.Abierto();
    if (d.edicion != Impl::Edicion::Ninguna) Update();
    d.IrA(0);
    d.bof = d.eof;  // nothing left: both marks, as in an empty recordset
    d.Cargar();
}

std::int32_t Recordset::RecordCount() const {
    d_->Abierto();
    std::int32_t n = 0;
    // Rows appended by Update enter borrada as 0 and are counted; rows deleted here are not.
    for (char b : d_->borrada) n += b ? 0 : 1;
    return n;
}

std::size_t Recordset::FieldCount() const {
    d_->Abierto();
    return d_->campos.size();
}

Field& Recordset::Fields(std::size_t i) {
    d_->Abierto();
    if (i >= d_->campos.size()) ErrorAdo(hr::ItemNotFound, kRecordset);
    return d_->campos[i];
}

Field& Recordset::Fields(const std::string& nombre) {
    d_->Abierto();
    // The name is trimmed and compared without regard to case, and the first match wins.
    std::string buscado = texto::Recortar(nombre);
    for (std::size_t i = 0; i < d_->campos.size(); ++i)
        if (texto::IgualesSinMayusculas(d_->campos[i].name_, buscado)) return Fields(i);
    ErrorAdo(hr::ItemNotFound, kRecordset);
}

void Recordset::MarkEdited(Field& f) {
    auto& d = *d_;
    d.Abierto();
    if (!d.Actualizable()) ErrorAdo(3251, kRecordset);
    if (!d.HayActual()) ErrorAdo(hr::EofOrBof, kCampo);
    // The index comes from the field's address, which is valid only because each owned Field is an
    // element of campos.
    auto i = static_cast<std::size_t>(&f - d.campos.data());
    if (d.edicion == Impl::Edicion::Ninguna) {
        d.edicion = Impl::Edicion::Modificada;
        // The first change copies the whole current row, so columns left unflagged keep their
        // stored values.
        d.pendiente = d.cursor->filas[d.pos];
        d.marcados.assign(d.campos.size(), false);
    }
    d.pendiente[i] = f.value_;
    d.marcados[i] = true;
}

void Recordset::AddNew() {
    auto& d = *d_;
    d.Abierto();
    if (!d.Actualizable()) ErrorAdo(3251, kRecordset);
    if (d.edicion != Impl::Edicion::Ninguna) Update();
    d.posAntes = d.pos;
    d.bofAntes = d.bof;
    d.eofAntes = d.eof;
    d.edicion = Impl::Edicion::Nueva;
    // A new row starts all Null with nothing flagged; Insertar receives only the columns the
    // caller assigned.
    d.pendiente.assign(d.campos.size(), Variant(Null{}));
    d.marcados.assign(d.campos.size(), false);
    d.Cargar();
}

void Recordset::Update() {
    auto& d = *d_;
    d.Abierto();
    if (d.edicion == Impl::Edicion::Ninguna) return;
    if (!d.cnn || !d.cnn->Abierta()) ErrorAdo(hr::ConnectionUnusable, kRecordset);
    if (d.edicion == Impl::Edicion::Nueva) {
        std::size_t i = Proteger(d.errores, [&] { return d.cursor->Insertar(d.pendiente, d.marcados); });
        // Insertar appended a row, so borrada grows to match, and the recordset moves onto the
        // returned index.
        d.borrada.resize(d.Filas(), 0);
        d.pos = i;
        d.bof = d.eof = false;
    } else {
        Proteger(d.errores, [&] { d.cursor->Modificar(d.pos, d.pendiente, d.marcados); });
    }
    // The edit is cleared only after the write succeeded. A failed Update leaves it pending for
    // the caller to correct or cancel.
    d.edicion = Impl::Edicion::Ninguna;
    d.Cargar();
}

void Recordset::Delete() {
    auto& d = *d_;
    d.Abierto();
    if (!d.Actualizable()) ErrorAdo(3251, kRecordset);
    // Deleting a row still being added just discards it without touching the database.
    if (d.edicion == Impl::Edicion::Nueva) {
        CancelUpdate();
        return;
    }
    d.edicion = Impl::Edicion::Ninguna;
    if (!d.HayActual()) ErrorAdo(hr::EofOrBof, kRecordset);
    if (!d.cnn || !d.cnn->Abierta()) ErrorAdo(hr::ConnectionUnusable, kRecordset);
    Proteger(d.errores, [&] { d.cursor->Borrar(d.pos); });
    // The position stays on the deleted row, and Cargar then gives Empty values until the next
    // move.
    d.borrada[d.pos] = 1;
    d.Cargar();
}

}  // namespace ixo::db
