// Recording vouchers with their sales entry, the entry numbering and "Agregar todas a base",
// checked row by row in a real company database.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base_consulta.h"
#include "common/dialogos.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "data/platform/connection.h"
#include "plataforma.h"

namespace ixo::test {
namespace {

using consulta::ResultadoGrabacion;
using Grabacion = BaseConsulta;

// Queries one voucher of the given cbotc entry and selects its row.
void ConsultarYElegir(BaseConsulta& t, consulta::FrmConsultaIxo& frm, int tipo, const std::string& sucursal,
                      const std::string& numero, const std::string& letra) {
    // Sets the query's type entry and the point of sale, number and letter fields. Field 3 is
    // cleared so that a value left by an earlier query, such as the "4" that AgregarTodas puts
    // there, does not carry into this one.
    frm.cbotc.ListIndex = tipo;
    frm.txtFields[0].Caja.Texto = sucursal;
    frm.txtFields[1].Caja.Texto = numero;
    frm.txtFields[2].Caja.Texto = letra;
    frm.txtFields[3].Caja.Texto = "";
    frm.Command1_Click();
    // One voucher gives two list rows. ASSERT_EQ returns only from this helper, so the calling
    // test keeps running after a failure here, although the failure is still recorded.
    ASSERT_EQ(frm.lvDatos.size(), 2u);
    // Selects row 0, the voucher itself. The button and detail checks that follow all read from
    // this selection.
    frm.lvDatos_ItemClick(0);
    (void)t;
}

// Reads the 20 listed columns of the MV_ASIENTOS line with that Secuencia. The query does not
// filter by voucher, so callers clear the table first. When the row count is not exactly one, it
// returns a single text such as "filas: 0". The caller's size-20 check then fails and prints that
// text through l1[0].
std::vector<std::string> Linea(BaseEmpresa& b, int secuencia) {
    auto f = b.Filas(
        "SELECT Cuenta, [DEBE-HABER], printf('%.2f', Importe), printf('%.2f', CABIMPORTE), [numero asiento], "
        "MES_OPERATIVO, Periodo, tc, Sucursal, Numero, letra, Fecha, FechaSubDiario, Moneda, idcajas, UNegocio, "
        "IDMOTIVO, usuario_logeado, Tipo_Reg, NROCAI FROM MV_ASIENTOS WHERE Secuencia = ?",
        {std::int64_t{secuencia}});
    if (f.size() != 1) return {"filas: " + std::to_string(f.size())};
    std::vector<std::string> r;
    // A NULL column becomes the text "NULL", so an empty value and a missing one compare
    // differently. The expected header below has "" for Tipo_Reg and "NULL" for NROCAI.
    for (const auto& v : f[0]) r.push_back(v ? *v : "NULL");
    return r;
}

// Records one invoice and one credit note of the same amounts and checks the voucher row, the
// three entry lines, the VAT book and the list state afterwards.
TEST_F(Grabacion, FacturaYNotaDeCreditoConSuAsiento) {
    struct Caso {
        // Index in the type list: 0 queries invoices, 1 credit notes.
        int tipoCbotc;  // cbotc entry
        int tipoAfip;
        const char* tc;
        const char* cliente;  // side of the customer line
        const char* otro;     // side of the VAT and sales lines
        // The expected VAT-book figures are positive for the invoice and negative for the credit
        // note, while the lines themselves keep positive amounts and swap sides.
        const char* livaTotal;
        const char* livaNeto;
        const char* livaIva;
    } casos[] = {
        {0, 1, "FC", "D", "H", "121.00", "100.00", "21.00"},
        {1, 3, "NC", "H", "D", "-121.00", "-100.00", "-21.00"},
    };
    // Each case clears entries and vouchers so that this voucher's lines are Secuencia 1 to 3 and
    // its entry number is 1. The customer and the input-ventas row are deleted at the end of the
    // case so the next case can add them again.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tc);
        base->Ejecutar("DELETE FROM MV_ASIENTOS");
        base->Ejecutar("DELETE FROM MV_CPTE_ELECTRONICOS");
        base->AgregarCliente("11201001", "ACME SA", "30-71234567-1");
        base->AgregarInputVentas("   1", "", "");
        // The caja value "2" shows up as "   2" in the idcajas column of the header line.
        gCaja = "2";
        // Point of sale 1 and number 123 become IdComprobante "000100000123A": four digits, eight
        // digits and the letter.
        afip->Agregar(c.tipoAfip, Cpte(1, 123, c.tipoAfip, "71234567890123", "121", "100", "21"));
        ConsultarYElegir(*this, *frm, c.tipoCbotc, "1", "123", "A");
        ASSERT_TRUE(frm->CmdAgregarEnabled);

        // A successful recording disables the button, so the same voucher cannot be added twice,
        // and it shows no message box.
        EXPECT_EQ(frm->CmdAgregar_Click(), ResultadoGrabacion::Grabado);
        EXPECT_FALSE(frm->CmdAgregarEnabled);
        EXPECT_TRUE(dlg.Cajas().empty());

        auto cpte = base->Filas(
            "SELECT IdRequerimiento, CantReg, Presta_Serv, TC, IdComprobante, Tipo_Doc, Nro_Doc, Tipo_Cpte, Punto_Vta, "
            "Cpte_Desde, Cpte_Hasta, printf('%.2f', Imp_Total), printf('%.2f', Imp_NetoGrav), Resultado, CAE, "
            "Fecha_Cpte, VtoCAE FROM MV_CPTE_ELECTRONICOS");
        ASSERT_EQ(cpte.size(), 1u);
        std::vector<std::string> v;
        for (const auto& x : cpte[0]) v.push_back(x ? *x : "NULL");
        // The two dates are copied from the row itself, so the full-list comparison ignores them.
        // Only their day part is checked below, which leaves the time part free.
        const std::vector<std::string> esperado{"71234567890123", "1",  "0",      c.tc,     "000100000123A", "80",
                                                "30712345671",    std::to_string(c.tipoAfip), "1", "123", "123",
                                                "121.00",         "100.00", "A", "71234567890123", v[15], v[16]};
        EXPECT_EQ(v, esperado);
        EXPECT_EQ(v[15].substr(0, 10), "2024-03-15");
        EXPECT_EQ(v[16].substr(0, 10), "2024-03-25");

        const auto l1 = Linea(*base, 1), l2 = Linea(*base, 2), l3 = Linea(*base, 3);
        ASSERT_EQ(l1.size(), 20u) << l1[0];
        ASSERT_EQ(l2.size(), 20u) << l2[0];
        ASSERT_EQ(l3.size(), 20u) << l3[0];
        // Month 3 and period 2024 come from the voucher date 2024-03-15. The point of sale is
        // padded to "0001" and the number to "00000123". CABIMPORTE carries the voucher total,
        // 121.00, as does the Importe of the customer line.
        const std::vector<std::string> cab{"11201001", c.cliente, "121.00", "121.00", "1", "3", "2024", c.tc, "0001",
                                           "00000123", "A", l1[11], l1[12], "   1", "   2", "   1", "   1",
                                           "OPERADOR", "", "NULL"};
        EXPECT_EQ(l1, cab);
        EXPECT_EQ(l1[11].substr(0, 10), "2024-03-15");
        EXPECT_EQ(l1[12], l1[11]);
        // Only the first five columns are checked here. Every line repeats the total 121.00 in
        // CABIMPORTE and the entry number 1.
        EXPECT_EQ(std::vector<std::string>(l2.begin(), l2.begin() + 5),
                  (std::vector<std::string>{"21201", c.otro, "21.00", "121.00", "1"}));
        EXPECT_EQ(std::vector<std::string>(l3.begin(), l3.begin() + 5),
                  (std::vector<std::string>{"43101", c.otro, "100.00", "121.00", "1"}));
        // From MES_OPERATIVO to the end, the sales line must match the customer line column for
        // column, so all header data is shared across the entry.
        EXPECT_EQ(std::vector<std::string>(l3.begin() + 5, l3.end()), std::vector<std::string>(l1.begin() + 5, l1.end()));

        auto liva = base->Filas(
            "SELECT printf('%.2f', LIVA_TOTAL), printf('%.2f', LIVA_IMPNETOGRAV), printf('%.2f', LIVA_ImpIVA), "
            "printf('%.2f', LIVA_ALICIVA), LIVA_TIPO, CabCuenta, CabNombre, CabCUIT, CabCondIVA "
            "FROM MV_ASIENTOS WHERE Secuencia = 1");
        ASSERT_EQ(liva.size(), 1u);
        std::vector<std::string> lv;
        for (const auto& x : liva[0]) lv.push_back(x ? *x : "NULL");
        // A customer with a CUIT gets condition "   1". A final consumer gets "   3" in the next
        // test.
        EXPECT_EQ(lv, (std::vector<std::string>{c.livaTotal, c.livaNeto, c.livaIva, "21.00", "VENTAS", "11201001",
                                                "ACME SA", "30712345671", "   1"}));
        // The recorded voucher now reads as existing.
        frm->Command1_Click();
        // After the query is rerun, column 10 reads "SI" and the row is no longer red, so the list
        // sees the recorded voucher.
        EXPECT_EQ(frm->lvDatos[0].SubItem(10), "SI");
        EXPECT_FALSE(frm->lvDatos[0].Rojo);
        // Removed here so the next case's AgregarCliente and AgregarInputVentas start from empty
        // tables.
        base->Ejecutar("DELETE FROM VT_CLIENTES");
        base->Ejecutar("DELETE FROM TA_INPUT_VENTAS");
    }
}

// Each document is one that matches no customer, so the voucher is booked to the final-consumer
// account. With the key missing or blank, the account is 112010001. When the key holds a value,
// its trimmed text is used: " 11302 " gives 11302.
TEST_F(Grabacion, ConsumidorFinalYCuentas) {
    struct Caso {
        const char* documento;
        const char* cuentaConfigurada;  // nullptr: key missing
        const char* cuenta;
    } casos[] = {
        {"0", nullptr, "112010001"},
        {"1", "  ", "112010001"},
        {"99999123456", "11301", "11301"},
        {"123", " 11302 ", "11302"},
    };
    // The vouchers are numbered 1 to 4 and the tables are not cleared between cases. The entries
    // therefore pile up in month 3, which lets the last check see their entry numbers run 1, 2, 3,
    // 4.
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.documento);
        ++n;
        base->Ejecutar("DELETE FROM TA_CONFIGURACION");
        if (c.cuentaConfigurada) base->Configurar("CuentaConsunmidorFinal", c.cuentaConfigurada);
        // Each voucher gets a distinct 14-digit CAE, and the document under test is the last
        // argument.
        afip->Agregar(6, Cpte(2, n, 6, "7200000000000" + std::to_string(n), "121", "100", "21", c.documento));
        ConsultarYElegir(*this, *frm, 0, "2", std::to_string(n), "B");
        EXPECT_EQ(frm->CmdAgregar_Click(), ResultadoGrabacion::Grabado);
        // n has a single digit, so "0000000" plus n is the eight-digit stored number.
        auto f = base->Filas("SELECT Cuenta, CabCuenta, CabNombre, CabCUIT, CabCondIVA FROM MV_ASIENTOS WHERE "
                             "Secuencia = 1 AND Numero = ?",
                             {"0000000" + std::to_string(n)});
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(*f[0][0], c.cuenta);
        EXPECT_EQ(*f[0][2], "CONSUMIDOR FINAL");
        EXPECT_EQ(*f[0][3], "");
        EXPECT_EQ(*f[0][4], "   3");
    }
    // Entries of the same month number on.
    EXPECT_EQ(base->Valor("SELECT group_concat([numero asiento]) FROM MV_ASIENTOS WHERE Secuencia = 1"), "1,2,3,4");
}

