#pragma once
// Runs a translated batch statement by statement with SQL Server's batch rules, for engines that
// take one statement at a time (SQLite, directly or through ODBC):
//   - every statement is compiled first; a syntax error anywhere runs nothing (a missing table
//     is not decided until its statement runs, since an earlier one may create it);
//   - an error that ends only its statement (duplicate key, constraint, truncation, conversion)
//     lets the batch go on; any other error ends the batch;
//   - BEGIN/COMMIT/ROLLBACK TRANSACTION nest like @@TRANCOUNT: only the outermost pair reaches the
//     engine, ROLLBACK undoes everything; a failure leaves an open transaction open.
// All the errors of the batch are thrown together at the end, in order.
#include <memory>
#include <vector>

#include "data/platform/provider.h"
#include "data/platform/sqlite/translate.h"

namespace ixo::db {

struct ResultadoSentencia {
    std::int64_t cambios = -1;                  // rows changed (action statements)
    std::shared_ptr<ProviderCursor> cursor;     // rows returned, or null
};

class SentenciaPreparada {
public:
    virtual ~SentenciaPreparada() = default;
    virtual ResultadoSentencia Ejecutar() = 0;  // throws FalloProveedor
};

class MotorLote {
public:
    virtual ~MotorLote() = default;
    virtual std::unique_ptr<SentenciaPreparada> Preparar(const sqlite::Sentencia& s) = 0;  // throws FalloProveedor
    virtual void Verbo(const char* sql) = 0;     // "BEGIN", "COMMIT", "ROLLBACK"
    virtual bool TransaccionAbierta() = 0;       // the engine's own view (it may roll back by itself)
};

// Transaction nesting shared by batches and Connection::BeginTrans/CommitTrans/RollbackTrans.
class NivelTransaccion {
public:
    explicit NivelTransaccion(const char* origen) : origen_(origen) {}
    void Iniciar(MotorLote& m);
    void Confirmar(MotorLote& m);   // 3902 when none is open
    void Deshacer(MotorLote& m);    // 3903 when none is open
    void Sincronizar(MotorLote& m); // forgets a transaction the engine rolled back by itself
    int Nivel() const { return nivel_; }
    void Reiniciar() { nivel_ = 0; }

private:
    const char* origen_;
    int nivel_ = 0;
};

ResultadoEjecucion EjecutarLote(const std::vector<sqlite::Sentencia>& lote, MotorLote& motor, NivelTransaccion& nivel);

}  // namespace ixo::db
