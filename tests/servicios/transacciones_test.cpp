// Batches in a transaction and the AUX_ERR row, on a real company database.
#include <gtest/gtest.h>

#include "base_servicios.h"
#include "common/dialogos.h"
#include "common/equipo.h"
#include "common/proceso.h"
#include "common/sesion.h"
#include "servicios/error_aux.h"
#include "servicios/transacciones.h"
#include "common/variant.h"
#include "data/db_dll.h"

namespace ixo {
namespace {

using Transacciones = test::BaseServicios;

const std::string kCuenta1 = "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('1', 'uno')";
const std::string kCuenta2 = "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('2', 'dos')";

struct Resultado {
    std::int32_t devuelto = -1;
    bool hayError = true;
    std::int32_t numero = -1;
    std::string script = "previo";
    std::string descripcion = "previo";
};

Resultado Correr(const std::vector<std::string>& sentencias, bool ignorarDuplicado = false,
                 bool ignorarRestriccion = false, bool mostrar = true) {
    Resultado r;
    r.devuelto = GActualizarDatoScript(sentencias, r.hayError, r.numero, ignorarDuplicado, ignorarRestriccion, r.script,
                                       r.descripcion, mostrar);
    return r;
}

TEST_F(Transacciones, SinSentenciasNoSeEnviaNada) {
    Resultado r = Correr({"", "   ", ""});
    EXPECT_FALSE(r.hayError);
    EXPECT_EQ(r.devuelto, 0);
    EXPECT_EQ(r.numero, -1);
    EXPECT_EQ(r.script, "previo");
    EXPECT_EQ(r.descripcion, "previo");
    // Had a BEGIN gone out, the next COMMIT would be nested inside it and nothing would stick.
    Resultado ok = Correr({kCuenta1});
    EXPECT_FALSE(ok.hayError);
    EXPECT_EQ(base->Contar("MA_CUENTAS"), 1);
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST_F(Transacciones, LoteConfirmado) {
    Resultado r = Correr({kCuenta1, " ", kCuenta2});
    EXPECT_EQ(r.script, "BEGIN TRANSACTION \r\r\r" + kCuenta1 + "\r" + kCuenta2 + "\r");
    EXPECT_FALSE(r.hayError);
    EXPECT_EQ(r.numero, 0);
    EXPECT_EQ(r.devuelto, 0);
    EXPECT_EQ(r.descripcion, "previo");
    EXPECT_EQ(base->Contar("MA_CUENTAS"), 2);
    EXPECT_EQ(base->Contar("AUX_ERR"), 0);
    EXPECT_TRUE(DB().gCnn().GetErrors().Empty());
    // The transaction was closed: a later statement outside any batch stays written.
    std::string suelta = "INSERT INTO MA_CUENTAS (CODIGO) VALUES ('3')";
    DB().EjecutaConsultaSQL(suelta);
    DB().gCnn().Close();
    EXPECT_EQ(base->Contar("MA_CUENTAS"), 3);
}

// The statements before and after the failing one ran; the rollback must undo all of them.
TEST_F(Transacciones, UnaSentenciaFallidaDeshaceTodoElLote) {
    base->AgregarCuenta("1", "existente");
    base->AgregarCuenta("9", "sin tocar");
    const std::int64_t antes = base->Contar("MA_CUENTAS");
    dlg.Responder(vbOK, "2627 : ");
    Resultado r = Correr({kCuenta2, "UPDATE MA_CUENTAS SET DESCRIPCION = 'tocada' WHERE CODIGO = '9'", kCuenta1,
                          "INSERT INTO MA_CUENTAS (CODIGO) VALUES ('4')"});
    EXPECT_TRUE(r.hayError);
    EXPECT_EQ(r.numero, 2627);
    EXPECT_EQ(r.devuelto, 2627);
    // Counted on the program's own connection, which would see its own uncommitted rows.
    EXPECT_EQ(ContarPorPrograma("MA_CUENTAS"), antes);
    EXPECT_EQ(ContarPorPrograma("MA_CUENTAS", "DESCRIPCION = 'tocada'"), 0);
    // The last item (3621 "statement terminated") is left out of the text.
    ASSERT_EQ(dlg.Cajas().size(), 1u);
    const auto& caja = dlg.Cajas()[0];
    EXPECT_EQ(caja.titulo, "Aviso al Operador!");
    EXPECT_EQ(caja.botones, vbCritical + vbOKOnly);
    EXPECT_EQ(caja.texto, r.descripcion);
    EXPECT_EQ(caja.texto.rfind("2627 : ", 0), 0u) << caja.texto;
    EXPECT_EQ(caja.texto.find("3621"), std::string::npos);
    EXPECT_EQ(caja.texto.substr(caja.texto.size() - 2), "\r\n");
    // The AUX_ERR row is written after the rollback, so it stays.
    auto filas = base->Filas("SELECT Error, Descripcion, Sql FROM AUX_ERR");
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0][0], "2627");
    EXPECT_EQ(filas[0][1], r.descripcion);
    EXPECT_EQ(filas[0][2], r.script);
    EXPECT_TRUE(DB().gCnn().GetErrors().Empty());
    // The connection is usable and outside any transaction: a batch left open would swallow the
    // next COMMIT as a nested one, and closing would undo the next batch too.
    Resultado ok = Correr({kCuenta2});
    EXPECT_FALSE(ok.hayError);
    DB().gCnn().Close();
    EXPECT_EQ(base->Contar("MA_CUENTAS"), antes + 1);
}

// A duplicate key (2627) or a check/foreign-key violation (547) can be kept quiet; the batch is
// rolled back and logged all the same.
TEST_F(Transacciones, ErroresQueSePuedenCallar) {
    base->Ejecutar("CREATE TABLE T_POSITIVO (N INT CHECK (N > 0))");
    base->AgregarCuenta("1", "existente");
    const std::string violacion = "INSERT INTO T_POSITIVO (N) VALUES (-1)";
    struct Caso {
        std::string sentencia;
        std::int32_t numero;
        bool ignorarDuplicado, ignorarRestriccion, mostrar;
        bool caja;
    } casos[] = {
        {kCuenta1, 2627, true, false, true, false},
        {kCuenta1, 2627, false, true, true, true},
        {violacion, 547, false, true, true, false},
        {violacion, 547, true, false, true, true},
        {violacion, 547, false, false, false, false},  // not asked to show
    };
    int fila = 0;
    for (const auto& c : casos) {
        test::DialogosGuionados guion;
        if (c.caja) guion.Responder(vbOK, std::to_string(c.numero) + " : ");
        Resultado r = Correr({kCuenta2, c.sentencia}, c.ignorarDuplicado, c.ignorarRestriccion, c.mostrar);
        SCOPED_TRACE(c.sentencia + " " + std::to_string(c.ignorarDuplicado) + std::to_string(c.ignorarRestriccion));
        EXPECT_TRUE(r.hayError);
        EXPECT_EQ(r.numero, c.numero);
        EXPECT_EQ(guion.Cajas().size(), c.caja ? 1u : 0u);
        EXPECT_EQ(ContarPorPrograma("MA_CUENTAS", "CODIGO = '2'"), 0);
        ++fila;
        auto aux = base->Filas("SELECT Error, Descripcion FROM AUX_ERR ORDER BY ID DESC LIMIT 1");
        ASSERT_EQ(base->Contar("AUX_ERR"), fila);
        EXPECT_EQ(aux[0][0], std::to_string(c.numero));
        const bool callado = (c.ignorarDuplicado && c.numero == 2627) || (c.ignorarRestriccion && c.numero == 547);
        if (callado) {
            // The server's description alone, and an empty one in AUX_ERR.
            EXPECT_FALSE(r.descripcion.empty());
            EXPECT_EQ(r.descripcion.find(" : "), std::string::npos);
            EXPECT_EQ(r.descripcion.find("\r\n"), std::string::npos);
            EXPECT_EQ(aux[0][1].value_or(""), "");
        } else {
            EXPECT_EQ(r.descripcion.rfind(std::to_string(c.numero) + " : ", 0), 0u);
            EXPECT_EQ(aux[0][1], r.descripcion);
        }
    }
}

TEST_F(Transacciones, ConTresErroresElMensajeMuestraLosDosPrimeros) {
    base->AgregarCuenta("1", "existente");
    // Duplicate key (2627 + 3621 "terminated"), then a missing table ends the batch (208).
    dlg.Responder(vbOK);
    Resultado r = Correr({kCuenta1, "INSERT INTO NO_EXISTE (A) VALUES (1)"});
    EXPECT_EQ(r.numero, 2627);
    ASSERT_EQ(dlg.Cajas().size(), 1u);
    const std::string& texto = dlg.Cajas()[0].texto;
    EXPECT_EQ(texto.rfind("2627 : ", 0), 0u) << texto;
    EXPECT_NE(texto.find("\r\n3621 : "), std::string::npos) << texto;
    EXPECT_EQ(texto.find("208 : "), std::string::npos) << texto;
    EXPECT_EQ(texto.substr(texto.size() - 2), "\r\n");
}

TEST_F(Transacciones, ErrorDeSintaxisNoEjecutaNada) {
    base->AgregarCuenta("1", "existente");
    dlg.Responder(vbOK);
    Resultado r = Correr({kCuenta2, "INSERT INTO MA_CUENTAS VALUES ("});
    EXPECT_TRUE(r.hayError);
    EXPECT_EQ(r.numero, 102);
    EXPECT_EQ(ContarPorPrograma("MA_CUENTAS"), 1);
    EXPECT_EQ(base->Contar("AUX_ERR"), 1);
}

// Regression: on a connection that was never opened the statement fails without an entry in the
// errors collection, and the batch used to read as committed.
TEST_F(Transacciones, SinConexionElLoteFalla) {
    DescartarObjetosDatos();
    dlg.Responder(vbOK, "3709 : No hay conexión con la base de datos.");
    Resultado r = Correr({kCuenta1});
    EXPECT_TRUE(r.hayError);
    EXPECT_EQ(r.numero, 3709);
    EXPECT_EQ(r.descripcion, "3709 : No hay conexión con la base de datos.\r\n");
    EXPECT_EQ(dlg.Cajas().size(), 1u);
    EXPECT_EQ(base->Contar("MA_CUENTAS"), 0);
}

TEST_F(Transacciones, FilaDeErrorAux) {
    proceso::EstablecerNombreEjecutable("ConsultaIxo");
    gUsuarioActual = "MARIA";
    const FechaHora antes = FechaHora::Ahora();
    // 300 two-byte characters: the column holds 250 characters, not 250 bytes.
    std::string larga;
    for (int i = 0; i < 300; ++i) larga += "ñ";
    GrabaErrorAux("UPDATE X SET A = 'b'", -2147217900, larga);
    const FechaHora despues = FechaHora::Ahora();
    auto filas = base->Filas("SELECT Proceso, fecha, Error, Descripcion, Sql, PC, Usuario FROM AUX_ERR");
    ASSERT_EQ(filas.size(), 1u);
    const auto& f = filas[0];
    EXPECT_EQ(f[0], "ConsultaIxo");
    // Written "dd/mm/yy hh:mm": the minute, without seconds.
    auto fecha = FechaHora::Parse(f[1].value_or(""));
    ASSERT_TRUE(fecha) << f[1].value_or("");
    EXPECT_EQ(fecha->segundo, 0);
    FechaHora minutoAntes = antes;
    minutoAntes.segundo = 0;
    EXPECT_LE(minutoAntes, *fecha);
    EXPECT_LE(*fecha, despues);
    EXPECT_EQ(f[2], "-2147217900");
    std::string esperada;
    for (int i = 0; i < 250; ++i) esperada += "ñ";
    EXPECT_EQ(f[3], esperada);
    EXPECT_EQ(f[4], "UPDATE X SET A = 'b'");
    EXPECT_EQ(f[5], Equipo().NombreEquipo());
    EXPECT_EQ(f[6], "MARIA");
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST_F(Transacciones, SinTablaAuxErrNoSeEscribeNada) {
    base->Ejecutar("DROP TABLE AUX_ERR");
    // Only the data layer's own question about the failed open; GrabaErrorAux says nothing.
    dlg.Responder(vbAbort, "AbrirRecordset");
    GrabaErrorAux("SELECT 1", 5, "x");
    EXPECT_EQ(dlg.Cajas().size(), 1u);
    EXPECT_TRUE(LogAviso().empty());
}

}  // namespace
}  // namespace ixo