// With input ventas accounts 41100 for sales and 21300 for VAT, the lines must use those accounts
// instead of the defaults.
TEST_F(Grabacion, CuentasDeVentasYClienteSinComillas) {
    base->AgregarInputVentas("   1", "41100", "21300");  // VAT on another account: its line still carries the VAT
    base->AgregarCliente("11201009", "O'HIGGINS SRL", "30712345671");
    afip->Agregar(6, Cpte(3, 9, 6, "73000000000009", "121", "100", "21"));
    ConsultarYElegir(*this, *frm, 0, "3", "9", "B");
    // The label shows the name with its apostrophe, while the entry header below stores it
    // without.
    EXPECT_EQ(frm->lblcliente, "11201009 O'HIGGINS SRL");
    EXPECT_EQ(frm->CmdAgregar_Click(), ResultadoGrabacion::Grabado);
    // Ordered by Secuencia, the rows are customer, VAT and then sales. The VAT line holds 21.00
    // even though it goes to its own account.
    auto f = base->Filas("SELECT Secuencia, Cuenta, printf('%.2f', Importe), CabNombre FROM MV_ASIENTOS ORDER BY Secuencia");
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(*f[0][3], "OHIGGINS SRL");
    EXPECT_EQ(*f[1][1], "21300");
    EXPECT_EQ(*f[1][2], "21.00");
    EXPECT_EQ(*f[2][1], "41100");
    EXPECT_EQ(*f[2][2], "100.00");
}

