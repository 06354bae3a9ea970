// The real consultaixo program against a demo company made in a temporary folder and the AFIP
// simulator running in this process.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <future>

#include "carpeta_temporal.h"
#include "common/generales.h"
#include "common/texto.h"
#include "common/variant.h"
#include "data/esquema/base_sqlite.h"
#include "simulador.h"

namespace {

namespace fs = std::filesystem;
using ixo::test::CarpetaTemporal;
using ixo::test::LeerBytes;

// The connection string each run gets through CONSULTAIXO_PARAMETROS unless a call passes another
// or std::nullopt. It names the SQLite server, the database DEMO (found under the CONSULTAIXO_DATA
// folder that Entorno sets), the administrator user and cash box 1. The Ctrl-C case passes the
// same text through --parametros instead.
const std::string kParametros = "@server=SQLITE; @dbname=DEMO; @usuario=ADMINISTRADOR; @Password=demo; @Caja=1;";

// Outcome of one run of the program: its exit status and everything it wrote to standard output
// and standard error, read back from the files the shell redirected them to.
struct Resultado {
    // Stays -1 when the process ended by a signal (Correr) or left an empty status file
    // (CorrerJuntos), so such a run never matches an expected 0, 1 or 2.
    int codigo = -1;
    std::string salida, errores;
    // The last line of standard error.
    std::string UltimaLinea() const {
        // Works on a copy: trailing newlines are dropped first, then everything up to the last
        // remaining newline. For "a\nb\n\n" this trims to "a\nb", finds the newline at index 1 and
        // returns "b". Text with no newline comes back whole; empty stays empty.
        std::string e = errores;
        while (!e.empty() && e.back() == '\n') e.pop_back();
        const auto p = e.rfind('\n');
        return p == std::string::npos ? e : e.substr(p + 1);
    }
};

// Quotes one word for sh: the text goes inside single quotes, and each embedded quote becomes '\''
// (close, escaped quote, reopen), so "it's" turns into 'it'\''s'. Every path, argument and the
// parameter string go through this, which keeps the spaces and semicolons of kParametros inside
// one word.
std::string Comillas(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

// Splits RFC 4180 text (CR LF line ends, quoted fields) into rows of fields.
std::vector<std::vector<std::string>> LeerCsv(const std::string& t) {
    std::vector<std::vector<std::string>> filas;
    std::vector<std::string> fila;
    std::string campo;
    bool comillas = false;
    // A small state machine over bytes: `comillas` is true inside a quoted field, where commas and
    // line ends are plain text.
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (comillas) {
            // Inside quotes a doubled quote stands for one quote and the second is skipped, so
            // "CAJA, ""A""" reads as CAJA, "A".
            if (c == '"' && i + 1 < t.size() && t[i + 1] == '"') campo += '"', ++i;
            else if (c == '"') comillas = false;
            else campo += c;
        } else if (c == '"') {
            // A quote outside quotes opens quoting even in mid-field; the quote itself is not
            // kept.
            comillas = true;
        } else if (c == ',') {
            // The comma comma closes a field only outside quotes; an empty field gives an empty
            // string.
            fila.push_back(campo), campo.clear();
        } else if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
            fila.push_back(campo), campo.clear();
            filas.push_back(fila), fila.clear();
            // Steps over the LF of the CR LF pair.
            ++i;
        } else {
            campo += c;
        }
    }
    // A last row without CR LF is not returned and fails the test; empty input gives no rows and
    // passes.
    EXPECT_TRUE(fila.empty() && campo.empty()) << "la última línea no termina en CR LF";
    return filas;
}

// Turns a money cell into whole cents through ixo::Moneda::Parse so totals can be compared
// exactly. An empty cell counts as 0; text that does not parse fails the test and counts as 0.
std::int64_t Centavos(const std::string& s) {
    auto m = ixo::Moneda::Parse(s.empty() ? "0" : s);
    EXPECT_TRUE(m) << s;
    // Rounds to the nearest cent rather than truncating, so a parsed 12.34 held as 12.3399999
    // still gives 1234.
    return m ? static_cast<std::int64_t>(std::llround(m->ComoDouble() * 100)) : 0;
}

// Each test gets its own temporary folder, builds a demo company there with the real program's
// "demo" command, and serves that demo's certificates and voucher fixture from an in-process
// simulator.
class Consultaixo : public ::testing::Test {
protected:
    // Order matters here: demo_ must be set before the first Correr (Entorno reads it), and the
    // simulator can only be built once the demo has written its pki folder and fixture.
    void SetUp() override {
        demo_ = tmp_ / "demo";
        // The demo is made through the program itself, with the default parameters in the
        // environment.
        auto r = Correr({"demo", "--carpeta", demo_.string()});
        // Failing here ends the test before the simulator starts, since nothing else can run
        // without the demo.
        ASSERT_EQ(r.codigo, 0) << r.errores;
        // Kept for the test that checks what the demo reported.
        salidaDemo_ = r.salida;
        ixo::simulador::Configuracion cfg;
        cfg.pki = demo_ / "pki";
        cfg.fixture = demo_ / "fixture.json";
        sim_.emplace(cfg);
        // Started before the settings below are changed, since they need the port it was given.
        sim_->Iniciar();
        // The demo names its default port; point it at the one this simulator got.
        Empresa().Ejecutar("UPDATE TA_CONFIGURACION SET VALOR = replace(VALOR, '127.0.0.1:18443', ?)",
                           {"127.0.0.1:" + std::to_string(sim_->Puerto())});
    }

    // Opens the company database on first use and keeps that handle for the test; the two-users
    // test resets it before copying the demo folder.
    ixo::esquema::BaseSqlite& Empresa() {
        if (!empresa_) empresa_.emplace(demo_ / "datos" / "DEMO.sqlite");
        return *empresa_;
    }
    // Rows of the whole table, counted straight through SQLite.
    std::int64_t Contar(const std::string& tabla) { return Empresa().Contar(tabla); }

    // Builds the variable assignments that follow `env`: the application folder, the data folder
    // where DEMO.sqlite is looked up, and the retry wait. Each value is quoted, so folders with
    // spaces work.
    std::string Entorno(const fs::path& demo) const {
        // AFIP's transient failures are tried again after short waits in tests.
        return "CONSULTAIXO_APPDIR=" + Comillas(demo.string()) +
               " CONSULTAIXO_DATA=" + Comillas((demo / "datos").string()) + " CONSULTAIXO_AFIP_REINTENTO_MS=10";
    }

    // One run of the tool: `previo` goes before it (another user, more environment).
    struct Orden {
        // Passed to the program one by one, each quoted.
        std::vector<std::string> args;
        // Put in front unquoted, so it can be a whole command that ends in a program to run next,
        // e.g. "setpriv ... -- env CONSULTAIXO_TICKETS='...'", which then runs the env command
        // built after it.
        std::string previo;
        // When empty, the fixture's demo_ is used.
        std::optional<fs::path> demo;  // another application folder than the fixture's
    };

    // Runs the commands at once, each as its own process; their results in the same order.
    std::vector<Resultado> CorrerJuntos(const std::vector<Orden>& ordenes, const std::string& entrada = "",
                                        const std::optional<std::string>& parametros = kParametros) const {
        // All runs of one call read the same input file.
        const fs::path in = tmp_ / "in.txt";
        ixo::test::EscribirBytes(in, entrada);
        std::string script;
        for (std::size_t i = 0; i < ordenes.size(); ++i) {
            const auto& o = ordenes[i];
            // env -u drops any CONSULTAIXO_PARAMETROS inherited from the test's own environment,
            // so the program sees only the string given here, or none when `parametros` is
            // std::nullopt.
            std::string orden = o.previo + " env -u CONSULTAIXO_PARAMETROS " + Entorno(o.demo.value_or(demo_));
            if (parametros) orden += " CONSULTAIXO_PARAMETROS=" + Comillas(*parametros);
            orden += " " + Comillas(IXO_CONSULTAIXO);
            for (const auto& a : o.args) orden += " " + Comillas(a);
            // The index names each run's own out, err and rc files, so runs at the same moment
            // write to separate files.
            const std::string n = std::to_string(i);
            orden += " <" + Comillas(in.string()) + " >" + Comillas((tmp_ / ("out" + n + ".txt")).string()) + " 2>" +
                     Comillas((tmp_ / ("err" + n + ".txt")).string());
            // Each command runs in a background subshell that, after the program ends, writes the
            // program's exit status ($?) to its rc file; the statuses come from there, not from
            // std::system.
            script += "(" + orden + "; echo $? >" + Comillas((tmp_ / ("rc" + n + ".txt")).string()) + ") & ";
        }
        // The script returns only when every background run has finished, so every file read below
        // is complete.
        script += "wait";
        // The whole script is quoted once more as one argument to sh -c; the quoting of each piece
        // survives because Comillas escapes the quotes it meets.
        std::system(("sh -c " + Comillas(script)).c_str());
        std::vector<Resultado> r(ordenes.size());
        for (std::size_t i = 0; i < ordenes.size(); ++i) {
            const std::string n = std::to_string(i);
            const std::string rc = LeerBytes(tmp_ / ("rc" + n + ".txt"));
            // An empty status file gives -1; std::stoi skips the trailing newline echo wrote.
            r[i].codigo = rc.empty() ? -1 : std::stoi(rc);
            r[i].salida = LeerBytes(tmp_ / ("out" + n + ".txt"));
            r[i].errores = LeerBytes(tmp_ / ("err" + n + ".txt"));
        }
        return r;
    }

