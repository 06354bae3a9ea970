// Statement helpers: the column list, INSERT/UPDATE texts and the Oracle "top" adaptation.
#include <gtest/gtest.h>

#include "servicios/sentencias.h"
#include "data/db_dll.h"

namespace ixo {
namespace {

class Sentencias : public ::testing::Test {
protected:
    void SetUp() override {
        DescartarObjetosDatos();
        gCampos().clear();
        gSentencias().clear();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(Sentencias, AgregarCampo) {
    std::string obrien = "O'Brien";
    AgregarCampo("NOMBRE", obrien, "'", true);
    EXPECT_EQ(obrien, "OBrien");  // the caller's variable loses its apostrophes too
    std::string nulo = "null", nulo2 = " NULL", numero = "12.5";
    AgregarCampo("A", nulo, "'");
    AgregarCampo("B", nulo2, "@");  // not "NULL" once blanks are counted: a number literal
    AgregarCampo("C", numero, "@");
    ASSERT_EQ(gCampos().size(), 4u);
    EXPECT_EQ(gCampos()[0].Valor, "'OBrien'");
    EXPECT_EQ(gCampos()[1].Valor, "Null");
    EXPECT_EQ(gCampos()[2].Valor, DB().SQLValue(Variant(" NULL"), "@").Texto());
    EXPECT_EQ(gCampos()[3].Valor, "12.5");
    std::string nuloNumero = "Null";
    AgregarCampo("D", nuloNumero, "@", true);  // Nuevo starts the list again
    ASSERT_EQ(gCampos().size(), 1u);
    EXPECT_EQ(gCampos()[0].Campo, "D");
    EXPECT_EQ(gCampos()[0].Valor, "Null");
}

TEST_F(Sentencias, InsertYUpdate) {
    std::vector<CampoValor> campos{{"A", "1"}, {"B", "'x'"}};
    std::string insert = "INSERT INTO T ";
    ArmarInsert(insert, campos, false);
    EXPECT_EQ(insert, "INSERT INTO T (A,B) VALUES (1,'x')");
    ASSERT_EQ(campos.size(), 2u);
    std::string limpia = "INSERT INTO U ";
    std::vector<CampoValor> otros = campos;
    ArmarInsert(limpia, otros, true);
    EXPECT_EQ(limpia, "INSERT INTO U (A,B) VALUES (1,'x')");
    EXPECT_TRUE(otros.empty());

    std::vector<std::string> lista;
    std::string where = "ID = 3";
    ArmarSentencia(campos, lista, "T", true, where, true);
    EXPECT_EQ(where, " WHERE ID = 3");
    std::string yaTiene = "where ID = 4";
    ArmarSentencia(campos, lista, "T", true, yaTiene, true);
    EXPECT_EQ(yaTiene, "where ID = 4");
    std::string sinWhere;
    ArmarSentencia(campos, lista, "T", false, sinWhere, false);
    EXPECT_TRUE(campos.empty());
    EXPECT_EQ(lista, (std::vector<std::string>{"UPDATE T SET A = 1,B = 'x'  WHERE ID = 3",
                                               "UPDATE T SET A = 1,B = 'x' where ID = 4",
                                               "INSERT INTO T (A,B) VALUES (1,'x')"}));
}

TEST_F(Sentencias, ListaCompartidaDeCampos) {
    std::string v1 = "uno", v2 = "2";
    AgregarCampo("X", v1, "'", true);
    AgregarCampo("Y", v2, "@");
    ArmarSentencia(gCampos(), gSentencias(), "MV_ASIENTOS", false, v1, false);
    EXPECT_TRUE(gCampos().empty());
    EXPECT_EQ(gSentencias(), (std::vector<std::string>{"INSERT INTO MV_ASIENTOS (X,Y) VALUES ('uno',2)"}));
}

TEST_F(Sentencias, AdaptarSentenciaOracle) {
    struct Caso {
        const char* conexion;
        const char* entrada;
        const char* salida;
    } casos[] = {
        {"Provider=OraOLEDB.Oracle.1;Data Source=X", "SELECT TOP 5 * FROM X", "SELECT  *  FROM X WHERE ROWNUM <=  5 "},
        {"Provider=OraOLEDB.Oracle.1;Data Source=X", "select top 1 * from AUX_ERR",
         "select  *  from AUX_ERR WHERE ROWNUM <=  1 "},
        {"Provider=OraOLEDB.Oracle.1;Data Source=X", "len", "LENGTH"},
        {"Provider=OraOLEDB.Oracle.1;Data Source=X", "Len", "LENGTH"},
        {"Provider=OraOLEDB.Oracle.1;Data Source=X", "UPPER", "UPPER"},
        {"Provider=OraOLEDB.Oracle.1;Data Source=X", "SELECT * FROM X", "SELECT * FROM X"},
        // "top " with no "*" after it: no column list to cut at, the statement goes unchanged.
        {"Provider=OraOLEDB.Oracle.1;Data Source=X", "SELECT TOP 5 A, B FROM X", "SELECT TOP 5 A, B FROM X"},
        {"PROVIDER=SQLOLEDB;Server=S;Database =D", "SELECT TOP 5 * FROM X", "SELECT TOP 5 * FROM X"},
        {"PROVIDER=SQLOLEDB;Server=S;Database =D", "len", "len"},
        {"", "SELECT TOP 5 * FROM X", "SELECT TOP 5 * FROM X"},
    };
    for (const auto& c : casos) {
        DB().gConnString = c.conexion;
        EXPECT_EQ(AdaptarSentenciaOracle(c.entrada), c.salida) << c.conexion << " | " << c.entrada;
    }
}

}  // namespace
}  // namespace ixo