// AFIP gives a dollar voucher's amounts in dollars, with its rate. The electronic-voucher row
// keeps AFIP's figures; the entry, in pesos at rate 1, carries them converted to the cent, and
// stays balanced where converting each line on its own would be a cent out: the sales line takes
// what is left of the total.
TEST_F(Grabacion, ComprobanteEnDolaresSeAsientaEnPesos) {
    // For the first case: total 121.04 × 872.5 = 105607.40 and VAT 21.01 × 872.5 = 18331.225,
    // which gives 18331.23. The net is 105607.40 − 18331.23 = 87276.17. In the second case the
    // taxes, 10.46 × 872.5 = 9126.35, are also taken from the total, which leaves 127725.28. The
    // third case checks a six-decimal rate: 1000 × 1.234567 = 1234.567, which gives 1234.57.
    struct Caso {
        const char* total;
        const char* neto;
        const char* iva;
        const char* tributos;
        const char* cotizacion;
        const char* pesosTotal;
        const char* pesosIva;
        const char* pesosNeto;
        const char* pesosTributos;  // nullptr: no taxes line
    } casos[] = {
        {"121.04", "100.03", "21.01", "0", "872.5", "105607.40", "18331.23", "87276.17", nullptr},  // 87276.175 alone: .18
        {"178.37", "146.39", "21.52", "10.46", "872.50", "155627.83", "18776.20", "127725.28", "9126.35"},
        {"1000", "1000", "0", "0", "1.234567", "1234.57", "0.00", "1234.57", nullptr},
    };
    // Starts at 20 so the three cases use vouchers 21, 22 and 23, each with a distinct CAE built
    // from 1000 + numero.
    int numero = 20;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.total);
        base->Ejecutar("DELETE FROM MV_ASIENTOS");
        base->Ejecutar("DELETE FROM MV_CPTE_ELECTRONICOS");
        ++numero;
        auto cpte = Cpte(1, numero, 1, "7400000000" + std::to_string(1000 + numero), c.total, c.neto, c.iva);
        cpte.Moneda = "DOL";
        cpte.Cotizacion = c.cotizacion;
        cpte.tributos = c.tributos;
        afip->Agregar(1, cpte);
        ConsultarYElegir(*this, *frm, 0, "1", std::to_string(numero), "A");
        // The list still shows the dollar total, not the converted one.
        EXPECT_EQ(frm->lvDatos[0].SubItem(4), c.total) << "the list shows AFIP's figures";
        ASSERT_EQ(frm->CmdAgregar_Click(), ResultadoGrabacion::Grabado);
        // The electronic-voucher row keeps AFIP's dollar figure, formatted to two decimals.
        EXPECT_EQ(base->Valor("SELECT printf('%.2f', Imp_Total) FROM MV_CPTE_ELECTRONICOS"),
                  Moneda::Parse(c.total)->Texto(2));
        auto f = base->Filas(
            "SELECT printf('%.2f', Importe), printf('%.2f', CABIMPORTE), Moneda, printf('%.2f', Cotizacion), "
            "printf('%.2f', LIVA_TOTAL), printf('%.2f', LIVA_IMPNETOGRAV), printf('%.2f', LIVA_ImpIVA) "
            "FROM MV_ASIENTOS ORDER BY Secuencia");
        // A fourth line appears only when the voucher has taxes. The order is customer, VAT,
        // sales, taxes.
        ASSERT_EQ(f.size(), c.pesosTributos ? 4u : 3u);
        EXPECT_EQ((std::vector<std::string>{*f[0][0], *f[1][0], *f[2][0]}),
                  (std::vector<std::string>{c.pesosTotal, c.pesosIva, c.pesosNeto}));
        if (c.pesosTributos) {
            EXPECT_EQ(*f[3][0], c.pesosTributos);
        }
        // Every line carries the peso total as CABIMPORTE, currency "   1" and rate 1.00, because
        // the entry is booked in pesos.
        for (const auto& l : f) {
            EXPECT_EQ(*l[1], c.pesosTotal);
            EXPECT_EQ(*l[2], "   1");
            EXPECT_EQ(*l[3], "1.00");
        }
        EXPECT_EQ((std::vector<std::string>{*f[0][4], *f[0][5], *f[0][6]}),
                  (std::vector<std::string>{c.pesosTotal, c.pesosNeto, c.pesosIva}));
    }
}