    // Runs the program to its end. `sufijo` names its own input and output files (for runs at
    // the same time), `prefijo` goes before the command (a folder to run in, more variables).
    Resultado Correr(const std::vector<std::string>& args, const std::string& entrada = "",
                     const std::optional<std::string>& parametros = kParametros, const std::string& sufijo = "",
                     const std::string& prefijo = "") const {
        // The fixture-wide prefijo_ comes first, then this call's prefix; both must end so that
        // the env command can follow, e.g. "cd '/x/odbc' && CONSULTAIXO_ODBC_DRIVER=SQLite3 ". The
        // environment always names demo_.
        std::string orden = prefijo_ + prefijo + "env -u CONSULTAIXO_PARAMETROS " + Entorno(demo_);
        if (parametros) orden += " CONSULTAIXO_PARAMETROS=" + Comillas(*parametros);
        orden += " " + Comillas(IXO_CONSULTAIXO);
        for (const auto& a : args) orden += " " + Comillas(a);
        // With the default empty `sufijo` these are in.txt, out.txt and err.txt; runs at the same
        // moment pass "0" to "3" so none overwrites another's files.
        const fs::path in = tmp_ / ("in" + sufijo + ".txt"), out = tmp_ / ("out" + sufijo + ".txt"),
                       err = tmp_ / ("err" + sufijo + ".txt");
        ixo::test::EscribirBytes(in, entrada);
        orden += " <" + Comillas(in.string()) + " >" + Comillas(out.string()) + " 2>" + Comillas(err.string());
        // Blocks until the shell and the program end; the program reads its input from the file,
        // never from the test's terminal.
        const int s = std::system(orden.c_str());
        Resultado r;
        // The program's own exit code when it exited normally, -1 when a signal ended it.
        r.codigo = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        r.salida = LeerBytes(out);
        r.errores = LeerBytes(err);
        return r;
    }

    // The last number of the company's vouchers of one AFIP type and point of sale in the fixture.
    std::int64_t UltimoDelFixture(int tipo, int pto) const {
        // Vouchers carrying cuitEmisor are skipped, so only the company's own ones count; returns
        // 0 when none of that type and point of sale exist.
        const auto f = Fixture();
        std::int64_t ultimo = 0;
        for (const auto& c : f["comprobantes"])
            if (!c.contains("cuitEmisor") && c["CbteTipo"] == tipo && c["PtoVta"] == pto)
                ultimo = std::max<std::int64_t>(ultimo, c["CbteNro"].get<std::int64_t>());
        return ultimo;
    }

    // Parsed again on each call from the demo's file, the same file the simulator was given in
    // SetUp.
    nlohmann::json Fixture() const { return nlohmann::json::parse(LeerBytes(demo_ / "fixture.json")); }

    // Declared first, so it is destroyed after the simulator and the database handle below that
    // use files inside it.
    CarpetaTemporal tmp_;
    std::string prefijo_;  // runs the program under another user
    fs::path demo_;
    // The demo command's standard output from SetUp, checked by the first test.
    std::string salidaDemo_;
    // Optional because it can only be built in SetUp, once the demo's certificates exist.
    std::optional<ixo::simulador::Simulador> sim_;
    // Filled on first use by Empresa().
    std::optional<ixo::esquema::BaseSqlite> empresa_;
};

// The demo folder holds every file named below, the output names them, and the company, users,
// settings and fixture are what the other commands rely on.
TEST_F(Consultaixo, DemoCreaLaEmpresaLosCertificadosYLosComprobantes) {
    EXPECT_NE(salidaDemo_.find("Parámetros: " + kParametros), std::string::npos) << salidaDemo_;
    for (const char* archivo : {"datos/DEMO.sqlite", "datos/VL_ESTADISTICAS.sqlite", "pki/contribuyente.crt",
                                "pki/contribuyente.key", "afip_ca_info_homo.crt", "fixture.json", "entorno.sh"}) {
        EXPECT_TRUE(fs::exists(demo_ / archivo)) << archivo;
        // The output is expected to name each file's top-level entry under the demo folder: for
        // "datos/DEMO.sqlite" it is <demo>/datos, for "fixture.json" the file itself.
        EXPECT_NE(salidaDemo_.find((demo_ / fs::path(archivo).begin()->string()).string()), std::string::npos)
            << archivo << " no figura en la salida";
    }
    // Users: the operator's password is stored encoded and decodes back.
    auto& b = Empresa();
    EXPECT_EQ(b.Valor("SELECT Administrador FROM TA_USUARIOS WHERE NOMBRE = 'ADMINISTRADOR'"), "1");
    const auto clave = b.Valor("SELECT Password FROM TA_USUARIOS WHERE NOMBRE = 'OPERADOR'");
    ASSERT_TRUE(clave);
    // The stored password must differ from the plain one and decode back to it.
    EXPECT_NE(*clave, "operador1");
    EXPECT_EQ(ixo::Generales().Decodificar(*clave), "operador1");
    // What recording reads: posting accounts, final consumer account, customers with dashed CUITs.
    EXPECT_EQ(b.Valor("SELECT repuestos || '/' || DFI_IVARI FROM V_TA_INPUT_VENTAS WHERE IdMotivoVta = '   1'"),
              "43101/21201");
    // The three accounts the sales posting and the final-consumer setting refer to.
    EXPECT_EQ(b.Contar("MA_CUENTAS", "CODIGO IN ('21201', '43101', '11201')"), 3);
    // The LIKE pattern matches two characters, a dash, eight characters, a dash and one character,
    // the dashed CUIT shape.
    EXPECT_GT(b.Contar("VT_CLIENTES", "NUMERO_DOCUMENTO LIKE '__-________-_'"), 0);
    EXPECT_EQ(b.Valor("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'CUENTACONSUNMIDORFINAL'"), "112010001");
    // The web service address points at the homologation service.
    EXPECT_NE(b.Valor("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'WSAA_URL'")->find("homo"), std::string::npos);

    // The fixture: a few hundred vouchers of every kind the issue lists.
    const auto f = Fixture();
    const auto& cptes = f["comprobantes"];
    EXPECT_GE(cptes.size(), 200u);
    std::set<int> tipos;
    int dosAlicuotas = 0, conTributos = 0, dolares = 0;
    for (const auto& c : cptes) {
        tipos.insert(c["CbteTipo"].get<int>());
        // Booleans add as 0 or 1, counting vouchers with exactly two VAT rates.
        dosAlicuotas += c.contains("Iva") && c["Iva"].size() == 2;
        conTributos += c.contains("Tributos");
        dolares += c["MonId"] == "DOL";
    }
    // The voucher types must be exactly this set, no more and no fewer.
    EXPECT_EQ(tipos, (std::set<int>{1, 2, 3, 6, 7, 8, 11, 13}));
    EXPECT_GT(dosAlicuotas, 0);
    EXPECT_GT(conTributos, 0);
    EXPECT_GT(dolares, 0);
    // Some recorded, some not.
    const auto grabados = Contar("MV_CPTE_ELECTRONICOS");
    EXPECT_GT(grabados, 20);
    // At least 21 recorded and at least 21 not recorded, so both cases are there to test.
    EXPECT_LT(grabados, static_cast<std::int64_t>(cptes.size()) - 20);
}

// The demo command refuses a folder that already has its data and leaves it byte for byte as it
// was; a folder that cannot be made gives one error line and no output.
TEST_F(Consultaixo, DemoNoPisaUnaCarpetaConDatosNiDejaRestosSiNoPuedeEscribir) {
    // A snapshot of the database bytes, compared after the refused run.
    const auto antes = LeerBytes(demo_ / "datos" / "DEMO.sqlite");
    // The same folder SetUp already filled.
    auto r = Correr({"demo", "--carpeta", demo_.string()});
    EXPECT_EQ(r.codigo, 1);
    // rfind with position 0 only matches at the start, so this checks that standard error begins
    // with the message.
    EXPECT_EQ(r.errores.rfind("consultaixo: no se creó la demo: la carpeta", 0), 0u) << r.errores;
    EXPECT_EQ(LeerBytes(demo_ / "datos" / "DEMO.sqlite"), antes);

    // A folder below a plain file can never be made, not even by root.
    ixo::test::EscribirBytes(tmp_ / "archivo", "x");
    // The target sits under a regular file, so no directory can be created there whatever the
    // permissions.
    r = Correr({"demo", "--carpeta", (tmp_ / "archivo" / "demo").string()});
    EXPECT_EQ(r.codigo, 1);
    // The first newline is the last byte: exactly one line, ending in a newline.
    EXPECT_EQ(r.errores.find('\n'), r.errores.size() - 1) << "una sola línea: " << r.errores;
    EXPECT_NE(r.errores.find("no se puede escribir en"), std::string::npos) << r.errores;
    EXPECT_EQ(r.salida, "");
    // The plain file is left as it was.
    EXPECT_EQ(LeerBytes(tmp_ / "archivo"), "x");
}

