#pragma once
// A company database and a statistics database for one test, with the shared objects DB() and
// DBEstadisticas() open on them through the embedded SQLite provider, a clean session, and the
// temporary and program folders (VLERR.LOG of both reporters) inside the test's own folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "carpeta_temporal.h"
#include "dialogos_guionados.h"
#include "empresa_fixture.h"

namespace ixo::test {

class BaseServicios : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens DB() and DBEstadisticas() on the fixture's files (done by SetUp).
    void AbrirBases();
    // Rows of a table as the program's own connection sees them (its open transaction included).
    long long ContarPorPrograma(const std::string& tabla, const std::string& condicion = "");
    // The log AvisoError writes.
    std::string LogAviso() const;

    DialogosGuionados dlg;  // an unexpected box fails the test
    std::optional<BaseEmpresa> base;
    CarpetaTemporal carpetas;

private:
    struct Variable {
        const char* nombre;
        std::optional<std::string> valor;
    };
    Variable guardadas_[3] = {{"temp", {}}, {"tmp", {}}, {"CONSULTAIXO_APPDIR", {}}};
};

}  // namespace ixo::test