// Without a usable rate the voucher is not recorded at all, and the operator is told why.
TEST_F(Grabacion, ComprobanteEnDolaresSinCotizacionNoSeGraba) {
    // An empty rate, a zero rate and a non-numeric rate each stop the recording before anything is
    // written. Because nothing is kept, the same voucher 30 can be reused on every pass.
    for (const char* cotizacion : {"", "0", "abc"}) {
        SCOPED_TRACE(cotizacion);
        auto cpte = Cpte(1, 30, 1, "74000000000030", "121", "100", "21");
        cpte.Moneda = "DOL";
        cpte.Cotizacion = cotizacion;
        afip->Agregar(1, cpte);
        ConsultarYElegir(*this, *frm, 0, "1", "30", "A");
        // Scripts the one expected box. GuionAgotado then confirms that it was shown and answered.
        dlg.Responder(vbOK, "AFIP no informó su cotización");
        EXPECT_EQ(frm->CmdAgregar_Click(), ResultadoGrabacion::Error);
        EXPECT_TRUE(dlg.GuionAgotado());
        EXPECT_EQ(base->Contar("MV_CPTE_ELECTRONICOS"), 0);
        EXPECT_EQ(base->Contar("MV_ASIENTOS"), 0);
    }
}

// Two lines already exist for point of sale 7, voucher 53, letter B in month 3 of 2024. Recording
// adds no new lines, writes the CAE and its expiry on both existing lines, and adds the voucher
// row. The result is Sellado.
TEST_F(Grabacion, AsientoExistenteSoloRecibeElCAE) {
    afip->Agregar(6, Cpte(7, 53, 6, "71000000000053", "121", "100", "21"));
    base->Ejecutar("INSERT INTO MV_ASIENTOS (MES_OPERATIVO, Periodo, tc, Sucursal, Numero, letra, Tipo_Reg, Secuencia,"
                   " [numero asiento], Cuenta) VALUES (3, 2024, 'FC', '0007', '00000053', 'B', '', 1, 40, 'X'), "
                   "(3, 2024, 'FC', '0007', '00000053', 'B', '', 2, 40, 'Y')");
    ConsultarYElegir(*this, *frm, 0, "7", "53", "B");
    EXPECT_EQ(frm->CmdAgregar_Click(), ResultadoGrabacion::Sellado);
    // Still exactly the two pre-existing lines.
    EXPECT_EQ(base->Contar("MV_ASIENTOS"), 2);
    EXPECT_EQ(base->Contar("MV_ASIENTOS", "NROCAI = '71000000000053' AND FHVTOCAI LIKE '2024-03-25%'"), 2);
    EXPECT_EQ(base->Contar("MV_CPTE_ELECTRONICOS"), 1);
}

