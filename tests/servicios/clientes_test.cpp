// Customer lookup by document and code, on a real company database.
#include <gtest/gtest.h>

#include "base_servicios.h"
#include "common/dialogos.h"
#include "servicios/clientes.h"
#include "common/sesion.h"

namespace ixo {
namespace {

using Clientes = test::BaseServicios;

TEST_F(Clientes, CodigoPorDocumentoEnSusFormas) {
    base->AgregarCliente("1.1.03.001", "ACME SA", "30-71234567-1");
    base->AgregarCliente("1.1.03.002", "BARRA SRL", "30/70000000/2");
    base->AgregarCliente("1.1.03.003", "SIETE", "12-3456-7");
    base->AgregarCliente("1.1.03.004", "SEIS", "12-345-6");
    base->AgregarCliente("1.1.03.005", "DNI", "20123456");
    base->Ejecutar("INSERT INTO VT_PROVEEDORES (Codigo, NUMERO_DOCUMENTO) VALUES ('2.1.01.001', '30-71234567-1')");
    struct Caso {
        const char* documento;
        bool cliente;
        const char* codigo;
        const char* documentoFinal;
    } casos[] = {
        {"30-71234567-1", true, "1.1.03.001", "30-71234567-1"},  // as stored: found at once
        {"30712345671", true, "1.1.03.001", "30712345671"},
        {" 30.71234567.1 ", true, "1.1.03.001", "30712345671"},
        {"30/71234567/1", true, "1.1.03.001", "30712345671"},
        {"30 71234567 1", true, "1.1.03.001", "30712345671"},
        {"30-70000000-2", true, "1.1.03.002", "30700000002"},  // stored with slashes
        {"30712345671", false, "2.1.01.001", "30712345671"},   // suppliers
        {"1234567", true, "1.1.03.003", "1234567"},             // 7 characters: CUIT forms tried
        {"123456", true, "", "123456"},                         // 6: only as given and bare
        {"20.123.456", true, "1.1.03.005", "20.123.456"},       // bare form found before rewriting
        {"30-99999999-9", true, "", "30999999999"},
        {"ABC-DEF-GHI", true, "", "ABCDEFGHI"},                 // letters: just not found
        {"30'71234567'1", true, "", "30'71234567'1"},           // a quote cannot break the lookup
    };
    for (const auto& c : casos) {
        std::string documento = c.documento;
        EXPECT_EQ(CodigoPorDocumento(documento, c.cliente), c.codigo) << c.documento;
        EXPECT_EQ(documento, c.documentoFinal) << c.documento;
    }
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST_F(Clientes, ExisteCliProPorCodigoYCodigoOpcional) {
    base->AgregarCliente("1.1.03.001", "ACME SA", "30-71234567-1", "   1", "ACME");
    struct Caso {
        const char* tabla;
        const char* codigo;
        bool existe;
        const char* codigoFinal;
    } casos[] = {
        {"VT_CLIENTES", " 1.1.03.001 ", true, " 1.1.03.001 "},
        {"vt_clientes", "acme", true, "1.1.03.001"},  // only the optional code matches
        {"VT_CLIENTES", "NADIE", false, "NADIE"},
        {"VT_CLIENTES", "1.1'03", false, "1.1'03"},
        {"MA_CUENTAS", "1.1.03.001", true, "1.1.03.001"},
        {"ma_cuentassuc", "1.1.03.001", true, "1.1.03.001"},  // without a branch: the chart
    };
    for (const auto& c : casos) {
        std::string codigo = c.codigo;
        EXPECT_EQ(ExisteCliPro(c.tabla, codigo), c.existe) << c.tabla << " " << c.codigo;
        EXPECT_EQ(codigo, c.codigoFinal) << c.tabla << " " << c.codigo;
    }
    EXPECT_TRUE(dlg.Cajas().empty());

    // Registro comes back open on the row; opened for update when asked.
    db::Recordset rs;
    std::string codigo = "ACME";
    ASSERT_TRUE(ExisteCliPro("VT_CLIENTES", codigo, &rs, false));
    ASSERT_EQ(rs.State(), db::adStateOpen);
    EXPECT_EQ(rs["razon_social"].Texto(), "ACME SA");
    rs.Fields("razon_social").SetValue(Variant("ACME SOCIEDAD ANONIMA"));
    rs.Update();
    rs.Close();
    EXPECT_EQ(base->Valor("SELECT razon_social FROM VT_CLIENTES WHERE Codigo = '1.1.03.001'"), "ACME SOCIEDAD ANONIMA");
}

TEST_F(Clientes, CuentaBajoElTituloDeClientesSeMarcaComoCliente) {
    gTituloClientes = "1.1.03";
    base->AgregarCuenta("1.1.03.900", "NUEVO CLIENTE", "");
    base->AgregarCuenta("4.1.01.001", "VENTAS", "");
    db::Recordset rs;
    std::string codigo = "1.1.03.900";
    ASSERT_TRUE(ExisteCliPro("VT_CLIENTES", codigo, &rs));
    EXPECT_EQ(base->Valor("SELECT TIPOVISTA FROM MA_CUENTAS WHERE CODIGO = '1.1.03.900'"), "CL");
    // The customers table shows the account now, and Registro is on that row.
    EXPECT_EQ(rs["Codigo"].Texto(), "1.1.03.900");
    EXPECT_EQ(rs["razon_social"].Texto(), "NUEVO CLIENTE");
    rs.Close();

    // An account outside the heading is not touched.
    codigo = "4.1.01.001";
    EXPECT_FALSE(ExisteCliPro("VT_CLIENTES", codigo));
    EXPECT_EQ(base->Valor("SELECT TIPOVISTA FROM MA_CUENTAS WHERE CODIGO = '4.1.01.001'"), "");
    // Nor is an account looked up in the suppliers table.
    base->AgregarCuenta("1.1.03.901", "OTRO", "");
    codigo = "1.1.03.901";
    EXPECT_FALSE(ExisteCliPro("VT_PROVEEDORES", codigo));
    EXPECT_EQ(base->Valor("SELECT TIPOVISTA FROM MA_CUENTAS WHERE CODIGO = '1.1.03.901'"), "");
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST_F(Clientes, ExisteCliProPorSucursal) {
    base->Ejecutar("INSERT INTO ma_cuentassuc (CODIGO, SUCURSAL) VALUES ('1.1.01.001', 2)");
    std::string codigo = " 1.1.01.001";
    EXPECT_TRUE(ExisteCliPro("MA_CUENTAS", codigo, nullptr, true, 2));
    EXPECT_FALSE(ExisteCliPro("MA_CUENTAS", codigo, nullptr, true, 3));
    EXPECT_TRUE(dlg.Cajas().empty());
}

// Failures: the data layer asks about the failed open, then ExisteCliPro's own trap.
TEST_F(Clientes, TablaFaltante) {
    base->Ejecutar("DROP TABLE VT_PROVEEDORES");
    dlg.Responder(vbIgnore, "AbrirRecordset").Responder(vbAbort, "Ha ocurrido el Siguiente Error (");
    std::string codigo = "X";
    EXPECT_FALSE(ExisteCliPro("VT_PROVEEDORES", codigo));
    ASSERT_EQ(dlg.Cajas().size(), 2u);
    EXPECT_NE(dlg.Cajas()[1].titulo.find(" - ExisteCliPro Aviso al operador!!! - 2 "), std::string::npos);
    EXPECT_NE(LogAviso().find(" Rutina: - ExisteCliPro Mensaje "), std::string::npos);
    EXPECT_NE(LogAviso().find("Abortar"), std::string::npos);
}

}  // namespace
}  // namespace ixo