// The CSV output of 24 vouchers is checked row by row against the fixture and the company
// database, then the totals row and the progress lines.
TEST_F(Consultaixo, ConsultarEnCsvDaLasFilasComoLaVentanaYLosTotales) {
    auto r = Correr({"consultar", "--csv", "--tc", "FC", "--sucursal", "7", "--letra", "A", "--desde", "1", "--hasta",
                     "24"});
    ASSERT_EQ(r.codigo, 0) << r.errores;
    const auto filas = LeerCsv(r.salida);
    // Header, the 24 vouchers from 1 to 24, and one totals row.
    ASSERT_EQ(filas.size(), 1u + 24u + 1u);
    EXPECT_EQ(filas[0], (std::vector<std::string>{"Comprobante", "TC", "CAE", "Fecha", "Total", "Neto", "Iva",
                                                  "Tributos", "Identificador", "Cliente", "Existe", "Concepto",
                                                  "Moneda", "Vencimiento", "TipoDoc", "Exento", "Tipo Cpte"}));
    // Each row against AFIP's answer (the fixture) and the company database.
    std::map<std::string, nlohmann::json> porCae;
    const auto fixture = Fixture();
    // Fixture vouchers indexed by their authorisation code, the CAE column of each row.
    for (const auto& c : fixture["comprobantes"]) porCae[c["CodAutorizacion"].get<std::string>()] = c;
    std::int64_t total = 0, neto = 0;
    int si = 0, no = 0, comas = 0;
    // Starts at 1 and stops before the last row, skipping the header and the totals row.
    for (std::size_t i = 1; i + 1 < filas.size(); ++i) {
        const auto& f = filas[i];
        ASSERT_EQ(f.size(), 17u);
        char clave[32];
        // The expected key is point of sale in four digits, number in eight and the letter: row 5
        // gives "000700000005A".
        std::snprintf(clave, sizeof clave, "0007%08zuA", i);
        EXPECT_EQ(f[0], clave);
        EXPECT_EQ(f[1], "FC");
        ASSERT_TRUE(porCae.count(f[2])) << f[2];
        const auto& c = porCae[f[2]];
        EXPECT_EQ(c["CbteNro"].get<std::size_t>(), i);
        // Each row's total matches AFIP's amount to the cent.
        EXPECT_EQ(Centavos(f[4]), std::llround(c["ImpTotal"].get<double>() * 100)) << f[0];
        total += Centavos(f[4]);
        neto += Centavos(f[5]);
        comas += f[9].find(',') != std::string::npos || f[9].find('\'') != std::string::npos;
        // A voucher counts as existing only when both its electronic row (by CAE) and an entry for
        // its key are there; substr(4, 8) takes the number out of the key, "00000005" from
        // "000700000005A".
        const bool grabado = Empresa().Contar("MV_CPTE_ELECTRONICOS", "CAE = '" + f[2] + "'") > 0 &&
                             Empresa().Contar("MV_ASIENTOS", "tc = 'FC' AND Numero = '" + f[0].substr(4, 8) +
                                                                 "' AND Sucursal = '0007' AND letra = 'A'") > 0;
        EXPECT_EQ(f[10], grabado ? "SI" : "NO") << f[0];
        (grabado ? si : no)++;
    }
    // The range holds both recorded and missing vouchers, so both values of Existe were seen.
    EXPECT_GT(si, 0);
    EXPECT_GT(no, 0);
    const auto& t = filas.back();
    // The totals row leaves the key blank and puts its label in the CAE column; its total and net
    // must equal the sums of the rows.
    EXPECT_EQ(t[0], "");
    EXPECT_EQ(t[2], "TOTAL ***");
    EXPECT_EQ(Centavos(t[4]), total);
    EXPECT_EQ(Centavos(t[5]), neto);
    // Progress on standard error (not a terminal here: one line per step).
    EXPECT_NE(r.errores.find("CARGANDO 1 DE 24\n"), std::string::npos);
    EXPECT_NE(r.errores.find("CARGANDO 24 DE 24\nTOTALIZANDO\nFINALIZADO.\n"), std::string::npos) << r.errores;
}

// Two ranges in one run print as one table: two title lines, three FC B rows, two NC A rows and a
// totals line, with the Existe column aligned.
TEST_F(Consultaixo, ConsultarDosRangosEnTablaAlineada) {
    auto r = Correr({"consultar", "--tc", "FC", "--sucursal", "7", "--letra", "B", "--desde", "1", "--hasta", "3",
                     "--tc2", "NC", "--sucursal2", "7", "--letra2", "A", "--desde2", "5", "--hasta2", "6"});
    ASSERT_EQ(r.codigo, 0) << r.errores;
    std::vector<std::string> lineas;
    std::istringstream in(r.salida);
    for (std::string l; std::getline(in, l);) lineas.push_back(l);
    // 2 title and rule lines, 3 + 2 rows and 1 totals line: 8.
    ASSERT_EQ(lineas.size(), 2u + 3u + 2u + 1u);  // titles, rule, rows, totals
    EXPECT_EQ(lineas[2].rfind("000700000001B  FC ", 0), 0u) << lineas[2];
    EXPECT_EQ(lineas[5].rfind("000700000005A  NC ", 0), 0u) << lineas[5];
    EXPECT_NE(lineas.back().find("TOTAL ***"), std::string::npos);
    // Aligned: "Existe" sits at the same character column on every row.
    auto columna = [](const std::string& l, std::size_t bytes) { return ixo::texto::Largo(l.substr(0, bytes)); };
    // The header's Existe column, in characters, is the reference for every row.
    const std::size_t existe = columna(lineas[0], lineas[0].find("Existe"));
    for (std::size_t i = 2; i + 1 < lineas.size(); ++i) {
        // The SI or NO cell is found with two spaces on each side; p + 2 is its first letter.
        const auto p = lineas[i].find("  SI  ") != std::string::npos ? lineas[i].find("  SI  ") : lineas[i].find("  NO  ");
        ASSERT_NE(p, std::string::npos) << lineas[i];
        EXPECT_EQ(columna(lineas[i], p + 2), existe) << lineas[i];
    }
}

// Recording 80 vouchers saves the missing ones, lists the rest as existing, and a second run finds
// every one already there and writes nothing.
TEST_F(Consultaixo, GrabarRegistraLasFaltantesYLuegoTodasFiguranComoExistentes) {
    // The range shared by the three runs; the command name is put in front each time.
    const std::vector<std::string> rango{"--tc", "FC", "--sucursal", "7", "--letra", "B", "--desde", "1", "--hasta", "80"};
    auto args = rango;
    args.insert(args.begin(), "grabar");
    const auto asientosAntes = Contar("MV_ASIENTOS");
    auto r = Correr(args);
    ASSERT_EQ(r.codigo, 0) << r.errores;
    int grabados = 0, existentes = 0;
    std::istringstream in(r.salida);
    for (std::string l; std::getline(in, l);) {
        grabados += l.find("  grabado") != std::string::npos;
        existentes += l.find("  ya existe") != std::string::npos;
    }
    // Each of the 80 numbers is reported once, either as recorded or as already there.
    EXPECT_EQ(grabados + existentes, 80);
    EXPECT_GT(grabados, 0);
    EXPECT_GT(existentes, 0);
    EXPECT_NE(r.salida.find("con error: 0"), std::string::npos) << r.salida;
    // A new voucher has its electronic row and a three-line entry; stamped entries get no new lines.
    const auto sellados = std::count(r.salida.begin(), r.salida.end(), '(');
    EXPECT_EQ(Contar("MV_ASIENTOS") - asientosAntes, 3 * (grabados - sellados));
    // The last voucher of the range ends up with exactly three entry lines.
    EXPECT_EQ(Empresa().Contar("MV_ASIENTOS", "tc = 'FC' AND Sucursal = '0007' AND Numero = '00000080' AND letra = 'B'"),
              3);

    args = rango;
    // Both words are put at the front, in this order.
    args.insert(args.begin(), {"consultar", "--csv"});
    r = Correr(args);
    ASSERT_EQ(r.codigo, 0) << r.errores;
    const auto filas = LeerCsv(r.salida);
    // Header, 80 rows and the totals row.
    ASSERT_EQ(filas.size(), 82u);
    for (std::size_t i = 1; i + 1 < filas.size(); ++i) EXPECT_EQ(filas[i][10], "SI") << filas[i][0];

    // A second run finds everything recorded and writes nothing.
    const auto asientos = Contar("MV_ASIENTOS"), electronicos = Contar("MV_CPTE_ELECTRONICOS");
    args = rango;
    args.insert(args.begin(), "grabar");
    r = Correr(args);
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_NE(r.salida.find("Grabados: 0, sellados: 0, ya existentes: 80, con error: 0"), std::string::npos) << r.salida;
    EXPECT_EQ(Contar("MV_ASIENTOS"), asientos);
    EXPECT_EQ(Contar("MV_CPTE_ELECTRONICOS"), electronicos);
}