// Clicking with no row selected returns NadaSeleccionado and writes nothing.
TEST_F(Grabacion, SinComprobanteElegidoNoGraba) {
    EXPECT_EQ(frm->CmdAgregar_Click(), ResultadoGrabacion::NadaSeleccionado);
    EXPECT_EQ(base->Contar("MV_CPTE_ELECTRONICOS"), 0);
    EXPECT_EQ(base->Contar("MV_ASIENTOS"), 0);
}

TEST_F(Grabacion, TodoONadaCuandoFallaElAsiento) {
    // A customer account longer than the entry's column: the server refuses the entry lines.
    base->AgregarCliente("1120100100000000099", "LARGO SA", "30712345671");
    afip->Agregar(6, Cpte(7, 53, 6, "71000000000053", "121", "100", "21"));
    ConsultarYElegir(*this, *frm, 0, "7", "53", "B");
    dlg.Responder(vbOK);
    EXPECT_EQ(frm->CmdAgregar_Click(), ResultadoGrabacion::Error);
    EXPECT_EQ(base->Contar("MV_CPTE_ELECTRONICOS"), 0);
    EXPECT_EQ(base->Contar("MV_ASIENTOS"), 0);
    // The button stays enabled after an error, unlike after Grabado.
    EXPECT_TRUE(frm->CmdAgregarEnabled);  // the operator may try again once the data is fixed

    // A read the recording depends on fails (the customers table is gone): nothing is written,
    // rather than an entry without its customer.
    base->Ejecutar("DROP TABLE VT_CLIENTES");
    // Two boxes in order: first the data-access layer's AbrirRecordset box, answered with Abort,
    // then the recording's own message.
    dlg.Responder(vbAbort, "AbrirRecordset").Responder(vbOK, "No se pudo leer la base de datos");
    EXPECT_EQ(frm->CmdAgregar_Click(), ResultadoGrabacion::Error);
    EXPECT_EQ(base->Contar("MV_CPTE_ELECTRONICOS"), 0);
    EXPECT_EQ(base->Contar("MV_ASIENTOS"), 0);
}

// Three lines already use entry number 1 in month 3 of 2024, so the next free number is 2.
TEST_F(Grabacion, NumeroDeAsientoTomadoPorOtroPuesto) {
    base->Ejecutar("INSERT INTO MV_ASIENTOS (MES_OPERATIVO, Periodo, Tipo_Reg, Secuencia, [numero asiento]) "
                   "VALUES (3, 2024, '', 1, 1), (3, 2024, '', 2, 1), (3, 2024, '', 3, 1)");
    afip->Agregar(6, Cpte(7, 53, 6, "71000000000053", "121", "100", "21"));
    ConsultarYElegir(*this, *frm, 0, "7", "53", "B");
    // The first number read is the one another workstation has just written.
    std::vector<int> pedidos;
    // The hook wraps the real numbering. On its first call it returns n − 1 = 1, a number already
    // taken. On the second call it returns 2. The recording must notice the clash, ask again and
    // use 2.
    frm->NumeroAsiento = [&](const std::string& mes, const std::string& periodo) {
        const int n = consulta::ProximoNumeroAsiento(mes, periodo);
        pedidos.push_back(n);
        return pedidos.size() == 1 ? n - 1 : n;
    };
    EXPECT_EQ(frm->CmdAgregar_Click(), ResultadoGrabacion::Grabado);
    EXPECT_EQ(pedidos.size(), 2u);
    // The three new lines got number 2, and the three old ones keep 1.
    EXPECT_EQ(base->Contar("MV_ASIENTOS", "[numero asiento] = 2"), 3);
    EXPECT_EQ(base->Contar("MV_CPTE_ELECTRONICOS"), 1);
    EXPECT_TRUE(dlg.Cajas().empty());

    // A number that stays taken: after a few tries the operator is told and nothing is kept.
    afip->Agregar(6, Cpte(7, 54, 6, "71000000000054", "121", "100", "21"));
    ConsultarYElegir(*this, *frm, 0, "7", "54", "B");
    // Always returning 1 keeps the number taken on every retry. After the retries the recording
    // fails, and the counts stay at the earlier voucher row and the six lines: three old ones plus
    // the three from the first recording.
    frm->NumeroAsiento = [](const std::string&, const std::string&) { return 1; };
    dlg.Responder(vbOK);
    EXPECT_EQ(frm->CmdAgregar_Click(), ResultadoGrabacion::Error);
    EXPECT_EQ(base->Contar("MV_CPTE_ELECTRONICOS"), 1);
    EXPECT_EQ(base->Contar("MV_ASIENTOS"), 6);
}

