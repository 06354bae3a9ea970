// The company schema offers every table, view and column that the program's statements name,
// with types that hold what those statements write.
#include <gtest/gtest.h>

#include <regex>

#include "ayuda.h"
#include "empresa_fixture.h"

namespace ixo::test {
namespace {

using namespace esquema_ayuda;

struct ObjetoNombrado {
    const char* objeto;
    std::vector<const char*> columnas;
};

// Taken from the statements and data models of the program: what it selects, inserts, updates
// and reads by name. Names keep the spelling the program uses.
const std::vector<ObjetoNombrado> kNombrados = {
    {"TA_CONFIGURACION", {"GRUPO", "CLAVE", "VALOR", "valoraux", "PoliticaNegocio"}},
    {"V_TA_UNIDADNEGOCIO", {"Codigo", "usaixo", "Cuit", "RUTA_CRT", "RUTA_KEY", "Descripcion"}},
    {"TA_TIPODOCUMENTO", {"CODIGO", "DESCRIPCION"}},
    {"VT_CLIENTES", {"NUMERO_DOCUMENTO", "Codigo", "CODIGOOPCIONAL", "razon_social", "iva", "CONTACTO"}},
    {"VT_PROVEEDORES", {"NUMERO_DOCUMENTO", "Codigo", "CODIGOOPCIONAL", "RAZON_SOCIAL"}},
    {"MA_CUENTAS", {"CODIGO", "TIPOVISTA", "DESCRIPCION"}},
    {"ma_cuentassuc", {"CODIGO", "SUCURSAL"}},
    {"V_TA_INPUT_VENTAS", {"IdMotivoVta", "repuestos", "DFI_IVARI"}},
    {"TA_USUARIOS", {"NOMBRE", "SISTEMA", "Password", "Administrador"}},
    {"TA_TAREAS", {"USUARIO", "TAREA"}},
    {"TA_MENU", {"Clave", "Proceso", "Nombre"}},
    {"V_MV_CPTE_ELECTRONICOS",
     {"IdRequerimiento", "CantReg", "Presta_Serv", "TC", "IdComprobante", "Tipo_Doc", "Nro_Doc", "Tipo_Cpte",
      "Punto_Vta", "Cpte_Desde", "Cpte_Hasta", "Imp_Total", "Imp_NoGrav", "Imp_NetoGrav", "Imp_ImpuestoLiquidado",
      "Imp_Impuestos_Rni", "Imp_OPExentas", "Fh_Serv_Desde", "Fh_Serv_Hasta", "Fh_Vto", "Fecha_Cpte", "Resultado",
      "Motivo", "CAE", "Error", "VtoCAE"}},
    {"MV_ASIENTOS",
     {"Fecha", "FechaSubDiario", "MES_OPERATIVO", "Periodo", "tc", "Sucursal", "Numero", "letra", "CABIMPORTE",
      "Tipo_Reg", "Cuenta", "Secuencia", "numero asiento", "DETALLE", "CabCuenta", "CabNombre", "CabCUIT",
      "CabCondIVA", "LIVA_TIPO", "LIVA_TOTAL", "LIVA_IMPNETONGRAV", "LIVA_IMPNETOGRAV", "LIVA_ImpIVA",
      "LIVA_ImpIVA2", "LIVA_ImpIVA3", "LIVA_ImpIVA4", "LIVA_ALICIVA", "LIVA_IMPIVAREC", "LIVA_ALICIVAREC",
      "LIVA_RET_GANANCIAS", "LIVA_RET_IBTOS", "LIVA_RET_PERC", "DEBE-HABER", "Importe", "Moneda", "Cotizacion",
      "idcajas", "FechaHora_Grabacion", "usuario_logeado", "UNegocio", "IDMOTIVO", "NROCAI", "FHVTOCAI"}},
    {"MV_ASIENTOSCCOSTO", {"NUMERO ASIENTO", "MES_OPERATIVO", "TIPO_REG", "PERIODO"}},
    {"V_TA_Cajas", {"IdCajas", "Descripcion"}},
    {"V_MV_CPTEACCIONES",
     {"TC", "IdComprobante", "IdComplemento", "Tipo_accion", "FECHAHORA", "Usuario", "PC", "SYSTEMUSER", "Proceso",
      "ProcesoLote", "Cuenta"}},
    {"Control_Acceso", {"Maquina", "Usuario", "Formulario", "Tarea", "Ingreso", "NombreUsuario"}},
    {"AUX_ERR", {"Proceso", "fecha", "Error", "Descripcion", "Sql", "PC", "Usuario"}},
    {"V_TA_DEPOSITO", {"IdDeposito", "Descripcion"}},
    {"V_TA_FAMILIAS", {"Descripcion"}},
    {"AC_CUENTASDIARIO", {}},
    {"AC_CUENTASDIARIO_CCOSTO", {}},
};

// Each entry is checked against the company database. A missing object stops the whole test at
// that entry, because an empty column list would otherwise show up as one failure per column.
TEST(EsquemaColumnas, CadaObjetoQueElProgramaNombraTieneSusColumnas) {
    // A fresh test base holds both databases, reached through Empresa() and Estadisticas(), and
    // both are used below.
    BaseEmpresa base;
    for (const auto& o : kNombrados) {
        // Tags every failure inside the loop with the object's name, since the column messages
        // carry only the column.
        SCOPED_TRACE(o.objeto);
        ASSERT_FALSE(Columnas(base.Empresa(), o.objeto).empty()) << "missing table or view";
        // BuscarColumna compares upper-cased names, so "valoraux" matches a column declared
        // VALORAUX. Blanks and hyphens must match exactly, as in "numero asiento".
        for (const char* c : o.columnas) EXPECT_TRUE(BuscarColumna(base.Empresa(), o.objeto, c)) << c;
    }
    // This relies on TA_CONFIGURACION staying the first entry of kNombrados: the statistics
    // database must offer the same configuration columns. Moving that entry changes what this loop
    // checks.
    for (const char* c : kNombrados.front().columnas)
        EXPECT_TRUE(BuscarColumna(base.Estadisticas(), "TA_CONFIGURACION", c)) << "VL_ESTADISTICAS: " << c;
}

// The synonym filter sends a non-administrator's statement to the SS_ view in place of the
// object it names, so the view must answer to every column the statement may use.
TEST(EsquemaColumnas, CadaVistaRestringidaOfreceLasColumnasDeLoQueReemplaza) {
    // Each pair is a restricted view and the object whose name it replaces. The view name is not
    // always SS_ plus the original, as the last pair shows, so both names are listed.
    const std::pair<const char*, const char*> kReemplazos[] = {
        {"SS_MA_CUENTAS", "MA_CUENTAS"},
        {"SS_MV_ASIENTOS", "MV_ASIENTOS"},
        {"SS_V_TA_CAJAS", "V_TA_CAJAS"},
        {"SS_V_TA_DEPOSITO", "V_TA_DEPOSITO"},
        {"SS_V_TA_FAMILIAS", "V_TA_FAMILIAS"},
        {"SS_AC_CUENTASDIARIO", "AC_CUENTASDIARIO"},
        {"SS_AC_CUENTAS_DIARIO_CCOSTO", "AC_CUENTASDIARIO_CCOSTO"},
    };
    // Both objects of each pair are read from the company database.
    BaseEmpresa base;
    // The structured binding copies the two pointers out of each pair.
    for (auto [vista, original] : kReemplazos) {
        SCOPED_TRACE(vista);
        // The restricted view's columns, in the order SQLite reports them.
        auto restringida = Columnas(base.Empresa(), vista);
        auto completa = Columnas(base.Empresa(), original);
        // Without this check, a missing original and a missing view would give two empty lists
        // that compare equal and pass.
        ASSERT_FALSE(completa.empty());
        // Same count first, so the index loop below never reads past the shorter list.
        ASSERT_EQ(restringida.size(), completa.size());
        for (std::size_t i = 0; i < completa.size(); ++i) {
            // Names are compared by position and upper-cased, so the view must list the columns in
            // the original's order. Only letter case may differ.
            EXPECT_EQ(Mayus(restringida[i].nombre), Mayus(completa[i].nombre));
            // Declared types are compared exactly as written. For example, "varchar(15)" against
            // "VARCHAR(15)" fails here even though both take the same values.
            EXPECT_EQ(restringida[i].tipo, completa[i].tipo) << completa[i].nombre;
        }
    }
}

// Why a declared type does not hold a value the program writes; empty when it does. The embedded
// provider enforces VARCHAR(n) (error 8152) and converts date texts for DATETIME columns.
std::string NoCabe(const Columna& c, const std::string& valor) {
    // The type is upper-cased for the comparisons below, while the messages quote c.tipo as
    // written.
    const std::string tipo = Mayus(c.tipo);
    // The patterns are static, so each is compiled once across all calls. In decimal, group 1
    // holds the integer digits and group 3 the fraction digits. A leading minus sign sits outside
    // both groups and is not counted.
    static const std::regex entero(R"(-?\d+)"), decimal(R"(-?(\d+)(\.(\d+))?)"),
        fecha(R"(\d{2}/\d{2}/(\d{2}|\d{4})( \d{2}:\d{2}(:\d{2})?)?)");
    std::smatch m;
    // VARCHAR(n) is measured in characters through Caracteres. A 250-character description fits
    // VARCHAR(250), while a value with multi-byte characters can fit even though it has more bytes
    // than n.
    if (auto n = LargoDeclarado(tipo)) {
        return Caracteres(valor) <= static_cast<std::size_t>(*n) ? "" : "longer than " + c.tipo;
    }
    // INT and SMALLINT take only an optional minus sign followed by digits. Blanks or a decimal
    // point fail before any conversion.
    if (tipo == "INT" || tipo == "SMALLINT") {
        if (!std::regex_match(valor, entero)) return "not a whole number for " + c.tipo;
        // The bounds are the 32-bit and 16-bit signed ranges. "99999" fits INT but exceeds
        // SMALLINT's 32767.
        long long v = std::stoll(valor), tope = tipo == "INT" ? 2147483647LL : 32767LL;
        // The lower bound is -tope - 1, so -2147483648 fits INT and -32768 fits SMALLINT.
        return v <= tope && v >= -tope - 1 ? "" : "out of range of " + c.tipo;
    }
    if (tipo.rfind("DECIMAL(", 0) == 0) {
        int p = 0, s = 0;
        // If the type text does not parse as DECIMAL(p,s), p and s stay 0, and every value then
        // fails the check below.
        std::sscanf(tipo.c_str(), "DECIMAL(%d,%d)", &p, &s);
        if (!std::regex_match(valor, m, decimal)) return "not a number for " + c.tipo;
        // The integer digits must fit in p - s and the fraction digits in s. For example,
        // "12345678901.25" fits DECIMAL(15,2): 11 <= 13 and 2 <= 2. "121.567" fails the same type
        // on 3 > 2.
        return static_cast<int>(m[1].length()) <= p - s && static_cast<int>(m[3].length()) <= s ? ""
                                                                                               : "does not fit " + c.tipo;
    }
    // Accepts day/month with a two-digit or four-digit year and an optional time. "15/03/24 14:05"
    // and "15/03/2024 14:05:07" match, while "2024-03-15" does not.
    if (tipo == "DATETIME") return std::regex_match(valor, fecha) ? "" : "not a date text for DATETIME";
    // Only the texts "0" and "1" count as flags.
    if (tipo == "BIT") return valor == "0" || valor == "1" ? "" : "not a flag for BIT";
    // TEXT holds any length, such as the 5000-character Sql of AUX_ERR.
    if (tipo == "TEXT") return "";
    // A declared type not handled above makes every value written to that column fail, naming the
    // type.
    return "unexpected type " + c.tipo;
}

// One value the program writes into a named column of a table or view.
struct Escrito {
    const char* objeto;
    const char* columna;
    std::string valor;
};

// Each value must find its column and fit that column's declared type according to NoCabe.
TEST(EsquemaColumnas, LosTiposGuardanLoQueEscribeElPrograma) {
    // The same 14-character text goes into IdRequerimiento, CAE and NROCAI, so all three columns
    // must hold it.
    const std::string kCae = "74123456789012";
    // Values sit at the lengths and ranges the program reaches, such as 255-character texts and
    // the 250-character error description, so a narrower column fails here.
    const std::vector<Escrito> kEscritos = {
        // Recording a voucher: the electronic-voucher row.
        {"V_MV_CPTE_ELECTRONICOS", "IdRequerimiento", kCae},
        {"V_MV_CPTE_ELECTRONICOS", "CantReg", "1"},
        {"V_MV_CPTE_ELECTRONICOS", "Presta_Serv", "0"},
        {"V_MV_CPTE_ELECTRONICOS", "TC", "TKFC"},
        {"V_MV_CPTE_ELECTRONICOS", "IdComprobante", "000100000123A"},
        {"V_MV_CPTE_ELECTRONICOS", "Tipo_Doc", "80"},
        {"V_MV_CPTE_ELECTRONICOS", "Nro_Doc", "20123456786"},
        {"V_MV_CPTE_ELECTRONICOS", "Tipo_Cpte", "213"},
        {"V_MV_CPTE_ELECTRONICOS", "Punto_Vta", "99999"},
        {"V_MV_CPTE_ELECTRONICOS", "Cpte_Desde", "99999999"},
        {"V_MV_CPTE_ELECTRONICOS", "Cpte_Hasta", "99999999"},
        {"V_MV_CPTE_ELECTRONICOS", "Imp_Total", "12345678901.25"},
        {"V_MV_CPTE_ELECTRONICOS", "Imp_OPExentas", "0"},
        {"V_MV_CPTE_ELECTRONICOS", "Fh_Serv_Desde", "01/01/1900"},
        {"V_MV_CPTE_ELECTRONICOS", "Fecha_Cpte", "15/03/2024"},
        {"V_MV_CPTE_ELECTRONICOS", "Resultado", "A"},
        {"V_MV_CPTE_ELECTRONICOS", "CAE", kCae},
        {"V_MV_CPTE_ELECTRONICOS", "VtoCAE", "25/03/2024"},
        // ... and the three entry lines, and the stamp of an existing entry.
        {"MV_ASIENTOS", "Fecha", "15/03/2024"},
        {"MV_ASIENTOS", "MES_OPERATIVO", "12"},
        {"MV_ASIENTOS", "Periodo", "2024"},
        {"MV_ASIENTOS", "tc", "TKFC"},
        {"MV_ASIENTOS", "Sucursal", "0001"},
        {"MV_ASIENTOS", "Numero", "00000123"},
        {"MV_ASIENTOS", "letra", "A"},
        {"MV_ASIENTOS", "CABIMPORTE", "121.5"},
        {"MV_ASIENTOS", "Tipo_Reg", "\xC3\xBFRS"},
        {"MV_ASIENTOS", "Cuenta", "112010001"},
        {"MV_ASIENTOS", "Secuencia", "3"},
        {"MV_ASIENTOS", "numero asiento", "100000"},
        {"MV_ASIENTOS", "CabNombre", "CONSUMIDOR FINAL"},
        {"MV_ASIENTOS", "CabCUIT", "20123456786"},
        {"MV_ASIENTOS", "CabCondIVA", "   3"},
        {"MV_ASIENTOS", "LIVA_TIPO", "VENTAS"},
        {"MV_ASIENTOS", "LIVA_TOTAL", "-121.5"},
        {"MV_ASIENTOS", "LIVA_ALICIVA", "21"},
        {"MV_ASIENTOS", "DEBE-HABER", "H"},
        {"MV_ASIENTOS", "Moneda", "   1"},
        {"MV_ASIENTOS", "Cotizacion", "1"},
        {"MV_ASIENTOS", "idcajas", "   1"},
        {"MV_ASIENTOS", "FechaHora_Grabacion", "15/03/24 14:05"},
        {"MV_ASIENTOS", "usuario_logeado", "OPERADOR"},
        {"MV_ASIENTOS", "UNegocio", "   1"},
        {"MV_ASIENTOS", "IDMOTIVO", "   1"},
        {"MV_ASIENTOS", "NROCAI", kCae},
        {"MV_ASIENTOS", "FHVTOCAI", "25/03/2024"},
        // Audit rows: failed log-in try, access row.
        {"V_MV_CPTEACCIONES", "TC", "TKFC"},
        {"V_MV_CPTEACCIONES", "IdComplemento", "0"},
        {"V_MV_CPTEACCIONES", "Tipo_accion", "ER"},
        {"V_MV_CPTEACCIONES", "FECHAHORA", "15/03/2024 14:05:07"},
        {"V_MV_CPTEACCIONES", "SYSTEMUSER", std::string(255, 'x')},
        {"V_MV_CPTEACCIONES", "Proceso", std::string(255, 'x')},
        {"V_MV_CPTEACCIONES", "ProcesoLote", ""},
        {"V_MV_CPTEACCIONES", "Cuenta", std::string(15, '1')},
        {"V_MV_CPTEACCIONES", "PC", "PUESTO-CONTABILIDAD-01"},
        {"Control_Acceso", "Maquina", "PUESTO-CONTABILIDAD-01"},
        {"Control_Acceso", "Formulario", "CONSULTAIXO"},
        {"Control_Acceso", "Tarea", "CONSULTA DE COMPROBANTES ELECTRONICOS"},
        {"Control_Acceso", "Ingreso", "15/03/24 14:05"},
        // Error rows: the description is fitted to 250 characters before it is written.
        {"AUX_ERR", "Proceso", "consultaixo"},
        {"AUX_ERR", "fecha", "15/03/24 14:05"},
        {"AUX_ERR", "Error", "-2147217873"},
        {"AUX_ERR", "Descripcion", std::string(250, 'x')},
        {"AUX_ERR", "Sql", std::string(5000, 'x')},
        // Configuration, cash registers, customers, business units, users, menu.
        {"TA_CONFIGURACION", "GRUPO", "BaseDeDatos"},
        {"TA_CONFIGURACION", "CLAVE", "RUTACERTIFICADOAUTCERTIFICANTEFE"},
        {"TA_CONFIGURACION", "VALOR", std::string(260, 'x')},
        {"V_TA_Cajas", "IdCajas", "   3"},
        {"V_TA_Cajas", "Descripcion", "CAJA 9999"},
        {"VT_CLIENTES", "NUMERO_DOCUMENTO", "30-71234567-1"},
        {"VT_CLIENTES", "iva", "   3"},
        {"MA_CUENTAS", "TIPOVISTA", "CL"},
        {"V_TA_UNIDADNEGOCIO", "Cuit", "30-71234567-1"},
        {"V_TA_UNIDADNEGOCIO", "usaixo", "1"},
        {"V_TA_UNIDADNEGOCIO", "RUTA_CRT", std::string(255, 'x')},
        {"TA_USUARIOS", "SISTEMA", "zi000ro"},
        {"TA_USUARIOS", "Administrador", "1"},
        {"TA_MENU", "Proceso", "CONSULTAIXO"},
    };
    // One base serves every lookup, because nothing in this test writes to it.
    BaseEmpresa base;
    for (const auto& e : kEscritos) {
        // The column is looked up on the object the program names, views included, by upper-cased
        // name.
        auto c = BuscarColumna(base.Empresa(), e.objeto, e.columna);
        // A missing column stops the test, since NoCabe needs its declared type.
        ASSERT_TRUE(c) << e.objeto << "." << e.columna;
        // The value is cut to 40 characters in the message, so the 5000-character entry does not
        // flood the output.
        EXPECT_EQ(NoCabe(*c, e.valor), "") << e.objeto << "." << e.columna << " <- " << e.valor.substr(0, 40);
    }
}

}  // namespace
}  // namespace ixo::test
