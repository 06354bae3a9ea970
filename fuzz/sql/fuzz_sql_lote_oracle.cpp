// The Oracle batch splitter on any text. NormalizarLoteOracle keeps every literal; every batch
// keyword BuscarPalabraLote reports starts a word outside the literals; and EjecutarLoteOracle
// (the dictionary off, so the split is seen alone) sends statements whose literals are whole
// literals of the batch, in order: no keyword inside a literal splits it.
#include <cstdint>
#include <string>
#include <vector>

#include "comun.h"
#include "common/errores.h"
#include "data/db_dll.h"
#include "data/reescritura.h"
#include "sql/literales.h"

using ixo::fuzz::Exigir;

namespace {

class Grabadora : public ixo::ConexionLote {
public:
    void BeginTrans() override {}
    void CommitTrans() override {}
    void RollbackTrans() override {}
    std::int32_t Execute(const std::string& sql) override {
        enviadas.push_back(sql);
        return 1;
    }
    ixo::db::Errors& GetErrors() override { return errores; }
    std::vector<std::string> enviadas;
    ixo::db::Errors errores;
};

bool DeIdentificador(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '@' ||
           c == '#' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view t = ixo::fuzz::Texto(data, size);
    const std::string norm = ixo::datos::NormalizarLoteOracle(t);
    const auto literales = ixo::fuzz::Literales(norm, true);
    Exigir(literales == ixo::fuzz::Literales(t, true), "NormalizarLoteOracle cambió un literal",
           std::string(t) + "\n--\n" + norm);
    if (ixo::fuzz::Utf8Valido(t)) Exigir(ixo::fuzz::Utf8Valido(norm), "NormalizarLoteOracle: UTF-8 roto", norm);

    // Where the literals of the normalised batch are.
    std::vector<bool> dentro(norm.size() + 1, false);
    {
        std::size_t pos = 0;
        for (const auto& p : ixo::fuzz::Piezas(norm)) {
            if (p.literal())
                for (std::size_t k = pos + 1; k < pos + p.texto.size(); ++k) dentro[k] = true;
            pos += p.texto.size();
        }
    }
    std::size_t anterior = std::string::npos;
    for (std::size_t desde = 0, n = 0; n < 10000; ++n) {
        const std::size_t p = ixo::datos::BuscarPalabraLote(norm, desde);
        if (p == std::string::npos) break;
        Exigir(p >= desde && p < norm.size(), "BuscarPalabraLote fuera del texto", norm);
        Exigir(anterior == std::string::npos || p > anterior, "BuscarPalabraLote no avanza", norm);
        Exigir(!dentro[p] && norm[p] != '\'', "BuscarPalabraLote dentro de un literal", norm);
        Exigir(p == 0 || !DeIdentificador(norm[p - 1]), "BuscarPalabraLote en medio de una palabra", norm);
        anterior = p;
        desde = p + 1;
    }

    ixo::DB_Dll d;  // gConnString without ORACLE: the dictionary leaves each statement alone
    Grabadora g;
    std::string sql(t);
    std::int32_t filas = 0;
    try {
        d.EjecutarLoteOracle(sql, filas, g);
    } catch (const ixo::ErrorEjecucion&) {
        ixo::fuzz::Fallo("EjecutarLoteOracle falló sin conexión que falle", t);
    }
    Exigir(sql.empty(), "EjecutarLoteOracle dejó texto por ejecutar", sql);
    std::size_t siguiente = 0;
    for (const std::string& e : g.enviadas) {
        if (ixo::fuzz::Utf8Valido(t)) Exigir(ixo::fuzz::Utf8Valido(e), "EjecutarLoteOracle: UTF-8 roto", e);
        const auto propios = ixo::fuzz::Literales(e, true);
        // They are the next ones of the batch (a statement dropped whole skips some).
        bool hallado = false;
        for (std::size_t k = siguiente; k + propios.size() <= literales.size() && !hallado; ++k) {
            if (std::equal(propios.begin(), propios.end(), literales.begin() + static_cast<std::ptrdiff_t>(k))) {
                hallado = true;
                siguiente = k + propios.size();
            }
        }
        if (!hallado && !propios.empty())
            ixo::fuzz::Fallo("EjecutarLoteOracle cortó un literal", std::string(t) + "\n--\n" + e);
    }
    return 0;
}