// The next number is the highest entry number for the same month, period and record type, plus
// one.
TEST_F(Grabacion, ProximoNumeroAsiento) {
    // Each inserted row gets SECUENCIA 1. The cost-centre table also needs its CCOSTO column,
    // filled with '1'.
    auto asientos = [&](const char* tabla, int mes, int periodo, const char* tipo, std::initializer_list<int> numeros) {
        const std::string extra = std::string(tabla) == "MV_ASIENTOSCCOSTO" ? ", CCOSTO" : "";
        const std::string valorExtra = extra.empty() ? "" : ", '1'";
        for (int n : numeros)
            base->Ejecutar("INSERT INTO " + std::string(tabla) + " (MES_OPERATIVO, PERIODO, TIPO_REG, SECUENCIA, "
                           "[NUMERO ASIENTO]" + extra + ") VALUES (?, ?, ?, 1, ?" + valorExtra + ")",
                           {std::int64_t{mes}, std::int64_t{periodo}, std::string(tipo), std::int64_t{n}});
    };
    // With no rows at all, the first number is 1.
    EXPECT_EQ(consulta::ProximoNumeroAsiento("3", "2024"), 1);
    asientos("MV_ASIENTOS", 3, 2024, "", {1, 2, 3, 4, 5, 6});
    asientos("MV_ASIENTOS", 3, 2024, "\xC3\xBFRS", {7});
    asientos("MV_ASIENTOS", 3, 2023, "", {50});    // another period
    asientos("MV_ASIENTOS", 4, 2024, "", {60});    // another month
    asientos("MV_ASIENTOS", 3, 2024, "CMP", {70});  // another record type
    // Numbers 1 to 7 count: the row inserted with the escaped type string is counted together with
    // the empty type. Period 2023, month 4 and type CMP are left out, so the result is 7 + 1 = 8.
    EXPECT_EQ(consulta::ProximoNumeroAsiento("3", "2024"), 8);
    // The type is matched trimmed: " CMP " finds 70 and gives 71.
    EXPECT_EQ(consulta::ProximoNumeroAsiento("3", "2024", " CMP "), 71);
    // The candidate 8 is free in the cost-centre table, so the 9 there does not change the result.
    asientos("MV_ASIENTOSCCOSTO", 3, 2024, "", {9});  // not the candidate: ignored
    EXPECT_EQ(consulta::ProximoNumeroAsiento("3", "2024"), 8);
    // Now the candidate 8 is taken in the cost-centre table, so that table's highest number, 12,
    // plus one gives 13.
    asientos("MV_ASIENTOSCCOSTO", 3, 2024, "", {8, 12});
    EXPECT_EQ(consulta::ProximoNumeroAsiento("3", "2024"), 13);
    // An empty period reads as 0. No rows match it, so the result is 1.
    EXPECT_EQ(consulta::ProximoNumeroAsiento("3", ""), 1);  // an empty period reads as 0
    EXPECT_TRUE(dlg.Cajas().empty());
}

// Checks that a failed numbering read returns 0 and that a 0 number stops the recording with
// nothing written.
TEST_F(Grabacion, NumeracionFallidaNoGraba) {
    // A read the server refuses: the data-access layer asks first, then the numbering's trap.
    dlg.Responder(vbAbort, "AbrirRecordset").Responder(vbAbort, "No se pudo leer la numeración de asientos.");
    // A non-numeric month makes the read fail. The function answers both boxes and returns 0
    // instead of a number.
    EXPECT_EQ(consulta::ProximoNumeroAsiento("MES_X", "2024"), 0);
    // The last box's title names ValidaTCRegistraciones, the routine that caught the failure.
    EXPECT_NE(dlg.Cajas().back().titulo.find("ValidaTCRegistraciones"), std::string::npos);

    afip->Agregar(6, Cpte(7, 53, 6, "71000000000053", "121", "100", "21"));
    ConsultarYElegir(*this, *frm, 0, "7", "53", "B");
    // A hook returning 0 stands for a failed numbering. The voucher must not be recorded.
    frm->NumeroAsiento = [](const std::string&, const std::string&) { return 0; };
    dlg.Responder(vbOK, "no se obtuvo el número de asiento");
    EXPECT_EQ(frm->CmdAgregar_Click(), ResultadoGrabacion::Error);
    EXPECT_EQ(base->Contar("MV_CPTE_ELECTRONICOS"), 0);
    EXPECT_EQ(base->Contar("MV_ASIENTOS"), 0);
}

