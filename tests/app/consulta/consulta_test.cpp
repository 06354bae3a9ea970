// The range query, the voucher detail, the input rules and the verification panel of the main
// window's logic, against a real company database.
#include <gtest/gtest.h>

#include "base_consulta.h"
#include "common/dialogos.h"
#include "common/entrada_datos.h"

namespace ixo::test {
namespace {

using consulta::ColorPanel;
using Consulta = BaseConsulta;

// An electronic-voucher row and/or the first entry line, as an earlier recording leaves them.
void Registrar(BaseEmpresa& b, const std::string& cae, const std::string& clave, bool cpte, bool asiento) {
    if (cpte)
        b.Ejecutar("INSERT INTO MV_CPTE_ELECTRONICOS (IdRequerimiento, TC, IdComprobante, CAE) VALUES (?, 'FC', ?, ?)",
                   {cae, clave, cae});
    // The key splits by position into four digits of point of sale, eight of number and one
    // letter, so "000700000101B" books sucursal "0007", Numero "00000101", letra "B" and entry
    // number 101.
    if (asiento)
        b.Ejecutar("INSERT INTO MV_ASIENTOS (MES_OPERATIVO, Periodo, tc, Sucursal, Numero, letra, Tipo_Reg, Secuencia,"
                   " [numero asiento]) VALUES (3, 2024, 'FC', ?, ?, ?, '', 1, ?)",
                   {clave.substr(0, 4), clave.substr(4, 8), clave.substr(12, 1), std::int64_t{std::stoll(clave.substr(4, 8))}});
}

// Range 1 is FC B at point of sale 7, numbers 53 to 55 (AFIP type 6); range 2 is NC A at point of
// sale 2, numbers 10 and 11 (AFIP type 3). That makes five vouchers and one totals row.
TEST_F(Consulta, DosRangosFilasYTotales) {
    base->AgregarCliente("11201001", "ACME SA", "30-71234567-1");
    for (int n = 53; n <= 55; ++n) afip->Agregar(6, Cpte(7, n, 6, "7100000000005" + std::to_string(n), "121", "100", "21"));
    afip->Agregar(3, Cpte(2, 10, 3, "71000000000210", "10.5", "8.68", "1.82", "20123"));
    afip->Agregar(3, Cpte(2, 11, 3, "71000000000211", "0.25", "0.25", "0", "20123"));
    // Only voucher 54 carries tributes and only voucher 55 an exempt amount, so the totals row's
    // columns 7 and 15 each come from a single voucher.
    afip->cptes[{6, 7, 54}].tributos = "1.5";
    afip->cptes[{6, 7, 54}].tributo1_importe = "1.5";
    afip->cptes[{6, 7, 55}].exento = "3";
    Rango1(0, "7", "53", "B", "55");
    // Ticking chkIncluir1 turns on the second range; boxes 7, 6, 5 and 4 hold its point of sale,
    // first number, letter and last number.
    frm->chkIncluir1 = true;
    frm->cboTc1.ListIndex = 1;  // NC
    frm->txtFields[7].Caja.Texto = "2";
    frm->txtFields[6].Caja.Texto = "10";
    frm->txtFields[5].Caja.Texto = "A";
    frm->txtFields[4].Caja.Texto = "11";
    // The progress label as the screen sees it, change by change.
    struct Progreso : consulta::VistaConsulta {
        consulta::FrmConsultaIxo* f;
        std::vector<std::string> textos;
        void ProcesoCambiado() override { textos.push_back(f->lblproceso); }
    } progreso;
    progreso.f = &*frm;
    frm->EstablecerVista(&progreso);

    frm->Command1_Click();
    // Unhooked before the local goes away, so frm holds no pointer to it past the test body.
    frm->EstablecerVista(nullptr);
    // Each range counts from 1 against its own size (3, then 2) before the closing TOTALIZANDO and
    // FINALIZADO.
    EXPECT_EQ(progreso.textos,
              (std::vector<std::string>{"...", "CARGANDO 1 DE 3", "CARGANDO 2 DE 3", "CARGANDO 3 DE 3", "CARGANDO 1 DE 2",
                                        "CARGANDO 2 DE 2", "TOTALIZANDO", "FINALIZADO."}));

    ASSERT_EQ(frm->lvDatos.size(), 6u);
    const auto& f = frm->lvDatos[0].Celdas;
    // The adjacent literals join into the same CAE that Agregar stored. The customer cell is
    // filled because the doc 30712345671 matches the customer stored as "30-71234567-1".
    const std::array<std::string, 17> esperada{"000700000053B", "FC", "7100000000005" "53", "20240315", "121", "100", "21",
                                               "", "30712345671", "*11201001 ACME SA", "NO", "1", "PES", "20240325",
                                               "80", "0", "6"};
    EXPECT_EQ(f, esperada);
    // Red because this voucher has neither a recorded CAE nor an entry.
    EXPECT_TRUE(frm->lvDatos[0].Rojo);
    // Row 3 is the first voucher of range 2: "0002" + "00000010" + "A".
    EXPECT_EQ(frm->lvDatos[3].Texto(), "000200000010A");
    EXPECT_EQ(frm->lvDatos[3].SubItem(1), "NC");
    // Document "20123" matches no customer, so the cell stays empty.
    EXPECT_EQ(frm->lvDatos[3].SubItem(9), "");  // no such customer
    const auto& t = frm->lvDatos[5];
    EXPECT_TRUE(t.Negrita);
    EXPECT_EQ(t.Texto(), "");
    EXPECT_EQ(t.SubItem(2), "TOTAL ***");
    // Five vouchers: sums in currency, so 0.1-style fractions add exactly.
    EXPECT_EQ(t.SubItem(4), "373.75");
    // 121 × 3 + 10.5 + 0.25 = 373.75; nets 100 × 3 + 8.68 + 0.25 = 308.93; VAT 21 × 3 + 1.82 + 0 =
    // 64.82.
    EXPECT_EQ(t.SubItem(5), "308.93");
    EXPECT_EQ(t.SubItem(6), "64.82");
    EXPECT_EQ(t.SubItem(7), "1.5");
    EXPECT_EQ(t.SubItem(15), "3");
    EXPECT_EQ(frm->lblproceso, "FINALIZADO.");
    // Requests are (AFIP type, point of sale, number), all of range 1 before any of range 2, one
    // per voucher.
    const std::vector<std::tuple<int, int, int>> pedidos{{6, 7, 53}, {6, 7, 54}, {6, 7, 55}, {3, 2, 10}, {3, 2, 11}};
    EXPECT_EQ(afip->pedidos, pedidos);
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST_F(Consulta, CantidadDeComprobantesPorRango) {
    struct Caso {
        int tipo;
        const char* letra;
        const char* desde;
        const char* hasta;
        std::vector<std::tuple<int, int, int>> pedidos;
    } casos[] = {
        {0, "B", "53", "", {{6, 7, 53}}},                 // empty last number: the first alone
        {0, "B", "53", "0", {{6, 7, 53}}},
        {0, "B", "53", "53", {{6, 7, 53}}},
        {0, "b", "53", "54", {{6, 7, 53}, {6, 7, 54}}},   // letter case ignored for the AFIP type
        {3, "B", "53", "", {{0, 7, 53}}},                 // TK: AFIP type 0 whatever the letter
        {4, "A", "53", "", {{0, 7, 53}}},
    };
    // Types 0 and 6 both hold 53 and 54, so every case gets an answer and no missing-voucher
    // dialog interrupts the run.
    for (int tipo : {0, 6})
        for (int n : {53, 54}) afip->Agregar(tipo, Cpte(7, n, tipo, "7100000000" + std::to_string(n), "1", "1", "0"));
    for (const auto& c : casos) {
        // Cleared per case so each comparison covers one run's requests only.
        afip->pedidos.clear();
        Rango1(c.tipo, "7", c.desde, c.letra, c.hasta);
        frm->Command1_Click();
        EXPECT_EQ(afip->pedidos, c.pedidos) << c.desde << "-" << c.hasta << " " << c.letra;
    }
}

TEST_F(Consulta, RangoInvertidoNoConsulta) {
    afip->Agregar(6, Cpte(7, 53, 6, "71000000000053", "1", "1", "0"));
    // 50 is below 53: the run warns and asks AFIP for nothing. By contrast, a last number of "0"
    // in the previous test counts as no last number.
    Rango1(0, "7", "53", "B", "50");
    dlg.Responder(vbOK, "El número hasta no puede ser superior al número desde");
    frm->Command1_Click();
    EXPECT_TRUE(afip->pedidos.empty());
    EXPECT_TRUE(frm->lvDatos.empty());
    EXPECT_EQ(dlg.Cajas().at(0).titulo, "Aviso");
    EXPECT_EQ(dlg.Cajas().at(0).botones, vbInformation);

    // The second range inverted: range 1's rows stay, no totals row.
    Rango1(0, "7", "53", "B");
    frm->chkIncluir1 = true;
    frm->txtFields[7].Caja.Texto = "7";
    frm->txtFields[6].Caja.Texto = "9";
    frm->txtFields[5].Caja.Texto = "B";
    frm->txtFields[4].Caja.Texto = "8";
    dlg.Responder(vbOK, "El número hasta no puede ser superior");
    frm->Command1_Click();
    // Range 1 had no last number, so it gives the single row 53; the inverted range 2 adds nothing
    // and leaves no totals.
    ASSERT_EQ(frm->lvDatos.size(), 1u);
    EXPECT_EQ(frm->lvDatos[0].Texto(), "000700000053B");
}

TEST_F(Consulta, UnComprobanteFallidoCortaSinTotales) {
    afip->Agregar(6, Cpte(7, 53, 6, "71000000000053", "1", "1", "0"));
    // Only number 54 fails; 55 to 60 are never reached.
    afip->fallas[54] = "Error 600: ValidacionDeToken: No validaron las firmas digitales";
    Rango1(0, "7", "53", "B", "60");
    dlg.Responder(vbOK, "ValidacionDeToken");
    frm->Command1_Click();
    // Two requests: 53 answered, 54 failed, and the run ends there.
    EXPECT_EQ(afip->pedidos.size(), 2u);
    ASSERT_EQ(frm->lvDatos.size(), 1u);
    // The one row left is voucher 53, not bold, so no totals row was written.
    EXPECT_FALSE(frm->lvDatos[0].Negrita);
    EXPECT_EQ(dlg.Cajas().at(0).titulo, "Aviso");
}

TEST_F(Consulta, ErroresDeEjecucionVanAlOperador) {
    struct Caso {
        const char* desde;
        const char* hasta;
        const char* mensaje;
    } casos[] = {
        {"12a", "", "No coinciden los tipos"},  // letters in the first number
        {"", "", "No coinciden los tipos"},
    };
    for (const auto& c : casos) {
        afip->pedidos.clear();
        Rango1(0, "7", c.desde, "B", c.hasta);
        // vbAbort answers the error box, and nothing reaches AFIP, since the range never starts.
        dlg.Responder(vbAbort, c.mensaje);
        frm->Command1_Click();
        EXPECT_TRUE(afip->pedidos.empty()) << c.desde;
        EXPECT_EQ(dlg.Cajas().back().titulo, "Error en Command1_Click");
    }
}

// A voucher AFIP does not hold is named, with the choices: Reintentar asks again, Ignorar goes on
// with the next voucher, Anular ends the run keeping the rows read (no totals row).
TEST_F(Consulta, UnComprobanteQueAfipNoTieneSeNombraConSusOpciones) {
    afip->Agregar(6, Cpte(7, 1, 6, "71000000000001", "1", "1", "0"));
    afip->Agregar(6, Cpte(7, 3, 6, "71000000000003", "3", "3", "0"));
    int veces = 0;
    // The hook runs before the table lookup: on the first ask for 2 veces becomes 1 and the
    // voucher is absent; the retry makes veces 2 and adds it in time to be answered.
    afip->alConsultar = [&](int n) {  // AFIP holds number 2 when asked again
        if (n == 2 && ++veces == 2) afip->Agregar(6, Cpte(7, 2, 6, "71000000000002", "2", "2", "0"));
    };
    Rango1(0, "7", "1", "B", "3");
    dlg.Responder(vbRetry, "AFIP no tiene el comprobante FC B 0007-00000002");
    frm->Command1_Click();
    // Rows 1, 2 and 3 plus the totals.
    ASSERT_EQ(frm->lvDatos.size(), 4u);
    EXPECT_EQ(frm->lvDatos[1].Texto(), "000700000002B");
    EXPECT_TRUE(frm->lvDatos[3].Negrita);

    afip->alConsultar = nullptr;
    // With the hook gone and 2 erased, number 2 is absent on every ask.
    afip->cptes.erase({6, 7, 2});
    dlg.Responder(vbIgnore, "AFIP no tiene el comprobante FC B 0007-00000002");
    frm->Command1_Click();
    ASSERT_EQ(frm->lvDatos.size(), 3u);
    EXPECT_EQ(frm->lvDatos[1].Texto(), "000700000003B");
    // Totals row sums only the vouchers listed: 1 + 3 = 4.
    EXPECT_EQ(frm->lvDatos[2].SubItem(4), "4");

    dlg.Responder(vbAbort, "AFIP no tiene el comprobante FC B 0007-00000002");
    frm->Command1_Click();
    // Abort at number 2 keeps row 1 alone and writes no totals.
    ASSERT_EQ(frm->lvDatos.size(), 1u);
    EXPECT_EQ(frm->lvDatos[0].Texto(), "000700000001B");
    EXPECT_FALSE(frm->lvDatos[0].Negrita);
    // Every scripted answer was used, so each run raised exactly the boxes it was given.
    EXPECT_TRUE(dlg.GuionAgotado());
}

// "Hasta el último autorizado": the last-number box shows AFIP's last number before any voucher
// is asked for, and the range runs up to it.
TEST_F(Consulta, HastaElUltimoAutorizadoLlenaLaCajaAntesDeConsultar) {
    for (int n : {5, 6, 7}) afip->Agregar(6, Cpte(7, n, 6, "7100000000000" + std::to_string(n), "1", "1", "0"));
    struct Vista : consulta::VistaConsulta {
        consulta::FrmConsultaIxo* f = nullptr;
        AfipDePrueba* a = nullptr;
        std::string caja;
        // Starts at 99 so a box change that never happens cannot pass as zero requests.
        std::size_t pedidos = 99;
        void CajaCambiada(int i) override {
            caja = f->txtFields[static_cast<std::size_t>(i)].Caja.Texto;
            pedidos = a->pedidos.size();
        }
    } vista;
    vista.f = &*frm;
    vista.a = &*afip;
    frm->EstablecerVista(&vista);
    Rango1(0, "7", "5", "B", "");
    frm->chkHastaUltimo[0] = true;
    frm->Command1_Click();
    frm->EstablecerVista(nullptr);
    EXPECT_EQ(vista.caja, "7");
    // Zero requests when the box became "7": UltimoAutorizado was asked before any voucher.
    EXPECT_EQ(vista.pedidos, 0u);
    // Vouchers 5, 6, 7 and the totals.
    ASSERT_EQ(frm->lvDatos.size(), 4u);
    EXPECT_EQ(frm->lvDatos[2].Texto(), "000700000007B");

    // A point of sale without vouchers: the operator is told, nothing is asked.
    afip->pedidos.clear();
    // Point of sale 8 holds nothing, so UltimoAutorizado yields 0 and the run stops with the
    // message.
    Rango1(0, "8", "1", "B", "");
    dlg.Responder(vbOK, "AFIP no tiene comprobantes autorizados de FC B en el punto de venta 0008");
    frm->Command1_Click();
    EXPECT_TRUE(afip->pedidos.empty());
    EXPECT_TRUE(frm->lvDatos.empty());
    EXPECT_TRUE(dlg.GuionAgotado());
}

// A busy point of sale: more than 32 767 vouchers in one range are one run, counted in full.
TEST_F(Consulta, RangoDeMasDe32767Comprobantes) {
    for (int n = 1; n <= 3; ++n) afip->Agregar(6, Cpte(7, n, 6, "7100000000000" + std::to_string(n), "1", "1", "0"));
    std::string progreso;
    afip->alConsultar = [&](int numero) {
        progreso = frm->lblproceso;
        if (numero == 3) frm->Detener();
    };
    // 40000 exceeds the 16-bit maximum of 32767; squeezed into 16 bits it would read -25536.
    Rango1(0, "7", "1", "B", "40000");
    frm->Command1_Click();
    // Captured at the third request, so the count shown is the full 40000.
    EXPECT_EQ(progreso, "CARGANDO 3 DE 40000");
    // Stopping at 3 means 4 to 40000 are never asked, so no missing-voucher box appears.
    EXPECT_TRUE(dlg.Cajas().empty());
    EXPECT_TRUE(frm->Detenido());
    ASSERT_EQ(frm->lvDatos.size(), 3u);
    EXPECT_EQ(frm->lvDatos[2].Texto(), "000700000003B");
}

TEST_F(Consulta, MarcaExisteConDosLecturas) {
    struct Caso {
        bool cpte, asiento;
        const char* existe;
        bool rojo;
    } casos[] = {
        {false, false, "NO", true},
        {true, false, "NO", false},  // recorded CAE, entry missing: not red
        {false, true, "NO", true},
        {true, true, "SI", false},
    };
    int n = 100;
    for (const auto& c : casos) {
        ++n;
        const std::string cae = "710000000001" + std::to_string(n);
        afip->Agregar(6, Cpte(7, n, 6, cae, "1", "1", "0"));
        // The key is built for three-digit numbers: "0007" + "00000" + "101" + "B" is the
        // 13-character "000700000101B".
        Registrar(*base, cae, "0007" + std::string("00000") + std::to_string(n) + "B", c.cpte, c.asiento);
        Rango1(0, "7", std::to_string(n), "B");
        frm->Command1_Click();
        // One voucher row plus the totals row.
        ASSERT_EQ(frm->lvDatos.size(), 2u);
        EXPECT_EQ(frm->lvDatos[0].SubItem(10), c.existe) << c.cpte << c.asiento;
        // A recorded CAE alone clears the red; "SI" needs both the CAE row and the entry.
        EXPECT_EQ(frm->lvDatos[0].Rojo, c.rojo) << c.cpte << c.asiento;
    }
}

TEST_F(Consulta, DetenerEntreComprobantes) {
    for (int n = 1; n <= 10; ++n) afip->Agregar(6, Cpte(7, n, 6, "7100000000000" + std::to_string(n), "1", "1", "0"));
    afip->alConsultar = [&](int numero) {
        if (numero == 3) frm->Detener();
    };
    Rango1(0, "7", "1", "B", "10");
    frm->Command1_Click();
    EXPECT_EQ(afip->pedidos.size(), 3u);
    // Three requests and three rows: the stop takes effect after voucher 3 is listed.
    EXPECT_EQ(frm->lvDatos.size(), 3u);  // the voucher in flight is kept, no totals row
    EXPECT_TRUE(frm->Detenido());
    EXPECT_EQ(frm->lblproceso, "DETENIDO");
    // The next run starts afresh.
    afip->alConsultar = nullptr;
    frm->Command1_Click();
    // The earlier stop does not cut this run short: ten vouchers plus the totals.
    EXPECT_EQ(frm->lvDatos.size(), 11u);
}

TEST_F(Consulta, DetalleDeLaFilaYBotonAgregar) {
    base->AgregarCliente("11201001", "ACME SA", "30-71234567-1");
    afip->Agregar(6, Cpte(7, 53, 6, "71000000000053", "121", "100", "21"));
    afip->Agregar(6, Cpte(7, 54, 6, "71000000000054", "242", "200", "42"));
    // Voucher 54 has its CAE recorded but no entry.
    Registrar(*base, "71000000000054", "000700000054B", true, false);
    Rango1(0, "7", "53", "B", "54");
    frm->Command1_Click();

    frm->lvDatos_ItemClick(0);
    EXPECT_EQ(frm->lbNumero, "000700000053B");
    EXPECT_EQ(frm->lbCAE, "71000000000053");
    EXPECT_EQ(frm->lbTotal, "121");
    EXPECT_EQ(frm->lbNeto, "100");
    // The VAT is shown with two decimals, while total and net keep AFIP's text.
    EXPECT_EQ(frm->lbIVA, "21.00");  // the whole VAT, as recording books it
    EXPECT_EQ(frm->lbFecha, "20240315");
    EXPECT_EQ(frm->lbVencimiento, "20240325");
    EXPECT_EQ(frm->lbIdentificador, "30712345671");
    EXPECT_EQ(frm->lblTipoDoc, "80");
    EXPECT_EQ(frm->lbltipocpte, "6");
    // Unlike the list cell, the label carries no leading "*".
    EXPECT_EQ(frm->lblcliente, "11201001 ACME SA");
    // Enabled because voucher 53 has no recorded CAE.
    EXPECT_TRUE(frm->CmdAgregarEnabled);

    frm->lvDatos_ItemClick(1);  // CAE recorded, whatever its entry
    EXPECT_FALSE(frm->CmdAgregarEnabled);

    // Clicking the totals row clears every detail label.
    frm->lvDatos_ItemClick(2);  // the totals row
    EXPECT_EQ(frm->lbNumero, "");
    for (const std::string* l : {&frm->lbCAE, &frm->lbTotal, &frm->lbNeto, &frm->lbIVA, &frm->lbFecha,
                                 &frm->lbVencimiento, &frm->lbIdentificador, &frm->lblcliente, &frm->lbltipocpte})
        EXPECT_EQ(*l, "");
}

class FocoRegistrado : public FocoVentana {
public:
    // Installs itself as the window's focus target and keeps the one it replaced.
    FocoRegistrado() : previo_(EstablecerFocoVentana(this)) {}
    // Restores the earlier target, so the replacement lasts only while this object lives.
    ~FocoRegistrado() override { EstablecerFocoVentana(previo_); }
    // Records each move, so a test can count how often validation moved the focus.
    void MoverFoco(Movimiento m) override { movimientos.push_back(m); }
    std::vector<Movimiento> movimientos;

private:
    FocoVentana* previo_;
};

// Point of sale pads to 4 digits, numbers to 8, letters become upper case and spaces are trimmed
// (" 12 " gives "0012"). An empty required box raises a message, keeps the text as typed, sets
// Fallo and leaves focus in place; otherwise focus moves once.
TEST_F(Consulta, ValidarCampoConTeclaAceptar) {
    struct Caso {
        int indice;
        const char* texto;
        bool incluir2;
        const char* resultado;
        const char* mensaje;  // "" when none
    } casos[] = {
        {0, "7", false, "0007", ""},
        {0, " 12 ", false, "0012", ""},
        {0, "", false, "", " Debe informar la sucursal!"},
        {1, "", false, "", " Debe informar el numero!"},
        {1, "53", false, "00000053", ""},
        {2, "b", false, "B", ""},
        {2, "", false, "", " Debe informar la letra!"},
        {3, "", false, "", ""},
        {3, "60", false, "00000060", ""},
        {7, "", false, "", ""},                        // row 2 boxes: free while unticked
        {6, "12", false, "00000012", ""},
        {5, "", false, "", ""},
        {7, "", true, "", " Debe informar la sucursal!"},
        {6, "", true, "", " Debe informar el numero!"},
        {5, "a", true, "A", ""},
        {4, "9", true, "00000009", ""},
        {8, "", false, "", ""},                        // hidden panel box: left alone
    };
    FocoRegistrado foco;
    for (const auto& c : casos) {
        foco.movimientos.clear();
        // Range 2's boxes (4 to 7) are required only while this is ticked.
        frm->chkIncluir1 = c.incluir2;
        auto& caja = frm->txtFields[static_cast<std::size_t>(c.indice)];
        caja.Caja.Texto = c.texto;
        caja.Modificado = true;
        // A box is scripted only when a message is expected.
        if (*c.mensaje) dlg.Responder(vbOK, c.mensaje);
        frm->txtFields_KeyDown(c.indice, tecla::Enter);
        const std::string esperado = *c.mensaje ? c.texto : c.resultado;
        EXPECT_EQ(caja.Caja.Texto, esperado) << c.indice << " '" << c.texto << "'";
        EXPECT_EQ(frm->Fallo(), *c.mensaje != '\0') << c.indice;
        EXPECT_EQ(foco.movimientos.size(), *c.mensaje ? 0u : 1u) << c.indice << " '" << c.texto << "'";
        // Modificado is cleared whether the check passed or failed.
        EXPECT_FALSE(caja.Modificado);
        if (*c.mensaje) {
            EXPECT_EQ(dlg.Cajas().back().titulo, "Aviso al operador...");
            EXPECT_EQ(dlg.Cajas().back().botones, vbInformation);
        }
    }
    // Keys that do not accept: nothing happens; letters never reach a number box.
    frm->txtFields[0].Caja.Texto = "7";
    // Only the accept key validates; other keys leave the text alone.
    frm->txtFields_KeyDown(0, 'A');
    EXPECT_EQ(frm->txtFields[0].Caja.Texto, "7");
    // KeyPress returns 0 to drop a letter in a number box; the letter box turns 'b' into 'B'.
    EXPECT_EQ(frm->txtFields_KeyPress(0, 'x'), 0);
    EXPECT_EQ(frm->txtFields_KeyPress(0, '5'), '5');
    EXPECT_EQ(frm->txtFields_KeyPress(2, 'b'), 'B');
    // Leaving a modified box checks it.
    frm->txtFields_Change(1, "9");
    frm->txtFields_Validate(1);
    EXPECT_EQ(frm->txtFields[1].Caja.Texto, "00000009");
}

TEST_F(Consulta, PanelDeConstatacion) {
    EXPECT_FALSE(frm->FramConstCpteVisible);
    frm->cmdConstatar_Click();
    EXPECT_TRUE(frm->FramConstCpteVisible);
    // Box 8 belongs to the panel and shows only with it.
    EXPECT_TRUE(frm->txtFields[8].Visible);

    // Nothing chosen in the type list: the required-fields message, no call.
    frm->cmbTipoDocReceptor.ListIndex = 0;
    dlg.Responder(vbOK, "Debe informar todos los campos requeridos!");
    frm->cmdConstatarComprobante_Click();
    EXPECT_TRUE(afip->constataciones.empty());
    EXPECT_EQ(dlg.Cajas().back().titulo, "Aviso");

    // Item 3 is FACTURA B, which reaches AFIP as TC "FC", letter "B".
    frm->cmbTiposCpteConsulta.ListIndex = 3;  // FACTURA B
    // 40000 arrives as the int32 40000, not cut to 16 bits.
    frm->Campo("c_numero")->Caja.Texto = "40000";  // past the 16-bit range
    frm->cmdConstatarComprobante_Click();
    ASSERT_EQ(afip->constataciones.size(), 1u);
    const auto& c = afip->constataciones[0];
    EXPECT_EQ(c.tc, "FC");
    EXPECT_EQ(c.letra, "B");
    EXPECT_EQ(c.tipoDoc, "1");
    EXPECT_EQ(c.cuit, "20111111112");
    EXPECT_EQ(c.pv, 7);
    EXPECT_EQ(c.numero, 40000);
    EXPECT_EQ(c.doc, "99999999");
    // A true answer gives light green and a fixed text.
    EXPECT_EQ(frm->PicResponse, ColorPanel::VerdeClaro);
    EXPECT_EQ(frm->lblResponse, "Constatación correcta");

    afip->respuestaConstatar = false;
    afip->mensajeConstatar = "Obs 10: El importe informado no coincide";
    frm->cmdConstatarComprobante_Click();
    // A false answer gives light red and AFIP's own message.
    EXPECT_EQ(frm->PicResponse, ColorPanel::RojoClaro);
    EXPECT_EQ(frm->lblResponse, "Obs 10: El importe informado no coincide");

    frm->lblcerrarconn_Click();
    EXPECT_FALSE(frm->FramConstCpteVisible);
    // Closing hides the panel and its box 8 again.
    EXPECT_FALSE(frm->txtFields[8].Visible);
}

}  // namespace
}  // namespace ixo::test