// Another program of the suite writing to the company database: it takes the write lock for a
// while, again and again, until told to stop.
class OtroPrograma {
public:
    // A background thread stands for another program: its own SQLite connection repeatedly takes
    // the write lock with BEGIN IMMEDIATE, holds it for `tenerlo` without writing, commits, then
    // pauses for `soltarlo`, until Parar is called.
    OtroPrograma(const fs::path& base, std::chrono::milliseconds tenerlo, std::chrono::milliseconds soltarlo) {
        // Captures the durations and path by value and the object through `this`; the object must
        // outlive the thread, which the destructor's join ensures.
        hilo_ = std::thread([=, this] {
            sqlite3* db = nullptr;
            // If the file cannot be opened the thread ends at once and the count stays 0, which
            // the caller's check on the count reveals.
            if (sqlite3_open(base.c_str(), &db) != SQLITE_OK) return;
            // With a 60-second busy timeout this connection waits for the workstations' locks
            // instead of failing at once.
            sqlite3_busy_timeout(db, 60000);
            while (!parar_) {
                if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
                    // Counts only the rounds that actually got the lock.
                    ++veces_;
                    std::this_thread::sleep_for(tenerlo);
                    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                }
                // The pause is when other connections can take the lock.
                std::this_thread::sleep_for(soltarlo);
            }
            sqlite3_close(db);
        });
    }
    // Stopping on destruction keeps the thread from outliving the object whose fields it reads.
    ~OtroPrograma() { Parar(); }
    // The flag is read only between rounds, so this can wait up to one hold and pause, plus any
    // wait for the lock, before the join returns. A second call finds nothing to join and returns
    // the same count.
    int Parar() {
        parar_ = true;
        if (hilo_.joinable()) hilo_.join();
        return veces_;
    }

private:
    // Atomic because the thread and the caller both touch them.
    std::atomic<bool> parar_{false};
    std::atomic<int> veces_{0};
    // Started in the constructor body, so both atomics are already initialised when the thread
    // reads them.
    std::thread hilo_;
};

// Four workstations record overlapping ranges into one company database at the same moment
// while another program holds the write lock now and then for most of a second at a time (well within
// the 45-second command time-out). Afterwards every voucher of the ranges is recorded exactly
// once with one complete entry, no entry number serves two vouchers of a period and month, and
// no run reported an error: waiting for a lock is not a failure.
void GrabarCuatroPuestosALaVez(const fs::path& base, const std::string& parametros,
                               const std::string& prefijo,
                               const std::function<Resultado(const std::vector<std::string>&, const std::string&,
                                                             const std::string&, const std::string&)>& correr,
                               ixo::esquema::BaseSqlite& empresa, const nlohmann::json& fixture) {
    // Two letters, FC A (AFIP type 1) and FC B (type 6), each split into two ranges that overlap
    // on numbers 30 to 40, so two workstations compete for the same eleven vouchers of each
    // letter.
    struct Rango {
        const char* letra;
        int tipo, desde, hasta;
    } rangos[] = {{"A", 1, 1, 40}, {"A", 1, 30, 70}, {"B", 6, 1, 40}, {"B", 6, 30, 70}};
    // One future per workstation, each running the program in its own process through `correr`.
    std::vector<std::future<Resultado>> corridas;
    int veces = 0;
    {
        // The other program holds the lock 700 ms at a time with 150 ms between holds; the block
        // ends after it is stopped.
        OtroPrograma otro(base, std::chrono::milliseconds(700), std::chrono::milliseconds(150));
        for (int i = 0; i < 4; ++i) {
            const Rango& r = rangos[i];
            // The range and index are copied into the task; `correr` and `parametros` are taken by
            // reference, which stays valid because every task is waited for inside this block.
            corridas.push_back(std::async(std::launch::async, [&, r, i] {
                return correr({"grabar", "--tc", "FC", "--sucursal", "7", "--letra", r.letra, "--desde",
                               std::to_string(r.desde), "--hasta", std::to_string(r.hasta)},
                              parametros, std::to_string(i), prefijo);
            }));
        }
        // Waits for all four before stopping the other program, so it held the lock for the whole
        // time they ran.
        for (auto& c : corridas) c.wait();
        veces = otro.Parar();
    }
    EXPECT_GE(veces, 1) << "the other program held the lock while the workstations recorded";
    // Keys of any voucher a run reported with "  error", taken as the first word of that line.
    std::set<std::string> conError;
    for (auto& c : corridas) {
        const Resultado r = c.get();
        EXPECT_EQ(r.codigo, 0) << r.salida << r.errores;
        EXPECT_NE(r.salida.find("con error: 0"), std::string::npos) << r.salida << r.errores;
        std::istringstream in(r.salida);
        for (std::string l; std::getline(in, l);)
            if (l.find("  error") != std::string::npos) conError.insert(l.substr(0, l.find(' ')));
    }
    for (const auto& c : fixture["comprobantes"]) {
        const int tipo = c["CbteTipo"].get<int>(), numero = c["CbteNro"].get<int>();
        // Only the vouchers the ranges cover: types 1 and 6, point of sale 7, numbers up to 70.
        if ((tipo != 1 && tipo != 6) || c["PtoVta"].get<int>() != 7 || numero > 70) continue;
        const std::string letra = tipo == 1 ? "A" : "B";
        char clave[16];
        // The eight-digit number used in the entry's key.
        std::snprintf(clave, sizeof clave, "%08d", numero);
        SCOPED_TRACE(letra + clave);
        // Exactly one electronic row per authorisation code, so no voucher was recorded twice.
        EXPECT_EQ(empresa.Contar("MV_CPTE_ELECTRONICOS", "IdRequerimiento = '" + c["CodAutorizacion"].get<std::string>() + "'"), 1);
        const std::string donde = "tc = 'FC' AND Sucursal = '0007' AND Numero = '" + std::string(clave) +
                                  "' AND letra = '" + letra + "'";
        // Exactly one first line and at least three lines in all: one complete entry, not two.
        EXPECT_EQ(empresa.Contar("MV_ASIENTOS", donde + " AND Secuencia = 1"), 1);
        EXPECT_GE(empresa.Contar("MV_ASIENTOS", donde), 3);
        // All lines of a voucher share one entry number.
        EXPECT_EQ(empresa.Valor("SELECT COUNT(DISTINCT [numero asiento]) FROM MV_ASIENTOS WHERE " + donde), "1");
    }
    EXPECT_TRUE(conError.empty());
    // Groups entry lines by period, month and entry number and counts the groups that serve more
    // than one voucher key; there must be none.
    EXPECT_EQ(empresa.Valor("SELECT COUNT(*) FROM (SELECT 1 FROM MV_ASIENTOS GROUP BY Periodo, MES_OPERATIVO, "
                            "[numero asiento] HAVING COUNT(DISTINCT tc || Sucursal || Numero || letra) > 1)"),
              "0");
}

// The company database is reached as SQLite; the other program locks the same file.
TEST_F(Consultaixo, CuatroPuestosGrabanALaVezMientrasOtroProgramaTieneLaBase) {
    GrabarCuatroPuestosALaVez(
        demo_ / "datos" / "DEMO.sqlite", kParametros, "",
        [this](const std::vector<std::string>& a, const std::string& p, const std::string& s, const std::string& pre) {
            // Each workstation runs with no input, its own file suffix and the given prefix.
            return Correr(a, "", p, s, pre);
        },
        Empresa(), Fixture());
}

// The same through the SQLite ODBC driver: the company and statistics databases are reached as
// a server through ODBC, with the SQLite dialect the driver reports.
TEST_F(Consultaixo, CuatroPuestosGrabanALaVezPorOdbc) {
    // The runs below start in this folder, where DEMO and VL_ESTADISTICAS are links to the demo's
    // two files; the other program and the checks still open the real file.
    const fs::path odbc = tmp_ / "odbc";
    fs::create_directories(odbc);
    fs::create_symlink(demo_ / "datos" / "DEMO.sqlite", odbc / "DEMO");
    fs::create_symlink(demo_ / "datos" / "VL_ESTADISTICAS.sqlite", odbc / "VL_ESTADISTICAS");
    // Same user and cash box as kParametros, with the ODBC server.
    const std::string parametros = "@server=ODBC; @dbname=DEMO; @usuario=ADMINISTRADOR; @Password=demo; @Caja=1;";
    const std::string prefijo = "cd " + Comillas(odbc.string()) + " && CONSULTAIXO_ODBC_DRIVER=SQLite3 ";
    // A single query first, with its own suffix "x", so a failing ODBC connection stops the test
    // before the runs at the same moment.
    auto r = Correr({"consultar", "--tc", "FC", "--sucursal", "7", "--letra", "A", "--desde", "1"}, "", parametros, "x",
                    prefijo);
    ASSERT_EQ(r.codigo, 0) << r.errores;
    GrabarCuatroPuestosALaVez(
        demo_ / "datos" / "DEMO.sqlite", parametros, prefijo,
        [this](const std::vector<std::string>& a, const std::string& p, const std::string& s, const std::string& pre) {
            return Correr(a, "", p, s, pre);
        },
        Empresa(), Fixture());
}