// Walks the whole list: empty, mixed outcomes, a stop between vouchers and a rerun.
TEST_F(Grabacion, AgregarTodas) {
    // An empty list: only the closing message.
    dlg.Responder(vbOK, "FINALIZADO");
    frm->cmdTodas_Click();
    EXPECT_EQ(dlg.Cajas().size(), 1u);

    // Vouchers 1 to 4 at point of sale 7, type B, each with its own CAE.
    for (int n = 1; n <= 4; ++n) afip->Agregar(6, Cpte(7, n, 6, "7100000000000" + std::to_string(n), "121", "100", "21"));
    // Voucher 3's key is already taken by another CAE: its insert fails in the middle of the run.
    base->Ejecutar("INSERT INTO MV_CPTE_ELECTRONICOS (IdRequerimiento, TC, IdComprobante, CAE) "
                   "VALUES ('OTRO', 'FC', '000700000003B', 'OTRO')");
    // Field 3 holds "4", so the query covers vouchers 1 through 4.
    frm->cbotc.ListIndex = 0;
    frm->txtFields[0].Caja.Texto = "7";
    frm->txtFields[1].Caja.Texto = "1";
    frm->txtFields[2].Caja.Texto = "B";
    frm->txtFields[3].Caja.Texto = "4";
    frm->Command1_Click();
    // Inserting at index 2 puts a copy of voucher 1 after voucher 2, as the expected result order
    // shows.
    frm->lvDatos.insert(frm->lvDatos.begin() + 2, frm->lvDatos[0]);  // voucher 1 listed twice
    // One box for voucher 3's failure, then the closing FINALIZADO.
    dlg.Responder(vbOK).Responder(vbOK, "FINALIZADO");
    frm->cmdTodas_Click();
    // Four voucher rows: the pre-inserted OTRO row plus vouchers 1, 2 and 4. Nine lines: three
    // each for vouchers 1, 2 and 4.
    EXPECT_EQ(base->Contar("MV_CPTE_ELECTRONICOS"), 4);
    EXPECT_EQ(base->Contar("MV_ASIENTOS"), 9);
    EXPECT_EQ(base->Contar("MV_ASIENTOS", "Numero = '00000003'"), 0);
    using R = ResultadoGrabacion;
    std::vector<std::pair<std::string, R>> r;
    for (const auto& x : frm->ResultadosTodas()) r.emplace_back(x.Comprobante, x.Resultado);
    EXPECT_EQ(r, (std::vector<std::pair<std::string, R>>{{"000700000001B", R::Grabado},
                                                         {"000700000002B", R::Grabado},
                                                         {"000700000001B", R::YaExiste},
                                                         {"000700000003B", R::Error},
                                                         {"000700000004B", R::Grabado}}));
    // Stopped between vouchers: the voucher in hand is whole, the rest untouched, no closing box.
    base->Ejecutar("DELETE FROM MV_ASIENTOS WHERE Numero IN ('00000002', '00000004')");
    base->Ejecutar("DELETE FROM MV_CPTE_ELECTRONICOS WHERE IdComprobante IN ('000700000002B', '000700000004B')");
    frm->Command1_Click();
    // After the requery, index 2 is voucher 3.
    frm->lvDatos.erase(frm->lvDatos.begin() + 2);  // voucher 3 left out: it fails anyway
    // Voucher 1 already exists and asks for no number, so the stop is triggered while voucher 2 is
    // being numbered. Voucher 2 still finishes whole, and voucher 4 is never started.
    frm->NumeroAsiento = [&](const std::string& mes, const std::string& periodo) {
        frm->Detener();
        return consulta::ProximoNumeroAsiento(mes, periodo);
    };
    frm->cmdTodas_Click();
    // Cleared so that the next run numbers without stopping.
    frm->NumeroAsiento = nullptr;
    EXPECT_TRUE(frm->Detenido());
    EXPECT_EQ(frm->lblproceso, "DETENIDO");
    // Voucher 2 was completed despite the stop, while voucher 4 was left unrecorded.
    EXPECT_EQ(base->Contar("MV_CPTE_ELECTRONICOS", "IdComprobante = '000700000002B'"), 1);
    EXPECT_EQ(base->Contar("MV_CPTE_ELECTRONICOS", "IdComprobante = '000700000004B'"), 0);
    EXPECT_EQ(frm->ResultadosTodas().size(), 2u);  // voucher 1 already there, voucher 2 recorded

    // Again: the recorded ones are left alone, voucher 3 fails again the same way.
    frm->Command1_Click();
    dlg.Responder(vbOK).Responder(vbOK, "FINALIZADO");
    frm->cmdTodas_Click();
    EXPECT_EQ(base->Contar("MV_ASIENTOS"), 9);
    EXPECT_TRUE(dlg.GuionAgotado());
}


