// The Oracle dialect: statements written for SQL Server are translated, and an action batch
// is split into single statements run one by one.
#include "common/texto.h"
#include "data/db_dll.h"
#include "data/reescritura.h"

namespace ixo {

namespace {

// The object's own connection as a batch target.
class LoteEnConexion : public ConexionLote {
public:
    explicit LoteEnConexion(db::Connection& c) : c_(c) {}
    void BeginTrans() override { c_.BeginTrans(); }
    void CommitTrans() override { c_.CommitTrans(); }
    void RollbackTrans() override { c_.RollbackTrans(); }
    std::int32_t Execute(const std::string& sql) override {
        std::int32_t n = -1;
        c_.Execute(sql, n);
        return n;
    }
    db::Errors& GetErrors() override { return c_.GetErrors(); }

private:
    db::Connection& c_;
};

// Blanks and line ends at both ends: a batch with LF line ends keeps its line feeds, and
// "SET TRANSACTION" followed by one is still the transaction verb, never a statement.
std::string RecortarSegmento(std::string_view s) {
    const char* blancos = " \t\r\n";
    std::size_t a = s.find_first_not_of(blancos);
    if (a == std::string_view::npos) return {};
    return std::string(s.substr(a, s.find_last_not_of(blancos) - a + 1));
}

// Oracle's warning after a batch that compiled with errors in a dependent object.
constexpr std::int32_t kAvisoLoteOracle = 265929;

}  // namespace

std::string DB_Dll::ORACLE_Dicc(const std::string& Valor) const {
    if (!texto::Contiene(gConnString, "ORACLE", true)) return Valor;
    return datos::TraducirOracle(Valor);
}

std::string DB_Dll::FiltrarSentenciaOracle(const std::string& Sql) { return datos::FiltrarSentenciaOracle(Sql); }

void DB_Dll::EjecutarLoteOracle(std::string& Sql, std::int32_t& RecordsAffected) {
    LoteEnConexion c(gCnn());
    EjecutarLoteOracle(Sql, RecordsAffected, c);
}

void DB_Dll::EjecutarLoteOracle(std::string& Sql, std::int32_t& RecordsAffected, ConexionLote& cnn) {
    Sql = datos::NormalizarLoteOracle(Sql);
    // Sql always holds what is still to run, starting with the statement being run, so a
    // caller that retries after a failure goes on from the failed statement.
    for (std::size_t inicio; (inicio = datos::BuscarPalabraLote(Sql)) != std::string::npos;) {
        Sql.erase(0, inicio);
        const std::size_t fin = datos::BuscarPalabraLote(Sql, 1);
        const std::string segmento = RecortarSegmento(std::string_view(Sql).substr(0, fin));
        if (texto::IgualesSinMayusculas(segmento, "SET TRANSACTION")) {
            cnn.BeginTrans();
        } else if (texto::IgualesSinMayusculas(segmento, "COMMIT")) {
            cnn.CommitTrans();
        } else if (texto::IgualesSinMayusculas(segmento, "ROLLBACK")) {
            cnn.RollbackTrans();
        } else if (!segmento.empty()) {
            const std::string sentencia = FiltrarSentenciaOracle(ORACLE_Dicc(segmento));
            if (!texto::Recortar(sentencia).empty()) {
                const std::int32_t n = cnn.Execute(sentencia);
                // Statements without a count (-1) add nothing.
                if (n > 0) RecordsAffected += n;
            }
        }
        Sql = fin == std::string::npos ? std::string() : RecortarSegmento(std::string_view(Sql).substr(fin));
    }
    Sql.clear();
    db::Errors& e = cnn.GetErrors();
    if (e.Count() == 1 && e.Item(0).Number == kAvisoLoteOracle) e.Clear();
}

}  // namespace ixo