// The simulator confirms a voucher whose data match and refuses the same voucher with a different
// CAE.
TEST_F(Consultaixo, ConstatarAceptaElComprobanteCorrectoYRechazaOtroCae) {
    std::vector<std::string> args{"constatar", "--cuit-emisor", "20222222223", "--cae",      "74159263589793",
                                  "--fecha",   "15/04/2024",    "--tipo",      "FC-B",       "--sucursal",
                                  "3",         "--numero",      "1234",        "--importe",  "24200",
                                  "--tipo-doc", "1",            "--doc",       "30712345671"};
    auto r = Correr(args);
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(r.salida, "Constatación correcta\n");
    // Index 4 is the value after "--cae"; only its last digit changes.
    args[4] = "74159263589790";
    r = Correr(args);
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.salida.find("102"), std::string::npos) << r.salida;
    // The refusal is the last line of standard error, with exit status 1.
    EXPECT_EQ(r.UltimaLinea().rfind("consultaixo: AFIP no aprobó el comprobante", 0), 0u) << r.errores;
}

// The sql command takes the other dialect's statements, shows what it sent, prints rows as CSV,
// sends an operator's query to the restricted view and reports what the database refuses.
TEST_F(Consultaixo, SqlMuestraLaSentenciaEnviadaYLasFilas) {
    // TOP and WITH(NOLOCK) are translated for SQLite; standard error shows the statement given
    // and, after "-- SQLite: ", the one run, with LIMIT 2.
    auto r = Correr({"sql", "SELECT TOP 2 CODIGO, DESCRIPCION FROM MA_CUENTAS WITH(NOLOCK) WHERE CODIGO LIKE '4310%' "
                            "ORDER BY CODIGO"});
    ASSERT_EQ(r.codigo, 0) << r.errores;
    // CR LF line ends and a header line, as LeerCsv expects.
    EXPECT_EQ(r.salida, "CODIGO,DESCRIPCION\r\n43101,Ventas de mercaderías\r\n43102,Ventas de servicios\r\n");
    EXPECT_NE(r.errores.find("SELECT TOP 2"), std::string::npos) << r.errores;
    EXPECT_NE(r.errores.find("-- SQLite: "), std::string::npos) << r.errores;
    EXPECT_NE(r.errores.find("LIMIT 2"), std::string::npos) << r.errores;

    // A value with a comma and quotes, to see it quoted back below.
    r = Correr({"sql", "UPDATE TA_CAJAS SET Descripcion = 'CAJA, \"A\"' WHERE IdCajas = '   2'"});
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_NE(r.errores.find("1 filas afectadas"), std::string::npos) << r.errores;
    r = Correr({"sql", "SELECT Descripcion FROM TA_CAJAS WHERE IdCajas = '   2'"});
    // The field is enclosed in quotes and each inner quote doubled.
    EXPECT_EQ(r.salida, "Descripcion\r\n\"CAJA, \"\"A\"\"\"\r\n");

    // An operator's query goes to the restricted view, and the statement shown says so.
    r = Correr({"sql", "SELECT CODIGO FROM MA_CUENTAS WHERE CODIGO LIKE '1110%'"}, "",
               "@server=SQLITE; @dbname=DEMO; @usuario=OPERADOR; @Password=operador1; @Caja=2;");
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(r.salida, "CODIGO\r\n11101\r\n11102\r\n11103\r\n");  // 11104 is confidential
    EXPECT_EQ(r.errores.rfind("SELECT CODIGO FROM SS_MA_CUENTAS WHERE", 0), 0u) << r.errores;

    // Cash box '   1' already exists, so the insert fails; exit status 1 and the row keeps its
    // description.
    r = Correr({"sql", "INSERT INTO TA_CAJAS (IdCajas, Descripcion) VALUES ('   1', 'OTRA')"});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.UltimaLinea().rfind("consultaixo: la base de datos rechazó la sentencia: ", 0), 0u) << r.errores;
    EXPECT_EQ(Empresa().Valor("SELECT Descripcion FROM TA_CAJAS WHERE IdCajas = '   1'"), "CAJA PRINCIPAL");
}

// No rows is an answer, not a failure: the header still comes out. The statement shown is the
// one the provider ran, with the schema it reads (a date text becomes a date only against a
// date column).
TEST_F(Consultaixo, SqlSinFilasDaElEncabezadoYMuestraLoQueCorrio) {
    // The same text form against a date column and a text column.
    auto r = Correr({"sql", "SELECT tc, Numero FROM MV_ASIENTOS WHERE Fecha = '20000101' AND Numero = '01/01/2000'"});
    ASSERT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(r.salida, "tc,Numero\r\n");
    // Only the date column's text becomes a timestamp; text comparisons get COLLATE NOCASE.
    EXPECT_NE(r.errores.find("-- SQLite: SELECT tc, Numero FROM MV_ASIENTOS WHERE Fecha = '2000-01-01 00:00:00' COLLATE "
                             "NOCASE AND Numero = '01/01/2000' COLLATE NOCASE\n"),
              std::string::npos)
        << r.errores;

    // What the translation cannot carry over is refused, and said so.
    r = Correr({"sql", "SELECT TOP 5 PERCENT CODIGO FROM MA_CUENTAS"});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.UltimaLinea().find("TOP ... PERCENT"), std::string::npos) << r.errores;
}

// These commands need no connection: std::nullopt sends no parameter string at all.
TEST_F(Consultaixo, JsonEvalYCheckSinConexion) {
    // The array on standard input is read by "json eval"; the expected output is its strings
    // joined.
    auto r = Correr({"json", "eval"}, "[\"hola\", \" \", \"mundo\"]", std::nullopt);
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(r.salida, "hola mundo\n");
    // Malformed JSON gives exit status 1 and the parser's message on standard output.
    r = Correr({"json", "check"}, "[tru, 1", std::nullopt);
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.salida.find("Invalid Boolean"), std::string::npos) << r.salida;
}

// Bad input: one clear closing line, a failure status, and nothing written.
TEST_F(Consultaixo, EntradasIncorrectasTerminanConUnaLineaYSinEscribir) {
    sim_->Detener();  // the last case needs AFIP down; the others never reach it
    struct Caso {
        const char* nombre;
        std::optional<std::string> parametros;
        std::vector<std::string> args;
        int codigo;
        const char* ultimaLinea;
    };
    // A valid query that each parameter case reuses.
    const std::vector<std::string> consultar{"consultar", "--tc", "FC", "--sucursal", "7", "--letra", "B", "--desde", "60"};
    // Status 2 marks usage errors and 1 failures while running; the last case is the only one that
    // reaches AFIP, which is stopped.
    const Caso casos[] = {
        {"sin cadena de parámetros", std::nullopt, consultar, 2, "consultaixo: falta la cadena de parámetros"},
        {"cadena sin usuario", "@server=SQLITE; @dbname=DEMO; @Password=Secreta123;", consultar, 2,
         "consultaixo: la cadena de parámetros debe indicar"},
        {"base inexistente", "@server=SQLITE; @dbname=NOEXISTE; @usuario=ADMINISTRADOR; @Password=demo;", consultar,
         1, "consultaixo: no se pudo abrir la base \"NOEXISTE\""},
        {"clave equivocada", "@server=SQLITE; @dbname=DEMO; @usuario=ADMINISTRADOR; @Password=Secreta123;", consultar, 1,
         "consultaixo: el usuario \"ADMINISTRADOR\" o su clave no fueron aceptados"},
        {"opción desconocida", kParametros, {"consultar", "--tc", "FC", "--sucursal", "7", "--color", "B"}, 2,
         "consultaixo: opción desconocida: --color"},
        {"tipo desconocido", kParametros, {"grabar", "--tc", "XX", "--sucursal", "7", "--letra", "B", "--desde", "1"}, 2,
         "consultaixo: tipo de comprobante desconocido"},
        {"orden desconocida", kParametros, {"borrar"}, 2, "consultaixo: orden desconocida: borrar"},
        {"simulador caído", kParametros, {"grabar", "--tc", "FC", "--sucursal", "7", "--letra", "B", "--desde", "60"},
         1, "consultaixo: la consulta no terminó"},
    };
    // Counts taken before the cases, so any write by them would show.
    const auto asientos = Contar("MV_ASIENTOS"), electronicos = Contar("MV_CPTE_ELECTRONICOS");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto r = Correr(c.args, "", c.parametros);
        EXPECT_EQ(r.codigo, c.codigo) << r.errores;
        if (c.codigo == 2) {  // usage errors: the line, then the usage text
            EXPECT_EQ(r.errores.rfind(c.ultimaLinea, 0), 0u) << r.errores;
        } else {
            // Other failures may write more before; the message is the last line.
            EXPECT_EQ(r.UltimaLinea().rfind(c.ultimaLinea, 0), 0u) << r.errores;
        }
        EXPECT_EQ(r.salida, "");
        // The wrong password given in some parameter strings must never be echoed.
        EXPECT_EQ(r.errores.find("Secreta123"), std::string::npos) << "la clave no se muestra: " << r.errores;
    }
    // A database that does not exist is not created by trying to open it.
    EXPECT_FALSE(fs::exists(demo_ / "datos" / "NOEXISTE.sqlite"));
    EXPECT_EQ(Contar("MV_ASIENTOS"), asientos);
    EXPECT_EQ(Contar("MV_CPTE_ELECTRONICOS"), electronicos);
    EXPECT_EQ(Contar("MV_CPTEACCIONES"), 0);
}