// The link lost at each operation of one voucher's recording in turn (the database file moved
// away under the open connection, as a dropped network link): the voucher is recorded whole or
// not at all, the operator gets one message that says which, and no statement is repeated on a
// new connection outside the transaction.
TEST_F(Grabacion, ConexionPerdidaEnCadaPasoGrabaTodoONada) {
    // The macro's argument gives the reason for leaving Windows out: an open file is not moved
    // there.
    IXO_NO_EN_WINDOWS(test::kArchivoAbiertoNoSeMueve);
    base->AgregarCliente("11201001", "ACME SA", "30712345671");
    base->AgregarInputVentas("   1", "", "");
    // Total 130 = 100 net + 21 VAT + 9 taxes, which gives four lines.
    auto cpte = Cpte(7, 60, 6, "71000000000060", "130", "100", "21");
    cpte.tributos = "9";
    afip->Agregar(6, cpte);
    const auto ruta = base->Ruta();
    const auto fuera = std::filesystem::path(ruta.string() + ".fuera");

    // Operations of a clean recording, from its BEGIN to its COMMIT.
    std::vector<std::string> pasos;
    bool dentro = false;
    // A first, clean recording logs every operation from BeginTrans through CommitTrans. Both ends
    // are included, because the flag is set before the push and cleared after it.
    db::EstablecerGanchoOperacion([&](const char* op, const std::string& sql) {
        if (std::strcmp(op, "BeginTrans") == 0) dentro = true;
        if (dentro) pasos.push_back(std::string(op) + " " + sql.substr(0, 40));
        if (std::strcmp(op, "CommitTrans") == 0) dentro = false;
    });
    ConsultarYElegir(*this, *frm, 0, "7", "60", "B");
    ASSERT_EQ(frm->CmdAgregar_Click(), ResultadoGrabacion::Grabado);
    // At least ten operations to break, one per loop round.
    ASSERT_GE(pasos.size(), 10u);

    for (std::size_t k = 0; k < pasos.size(); ++k) {
        SCOPED_TRACE("se pierde en " + pasos[k]);
        db::EstablecerGanchoOperacion({});
        base->Ejecutar("DELETE FROM MV_ASIENTOS");
        base->Ejecutar("DELETE FROM MV_CPTE_ELECTRONICOS");
        ConsultarYElegir(*this, *frm, 0, "7", "60", "B");
        std::size_t n = 0;
        bool dentroK = false;
        // Counts operations from BeginTrans onward. The short-circuit means n only advances inside
        // the transaction, so at k = 0 the file is moved at the BeginTrans itself.
        db::EstablecerGanchoOperacion([&](const char* op, const std::string&) {
            if (std::strcmp(op, "BeginTrans") == 0) dentroK = true;
            if (dentroK && n++ == k) std::filesystem::rename(ruta, fuera);
        });
        // Box count before the click, to check that exactly one is added.
        const std::size_t cajas = dlg.Cajas().size();
        dlg.Responder(vbOK);
        // The hook is removed right after the click, so the moves back and the later checks are
        // not counted as operations.
        const ResultadoGrabacion r = frm->CmdAgregar_Click();
        db::EstablecerGanchoOperacion({});
        // The file must have been moved, which shows the link was lost during this recording.
        ASSERT_TRUE(std::filesystem::exists(fuera));
        std::filesystem::rename(fuera, ruta);

        // Exactly one new box, and its text must name the voucher and the connection.
        ASSERT_EQ(dlg.Cajas().size(), cajas + 1) << "one message, not: " << dlg.Cajas().back().texto << " / "
                                                  << dlg.Cajas()[dlg.Cajas().size() - 2].texto;
        const std::string& aviso = dlg.Cajas().back().texto;
        EXPECT_NE(aviso.find("000700000060B"), std::string::npos) << aviso;
        EXPECT_NE(aviso.find("conexi"), std::string::npos) << aviso;
        const auto filas = base->Contar("MV_CPTE_ELECTRONICOS"), lineas = base->Contar("MV_ASIENTOS");
        // Either outcome is accepted, but only whole: one voucher row with its four lines, or
        // nothing.
        if (r == ResultadoGrabacion::Grabado) {
            EXPECT_EQ(filas, 1);
            EXPECT_EQ(lineas, 4);
        } else {
            EXPECT_EQ(r, ResultadoGrabacion::Error);
            EXPECT_EQ(filas, 0) << aviso;
            EXPECT_EQ(lineas, 0) << aviso;
        }
        // The connection is back for the next round.
        ASSERT_TRUE(DB().ReintentaConectar());
    }
}

}  // namespace
}  // namespace ixo::test

