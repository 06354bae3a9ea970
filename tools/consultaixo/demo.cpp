/*
 * Builds a self-contained demo company in a new or empty folder: test certificates, the company
 * and statistics SQLite databases with configuration, chart of accounts, customers, users and
 * lookup tables, a JSON fixture of vouchers for the AFIP simulator, sample "Mis Comprobantes" CSV
 * exports, an environment script and, when built with IXO_DEMO_BASES, an access registration.
 * CrearDemo checks the folder, fills ResultadoDemo and hands it to Creador, whose Crear runs the
 * steps in a fixed order. Fixture needs the databases made by Bases; it draws every voucher from
 * one Azar sequence, writing the fixture and the ledger rows together, and collects the issued
 * vouchers that Muestras then turns into CSV files. Each path made is pushed onto r_.creados, and
 * on any exception CrearDemo removes what was made and rethrows a runtime_error.
 */
#include "demo.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "common/generales.h"
#include "common/texto.h"
#if IXO_DEMO_BASES
#include "app/acceso/bases_txt.h"
#endif
#include "data/esquema/base_sqlite.h"
#include "data/esquema/esquema.h"

namespace ixo::demo {

namespace fs = std::filesystem;
using esquema::Dato;
using json = nlohmann::ordered_json;

// Script text defined outside this file; Pki writes it to disk only when the options name no
// script of their own.
extern const char* const kScriptPki;  // generar-pki.sh, built in

namespace {

// A small deterministic generator: the same demo every time, on every machine.
class Azar {
public:
    // One 64-bit linear congruential step with wraparound multiplication; the shift returns the
    // upper 31 bits, since the low bits of such a generator repeat with short periods.
    std::uint64_t Siguiente() {
        estado_ = estado_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return estado_ >> 33;
    }
    // 0 .. n-1
    int Hasta(int n) { return static_cast<int>(Siguiente() % static_cast<std::uint64_t>(n)); }

private:
    // The fixed seed makes the sequence the same on each run, but the vouchers depend on how many
    // draws happen and in what order, so adding or moving a Hasta call in Fixture changes every
    // later voucher.
    std::uint64_t estado_ = 20240301;
};

// One customer of the demo; docTipoAfip also decides the suite's document code written to
// VT_CLIENTES.
struct Cliente {
    const char* codigo;
    const char* nombre;
    const char* documento;  // as the suite stores it (some CUITs with dashes)
    int docTipoAfip;        // 80 CUIT, 96 DNI, 99 final consumer
    const char* iva;        // VAT condition code of the suite
};

// VAT and document codes are four characters, right-aligned with spaces, matching the codes
// inserted in Tablas.
const Cliente kConsumidorFinal{"112010001", "CONSUMIDOR FINAL", "0", 99, "   3"};
// Only letter A vouchers pick from this list, all with document type 80.
const Cliente kResponsables[] = {
    {"112010002", "DISTRIBUIDORA DEL SUR S.A.", "30-70897654-3", 80, "   1"},
    {"112010003", "METALÚRGICA LANÚS S.R.L.", "30712233445", 80, "   1"},
    {"112010004", "O'HIGGINS HERMANOS S.A.", "30-71544332-9", 80, "   1"},
    {"112010005", "AGROPECUARIA LOS ÁLAMOS S.A.", "30698765432", 80, "   1"},
    {"112010006", "COOPERATIVA ELÉCTRICA DE TANDIL LTDA.", "30-54667788-2", 80, "   4"},
    {"112010007", "ESTUDIO CONTABLE PÉREZ & ASOC.", "20-23456789-3", 80, "   1"},
    {"112010008", "TRANSPORTES PATAGÓNICOS S.A.", "30709988776", 80, "   1"},
    {"112010009", "FARMACIA CENTRAL S.C.S.", "30-68112233-4", 80, "   1"},
};
// About half of the B and C vouchers go to one of these; the rest go to the final consumer.
const Cliente kMinoristas[] = {
    {"112010010", "GÓMEZ, MARÍA LAURA", "27-28765432-1", 80, "   6"},
    {"112010011", "RODRÍGUEZ, JUAN CARLOS", "20301234567", 80, "   6"},
    {"112010012", "FERNÁNDEZ, LUCÍA", "31456789", 96, "   3"},
    {"112010013", "MARTÍNEZ, DIEGO", "27890123", 96, "   3"},
};

// Keeps only ASCII digits, e.g. "30-70897654-3" becomes "30708976543", as AFIP's numeric DocNro
// needs.
std::string SoloDigitos(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

using Dias = std::chrono::sys_days;

// For 2024-03-01 this gives "20240301"; the buffer of 16 leaves room for the eight digits and the
// terminator.
std::string Afip(Dias d) {  // YYYYMMDD
    const std::chrono::year_month_day f{d};
    char b[16];
    std::snprintf(b, sizeof b, "%04d%02u%02u", static_cast<int>(f.year()), static_cast<unsigned>(f.month()),
                  static_cast<unsigned>(f.day()));
    return b;
}

// Reuses Afip's digits, e.g. "20240301" becomes "2024-03-01 00:00:00", the datetime text the
// ledger tables are filled with.
std::string Iso(Dias d) {
    const std::string a = Afip(d);
    return a.substr(0, 4) + "-" + a.substr(4, 2) + "-" + a.substr(6, 2) + " 00:00:00";
}

// Month number 1 to 12, used as MES_OPERATIVO and as the key for per-month entry numbers.
int Mes(Dias d) { return static_cast<int>(static_cast<unsigned>(std::chrono::year_month_day{d}.month())); }

// All amounts stay in integer centavos while computed; they become pesos only where written to
// JSON or SQL.
double Pesos(std::int64_t centavos) { return static_cast<double>(centavos) / 100.0; }

// The rate is per thousand: 210 is 21 %, 105 is 10.5 %, 30 is 3 %. Adding 500 before dividing
// rounds half up for the non-negative amounts used here, e.g. 50 centavos at 10 gives (500 + 500)
// / 1000 = 1.
std::int64_t Porcentaje(std::int64_t centavos, int milesimos) {  // rounded half up
    return (centavos * milesimos + 500) / 1000;
}

// Pads on the left only; a value already wider than ancho is returned whole, e.g. Ceros(7, 4) is
// "0007" and Ceros(12345, 4) is "12345".
std::string Ceros(std::int64_t v, int ancho) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < ancho) s.insert(0, static_cast<std::size_t>(ancho) - s.size(), '0');
    return s;
}

// Wraps the text in single quotes and turns each embedded quote into '\'' (close, escaped quote,
// reopen), so "it's" becomes 'it'\''s' and paths with spaces or quotes reach bash as one word.
std::string ComillasShell(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

// A block of consecutive numbers 1..cantidad of one AFIP voucher type at one point of sale.
struct Rango {
    const char* tc;
    const char* letra;
    int tipoAfip;
    int ptoVta;
    int cantidad;
    // Zero for invoices, which then get no CbtesAsoc.
    int tipoFacturaAsociada;  // credit and debit notes point at an invoice of this type
};

// Eight ranges giving 292 company vouchers in all (100 + 10 + 20 + 110 + 6 + 10 + 30 + 6).
const Rango kRangos[] = {
    {"FC", "A", 1, 7, 100, 0}, {"ND", "A", 2, 7, 10, 1}, {"NC", "A", 3, 7, 20, 1}, {"FC", "B", 6, 7, 110, 0},
    {"ND", "B", 7, 7, 6, 6},   {"NC", "B", 8, 7, 10, 6}, {"FC", "C", 11, 3, 30, 0}, {"NC", "C", 13, 3, 6, 11},
};

// Lives only inside CrearDemo and writes its results straight into the caller's ResultadoDemo.
class Creador {
public:
    Creador(const OpcionesDemo& op, ResultadoDemo& r) : op_(op), r_(r) {}

    // Order matters: the data folder must exist before Bases, Fixture opens the company database
    // Bases created, and Muestras (called from Fixture) needs the issued list that Fixture
    // collects. Entorno writes r_.parametros, which CrearDemo sets before calling this.
    void Crear() {
        r_.carpetaDatos = r_.carpeta / "datos";
        fs::create_directories(r_.carpetaDatos);
        Pki();
        Bases();
        Fixture();
        Entorno();
        Registro();
    }

private:
    // Either copies a ready folder, which must hold contribuyente.key and ac.crt or the copy is
    // removed and an error thrown, or runs the generation script with bash.
    void Pki() {
        const fs::path pki = r_.carpeta / "pki";
        if (!op_.pki.empty()) {
            std::error_code ec;
            // The error_code overload does not throw, so a failed copy is caught by the check
            // below together with missing files.
            fs::copy(op_.pki, pki, fs::copy_options::recursive, ec);
            if (ec || !fs::exists(pki / "contribuyente.key") || !fs::exists(pki / "ac.crt")) {
                fs::remove_all(pki, ec);
                throw std::runtime_error("la carpeta " + op_.pki.string() +
                                         " no tiene los certificados de prueba (generar-pki.sh CARPETA " +
                                         std::string(kCuitDemo) + ")");
            }
            CopiarAutoridad(pki);
            return;
        }
        // Without a script of the caller's, the built-in one is written as a hidden file in the
        // demo folder and removed once run.
        fs::path script = op_.scriptPki;
        if (script.empty()) {
            script = r_.carpeta / ".generar-pki.sh";
            std::ofstream(script, std::ios::binary) << kScriptPki;
        }
        // Output is discarded; success is judged only by the exit status and the presence of
        // contribuyente.key.
        const std::string orden = "bash " + ComillasShell(script.string()) + " " + ComillasShell(pki.string()) + " " +
                                  kCuitDemo + " >/dev/null 2>&1";
        const int estado = std::system(orden.c_str());
        // Removal happens before the check, so a failed run leaves the temporary script behind
        // neither way; a caller's own script is never removed.
        if (op_.scriptPki.empty()) fs::remove(script);
        if (estado != 0 || !fs::exists(pki / "contribuyente.key"))
            throw std::runtime_error("no se pudieron generar los certificados de prueba (se necesitan bash y openssl)");
        CopiarAutoridad(pki);
    }

    // Also records the pki folder. copy_file with default options throws if the target exists,
    // which CrearDemo turns into an error and cleanup.
    void CopiarAutoridad(const fs::path& pki) {
        r_.creados.push_back(pki);
        // The program trusts AFIP's authority through these files beside it; here, the test one.
        for (const char* nombre : {"afip_ca_info.crt", "afip_ca_info_homo.crt"}) {
            fs::copy_file(pki / "ac.crt", r_.carpeta / nombre);
            r_.creados.push_back(r_.carpeta / nombre);
        }
    }

    // The statistics database gets only a TIMEOUT setting; the company database is filled inside
    // one transaction.
    void Bases() {
        const fs::path empresa = r_.carpetaDatos / (std::string(kBaseDemo) + ".sqlite");
        const fs::path estadisticas = r_.carpetaDatos / "VL_ESTADISTICAS.sqlite";
        esquema::CrearBaseEmpresa(empresa);
        esquema::CrearBaseEstadisticas(estadisticas);
        r_.creados.push_back(empresa);
        r_.creados.push_back(estadisticas);
        {
            esquema::BaseSqlite e(estadisticas);
            e.Ejecutar("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR, PoliticaNegocio) VALUES (?, ?, ?, 0)",
                       {std::string("BaseDeDatos"), std::string("TIMEOUT"), std::string("30")});
        }
        esquema::BaseSqlite b(empresa);
        b.Ejecutar("BEGIN");
        Configuracion(b);
        PlanDeCuentas(b);
        Clientes(b);
        Tablas(b);
        b.Ejecutar("COMMIT");
    }

    // Keys are upper-cased before insertion, so "rutaCertificadoAutCertificanteFE" is stored as
    // "RUTACERTIFICADOAUTCERTIFICANTEFE", all in group DATOS.
    void Configurar(esquema::BaseSqlite& b, const std::string& clave, const std::string& valor) {
        std::string k;
        for (char c : clave) k += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        b.Ejecutar("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR, valoraux, PoliticaNegocio) "
                   "VALUES ('DATOS', ?, ?, '', 0)",
                   {k, valor});
    }

    void Configuracion(esquema::BaseSqlite& b) {
        // "homo" in the address selects AFIP's homologation mode; the simulator ignores the query.
        const std::string sim = "https://127.0.0.1:" + std::to_string(op_.puerto);
        const fs::path pki = r_.carpeta / "pki";
        Configurar(b, "WSAA_URL", sim + "/ws/services/LoginCms?homo");
        Configurar(b, "WSFE_URL", sim + "/wsfev1/service.asmx?homo");
        Configurar(b, "WSCDC_URL", sim + "/WSCDC/service.asmx?homo");
        Configurar(b, "WSFE_CUIT", kCuitDemo);
        Configurar(b, "CUIT", "30-71234567-1");
        Configurar(b, "RUTA_CRT", (pki / "contribuyente.crt").string());
        Configurar(b, "RUTA_ARCHIVOPRIVADA", (pki / "contribuyente.key").string());
        Configurar(b, "rutaCertificadoAutCertificanteFE", (r_.carpeta / "afip_ca_info.crt").string());
        Configurar(b, "PERIODO", "2024");
        Configurar(b, "TituloClientes", "11201");
        Configurar(b, "CuentaConsunmidorFinal", kConsumidorFinal.codigo);
        Configurar(b, "CuentaTributosVentas", "21202");
        Configurar(b, "SS_CONFIDENCIALIDAD", "NO");
        Configurar(b, "UTILIZARFECHADIA", "NO");
        Configurar(b, "RAZONSOCIAL", "ALIMENTOS DEL PLATA S.A. (DEMO)");
    }

    // Group accounts are not imputable; booleans go in as 0 or 1, and two accounts are marked
    // confidential.
    void PlanDeCuentas(esquema::BaseSqlite& b) {
        struct Cuenta {
            const char* codigo;
            const char* nombre;
            bool imputable;
            bool confidencial;
        };
        static const Cuenta cuentas[] = {
            {"1", "ACTIVO", false, false},
            {"11", "ACTIVO CORRIENTE", false, false},
            {"111", "CAJA Y BANCOS", false, false},
            {"11101", "Caja moneda nacional", true, false},
            {"11102", "Caja moneda extranjera", true, false},
            {"11103", "Banco de la Nación Argentina cta. cte.", true, false},
            {"11104", "Fondo reservado de dirección", true, true},
            {"112", "CRÉDITOS POR VENTAS", false, false},
            {"11201", "DEUDORES POR VENTAS", false, false},
            {"113", "OTROS CRÉDITOS", false, false},
            {"11301", "IVA Crédito fiscal", true, false},
            {"11302", "Retenciones y percepciones sufridas", true, false},
            {"114", "BIENES DE CAMBIO", false, false},
            {"11401", "Mercaderías de reventa", true, false},
            {"12", "ACTIVO NO CORRIENTE", false, false},
            {"12101", "Rodados", true, false},
            {"12102", "Muebles y útiles", true, false},
            {"2", "PASIVO", false, false},
            {"21", "PASIVO CORRIENTE", false, false},
            {"211", "DEUDAS COMERCIALES", false, false},
            {"21101", "Proveedores", true, false},
            {"212", "DEUDAS FISCALES", false, false},
            {"21201", "IVA Débito fiscal", true, false},
            {"21202", "Percepciones y otros tributos a depositar", true, false},
            {"21203", "Impuesto a las ganancias a pagar", true, false},
            {"213", "DEUDAS SOCIALES", false, false},
            {"21301", "Sueldos a pagar", true, false},
            {"3", "PATRIMONIO NETO", false, false},
            {"31101", "Capital social", true, false},
            {"31201", "Resultados no asignados", true, false},
            {"4", "RESULTADOS POSITIVOS", false, false},
            {"431", "VENTAS", false, false},
            {"43101", "Ventas de mercaderías", true, false},
            {"43102", "Ventas de servicios", true, false},
            {"43103", "Devoluciones y bonificaciones sobre ventas", true, false},
            {"5", "RESULTADOS NEGATIVOS", false, false},
            {"51101", "Costo de mercaderías vendidas", true, false},
            {"52101", "Sueldos y jornales", true, false},
            {"52102", "Honorarios de dirección", true, true},
            {"52201", "Fletes y acarreos", true, false},
        };
        for (const Cuenta& c : cuentas)
            b.Ejecutar("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TIPOVISTA, IMPUTABLE, CONFIDENCIAL) "
                       "VALUES (?, ?, '', ?, ?)",
                       {std::string(c.codigo), std::string(c.nombre), std::int64_t{c.imputable},
                        std::int64_t{c.confidencial}});
    }

    // First the account row with TIPOVISTA 'CL', then the customer row. AFIP type 80 maps to "
    // 1", 96 to "   3" and any other to "  99", the same codes Tablas inserts into
    // TA_TIPODOCUMENTO.
    void Cliente1(esquema::BaseSqlite& b, const Cliente& c) {
        b.Ejecutar("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TIPOVISTA) VALUES (?, ?, 'CL')",
                   {std::string(c.codigo), std::string(c.nombre)});
        const char* tipoDoc = c.docTipoAfip == 80 ? "   1" : c.docTipoAfip == 96 ? "   3" : "  99";
        // The account trigger may already have opened the customer row; complete it.
        b.Ejecutar("INSERT OR REPLACE INTO VT_CLIENTES (Codigo, razon_social, NUMERO_DOCUMENTO, TIPO_DOCUMENTO, iva) "
                   "VALUES (?, ?, ?, ?, ?)",
                   {std::string(c.codigo), std::string(c.nombre), std::string(c.documento), std::string(tipoDoc),
                    std::string(c.iva)});
    }

    // The final consumer goes in first, then the two customer lists, then one supplier.
    void Clientes(esquema::BaseSqlite& b) {
        Cliente1(b, kConsumidorFinal);
        for (const Cliente& c : kResponsables) Cliente1(b, c);
        for (const Cliente& c : kMinoristas) Cliente1(b, c);
        b.Ejecutar("INSERT INTO VT_PROVEEDORES (Codigo, razon_social, NUMERO_DOCUMENTO) VALUES "
                   "('21101001', 'MOLINOS DEL LITORAL S.A.', '30-50001234-5')");
    }

    // Two users share the system value; only the first is administrator. Passwords are stored
    // through Generales().Codificar, and both users get task VT0410.
    void Tablas(esquema::BaseSqlite& b) {
        clsGenerales& g = Generales();
        b.Ejecutar("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, Password, Administrador) VALUES (?, 'zi000ro', ?, 1)",
                   {std::string(kUsuarioAdministrador), g.Codificar(kClaveAdministrador)});
        b.Ejecutar("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, Password, Administrador) VALUES (?, 'zi000ro', ?, 0)",
                   {std::string(kUsuarioOperador), g.Codificar(kClaveOperador)});
        b.Ejecutar("INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES "
                   "('VT0410', 'consultaixo', 'Consulta de comprobantes electrónicos'),"
                   "('VT0100', 'facturacion', 'Facturación')");
        for (const char* u : {kUsuarioAdministrador, kUsuarioOperador})
            b.Ejecutar("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES (?, 'VT0410')", {std::string(u)});
        // The third box is marked confidential.
        b.Ejecutar("INSERT INTO TA_CAJAS (IdCajas, Descripcion, CONFIDENCIAL) VALUES "
                   "('   1', 'CAJA PRINCIPAL', 0), ('   2', 'CAJA MOSTRADOR', 0), ('   3', 'TESORERÍA', 1)");
        b.Ejecutar("INSERT INTO TA_INPUT_VENTAS (IdMotivoVta, repuestos, DFI_IVARI) VALUES "
                   "('   1', '43101', '21201'), ('   2', '43102', '21201')");
        b.Ejecutar("INSERT INTO TA_TIPODOCUMENTO (CODIGO, DESCRIPCION) VALUES "
                   "('   1', 'CUIT'), ('   2', 'CUIL'), ('   3', 'D.N.I.'), ('   4', 'L.E.'), ('   5', 'L.C.'), "
                   "('   6', 'C.I. Extranjera'), ('   7', 'Pasaporte'), ('  99', 'Sin identificar')");
        b.Ejecutar("INSERT INTO TA_UNIDADNEGOCIO (Codigo, Descripcion, usaixo) VALUES ('   1', 'CASA CENTRAL', 0)");
    }

    // base_ points at the local connection only while this function runs, so Grabar can write into
    // the same open transaction; it is cleared after COMMIT because b is destroyed at return.
    void Fixture() {
        esquema::BaseSqlite b(r_.carpetaDatos / (std::string(kBaseDemo) + ".sqlite"));
        base_ = &b;
        b.Ejecutar("BEGIN");
        json lista = json::array();
        Azar azar;
        // Counts every voucher across all ranges, so each CAE below differs.
        std::int64_t secuenciaCae = 0;
        // Entry numbers restart in each month and grow in the order recorded vouchers are met.
        std::map<int, int> asientoPorMes;
        for (const Rango& r : kRangos) {
            for (int n = 1; n <= r.cantidad; ++n) {
                // Spreads a range over 120 days from 2024-03-01: for cantidad 100, n = 100 gives
                // 99 * 120 / 100 = 118 days, 2024-06-27.
                const Dias fecha = Dias{std::chrono::year{2024} / 3 / 1} + std::chrono::days{(n - 1) * 120 / r.cantidad};
                const std::string letra = r.letra;
                const Cliente* c = &kConsumidorFinal;
                // The draws here are conditional, so the letter and the coin toss both shift the
                // sequence for what follows.
                if (letra == "A") c = &kResponsables[azar.Hasta(std::size(kResponsables))];
                else if (azar.Hasta(2) == 1) c = &kMinoristas[azar.Hasta(std::size(kMinoristas))];

                const bool nota = std::string(r.tc) != "FC";
                // Every twelfth invoice A (n = 12, 24, …) is in dollars; notes never are.
                const bool dolares = letra == "A" && !nota && n % 12 == 0;
                // Draws 1,000.00 to 250,999.99 pesos in centavos; notes take a fifth, and dollar
                // vouchers use neto / 800 + 1000, e.g. 800000 becomes 2000.
                std::int64_t neto = 100000 + azar.Hasta(25000000);
                if (nota) neto /= 5;
                if (dolares) neto = neto / 800 + 1000;
                std::int64_t neto21 = neto, neto105 = 0;
                // A draw 0 to 6 leaves everything at 21 %, 7 or 8 moves 30 % to 10.5 %, and 9
                // moves all of it. E.g. neto 1000000 with k = 7 gives neto105 300000 and neto21
                // 700000, hence iva21 147000 and iva105 31500. Letter C carries no VAT.
                if (letra != "C") {
                    const int k = azar.Hasta(10);
                    if (k >= 7 && k <= 8) {
                        neto105 = neto * 3 / 10;
                        neto21 = neto - neto105;
                    } else if (k == 9) {
                        neto105 = neto;
                        neto21 = 0;
                    }
                } else {
                    neto21 = 0;
                }
                const std::int64_t iva21 = Porcentaje(neto21, 210), iva105 = Porcentaje(neto105, 105);
                const std::int64_t iva = letra == "C" ? 0 : iva21 + iva105;
                json tributos = json::array();
                std::int64_t trib = 0;
                // About a quarter of the A vouchers get a 3 % perception on the net; those with n
                // a multiple of 3 also get a 1 % municipal tax.
                if (letra == "A" && azar.Hasta(4) == 0) {
                    const std::int64_t iibb = Porcentaje(neto, 30);
                    tributos.push_back({{"Id", 2}, {"Desc", "Percepción Ingresos Brutos Bs. As."}, {"BaseImp", Pesos(neto)},
                                        {"Alic", 3}, {"Importe", Pesos(iibb)}});
                    trib += iibb;
                    if (n % 3 == 0) {
                        const std::int64_t mun = Porcentaje(neto, 10);
                        tributos.push_back({{"Id", 3}, {"Desc", "Tasa municipal"}, {"BaseImp", Pesos(neto)},
                                            {"Alic", 1}, {"Importe", Pesos(mun)}});
                        trib += mun;
                    }
                }
                // About one in eight B vouchers adds an exempt amount of 15 % of the net.
                const std::int64_t exento = letra == "B" && azar.Hasta(8) == 0 ? Porcentaje(neto, 150) : 0;
                // Some invoices A also carry a non-taxed amount (freight billed at cost, say).
                const std::int64_t noGravado = letra == "A" && !nota && !dolares && n % 7 == 0 ? Porcentaje(neto, 50) : 0;
                // Every part of the total is also kept apart, so the JSON components add up to
                // ImpTotal.
                const std::int64_t total = neto + iva + trib + exento + noGravado;
                // Multiples of 17 get concepto 3, other multiples of 5 get 2, the rest 1; e.g. n =
                // 85 gives 3. Non-1 concepts carry service and due dates below.
                const int concepto = n % 17 == 0 ? 3 : n % 5 == 0 ? 2 : 1;
                const std::string docNro = c->docTipoAfip == 99 ? "0" : SoloDigitos(c->documento);
                // Sequence number times 1013 plus the type keeps the codes distinct; the first
                // voucher, type 1, gets 74100000001014.
                const std::string cae = std::to_string(74100000000000LL + ++secuenciaCae * 1013LL + r.tipoAfip);
                const Dias vto = fecha + std::chrono::days{10};

                json v;
                v["CbteTipo"] = r.tipoAfip;
                v["PtoVta"] = r.ptoVta;
                v["CbteNro"] = n;
                v["Concepto"] = concepto;
                v["DocTipo"] = c->docTipoAfip;
                v["DocNro"] = std::stoll(docNro);
                v["CbteFch"] = Afip(fecha);
                v["ImpTotal"] = Pesos(total);
                v["ImpTotConc"] = Pesos(noGravado);
                v["ImpNeto"] = Pesos(neto);
                v["ImpOpEx"] = Pesos(exento);
                v["ImpTrib"] = Pesos(trib);
                v["ImpIVA"] = Pesos(iva);
                if (concepto != 1) {
                    v["FchServDesde"] = Afip(fecha - std::chrono::days{30});
                    v["FchServHasta"] = Afip(fecha - std::chrono::days{1});
                    v["FchVtoPago"] = Afip(fecha + std::chrono::days{15});
                }
                v["MonId"] = dolares ? "DOL" : "PES";
                v["MonCotiz"] = dolares ? 872.5 : 1;
                // Each note points at invoice n * 3 of the range's associated type at the same
                // point of sale.
                if (r.tipoFacturaAsociada)
                    v["CbtesAsoc"] = json::array(
                        {{{"Tipo", r.tipoFacturaAsociada}, {"PtoVta", r.ptoVta}, {"Nro", n * 3}, {"Cuit", kCuitDemo}}});
                if (!tributos.empty()) v["Tributos"] = tributos;
                // Only non-zero bases get a VAT line: Id 5 with the 21 % base, Id 4 with the 10.5
                // % base.
                if (letra != "C") {
                    json alicuotas = json::array();
                    if (neto21) alicuotas.push_back({{"Id", 5}, {"BaseImp", Pesos(neto21)}, {"Importe", Pesos(iva21)}});
                    if (neto105)
                        alicuotas.push_back({{"Id", 4}, {"BaseImp", Pesos(neto105)}, {"Importe", Pesos(iva105)}});
                    v["Iva"] = alicuotas;
                }
                v["Resultado"] = "A";
                v["CodAutorizacion"] = cae;
                v["EmisionTipo"] = "CAE";
                v["FchVto"] = Afip(vto);
                v["FchProceso"] = Afip(fecha) + "103000";
                lista.push_back(v);
                ++r_.comprobantes;
                // The grabado flag repeats the test below, including the rule that multiples of 11
                // lack the electronic row.
                emitidos_.push_back({r.tipoAfip, r.ptoVta, n, Afip(fecha), cae, c->docTipoAfip, docNro, c->nombre,
                                     dolares, neto, neto21, iva21, neto105, iva105, exento, trib, iva, total,
                                     n <= r.cantidad * 6 / 10 && n % 9 != 0 && n % 11 != 0});

                // The older part of each range was recorded by the suite's own invoicing, with a
                // few gaps; some entries lack their electronic-voucher row (recording stamps them).
                if (n <= r.cantidad * 6 / 10 && n % 9 != 0) {
                    // Of the first 60 % of a range, multiples of 9 are skipped and multiples of 11
                    // get only the ledger entry. For FC A (100): n ≤ 60 minus six multiples of 9
                    // gives 54 recorded, five of them (11 to 55) without the electronic row, so
                    // r_.grabados grows by 49.
                    const bool conFilaElectronica = n % 11 != 0;
                    const int asiento = ++asientoPorMes[Mes(fecha)];
                    Grabar(r, n, *c, docNro, fecha, vto, cae, total, neto, iva, trib, exento, asiento,
                           conFilaElectronica);
                    if (conFilaElectronica) ++r_.grabados;
                }
            }
        }
        // A voucher of another issuer, for the verification panel.
        json ajeno = {{"cuitEmisor", "20222222223"}, {"CbteTipo", 6}, {"PtoVta", 3}, {"CbteNro", 1234},
                      {"Concepto", 1}, {"DocTipo", 80}, {"DocNro", std::stoll(kCuitDemo)}, {"CbteFch", "20240415"},
                      {"ImpTotal", 24200}, {"ImpTotConc", 0}, {"ImpNeto", 20000}, {"ImpOpEx", 0}, {"ImpTrib", 0},
                      {"ImpIVA", 4200}, {"MonId", "PES"}, {"MonCotiz", 1},
                      {"Iva", json::array({{{"Id", 5}, {"BaseImp", 20000}, {"Importe", 4200}}})},
                      {"Resultado", "A"}, {"CodAutorizacion", "74159263589793"}, {"EmisionTipo", "CAE"},
                      {"FchVto", "20240425"}, {"FchProceso", "20240415093000"}};
        // The foreign issuer's voucher carries cuitEmisor and goes into the fixture only, never
        // the ledger.
        lista.push_back(ajeno);
        ++r_.comprobantes;
        // Received vouchers only extend the JSON list; the transaction is still open but they add
        // no rows.
        Proveedores(lista);
        b.Ejecutar("COMMIT");
        // The connection b ends with this function, so base_ must not outlive it.
        base_ = nullptr;

        json f;
        f["_nota"] = "Comprobantes de la empresa de demostración (generados por consultaixo demo)";
        f["cuit"] = kCuitDemo;
        f["comprobantes"] = lista;
        const fs::path archivo = r_.carpeta / "fixture.json";
        // Binary mode keeps the text byte for byte; a failed flush throws so a truncated fixture
        // is never reported as made.
        std::ofstream o(archivo, std::ios::binary);
        o << f.dump(1) << "\n";
        if (!o.flush()) throw std::runtime_error("no se pudo escribir " + archivo.string());
        r_.creados.push_back(archivo);
        // Runs last because it reads emitidos_, complete only after the loop above.
        Muestras();
    }

    // A voucher of the company as the samples of AFIP's "Mis Comprobantes" export list it.
    struct Emitido {
        int tipo, ptoVta, numero;
        std::string fecha, cae;
        int docTipo;
        std::string docNro, nombre;
        bool dolares;
        // Centavos, the same values that went into the fixture.
        std::int64_t neto, neto21, iva21, neto105, iva105, exento, trib, iva, total;
        bool grabado;  // its electronic-voucher row and its entry are in the company database
    };
    // A voucher the company received, for the batch verification.
    struct Recibido {
        const char* cuit;
        const char* nombre;
        int tipo, ptoVta, numero;
        const char* fecha;
        std::int64_t neto, iva;
        const char* cae;
        const char* enElArchivo;  // what the sample export changes: "" none, "importe", "cae"
    };

    // Built once and shared by Proveedores and Muestras, so a change here alters both the fixture
    // and the CSV samples.
    static const std::vector<Recibido>& Recibidos() {
        // Suppliers' vouchers: approved, approved with an observation, observed, and two that AFIP
        // rejects (an amount that does not match, a code AFIP never gave).
        static const std::vector<Recibido> r = {
            {"30500012345", "MOLINOS DEL LITORAL S.A.", 1, 2, 1501, "20240502", 1000000, 210000, "74210000001501", ""},
            {"30500012345", "MOLINOS DEL LITORAL S.A.", 1, 2, 1502, "20240509", 250050, 52511, "74210000001502", ""},
            {"30716665554", "ENVASES CUYANOS S.R.L.", 1, 4, 310, "20240510", 480000, 100800, "74210000000310", ""},
            {"20287776665", "SOSA, RAMÓN ÁNGEL", 11, 1, 88, "20240513", 9500000, 0, "74210000000088", ""},
            {"30716665554", "ENVASES CUYANOS S.R.L.", 1, 4, 311, "20240517", 120000, 25200, "74210000000311", "importe"},
            {"30500012345", "MOLINOS DEL LITORAL S.A.", 3, 2, 77, "20240520", 100000, 21000, "74210000000077", "cae"},
        };
        return r;
    }

    // The receiver is always the demo CUIT. Only 1502 and 310 carry answers for the simulator: an
    // observation on an approved voucher, and result "O". The two later mismatches come from how
    // Muestras alters the CSV, not from the fixture.
    void Proveedores(json& lista) {
        for (const Recibido& x : Recibidos()) {
            json v = {{"cuitEmisor", x.cuit}, {"CbteTipo", x.tipo}, {"PtoVta", x.ptoVta}, {"CbteNro", x.numero},
                      {"Concepto", 1}, {"DocTipo", 80}, {"DocNro", std::stoll(kCuitDemo)}, {"CbteFch", x.fecha},
                      {"ImpTotal", Pesos(x.neto + x.iva)}, {"ImpTotConc", 0}, {"ImpNeto", Pesos(x.neto)},
                      {"ImpOpEx", 0}, {"ImpTrib", 0}, {"ImpIVA", Pesos(x.iva)}, {"MonId", "PES"}, {"MonCotiz", 1},
                      {"Resultado", "A"}, {"CodAutorizacion", x.cae}, {"EmisionTipo", "CAE"}};
            // The C invoice has no VAT and gets no Iva array.
            if (x.iva) v["Iva"] = json::array({{{"Id", 5}, {"BaseImp", Pesos(x.neto)}, {"Importe", Pesos(x.iva)}}});
            if (x.numero == 1502)
                v["observacionesConstatacion"] =
                    json::array({{{"Code", 150}, {"Msg", "El emisor registra incumplimientos formales en el período"}}});
            if (x.numero == 310) {
                v["resultadoConstatacion"] = "O";
                v["observacionesConstatacion"] = json::array(
                    {{{"Code", 200}, {"Msg", "Comprobante observado: el emisor no informó aún el comprobante"}}});
            }
            lista.push_back(v);
            ++r_.comprobantes;
        }
    }

    // 12345 centavos gives "123.45" with '.' and "123,45" with ','.
    static std::string Decimal(std::int64_t centavos, char separador) {
        std::string s = std::to_string(centavos / 100) + separador + Ceros(centavos % 100, 2);
        return s;
    }

    // Codes outside the eight ranges fall back to "Comprobante".
    static std::string NombreTipo(int t) {
        switch (t) {
            case 1: return "Factura A";
            case 2: return "Nota de Débito A";
            case 3: return "Nota de Crédito A";
            case 6: return "Factura B";
            case 7: return "Nota de Débito B";
            case 8: return "Nota de Crédito B";
            case 11: return "Factura C";
            case 13: return "Nota de Crédito C";
            default: return "Comprobante";
        }
    }

    // "20240502" gives "02/05/2024" in Dma and "2024-05-02" in Amd.
    static std::string Dma(const std::string& f) { return f.substr(6, 2) + "/" + f.substr(4, 2) + "/" + f.substr(0, 4); }
    static std::string Amd(const std::string& f) { return f.substr(0, 4) + "-" + f.substr(4, 2) + "-" + f.substr(6, 2); }

    // Quotes wrap each field as it stands, with no escaping of inner quotes; every line ends in
    // CRLF.
    static std::string Linea(const std::vector<std::string>& campos, char sep, bool comillas) {
        std::string r;
        for (std::size_t i = 0; i < campos.size(); ++i) {
            if (i) r += sep;
            r += comillas ? "\"" + campos[i] + "\"" : campos[i];
        }
        return r + "\r\n";
    }

    // Binary mode keeps the CRLF endings from Linea unchanged on every platform.
    void Escribir(const fs::path& archivo, const std::string& contenido) {
        std::ofstream o(archivo, std::ios::binary);
        o << contenido;
        if (!o.flush()) throw std::runtime_error("no se pudo escribir " + archivo.string());
        r_.creados.push_back(archivo);
    }

    // Samples of AFIP's "Mis Comprobantes" export, each list in each layout: the older one in
    // Windows-1252, the newer one in UTF-8 with a BOM, as the two come from AFIP's site.
    void Muestras() {
        // Each list is written twice: the older layout, comma-separated, quoted, dot decimals, and
        // the newer one, semicolon-separated, unquoted except the header, comma decimals.
        const fs::path carpeta = r_.carpeta / "mis-comprobantes";
        fs::create_directories(carpeta);
        // The % placeholders become "Emisor" or "Receptor" depending on the list.
        const std::vector<std::string> anterior = {"Fecha", "Tipo", "Punto de Venta", "Número Desde", "Número Hasta",
                                                   "Cód. Autorización", "Tipo Doc. %", "Nro. Doc. %", "Denominación %",
                                                   "Tipo Cambio", "Moneda", "Imp. Neto Gravado", "Imp. Neto No Gravado",
                                                   "Imp. Op. Exentas", "IVA", "Imp. Total"};
        // Thirty columns; the rows written below must keep this count and order.
        const std::vector<std::string> nuevo = {
            "Fecha de Emisión", "Tipo de Comprobante", "Punto de Venta", "Número Desde", "Número Hasta",
            "Cód. Autorización", "Tipo Doc. Emisor", "Nro. Doc. Emisor", "Denominación Emisor", "Tipo Doc. Receptor",
            "Nro. Doc. Receptor", "Tipo Cambio", "Moneda", "Imp. Neto Gravado IVA 0%", "IVA 2,5%",
            "Imp. Neto Gravado IVA 2,5%", "IVA 5%", "Imp. Neto Gravado IVA 5%", "IVA 10,5%",
            "Imp. Neto Gravado IVA 10,5%", "IVA 21%", "Imp. Neto Gravado IVA 21%", "IVA 27%",
            "Imp. Neto Gravado IVA 27%", "Imp. Neto Gravado Total", "Imp. Neto No Gravado", "Imp. Op. Exentas",
            "Otros Tributos", "IVA", "Imp. Total"};
        auto encabezadoAnterior = [&](const char* quien) {
            std::vector<std::string> h = anterior;
            for (auto& t : h) t = texto::Reemplazar(t, "%", quien);
            return Linea(h, ',', true);
        };
        const std::string razonSocial = "ALIMENTOS DEL PLATA S.A.";

        // Recibidos.
        std::string ra = encabezadoAnterior("Emisor"), rn = Linea(nuevo, ';', true);
        for (const Recibido& x : Recibidos()) {
            std::int64_t total = x.neto + x.iva;
            std::string cae = x.cae;
            // "importe" raises the file's total by 1,500.00; "cae" bumps the last of the 14
            // digits, 9 wrapping to 0, e.g. "74210000000077" becomes "74210000000078", so AFIP's
            // answer disagrees with the file.
            if (std::string(x.enElArchivo) == "importe") total += 150000;
            if (std::string(x.enElArchivo) == "cae") cae[13] = cae[13] == '9' ? '0' : static_cast<char>(cae[13] + 1);
            const std::string tipo = std::to_string(x.tipo);
            ra += Linea({Dma(x.fecha), tipo + " - " + NombreTipo(x.tipo), std::to_string(x.ptoVta),
                         std::to_string(x.numero), std::to_string(x.numero), cae, "80", x.cuit, x.nombre, "1.00",
                         "$", Decimal(x.neto, '.'), "0.00", "0.00", Decimal(x.iva, '.'), Decimal(total, '.')},
                        ',', true);
            std::vector<std::string> n = {Amd(x.fecha), tipo, std::to_string(x.ptoVta), std::to_string(x.numero),
                                          std::to_string(x.numero), cae, "80", x.cuit, x.nombre, "80", kCuitDemo,
                                          "1,00", "$"};
            for (int i = 0; i < 7; ++i) n.push_back("");  // 0 %, 2.5 %, 5 %, 10.5 % net and VAT
            // Received vouchers put all VAT in the 21 % pair; for the C invoice the pair stays
            // blank.
            n.push_back(x.iva ? Decimal(x.iva, ',') : "");
            n.push_back(x.iva ? Decimal(x.neto, ',') : "");
            n.insert(n.end(), {"", "", Decimal(x.neto, ','), "0,00", "0,00", "0,00", Decimal(x.iva, ','),
                               Decimal(total, ',')});
            rn += Linea(n, ';', false);
        }
        // The older sample is converted to Windows-1252; the newer gets the three UTF-8 BOM bytes.
        Escribir(carpeta / "recibidos-anterior.csv", texto::Utf8A1252(ra));
        Escribir(carpeta / "recibidos-nuevo.csv", "\xEF\xBB\xBF" + rn);

        // Emitidos: a week of the company's vouchers, some recorded and some not. One recorded voucher
        // is left out and another one's total changed, so each of the reconciliation's lists shows.
        std::vector<const Emitido*> semana;
        // YYYYMMDD strings sort as dates, so plain string comparison selects 1 to 7 May.
        for (const Emitido& e : emitidos_)
            if (e.fecha >= "20240501" && e.fecha <= "20240507") semana.push_back(&e);
        std::string ea = encabezadoAnterior("Receptor"), en = Linea(nuevo, ';', true);
        int grabados = 0;
        for (const Emitido* e : semana) {
            std::int64_t total = e->total;
            // Counting recorded vouchers dated 2 to 6 May, the second is left out of the files and
            // the fourth gets 100.00 more, so the reconciliation has one "only in the database"
            // and one "different amounts" case.
            if (e->grabado && e->fecha > "20240501" && e->fecha < "20240507") {
                ++grabados;
                if (grabados == 2) continue;        // recorded, but missing from AFIP's list
                if (grabados == 4) total += 10000;  // AFIP's total 100.00 above the recorded one
            }
            const std::string tipo = std::to_string(e->tipo);
            const std::string doc = e->docTipo == 99 ? "0" : e->docNro;
            const std::string moneda = e->dolares ? "USD" : "$";
            ea += Linea({Dma(e->fecha), tipo + " - " + NombreTipo(e->tipo), std::to_string(e->ptoVta),
                         std::to_string(e->numero), std::to_string(e->numero), e->cae, std::to_string(e->docTipo),
                         doc, e->nombre, e->dolares ? "872.50" : "1.00", moneda, Decimal(e->neto, '.'), "0.00",
                         Decimal(e->exento, '.'), Decimal(e->iva, '.'), Decimal(total, '.')},
                        ',', true);
            // Zero amounts become empty fields, as in the VAT columns of the newer layout.
            auto nz = [](std::int64_t c) { return c ? Decimal(c, ',') : std::string(); };
            en += Linea({Amd(e->fecha), tipo, std::to_string(e->ptoVta), std::to_string(e->numero),
                         std::to_string(e->numero), e->cae, "80", kCuitDemo, razonSocial, std::to_string(e->docTipo),
                         doc, e->dolares ? "872,50" : "1,00", moneda, "", "", "", "", "", nz(e->iva105),
                         nz(e->neto105), nz(e->iva21), nz(e->neto21), "", "", Decimal(e->neto, ','), "0,00",
                         Decimal(e->exento, ','), Decimal(e->trib, ','), Decimal(e->iva, ','), Decimal(total, ',')},
                        ';', false);
        }
        Escribir(carpeta / "emitidos-anterior.csv", texto::Utf8A1252(ea));
        Escribir(carpeta / "emitidos-nuevo.csv", "\xEF\xBB\xBF" + en);
    }

    // Writes the optional electronic-voucher row and then a three-line entry: the customer line
    // with the header data, then the VAT and sales lines on the opposite side.
    void Grabar(const Rango& r, int n, const Cliente& c, const std::string& docNro, Dias fecha, Dias vto,
                const std::string& cae, std::int64_t total, std::int64_t neto, std::int64_t iva, std::int64_t trib,
                std::int64_t exento, int asiento, bool conFilaElectronica) {
        esquema::BaseSqlite& b = *base_;
        // IdComprobante joins these with the letter, e.g. "0007" + "00000053" + "B".
        const std::string suc = Ceros(r.ptoVta, 4), num = Ceros(n, 8);
        const std::string tc = r.tc;
        if (conFilaElectronica)
            b.Ejecutar(
                "INSERT INTO MV_CPTE_ELECTRONICOS (IdRequerimiento, CantReg, Presta_Serv, TC, IdComprobante, Tipo_Doc, "
                "Nro_Doc, Tipo_Cpte, Punto_Vta, Cpte_Desde, Cpte_Hasta, Imp_Total, Imp_NoGrav, Imp_NetoGrav, "
                "Imp_ImpuestoLiquidado, Imp_Impuestos_Rni, Imp_OPExentas, Fh_Serv_Desde, Fh_Serv_Hasta, Fh_Vto, "
                "Fecha_Cpte, Resultado, Motivo, CAE, Error, VtoCAE) VALUES (?, 1, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, "
                "0, ?, '1900-01-01 00:00:00', '1900-01-01 00:00:00', '1900-01-01 00:00:00', ?, 'A', '', ?, '', ?)",
                {cae, tc, suc + num + r.letra, std::int64_t{c.docTipoAfip}, docNro, std::int64_t{r.tipoAfip},
                 std::int64_t{r.ptoVta}, std::to_string(n), std::to_string(n), Pesos(total), Pesos(neto), Pesos(trib),
                 Pesos(exento), Iso(fecha), cae, Iso(vto)});
        const bool credito = tc == "NC";
        // Credit notes swap debit and credit and store negative book amounts.
        const std::string dh = credito ? "H" : "D", opuesto = credito ? "D" : "H";
        const double signo = credito ? -1.0 : 1.0;
        // The final consumer gets an empty CUIT.
        const std::string cuit = c.docTipoAfip == 99 ? "" : docNro;
        // Customer, VAT and sales lines; the suite's own invoicing posts taxes and exempt amounts with
        // the sales, so these entries balance.
        b.Ejecutar(
            "INSERT INTO MV_ASIENTOS (Fecha, FechaSubDiario, MES_OPERATIVO, Periodo, tc, Sucursal, Numero, letra, "
            "CABIMPORTE, Tipo_Reg, Cuenta, Secuencia, [numero asiento], DETALLE, CabCuenta, CabNombre, CabCUIT, "
            "CabCondIVA, LIVA_TIPO, LIVA_TOTAL, LIVA_IMPNETONGRAV, LIVA_IMPNETOGRAV, LIVA_ImpIVA, LIVA_ALICIVA, "
            "[DEBE-HABER], Importe, Moneda, Cotizacion, idcajas, FechaHora_Grabacion, usuario_logeado, UNegocio, "
            "IDMOTIVO, NROCAI, FHVTOCAI) VALUES (?, ?, ?, 2024, ?, ?, ?, ?, ?, '', ?, 1, ?, '', ?, ?, ?, ?, 'VENTAS', ?, "
            "0, ?, ?, 21, ?, ?, '   1', 1, '   1', ?, ?, '   1', '   1', ?, ?)",
            {Iso(fecha), Iso(fecha), std::int64_t{Mes(fecha)}, tc, suc, num, std::string(r.letra), Pesos(total),
             std::string(c.codigo), std::int64_t{asiento}, std::string(c.codigo), std::string(c.nombre), cuit,
             std::string(c.iva), signo * Pesos(total), signo * Pesos(neto), signo * Pesos(iva), dh, Pesos(total),
             Iso(fecha), std::string("FACTURACION"), conFilaElectronica ? Dato{cae} : Dato{},
             conFilaElectronica ? Dato{Iso(vto)} : Dato{}});
        int secuencia = 2;
        for (const auto& [cuenta, importe] : {std::pair<std::string, std::int64_t>{"21201", iva},
                                              std::pair<std::string, std::int64_t>{"43101", total - iva}})
            b.Ejecutar("INSERT INTO MV_ASIENTOS (Cuenta, Secuencia, MES_OPERATIVO, [numero asiento], Fecha, DETALLE, tc, "
                       "Sucursal, Numero, letra, [DEBE-HABER], Importe, Moneda, Cotizacion, CABIMPORTE, Periodo, "
                       "Tipo_Reg, FechaSubDiario, idcajas, FechaHora_Grabacion, usuario_logeado, UNegocio, IDMOTIVO) "
                       "VALUES (?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, '   1', 1, ?, 2024, '', ?, '   1', ?, "
                       "'FACTURACION', '   1', '   1')",
                       {cuenta, std::int64_t{secuencia++}, std::int64_t{Mes(fecha)}, std::int64_t{asiento}, Iso(fecha),
                        tc, suc, num, std::string(r.letra), opuesto, Pesos(importe), Pesos(total), Iso(fecha),
                        Iso(fecha)});
    }

    // A script meant to be sourced; every value is quoted with ComillasShell so paths with spaces
    // survive.
    void Entorno() {
        const fs::path archivo = r_.carpeta / "entorno.sh";
        std::ofstream o(archivo, std::ios::binary);
        o << "# Demo de ConsultaIxo: cargar con  . " << ComillasShell(archivo.string()) << "\n"
          << "export CONSULTAIXO_APPDIR=" << ComillasShell(r_.carpeta.string()) << "\n"
          << "export CONSULTAIXO_DATA=" << ComillasShell(r_.carpetaDatos.string()) << "\n"
          << "export CONSULTAIXO_PARAMETROS=" << ComillasShell(r_.parametros) << "\n"
          << "export CONSULTAIXO_DEMO_PUERTO=" << op_.puerto << "\n";
        if (!o.flush()) throw std::runtime_error("no se pudo escribir " + archivo.string());
        r_.creados.push_back(archivo);
    }

    // The access window, opened without a parameter string, lists the demo's connection.
    void Registro() {
#if IXO_DEMO_BASES
        // Registers "SQLITE / " plus the base name with the administrator's encoded password.
        const fs::path archivo = r_.carpeta / acceso::kArchivoBases;
        acceso::AgregarRegistro(archivo, {std::string("SQLITE / ") + kBaseDemo, kBaseDemo, kUsuarioAdministrador,
                                          Generales().Codificar(kClaveAdministrador), "SQLITE"});
        r_.creados.push_back(archivo);
#endif
    }

    // References to CrearDemo's locals; they stay valid because Creador is a temporary inside it.
    const OpcionesDemo& op_;
    ResultadoDemo& r_;
    esquema::BaseSqlite* base_ = nullptr;
    std::vector<Emitido> emitidos_;
};

}  // namespace

ResultadoDemo CrearDemo(const OpcionesDemo& op) {
    ResultadoDemo r;
    std::error_code ec;
    if (op.carpeta.empty()) throw std::runtime_error("falta la carpeta de la demo (--carpeta DIR)");
    // A trailing separator leaves an empty file name after lexically_normal, so "/tmp/demo/" is
    // cut back to "/tmp/demo".
    r.carpeta = fs::absolute(op.carpeta, ec).lexically_normal();
    if (ec) throw std::runtime_error("carpeta no válida: " + op.carpeta.string());
    if (r.carpeta.has_filename() == false) r.carpeta = r.carpeta.parent_path();
    r.puerto = op.puerto;
    r.cuit = kCuitDemo;
    // Administrator works on box 1 and operator on box 2; the same strings go into entorno.sh.
    r.parametros = std::string("@server=SQLITE; @dbname=") + kBaseDemo + "; @usuario=" + kUsuarioAdministrador +
                   "; @Password=" + kClaveAdministrador + "; @Caja=1;";
    r.parametrosOperador = std::string("@server=SQLITE; @dbname=") + kBaseDemo + "; @usuario=" + kUsuarioOperador +
                           "; @Password=" + kClaveOperador + "; @Caja=2;";

    // Errors in these checks are ignored through ec, so a folder that cannot be examined counts as
    // absent.
    const bool existia = fs::exists(r.carpeta, ec);
    if (existia && (!fs::is_directory(r.carpeta, ec) || !fs::is_empty(r.carpeta, ec)))
        throw std::runtime_error("la carpeta " + r.carpeta.string() +
                                 " ya existe y no está vacía; indique una carpeta nueva o vacía");
    try {
        fs::create_directories(r.carpeta);
        Creador(op, r).Crear();
    } catch (const std::exception& e) {
        // Leave nothing half-made behind.
        if (existia) {
            for (const auto& d : fs::directory_iterator(r.carpeta, ec)) fs::remove_all(d.path(), ec);
        } else {
            fs::remove_all(r.carpeta, ec);
        }
        // Filesystem errors are reported with the folder and the system message; any other error
        // keeps its text.
        const auto* fse = dynamic_cast<const fs::filesystem_error*>(&e);
        if (fse)
            throw std::runtime_error("no se puede escribir en " + r.carpeta.string() + ": " + fse->code().message());
        throw std::runtime_error(e.what());
    }
    return r;
}

}  // namespace ixo::demo
