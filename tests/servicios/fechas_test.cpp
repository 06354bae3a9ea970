// Date formats and the server's date, on a real company database.
#include <gtest/gtest.h>

#include "base_servicios.h"
#include "servicios/fechas.h"
#include "common/sesion.h"

namespace ixo {
namespace {

TEST(Fechas, Formatos) {
    EXPECT_EQ(FormatoFechaHora(), "dd/mm/yy hh:mm");
    EXPECT_EQ(FormatoFecha(), "dd/mm/yy");
    EXPECT_EQ(FormatoHora(), "hh:mm");
    const FechaHora f{2024, 3, 7, 14, 5, 9};
    const FechaHora medianoche{2009, 12, 31, 0, 0, 0};
    struct Caso {
        FechaHora fecha;
        std::string formato;
        const char* texto;
    } casos[] = {
        {f, FormatoFechaHora(), "07/03/24 14:05"},
        {f, FormatoFecha(), "07/03/24"},
        {f, FormatoHora(), "14:05"},
        {f, "dd/mm/yyyy hh:mm:ss", "07/03/2024 14:05:09"},
        {f, "DD-MM-YYYY", "07-03-2024"},
        {medianoche, FormatoFechaHora(), "31/12/09 00:00"},
    };
    for (const auto& c : casos) EXPECT_EQ(FormatearFecha(c.fecha, c.formato), c.texto) << c.formato;
}

TEST(Fechas, ValorDelServidorAlSegundo) {
    struct Caso {
        Variant valor;
        std::optional<FechaHora> fecha;
    } casos[] = {
        {Variant(FechaHora{2024, 5, 6, 14, 5, 7}), FechaHora{2024, 5, 6, 14, 5, 7}},
        {Variant("2024-05-06 14:05:07.530"), FechaHora{2024, 5, 6, 14, 5, 7}},
        {Variant("06/05/2024 14:05:07"), FechaHora{2024, 5, 6, 14, 5, 7}},
        {Variant(Null{}), std::nullopt},
        {Variant("ayer"), std::nullopt},
        {Variant(FechaHora{}), std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(FechaDeServidor(c.valor), c.fecha) << c.valor.Texto();
}

using FechaServidorTest = test::BaseServicios;

TEST_F(FechaServidorTest, HoraDelServidor) {
    const FechaHora antes = FechaHora::Ahora();
    const FechaHora f = FechaServidor();
    const FechaHora despues = FechaHora::Ahora();
    EXPECT_LE(antes, f);
    EXPECT_LE(f, despues);
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST_F(FechaServidorTest, SinFilaDelServidor) {
    base->Configurar("FECHAOPERHASTA", "31/12/2024");
    gUtilizarFechaDia = true;
    EXPECT_EQ(FechaSinServidor(), (FechaHora{2024, 12, 31, 0, 0, 0}));
    // Without the flag, or with a value that is no date: the workstation's clock.
    for (bool conValorBlanco : {false, true}) {
        if (conValorBlanco) {
            base->Configurar("FECHAOPERHASTA", " ");
        } else {
            gUtilizarFechaDia = false;
        }
        const FechaHora antes = FechaHora::Ahora();
        const FechaHora f = FechaSinServidor();
        EXPECT_LE(antes, f);
        EXPECT_LE(f, FechaHora::Ahora());
        gUtilizarFechaDia = true;
    }
}

}  // namespace
}  // namespace ixo