TEST_F(Consultaixo, ConstatarLoteDaAOYRConSusTotalesYSaleConUnoSiHayRechazos) {
    // The sample files the demo wrote.
    const fs::path muestras = demo_ / "mis-comprobantes";
    for (const char* archivo : {"recibidos-anterior.csv", "recibidos-nuevo.csv"}) {
        SCOPED_TRACE(archivo);
        const fs::path csv = tmp_ / "constatados.csv";
        // Both file layouts give the same results; the CSV file is written apart from the summary.
        auto r = Correr({"constatar-lote", "--archivo", (muestras / archivo).string(), "--csv", csv.string()});
        // Exit status 1 because some vouchers were rejected.
        EXPECT_EQ(r.codigo, 1) << r.errores;
        EXPECT_NE(r.salida.find("Aprobados (A): 3, observados (O): 1, rechazados (R): 2\n"), std::string::npos)
            << r.salida;
        const auto filas = LeerCsv(LeerBytes(csv));
        // Header, six vouchers and three totals rows, one per result.
        ASSERT_EQ(filas.size(), 1u + 6u + 3u);  // header, vouchers, a totals row per result
        std::vector<std::string> resultados;
        // Column 10 holds each voucher's result.
        for (std::size_t i = 1; i <= 6; ++i) resultados.push_back(filas[i].at(10));
        EXPECT_EQ(resultados, (std::vector<std::string>{"A", "A", "O", "A", "R", "R"}));
        EXPECT_NE(filas[2].at(11), "") << "the approved voucher's observation";
        EXPECT_EQ(filas[9].at(0), "TOTAL");
        EXPECT_EQ(filas[9].at(10), "R");
    }
    // Only approved and observed vouchers: all good, even the amber ones.
    const std::string texto = LeerBytes(muestras / "recibidos-nuevo.csv");
    std::istringstream lineas(texto);
    std::string l, buenas;
    // Keeps the header and the first three vouchers, which the check above shows are A, A and O:
    // two approved, one observed, none rejected, so the run exits 0.
    for (int i = 0; std::getline(lineas, l) && i < 4; ++i) buenas += l + "\n";
    ixo::test::EscribirBytes(tmp_ / "buenas.csv", buenas);
    auto r = Correr({"constatar-lote", "--archivo", (tmp_ / "buenas.csv").string()});
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_NE(r.salida.find("Aprobados (A): 2, observados (O): 1, rechazados (R): 0\n"), std::string::npos) << r.salida;
}

TEST_F(Consultaixo, ConciliarDaLasTresListasYSaleConCeroSoloSiTodoCoincide) {
    const fs::path muestras = demo_ / "mis-comprobantes";
    std::vector<std::vector<std::string>> filas;
    for (const char* archivo : {"emitidos-anterior.csv", "emitidos-nuevo.csv"}) {
        SCOPED_TRACE(archivo);
        const fs::path csv = tmp_ / "conciliados.csv";
        // The program needs no AFIP service nor certificate for this.
        sim_->Detener();
        auto r = Correr({"conciliar", "--archivo", (muestras / archivo).string(), "--csv", csv.string()});
        // Exit status 1 because the lists are not empty.
        EXPECT_EQ(r.codigo, 1) << r.errores;
        EXPECT_NE(r.salida.find("solo en AFIP: 3, solo en la base: 1, importes distintos: 1\n"), std::string::npos)
            << r.salida;
        filas = LeerCsv(LeerBytes(csv));
        std::map<std::string, int> porLista;
        for (std::size_t i = 1; i < filas.size(); ++i)
            if (filas[i].at(1) != "TOTAL") ++porLista[filas[i].at(0)];
        EXPECT_EQ(porLista, (std::map<std::string, int>{{"Solo en AFIP", 3}, {"Solo en la base", 1},
                                                        {"Importes distintos", 1}}));
    }
    // The same list up to the day before the first voucher any list shows: everything agrees.
    std::string corte = "9999-99-99";
    for (std::size_t i = 1; i < filas.size(); ++i) {
        const std::string& f = filas[i].at(4);
        // A dd/mm/yyyy date is rearranged: "09/05/2024" becomes "2024-05-09".
        if (f.size() == 10) corte = std::min(corte, f.substr(6, 4) + "-" + f.substr(3, 2) + "-" + f.substr(0, 2));
    }
    std::istringstream lineas(LeerBytes(muestras / "emitidos-nuevo.csv"));
    std::string l, coinciden;
    // The header line is kept.
    std::getline(lineas, l);
    coinciden = l + "\n";
    int n = 0;
    while (std::getline(lineas, l)) {
        // The first ';' field of the AFIP file is a yyyy-mm-dd date; lines on or after the cut are
        // dropped.
        if (ixo::texto::Dividir(l, ";").at(0) >= corte) continue;
        coinciden += l + "\n";
        ++n;
    }
    // At least two vouchers must remain, so agreement is not checked on an empty list.
    ASSERT_GT(n, 1);
    ixo::test::EscribirBytes(tmp_ / "coinciden.csv", coinciden);
    auto r = Correr({"conciliar", "--archivo", (tmp_ / "coinciden.csv").string()});
    EXPECT_EQ(r.codigo, 0) << r.salida << r.errores;
    EXPECT_NE(r.salida.find("Coinciden: " + std::to_string(n) + ", solo en AFIP: 0, solo en la base: 0"),
              std::string::npos) << r.salida;
}

