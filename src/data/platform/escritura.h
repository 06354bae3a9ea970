#pragma once
// Statements with which an updatable recordset writes its rows back: INSERT of the assigned
// columns, UPDATE of the changed ones and DELETE, each locating the row by its rowid, by the
// table's primary key, or by every original value (ADO's optimistic way) when there is neither.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/platform/provider.h"

namespace ixo::db {

struct PlanEscritura {
    enum class Modo { Rowid, Clave, Todas };
    std::string tabla;
    std::vector<std::string> columnas;  // base column per result column ("" when not writable)
    Modo modo = Modo::Todas;
    std::vector<std::size_t> clave;     // result columns of the primary key (Modo::Clave)
};

struct SqlConParametros {
    std::string sql;
    std::vector<Variant> parametros;
    std::vector<std::size_t> columnaDe;  // result column each parameter belongs to (SIZE_MAX: rowid)
};

using Citador = std::string (*)(std::string_view);

SqlConParametros SqlInsertar(const PlanEscritura& p, const Fila& valores, const std::vector<bool>& asignados, Citador citar);
// `rowid` is used in Modo::Rowid only.
SqlConParametros SqlModificar(const PlanEscritura& p, const Fila& original, const Fila& valores,
                              const std::vector<bool>& cambiados, std::int64_t rowid, Citador citar);
SqlConParametros SqlBorrar(const PlanEscritura& p, const Fila& original, std::int64_t rowid, Citador citar);

// The value to store for a column of type `tipo`: dates given as text become FechaHora ('' is
// 1900-01-01 as on SQL Server), amounts given as text become Moneda, Booleans 1/0.
Variant ValorParaEscribir(const Variant& v, TipoDato tipo);

// Error raised when the row to update or delete is no longer there as it was read.
DbError FilaNoEncontrada(const char* origen);

// What a cursor needs of its connection to write rows back.
class EscritorDeFilas {
public:
    virtual ~EscritorDeFilas() = default;
    virtual bool Abierta() const = 0;
    // Runs one statement with parameters typed by their columns; the rows it changed.
    virtual std::int64_t EjecutarEscritura(const SqlConParametros& s, const std::vector<ColumnaResultado>& columnas) = 0;
    virtual std::int64_t UltimoRowid() = 0;
    // The row with that rowid: the named base columns (empty names give Null), typed as `columnas`.
    virtual std::optional<Fila> LeerPorRowid(const std::string& tabla, const std::vector<std::string>& base,
                                             const std::vector<ColumnaResultado>& columnas, std::int64_t rowid) = 0;
};

// A result set that writes its rows back through its connection; both providers' cursors are
// one, differing only in how they quote names and in the source of their errors.
class CursorEscribible : public ProviderCursor {
public:
    bool Actualizable() const override { return actualizable_; }
    std::size_t Insertar(const Fila& valores, const std::vector<bool>& asignados) override;
    void Modificar(std::size_t i, const Fila& valores, const std::vector<bool>& cambiados) override;
    void Borrar(std::size_t i) override;

    // Makes the cursor write back to `plan.tabla`; with Modo::Rowid, rowids holds each row's rowid.
    void HacerActualizable(std::weak_ptr<EscritorDeFilas> cnn, PlanEscritura plan);
    const PlanEscritura& Plan() const { return plan_; }
    std::vector<std::int64_t> rowids;

protected:
    CursorEscribible(Citador citar, const char* origen) : citar_(citar), origen_(origen) {}

private:
    std::shared_ptr<EscritorDeFilas> Conexion() const;
    // Takes the stored values of the base columns of row `id` into f.
    void Releer(Fila& f, std::int64_t id);
    Citador citar_;
    const char* origen_;
    std::weak_ptr<EscritorDeFilas> cnn_;
    PlanEscritura plan_;
    bool actualizable_ = false;
};

}  // namespace ixo::db