TEST_F(Consultaixo, LotesMalUsadosOArchivosAjenos) {
    // A CSV file with none of the expected columns.
    ixo::test::EscribirBytes(tmp_ / "ajeno.csv", "Nombre;Apellido\nJuan;Pérez\n");
    const fs::path recibidos = demo_ / "mis-comprobantes" / "recibidos-nuevo.csv";
    struct Caso {
        const char* nombre;
        std::vector<std::string> args;
        int codigo;
        const char* enErrores;
    };
    // Each case must fail with nothing on standard output: status 2 for usage errors, 1 for files
    // that cannot be read or used.
    const Caso casos[] = {
        {"sin archivo", {"constatar-lote"}, 2, "consultaixo: falta --archivo"},
        {"csv sin valor", {"conciliar", "--archivo", recibidos.string(), "--csv"}, 2, "consultaixo: falta el valor de --csv"},
        {"opción ajena", {"conciliar", "--archivo", recibidos.string(), "--tc", "FC"}, 2, "consultaixo: opción desconocida: --tc"},
        {"archivo inexistente", {"constatar-lote", "--archivo", (tmp_ / "no.csv").string()}, 1, "No se puede abrir"},
        {"otro formato", {"conciliar", "--archivo", (tmp_ / "ajeno.csv").string()}, 1,
         "faltan las columnas \"Fecha de Emisión\""},
        {"la lista de recibidos para conciliar", {"conciliar", "--archivo", (demo_ / "mis-comprobantes" / "recibidos-anterior.csv").string()},
         1, "\"Tipo Doc. Receptor\", \"Nro. Doc. Receptor\""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto r = Correr(c.args);
        EXPECT_EQ(r.codigo, c.codigo) << r.errores;
        EXPECT_NE(r.errores.find(c.enErrores), std::string::npos) << r.errores;
        EXPECT_EQ(r.salida, "");
    }
    // A bad line is named on standard error and the rest still verified; the run is not all good.
    std::string texto = LeerBytes(recibidos);
    // A date in the sample; the replacement has the same length and an impossible month.
    const auto p = texto.find("2024-05-09");
    ASSERT_NE(p, std::string::npos);
    texto.replace(p, 10, "2024-13-09");
    ixo::test::EscribirBytes(tmp_ / "una-mala.csv", texto);
    auto r = Correr({"constatar-lote", "--archivo", (tmp_ / "una-mala.csv").string()});
    EXPECT_EQ(r.codigo, 1);
    // The bad line is named by file and line number, 3 here.
    EXPECT_NE(r.errores.find("una-mala.csv:3: línea omitida: la fecha \"2024-13-09\""), std::string::npos) << r.errores;
    // The full file gives three approved, so one approved line was skipped: 3 - 1 = 2 approved,
    // and status 1 stays because two are rejected.
    EXPECT_NE(r.salida.find("Aprobados (A): 2, observados (O): 1, rechazados (R): 2, líneas omitidas: 1\n"),
              std::string::npos) << r.salida;
}

// An install the user may not write to (as /opt is for an ordinary user): the start-up warns that
// it cannot create the search definitions and goes on. Run as an unprivileged user.
TEST_F(Consultaixo, CarpetaDelProgramaSoloLecturaAvisaYSigue) {
    // Errors from the permission calls are ignored through `ec`.
    std::error_code ec;
    // Removed so the program has to try to create it again.
    fs::remove(demo_ / "consultas.vlm", ec);
    // The data folder and its files are opened for everyone, so an unprivileged user can still
    // open the databases.
    for (const auto& e : fs::recursive_directory_iterator(demo_ / "datos"))
        fs::permissions(e.path(), e.is_directory() ? fs::perms::all : fs::perms(0666), ec);
    fs::permissions(demo_ / "datos", fs::perms::all, ec);
    // The application folder becomes read and execute only.
    fs::permissions(demo_, fs::perms(0555), ec);
    // Root would write despite the permissions, so as root the program runs under nobody through
    // setpriv; another user runs as itself.
    if (geteuid() == 0) prefijo_ = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    auto r = Correr({"sql", "SELECT COUNT(*) AS N FROM TA_USUARIOS"});
    // Cleared at once so later runs of this test go back to the test's own user.
    prefijo_.clear();
    // Write permission on the folder is given back.
    fs::permissions(demo_, fs::perms(0755), ec);
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_NE(r.errores.find("[consultaixo] No se pudo crear el archivo de definiciones de búsqueda\n" +
                             (demo_ / "consultas.vlm").string()),
              std::string::npos)
        << r.errores;
    // The warning must not come with a refused login.
    EXPECT_EQ(r.errores.find("no fueron aceptados"), std::string::npos) << r.errores;
    // The query still runs and prints its header.
    EXPECT_EQ(r.salida.rfind("N\r\n", 0), 0u) << r.salida;
    EXPECT_FALSE(fs::exists(demo_ / "consultas.vlm"));
}

// "<command> --help": that command's usage on standard output, status 0.
TEST_F(Consultaixo, AyudaDeCadaOrden) {
    // Each command with a usage line only its own help shows.
    const std::pair<const char*, const char*> casos[] = {
        {"consultar", "  consultar --tc FC"}, {"grabar", "  grabar "},    {"constatar", "  constatar --cuit-emisor"},
        {"demo", "  demo "},                  {"sql", "  sql "},          {"json", "  json "},
        {"simulador", "  simulador [--puerto N]"},
    };
    for (const auto& [orden, uso] : casos) {
        SCOPED_TRACE(orden);
        // Help needs no connection, so no parameter string is passed.
        auto r = Correr({orden, "--help"}, "", std::nullopt);
        EXPECT_EQ(r.codigo, 0) << r.errores;
        EXPECT_EQ(r.errores, "");
        EXPECT_EQ(r.salida.rfind("uso: consultaixo", 0), 0u) << r.salida;
        EXPECT_NE(r.salida.find(uso), std::string::npos) << r.salida;
        // Only that command's lines.
        for (const auto& [otra, usoOtra] : casos) {
            if (std::string(otra) != orden) {
                EXPECT_EQ(r.salida.find(usoOtra), std::string::npos) << otra;
            }
        }
    }
    // -h also works after other options.
    auto r = Correr({"consultar", "--tc", "FC", "-h"}, "", std::nullopt);
    EXPECT_EQ(r.codigo, 0);
    EXPECT_NE(r.salida.find("  consultar --tc FC"), std::string::npos);
    // An unknown command is an error even with --help.
    r = Correr({"borrar", "--help"}, "", std::nullopt);
    EXPECT_EQ(r.codigo, 2);
    EXPECT_EQ(r.errores.rfind("consultaixo: orden desconocida: borrar", 0), 0u) << r.errores;
}

TEST_F(Consultaixo, CtrlCDetieneLaConsultaEntreComprobantes) {
    // Slows each simulator answer so the run is still mid-range when it is interrupted.
    sim_->FijarDemora(30);
    const fs::path err = tmp_ / "err-ctrlc.txt", out = tmp_ / "out-ctrlc.txt";
    // A child process is used so the test can send the signal to the program itself.
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        // Set only in the child, before it becomes the program.
        setenv("CONSULTAIXO_APPDIR", demo_.c_str(), 1);
        setenv("CONSULTAIXO_DATA", (demo_ / "datos").c_str(), 1);
        // 99 and 98 are the child's own statuses for a failed redirect and a failed exec, so they
        // cannot be taken for the program's.
        if (!freopen(err.c_str(), "w", stderr) || !freopen(out.c_str(), "w", stdout)) _exit(99);
        execl(IXO_CONSULTAIXO, IXO_CONSULTAIXO, "--parametros", kParametros.c_str(), "consultar", "--tc", "FC",
              "--sucursal", "7", "--letra", "B", "--desde", "1", "--hasta", "110", static_cast<char*>(nullptr));
        _exit(98);
    }
    // Waits up to 20 s, checking every 10 ms, for the fifth progress line; the signal then arrives
    // between vouchers.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (LeerBytes(err).find("CARGANDO 5 DE 110") == std::string::npos && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(hijo, SIGINT);
    int estado = 0;
    waitpid(hijo, &estado, 0);
    // The program must catch the signal and exit on its own, not be killed by it.
    ASSERT_TRUE(WIFEXITED(estado)) << "terminó por la señal en lugar de detenerse";
    // The run ends with status 130 after Ctrl-C.
    EXPECT_EQ(WEXITSTATUS(estado), 130);
    const std::string errores = LeerBytes(err);
    EXPECT_NE(errores.find("consultaixo: consulta interrumpida"), std::string::npos) << errores;
    // It stopped well before the last voucher.
    EXPECT_EQ(errores.find("CARGANDO 110 DE 110"), std::string::npos);
    // The rows read so far are printed, without a totals row.
    const std::string salida = LeerBytes(out);
    EXPECT_NE(salida.find("000700000001B"), std::string::npos) << salida;
    EXPECT_EQ(salida.find("TOTAL ***"), std::string::npos);
}


// The simulator command prints its address as one line and exits with 0 on SIGINT.
TEST_F(Consultaixo, SimuladorAnunciaSuDireccionYTerminaConCtrlC) {
    const fs::path out = tmp_ / "out-sim.txt";
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        if (!freopen(out.c_str(), "w", stdout)) _exit(99);
        // Port 0 lets the system choose a free port; the line printed says which.
        execl(IXO_CONSULTAIXO, IXO_CONSULTAIXO, "simulador", "--puerto", "0", "--pki", (demo_ / "pki").c_str(),
              "--fixture", (demo_ / "fixture.json").c_str(), static_cast<char*>(nullptr));
        _exit(98);
    }
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls for the first complete line, for up to 20 s.
    while (LeerBytes(out).find('\n') == std::string::npos && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string linea = LeerBytes(out);
    EXPECT_EQ(linea.rfind("https://127.0.0.1:", 0), 0u) << linea;
    // Exactly one line: the address and nothing more.
    EXPECT_EQ(std::count(linea.begin(), linea.end(), '\n'), 1);
    kill(hijo, SIGINT);
    int estado = 0;
    waitpid(hijo, &estado, 0);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0);
}

}  // namespace

namespace {

// Pads a number to eight digits as in voucher keys: 7 gives "00000007".
std::string Ceros8(std::int64_t n) {
    char b[16];
    std::snprintf(b, sizeof b, "%08lld", static_cast<long long>(n));
    return b;
}

// Two processes that need a ticket at once (the login is slow): one logs in, the other waits
// for it and takes its ticket from the cache.
TEST_F(Consultaixo, DosProcesosALaVezHacenUnSoloLogin) {
    // Only the login service is slowed, so both processes ask for a ticket while the first login
    // is still running.
    sim_->FijarDemora(0, {{"wsaa", 1500}});
    const std::vector<std::string> args{"consultar", "--csv", "--tc", "FC", "--sucursal", "7", "--letra", "A",
                                        "--desde", "1", "--hasta", "2"};
    // Two runs at the same moment with the fixture's folder and no prefix.
    const auto r = CorrerJuntos({{args, "", std::nullopt}, {args, "", std::nullopt}});
    for (const auto& x : r) {
        EXPECT_EQ(x.codigo, 0) << x.errores;
        // Header, the two vouchers and the totals row.
        EXPECT_EQ(LeerCsv(x.salida).size(), 1u + 2u + 1u);
    }
    int logins = 0;
    // Counts the login requests the simulator received.
    for (const auto& p : sim_->Pedidos()) logins += p.operacion == "loginCms";
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(sim_->TicketsEmitidos(), 1);
    std::printf("Logins vistos por AFIP (dos procesos a la vez): %d\n", logins);
}

// Two operators (two OS users of one group) share the ticket folder: the second uses the ticket
// the first obtained, and a cache it may not read is reported, never deleted. Everything lives
// under /tmp, which unprivileged users can reach wherever the build tree is.
TEST_F(Consultaixo, DosUsuariosDelSistemaCompartenElTicketYNuncaLoBorran) {
    // Running as other users needs root; otherwise the case is skipped.
    if (::geteuid() != 0) GTEST_SKIP() << "hace falta root para correr como otros usuarios";
    // mkdtemp creates a unique folder and writes its name over the Xs.
    char plantilla[] = "/tmp/ixo-compartida-XXXXXX";
    ASSERT_NE(::mkdtemp(plantilla), nullptr);
    const fs::path base = plantilla;
    // Removes the shared folder however the test ends, including a failed ASSERT.
    struct Borrar {
        fs::path p;
        ~Borrar() {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } borrar{base};
    // Other users may enter and read the folder but not write to it.
    fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    // The test's handle on the original database is closed before the folder is copied.
    empresa_.reset();
    const fs::path demo = base / "demo";
    // A copy in the shared folder, so the two other users can reach it.
    fs::copy(demo_, demo, fs::copy_options::recursive);
    {
        // The copy's settings name its own certificate and key.
        ixo::esquema::BaseSqlite copia(demo / "datos" / "DEMO.sqlite");
        // Settings that name the original folder are rewritten to name the copy; the handle closes
        // at the end of the block, before any run.
        copia.Ejecutar("UPDATE TA_CONFIGURACION SET VALOR = replace(VALOR, ?, ?)", {demo_.string(), demo.string()});
    }
    // Everyone may read and write, and X adds execute only on folders, which the other users need
    // to open the copy.
    ASSERT_EQ(std::system(("chmod -R a+rwX " + Comillas(demo.string())).c_str()), 0);
    // The operators' folder: group "nogroup", setgid, nobody else.
    const fs::path tickets = base / "tickets";
    fs::create_directory(tickets);
    // Owned by root, group 65534, the group both users run under.
    ASSERT_EQ(::chown(tickets.c_str(), 0, 65534), 0);
    // 02770: read, write and enter for owner and group, nothing for others, and setgid so files
    // created inside take the folder's group.
    ASSERT_EQ(::chmod(tickets.c_str(), 02770), 0);
    // Leading space: it follows the "--" of setpriv.
    const std::string entorno = " env CONSULTAIXO_TICKETS=" + Comillas(tickets.string());
    // Runs the rest of the command as `uid` with group 65534 and no supplementary groups, then
    // through env with the shared ticket folder.
    auto como = [&](int uid) {
        return "setpriv --reuid=" + std::to_string(uid) + " --regid=65534 --clear-groups --" + entorno;
    };
    const std::vector<std::string> args{"consultar", "--csv", "--tc", "FC", "--sucursal", "7", "--letra", "A",
                                        "--desde", "1", "--hasta", "2"};
    // The ticket file is named after the company's CUIT in the fixture.
    const std::string cuit = Fixture()["cuit"].get<std::string>();
    const fs::path cache = tickets / (cuit + "_HOMO.xml");  // the demo works against homologation

    // CorrerJuntos with one command is used because it takes a prefix and another application
    // folder.
    auto r = CorrerJuntos({{args, como(65001), demo}}).front();
    ASSERT_EQ(r.codigo, 0) << r.errores;
    ASSERT_TRUE(fs::exists(cache));
    struct stat st {};
    ASSERT_EQ(::stat(cache.c_str(), &st), 0);
    // Readable and writable by owner and group only, so the other operator can use it.
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    // Owned by the first user, with the group the setgid folder gave it.
    EXPECT_EQ(st.st_uid, 65001u);
    EXPECT_EQ(st.st_gid, 65534u);
    // Kept to check it is never rewritten.
    const std::string ticket = LeerBytes(cache);

    // The second user reuses the ticket: still one issued, file unchanged.
    r = CorrerJuntos({{args, como(65002), demo}}).front();
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(sim_->TicketsEmitidos(), 1);
    EXPECT_EQ(LeerBytes(cache), ticket);

    // The first operator's umask took the group away (say): the second is told what to fix.
    ASSERT_EQ(::chmod(cache.c_str(), 0600), 0);
    r = CorrerJuntos({{args, como(65002), demo}}).front();
    // The second user fails and is told which file cannot be read, and the file is neither removed
    // nor replaced.
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.errores.find("No tiene permiso para leer el archivo \"" + cache.string() + "\""), std::string::npos)
        << r.errores;
    EXPECT_EQ(LeerBytes(cache), ticket);
    EXPECT_EQ(sim_->TicketsEmitidos(), 1);
    int logins = 0;
    for (const auto& p : sim_->Pedidos()) logins += p.operacion == "loginCms";
    EXPECT_EQ(logins, 1);
    std::printf("Logins vistos por AFIP (dos usuarios, carpeta compartida): %d\n", logins);
}

// A range past the last authorised number: the missing voucher is named, the rows read so far are
// printed without a totals row, then the error line; exit 1.
TEST_F(Consultaixo, UnComprobanteQueAfipNoTieneSeNombraYLasFilasLeidasSeImprimen) {
    // The last FC A number on point of sale 7; at least 3, so the range below starts at a real
    // voucher.
    const std::int64_t ultimo = UltimoDelFixture(1, 7);
    ASSERT_GT(ultimo, 2);
    // With ultimo 40 the range is 39 to 42: 39 and 40 are printed, 41 is named as missing and
    // stops the run.
    auto r = Correr({"consultar", "--csv", "--tc", "FC", "--sucursal", "7", "--letra", "A", "--desde",
                     std::to_string(ultimo - 1), "--hasta", std::to_string(ultimo + 2)});
    EXPECT_EQ(r.codigo, 1);
    const auto filas = LeerCsv(r.salida);
    // Header and the two vouchers read; no totals row.
    ASSERT_EQ(filas.size(), 1u + 2u);
    EXPECT_EQ(filas.back()[0], "0007" + Ceros8(ultimo) + "A");
    EXPECT_NE(r.errores.find("[Aviso] AFIP no tiene el comprobante FC A 0007-" + Ceros8(ultimo + 1)), std::string::npos)
        << r.errores;
    EXPECT_EQ(r.UltimaLinea(), "consultaixo: la consulta no terminó (vea el mensaje anterior)");
}

// "--hasta ultimo" and "--hasta2 ultimo": each range runs up to the last number AFIP authorised
// for its type and point of sale.
TEST_F(Consultaixo, HastaUltimoLlegaAlUltimoAutorizado) {
    // The last numbers of FC A and FC B on point of sale 7 in the fixture.
    const std::int64_t ultimoA = UltimoDelFixture(1, 7), ultimoB = UltimoDelFixture(6, 7);
    ASSERT_GT(ultimoA, 2);
    ASSERT_GT(ultimoB, 0);
    // The first range covers ultimoA-2 to ultimoA, three vouchers, and the second only ultimoB.
    auto r = Correr({"consultar", "--csv", "--tc", "FC", "--sucursal", "7", "--letra", "A", "--desde",
                     std::to_string(ultimoA - 2), "--hasta", "ultimo", "--tc2", "FC", "--sucursal2", "7", "--letra2",
                     "B", "--desde2", std::to_string(ultimoB), "--hasta2", "ultimo"});
    ASSERT_EQ(r.codigo, 0) << r.errores;
    const auto filas = LeerCsv(r.salida);
    // Header, 3 + 1 rows and the totals row.
    ASSERT_EQ(filas.size(), 1u + 3u + 1u + 1u);
    EXPECT_EQ(filas[3][0], "0007" + Ceros8(ultimoA) + "A");
    EXPECT_EQ(filas[4][0], "0007" + Ceros8(ultimoB) + "B");
    EXPECT_EQ(filas[5][2], "TOTAL ***");
}

// AFIP failing for a moment: the progress says the call is tried again and the run ends well.
TEST_F(Consultaixo, UnaFallaPasajeraDeAfipSeReintentaYLoDiceElProgreso) {
    // Two failures of the voucher query in a row, which the program retries.
    sim_->FijarFallas({ixo::simulador::LeerFalla("wsfe/FECompConsultar:http500*2")});
    // No --hasta, so only voucher 1 is read.
    auto r = Correr({"consultar", "--csv", "--tc", "FC", "--sucursal", "7", "--letra", "A", "--desde", "1"});
    ASSERT_EQ(r.codigo, 0) << r.errores;
    // One progress line per retry.
    EXPECT_NE(r.errores.find("Reintentando (1 de 3)…\nReintentando (2 de 3)…\n"), std::string::npos) << r.errores;
    // Header, the one voucher and the totals row.
    EXPECT_EQ(LeerCsv(r.salida).size(), 3u);
}

}  // namespace
