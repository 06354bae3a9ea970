// consultaixo: the headless tool. The same core as the window, without Qt: the start-up with
// the parameter string, the range query, recording, verification, the AFIP simulator, the demo,
// the JSON evaluator and a support command for single statements. Interface: CLI.md.
#ifdef _WIN32
#include <io.h>
// These macros let the progress output ask whether standard error is a terminal on either
// platform; VistaCli and constatar-lote use the answer to choose between a bar that rewrites one
// line and plain lines.
#define IXO_ISATTY(fd) _isatty(fd)
#define IXO_STDERR 2
#else
#include <unistd.h>
#define IXO_ISATTY(fd) isatty(fd)
#define IXO_STDERR STDERR_FILENO
#endif

#include <csignal>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/arranque/arranque.h"
#include "app/arranque/parametros.h"
#include "common/dialogos.h"
#include "common/errores.h"
#include "common/proceso.h"
#include "common/sesion.h"
#include "common/texto.h"
#include "data/db_dll.h"
#include "data/ventanas_datos.h"
#include "demo.h"
#include "json/comando_json.h"
#include "salida.h"
#if IXO_CON_SIMULADOR
#include "simulador.h"
#endif
#if IXO_CON_CONSULTA
#include "app/consulta/frm_consulta_ixo.h"
#endif
#if IXO_CON_LOTES
#include <fstream>

#include "app/lotes/conciliacion.h"
#include "app/lotes/constatacion_lote.h"
#endif

namespace {

using namespace ixo;
using texto::Recortar;

// Exit statuses: 0 when the command succeeded, 1 when it failed, 2 after a usage error (main
// returns it with the full help), and 130 when Ctrl-C stopped a query, a recording or a batch
// check.
constexpr int kExito = 0, kFalla = 1, kUso = 2, kInterrumpido = 130;

// Each command's usage, in the order the general help lists them.
const std::pair<const char*, const char*> kUsos[] = {
    {"consultar",
     "  consultar --tc FC --sucursal 7 --letra B --desde 50 [--hasta 60 | --hasta ultimo]\n"
     "            [--tc2 FC --sucursal2 7 --letra2 A --desde2 1 [--hasta2 9 | --hasta2 ultimo]] [--csv]\n"},
    {"grabar", "  grabar    (las mismas opciones de rango)\n"},
    {"constatar",
     "  constatar --cuit-emisor C --cae N --fecha DD/MM/AAAA --tipo FC-B --sucursal N --numero N\n"
     "            --importe I --tipo-doc 1-4 --doc N\n"},
    {"simulador", "  simulador [--puerto N] [--fixture F] [--pki DIR] [--demora-ms N] [--falla servicio:tipo]\n"},
    {"demo", "  demo      --carpeta DIR [--puerto N] [--pki DIR con los certificados de prueba ya generados]\n"},
    {"constatar-lote", "  constatar-lote --archivo recibidos.csv [--csv salida.csv]\n"},
    {"conciliar", "  conciliar      --archivo emitidos.csv [--csv salida.csv]\n"},
    {"json", "  json      eval | check            (lee la entrada estándar)\n"},
    {"sql", "  sql       \"<sentencia>\"\n"},
};

// Every help text is framed by these two strings: Ayuda puts all the usages between them, and
// AyudaDe puts just one.
const char* kUsoGeneral =
    "uso: consultaixo [--parametros \"@server=…; @dbname=…; @usuario=…; @Password=…; @Caja=…;\"] <orden> …\n";
const char* kUsoParametros = "Sin --parametros se usa la variable CONSULTAIXO_PARAMETROS.\n";

// Joins the head, each kUsos entry in table order and the note on CONSULTAIXO_PARAMETROS; main
// prints this same text after every usage error.
std::string Ayuda() {
    std::string t = kUsoGeneral;
    for (const auto& [orden, uso] : kUsos) t += uso;
    return t + kUsoParametros;
}

// The usage of one command; empty when the command is unknown.
std::string AyudaDe(const std::string& orden) {
    // The comparison is exact, so "Consultar" finds nothing, and the caller turns the empty result
    // into an unknown-command error.
    for (const auto& [o, uso] : kUsos)
        if (orden == o) return std::string(kUsoGeneral) + uso + kUsoParametros;
    return {};
}

// Thrown for every usage mistake, from a bad option to an unknown command; main catches it, prints
// the message followed by the full help, and returns kUso.
struct ErrorUso {
    std::string mensaje;
};
// The start-up ended the program; the reason is already on standard error.
struct ArranqueFallido {};

// Only the SIGINT handler writes this flag, which is why it is a volatile sig_atomic_t. Nothing
// resets it, so once it is set every later DoEvents calls alDetener again. The batch check's stop
// callback reads it too.
volatile std::sig_atomic_t gSenalDetener = 0;
extern "C" void AlInterrumpir(int) { gSenalDetener = 1; }

// Boxes go to standard error and take the answer that leaves (DialogosConsola); ending the
// program unwinds to main with a failure status instead of exiting on the spot, so the tool's
// own last line is the one the operator reads. Pending "events" are the Ctrl-C flag.
class DialogosCli : public DialogosConsola {
public:
    // Counts every box shown. Commands take the count before an operation and compare it
    // afterwards, so any box in between counts as a failure even when the database reported no
    // error.
    int MsgBox(const std::string& t, int botones, const std::string& titulo) override {
        ++cajas;
        return DialogosConsola::MsgBox(t, botones, titulo);
    }
    // Does nothing until Ctrl-C has set the flag and a hook is installed; Consultar installs the
    // form's Detener as the hook.
    void DoEvents() override {
        if (gSenalDetener && alDetener) alDetener();
    }
    // A zero code becomes kFalla, so a program end requested with 0 still yields a failure status;
    // the exception is caught by Arrancar's handler or by main.
    [[noreturn]] void TerminarPrograma(int codigo) override { throw ProgramaTerminado{codigo ? codigo : kFalla}; }

    int cajas = 0;
    // Empty until Consultar sets it; DoEvents checks it before calling it.
    std::function<void()> alDetener;
};

// A function-local static gives one instance for the whole run. main registers it with
// EstablecerDialogos before any command runs, so every box and DoEvents call goes through it.
DialogosCli& Cli() {
    static DialogosCli d;
    return d;
}

// Where the window would ask the operator for a connection or a login, the tool stops: the
// start-up then ends the program and Arrancar says why in one line.
class AccesoCli : public VentanaAcceso {
public:
    // Refuses every request by clearing Aceptar. Arrancar then relies on the start-up ending the
    // program and reports the reason from MotivoFinArranque.
    void Mostrar(DatosAcceso& d) override { d.Aceptar = false; }
};

// ---- Options ------------------------------------------------------------------------------------

class Opciones {
public:
    // `conValor`: options that take a value; `banderas`: those that do not.
    Opciones(const std::vector<std::string>& args, const std::set<std::string>& conValor,
             const std::set<std::string>& banderas = {}) {
        // Each argument must be a flag (stored with an empty value) or an option that takes the
        // next argument as its value; anything else, including a bare word, is a usage error.
        // Flags are checked first, so a name in both sets is a flag. A repeated option keeps its
        // last value. The next argument is taken unconditionally, so "--desde --hasta" stores
        // "--hasta" as the value of --desde.
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (banderas.count(a)) {
                valores_[a] = "";
            } else if (conValor.count(a)) {
                if (i + 1 >= args.size()) throw ErrorUso{"falta el valor de " + a};
                valores_[a] = args[++i];
            } else {
                throw ErrorUso{"opción desconocida: " + a};
            }
        }
    }
    // Also true for a flag, which has an empty value.
    bool Hay(const std::string& o) const { return valores_.count(o) != 0; }
    // Returns an empty string both for an absent option and for a flag; only Hay tells them apart.
    std::string Valor(const std::string& o) const {
        auto it = valores_.find(o);
        return it == valores_.end() ? std::string() : it->second;
    }
    std::string Requerido(const std::string& o) const {
        // A value made only of spaces counts as missing, but the value returned is the untrimmed
        // one.
        if (!Hay(o) || Recortar(Valor(o)).empty()) throw ErrorUso{"falta " + o};
        return Valor(o);
    }

private:
    std::map<std::string, std::string> valores_;
};

// The empty string fails. Signs, spaces and decimal points also fail, since only the ten digits
// are allowed.
bool SoloDigitos(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// Trims the value and requires 1 to maximo digits, which it returns as text with leading zeros
// kept. With maximo 4, " 0007 " gives "0007", while "12345" and "7a" are usage errors.
std::string Numero(const Opciones& o, const std::string& opcion, std::size_t maximo) {
    const std::string v = Recortar(o.Requerido(opcion));
    if (!SoloDigitos(v) || v.size() > maximo) throw ErrorUso{opcion + " debe ser un número de hasta " +
                                                             std::to_string(maximo) + " cifras: " + v};
    return v;
}

// ---- Start-up --------------------------------------------------------------------------------

std::string gParametros;

// The start-up of the window, headless. Wrong usage throws ErrorUso; the start-up ending the
// program throws ProgramaTerminado.
void Arrancar() {
    // Everything checkable in the string is checked before any connection is attempted, so a
    // missing parameter is a usage error (status 2), not a failed start-up.
    if (Recortar(gParametros).empty())
        throw ErrorUso{"falta la cadena de parámetros: use --parametros \"@server=…; @dbname=…; @usuario=…; "
                       "@Password=…;\" o la variable CONSULTAIXO_PARAMETROS"};
    const arranque::ParametrosInicio p = arranque::LeerParametros(gParametros);
    if (Recortar(p.ServidorTexto()).empty() || Recortar(p.UsuarioTexto()).empty() || Recortar(p.BaseDatos()).empty())
        // The string itself is not echoed: it carries the password.
        throw ErrorUso{"la cadena de parámetros debe indicar @server, @dbname y @usuario (la herramienta no muestra "
                       "la ventana de acceso)"};
    // Static, so the pointer handed to EstablecerVentanaAcceso stays valid after Arrancar returns.
    static AccesoCli acceso;
    EstablecerVentanaAcceso(&acceso);
    proceso::EstablecerLineaComandos(gParametros);
    std::string cadena;
    try {
        IniciarAplicacion(false, gParametros, cadena, 3);
    } catch (const ProgramaTerminado&) {
        const DB_Dll& db = DB();
        const MotivoArranque& m = MotivoFinArranque();
        switch (m.Fin) {
            case FinArranque::SinConexion:
                std::cerr << "consultaixo: no se pudo abrir la base \"" << db.gDBName << "\" del servidor \""
                          << db.gServidor << "\"\n";
                break;
            case FinArranque::LoginRechazado:
                // Names the user and the database but never the password from the parameter
                // string.
                std::cerr << "consultaixo: el usuario \"" << gUsuarioActual
                          << "\" o su clave no fueron aceptados en la base \"" << db.gDBName << "\"\n";
                break;
            case FinArranque::Falla:
                std::cerr << "consultaixo: el inicio falló: " << m.Detalle << "\n";
                break;
            default:
                // Any other end reason was already explained by a box written to standard error.
                std::cerr << "consultaixo: el inicio terminó sin completarse (vea el mensaje anterior)\n";
                break;
        }
        throw ArranqueFallido{};
    }
}

// ---- sql ------------------------------------------------------------------------------------

bool DevuelveFilas(const std::string& sql) {
    // Decides by a prefix test on the trimmed, uppercased text. "  select 1" and "sp_who" count as
    // returning rows, and "EXECUTE" matches through "EXEC". A statement that begins with a
    // comment, or an INSERT that returns rows, takes the non-query path.
    const std::string t = texto::Mayusculas(Recortar(sql));
    for (const char* p : {"SELECT", "WITH", "EXEC", "SP_"})
        if (t.rfind(p, 0) == 0) return true;
    return false;
}

int ComandoSql(const std::vector<std::string>& args) {
    // Exactly one argument is accepted, so the whole statement has to be quoted as one shell word.
    if (args.size() != 1 || Recortar(args[0]).empty()) throw ErrorUso{"sql lleva una sentencia entre comillas"};
    Arrancar();
    DB_Dll& db = DB();
    std::string sentencia = args[0];
    // The error list is cleared and the box count taken before the statement runs, so any error or
    // box seen afterwards belongs to this statement.
    db::Errors& errores = db.gCnn().GetErrors();
    errores.Clear();
    const int cajasAntes = Cli().cajas;
    // What the provider itself ran (after its dialect translation, with the schema it reads),
    // never a second translation made here that could differ from it.
    auto mostrarEnviada = [&] {
        // Everything here goes to standard error, so standard output carries only the CSV. The
        // provider's statements are skipped when it ran exactly the text given.
        std::cerr << sentencia << "\n";
        const std::vector<std::string> enviadas = db.gCnn().LastStatements();
        if (enviadas.size() == 1 && enviadas.front() == sentencia) return;
        const std::string motor = db.gCnn().Dbms();
        for (const auto& s : enviadas) std::cerr << "-- " << (motor.empty() ? "proveedor" : motor) << ": " << s << "\n";
    };
    auto fallo = [&]() -> int {
        // Only the first error's description is shown; without any errors (a box was the failure)
        // the line ends after "sentencia".
        std::cerr << "consultaixo: la base de datos rechazó la sentencia"
                  << (errores.Empty() ? std::string() : ": " + errores.Item(0).Description) << "\n";
        return kFalla;
    };
    if (DevuelveFilas(sentencia)) {
        db::Recordset rs;
        db.AbrirRecordset(sentencia, rs);
        mostrarEnviada();
        // A box shown during the call is treated as a failure even when the error list is empty.
        if (!errores.Empty() || Cli().cajas != cajasAntes) return fallo();
        if (rs.State() != db::adStateOpen) return kExito;  // it ran but returned no result set
        // The header comes from the fields, which an empty result has too.
        cli::FilaTexto titulos;
        for (std::size_t i = 0; i < rs.FieldCount(); ++i) titulos.push_back(rs.Fields(i).Name());
        std::vector<cli::FilaTexto> filas;
        while (!rs.EOF()) {
            cli::FilaTexto f;
            for (std::size_t i = 0; i < rs.FieldCount(); ++i) {
                const Variant& v = rs.Fields(i).Value();
                // A NULL becomes an empty cell, so in the CSV it looks the same as an empty
                // string.
                f.push_back(v.EsNull() ? std::string() : v.Texto());
            }
            filas.push_back(std::move(f));
            rs.MoveNext();
        }
        db.CierraRecordset(rs);
        cli::EscribirCsv(std::cout, titulos, filas);
        return kExito;
    }
    // -1 stands for "not reported": the count is printed only when the provider set it to zero or
    // more.
    std::int32_t afectadas = -1;
    db.EjecutaConsultaSQL(sentencia, afectadas);
    mostrarEnviada();
    if (!errores.Empty() || Cli().cajas != cajasAntes) return fallo();
    if (afectadas >= 0) std::cerr << afectadas << " filas afectadas\n";
    return kExito;
}

// ---- demo -----------------------------------------------------------------------------------

int ComandoDemo(const std::vector<std::string>& args) {
    // No start-up is made, so the demo needs no parameter string.
    const Opciones o(args, {"--carpeta", "--puerto", "--pki"});
    demo::OpcionesDemo op;
    op.carpeta = o.Requerido("--carpeta");
    if (o.Hay("--pki")) op.pki = o.Requerido("--pki");
    // Numero caps the value at five digits, which also keeps std::stoi from overflowing; the range
    // check below then rejects values such as 0 or 70000. It also applies to the default port
    // taken from OpcionesDemo.
    if (o.Hay("--puerto")) op.puerto = std::stoi(Numero(o, "--puerto", 5));
    if (op.puerto < 1 || op.puerto > 65535) throw ErrorUso{"--puerto fuera de rango"};
    demo::ResultadoDemo r;
    try {
        // Only std::exception is caught; the message reaches the operator before the failure
        // status.
        r = demo::CrearDemo(op);
    } catch (const std::exception& e) {
        std::cerr << "consultaixo: no se creó la demo: " << e.what() << "\n";
        return kFalla;
    }
    // On success, prints where things were made, both parameter strings and the commands that
    // start the simulator with the demo's pki and fixture and then query and record against it.
    std::cout << "Demo creada en " << r.carpeta.string() << " (" << r.comprobantes << " comprobantes en AFIP, "
              << r.grabados << " ya grabados en la base " << demo::kBaseDemo << ")\n"
              << "Parámetros: " << r.parametros << "\n"
              << "Operador:   " << r.parametrosOperador << "\n"
              << "Creado:\n";
    for (const auto& p : r.creados) std::cout << "  " << p.string() << "\n";
    std::cout << "Para usarla:\n"
              << "  . " << (r.carpeta / "entorno.sh").string() << "\n"
              << "  consultaixo simulador --puerto " << r.puerto << " --pki " << (r.carpeta / "pki").string()
              << " --fixture " << (r.carpeta / "fixture.json").string() << " &\n"
              << "  consultaixo consultar --tc FC --sucursal 7 --letra A --desde 1 --hasta 100\n"
              << "  consultaixo grabar --tc FC --sucursal 7 --letra A --desde 1 --hasta 100\n";
    return kExito;
}

#if IXO_CON_CONSULTA
// ---- consultar / grabar / constatar -------------------------------------------------------------

using consulta::FrmConsultaIxo;

class VistaCli : public consulta::VistaConsulta {
public:
    // Whether standard error is a terminal is decided once, when the view is built.
    explicit VistaCli(const FrmConsultaIxo& f) : f_(f), terminal_(IXO_ISATTY(IXO_STDERR) != 0) {}
    // Each change to the form's process label is shown through Mostrar.
    void ProcesoCambiado() override { Mostrar(f_.lblproceso); }
    void Mostrar(const std::string& t) {
        if (!terminal_) {
            std::cerr << t << "\n";
            return;
        }
        // "CARGANDO i DE n" becomes a bar on a terminal.
        int i = 0, n = 0;
        char palabra[32] = {};
        // Any word followed by "i DE n" draws a 30-cell bar. For example, "CARGANDO 12 DE 40"
        // gives 30*12/40 = 9, so nine '#' and 21 '.', written after a carriage return so it
        // overwrites the previous bar. %31s keeps the word inside the 32-byte buffer.
        if (std::sscanf(t.c_str(), "%31s %d DE %d", palabra, &i, &n) == 3 && n > 0) {
            const int lleno = 30 * i / n;
            std::cerr << "\r[" << std::string(static_cast<std::size_t>(lleno), '#')
                      << std::string(static_cast<std::size_t>(30 - lleno), '.') << "] " << t << "   " << std::flush;
            barra_ = true;
        } else {
            // Text that is not progress first ends a pending bar line, so it does not land on the
            // bar.
            if (barra_) std::cerr << "\n";
            barra_ = false;
            std::cerr << t << "\n";
        }
    }
    // Ends a pending bar with a newline so the messages that follow start on their own line.
    void Cerrar() {
        if (barra_) std::cerr << "\n";
        barra_ = false;
    }

private:
    const FrmConsultaIxo& f_;
    bool terminal_;
    bool barra_ = false;
};

// The option set shared by consultar and grabar; the options ending in 2 describe the optional
// second range.
const std::set<std::string> kOpcionesRango{"--tc",  "--sucursal",  "--letra",  "--desde",  "--hasta",
                                           "--tc2", "--sucursal2", "--letra2", "--desde2", "--hasta2"};

// Compares the trimmed first four characters of each entry with the trimmed argument, ignoring
// case, and returns the first match, so "fc" matches an entry whose first four characters trim to
// "FC".
int IndiceTipo(const std::string& tc) {
    const auto& l = consulta::ListaTiposComprobante();
    for (std::size_t i = 0; i < l.size(); ++i)
        if (texto::IgualesSinMayusculas(Recortar(texto::Izquierda(l[i], 4)), Recortar(tc))) return static_cast<int>(i);
    throw ErrorUso{"tipo de comprobante desconocido: " + tc + " (FC, NC, ND, TK, TKFC)"};
}

// Fills one range's boxes as the operator would type them (the boxes pad on leaving).
void LlenarRango(FrmConsultaIxo& f, const Opciones& o, const std::string& sufijo) {
    const bool primera = sufijo.empty();
    (primera ? f.cbotc : f.cboTc1).ListIndex = IndiceTipo(o.Requerido("--tc" + sufijo));
    const std::string letra = texto::Mayusculas(Recortar(o.Requerido("--letra" + sufijo)));
    // After uppercasing, exactly one character from A to Z is accepted, so "b" becomes "B" and
    // "AB" is rejected.
    if (letra.size() != 1 || letra[0] < 'A' || letra[0] > 'Z') throw ErrorUso{"--letra" + sufijo + " es una letra"};
    const std::string suc = Numero(o, "--sucursal" + sufijo, 4), desde = Numero(o, "--desde" + sufijo, 8);
    std::string hasta;
    // "ultimo": up to the last number AFIP authorised, as the window's "Hasta el último autorizado".
    const bool ultimo = o.Hay("--hasta" + sufijo) && texto::IgualesSinMayusculas(Recortar(o.Valor("--hasta" + sufijo)), "ultimo");
    f.chkHastaUltimo[primera ? 0 : 1] = ultimo;
    // With no --hasta, the value stays empty and is still sent to its box below.
    if (o.Hay("--hasta" + sufijo) && !ultimo) hasta = Numero(o, "--hasta" + sufijo, 8);
    // The first range uses form fields 0 to 3, and the second uses the same four roles in mirrored
    // order, 7 down to 4.
    const int iSuc = primera ? 0 : 7, iDesde = primera ? 1 : 6, iLetra = primera ? 2 : 5, iHasta = primera ? 3 : 4;
    for (auto [i, v] : {std::pair{iSuc, suc}, std::pair{iDesde, desde}, std::pair{iLetra, letra},
                        std::pair{iHasta, hasta}}) {
        // Each value goes through Change and then Validate, as when the operator types and leaves
        // the box. Fallo is checked after each box, so the first rejected value becomes a usage
        // error naming that value.
        f.txtFields_Change(i, v);
        f.txtFields_Validate(i);
        if (f.Fallo()) throw ErrorUso{"valor no aceptado: " + v};
    }
}

// vista is declared after f, so it is built after the form it refers to. Callers keep the object
// alive after Consultar to read the form's rows.
struct Consulta {
    FrmConsultaIxo f;
    VistaCli vista{f};
};

// Start-up, the range boxes and the query; the exit status of the query.
int Consultar(Consulta& c, const Opciones& o) {
    FrmConsultaIxo& f = c.f;
    // Wrong usage is found before the start-up; the boxes are filled again once the lists exist.
    if (o.Hay("--tc2") || o.Hay("--desde2")) f.chkIncluir1 = true;
    auto llenar = [&] {
        LlenarRango(f, o, "");
        if (f.chkIncluir1) LlenarRango(f, o, "2");
    };
    llenar();
    Arrancar();
    // PrepararControles has to run between the start-up and the second fill, since the second fill
    // needs the lists it prepares.
    f.PrepararControles();
    llenar();
    f.EstablecerVista(&c.vista);
    // While Command1_Click runs, a Ctrl-C reaches the form through DoEvents and this hook.
    Cli().alDetener = [&f] { f.Detener(); };
    const int cajas = Cli().cajas;
    f.Command1_Click();
    c.vista.Cerrar();
    if (f.Detenido()) {
        std::cerr << "consultaixo: consulta interrumpida\n";
        return kInterrumpido;
    }
    // A finished query is recognised by a bold last row, the totals row; an empty list, or a last
    // row that is not bold, means the query stopped early.
    const bool completa = !f.lvDatos.empty() && f.lvDatos.back().Negrita;
    if (!completa || Cli().cajas != cajas) return kFalla;
    return kExito;
}

std::vector<cli::FilaTexto> Filas(const FrmConsultaIxo& f) {
    std::vector<cli::FilaTexto> filas;
    // Copies every row's cells, the totals row included, into text rows for the writers.
    for (const auto& fila : f.lvDatos) filas.emplace_back(fila.Celdas.begin(), fila.Celdas.end());
    return filas;
}

int ComandoConsultar(const std::vector<std::string>& args) {
    std::set<std::string> conValor = kOpcionesRango;
    // --csv is the only flag; without it the rows are printed as a table.
    const Opciones o(args, conValor, {"--csv"});
    Consulta c;
    const int r = Consultar(c, o);
    // A run that stopped still prints the rows it read (without a totals row, which it never
    // added), then its error line.
    const auto& t = consulta::TitulosColumnas();
    const cli::FilaTexto titulos(t.begin(), t.end());
    if (o.Hay("--csv")) cli::EscribirCsv(std::cout, titulos, Filas(c.f));
    else cli::EscribirTabla(std::cout, titulos, Filas(c.f), {4, 5, 6, 7, 15});
    std::cout.flush();
    // An interrupted run has already printed its own line in Consultar, so only kFalla gets this
    // one.
    if (r == kFalla) std::cerr << "consultaixo: la consulta no terminó (vea el mensaje anterior)\n";
    return r;
}

int ComandoGrabar(const std::vector<std::string>& args) {
    const Opciones o(args, kOpcionesRango);
    Consulta c;
    const int r = Consultar(c, o);
    if (r == kFalla) std::cerr << "consultaixo: la consulta no terminó (vea el mensaje anterior)\n";
    // Recording happens only after a query that finished and showed no box.
    if (r != kExito) return r;
    FrmConsultaIxo& f = c.f;
    // "Agregar todas a base" itself: Ctrl-C reaches it through the stop hook between vouchers.
    f.cmdTodas_Click();
    int grabados = 0, sellados = 0, existentes = 0, errores = 0;
    // ResultadosTodas holds one outcome per voucher from the cmdTodas_Click run.
    for (const auto& [cpte, resultado] : f.ResultadosTodas()) {
        switch (resultado) {
            case consulta::ResultadoGrabacion::Grabado:
                ++grabados;
                std::cout << cpte << "  grabado\n";
                break;
            case consulta::ResultadoGrabacion::Sellado:
                ++sellados;
                std::cout << cpte << "  grabado (asiento existente sellado con el CAE)\n";
                break;
            case consulta::ResultadoGrabacion::YaExiste:
                ++existentes;
                std::cout << cpte << "  ya existe\n";
                break;
            // Vouchers with nothing selected are neither printed nor counted.
            case consulta::ResultadoGrabacion::NadaSeleccionado:
                break;
            case consulta::ResultadoGrabacion::Error:
                ++errores;
                std::cout << cpte << "  error (vea el mensaje en la salida de errores)\n";
                break;
        }
    }
    std::cout << "Grabados: " << grabados << ", sellados: " << sellados << ", ya existentes: " << existentes
              << ", con error: " << errores << (f.Detenido() ? " (interrumpido)" : "") << "\n";
    if (f.Detenido()) {
        std::cerr << "consultaixo: grabación interrumpida\n";
        return kInterrumpido;
    }
    // Vouchers that already exist do not make the run fail; only errors do.
    return errores ? kFalla : kExito;
}

int ComandoConstatar(const std::vector<std::string>& args) {
    const Opciones o(args, {"--cuit-emisor", "--cae", "--fecha", "--tipo", "--sucursal", "--numero", "--importe",
                            "--tipo-doc", "--doc"});
    // Every option is required, and all of them, including the list codes, are checked before
    // Arrancar, so mistakes never cost a connection.
    FrmConsultaIxo f;
    const std::string tipo = texto::Mayusculas(Recortar(o.Requerido("--tipo")));
    const std::string tipoDoc = Recortar(o.Requerido("--tipo-doc"));
    std::map<std::string, std::string> campos{
        {"c_cuitemisor", Recortar(o.Requerido("--cuit-emisor"))}, {"c_cae", Numero(o, "--cae", 20)},
        {"c_fecha", Recortar(o.Requerido("--fecha"))},           {"c_sucursal", Numero(o, "--sucursal", 5)},
        {"c_numero", Numero(o, "--numero", 8)},                   {"c_importe", Recortar(o.Requerido("--importe"))},
        {"c_docreceptor", Recortar(o.Requerido("--doc"))}};
    // Compares the trimmed last ten characters of each entry with the code exactly, case included;
    // --tipo was uppercased, so "fc-b" is looked up as "FC-B".
    auto indice = [](const std::vector<std::string>& l, const std::string& codigo, const std::string& opcion) {
        for (std::size_t i = 0; i < l.size(); ++i)
            if (Recortar(texto::Derecha(l[i], 10)) == codigo) return static_cast<int>(i);
        throw ErrorUso{opcion + " no válido: " + codigo};
    };
    const int iTipo = indice(consulta::ListaTiposCpteConsulta(), tipo, "--tipo");
    const int iDoc = indice(consulta::ListaTiposDocReceptor(), tipoDoc, "--tipo-doc");
    Arrancar();
    f.PrepararControles();
    // The order is fixed: cmdConstatar_Click first, then the two lists and the boxes, then
    // cmdConstatarComprobante_Click.
    f.cmdConstatar_Click();
    f.cmbTiposCpteConsulta.ListIndex = iTipo;
    f.cmbTipoDocReceptor.ListIndex = iDoc;
    // Campo's result is used without a check, so each key in campos has to name a box the form
    // has.
    for (const auto& [campo, valor] : campos) f.Campo(campo)->Caja.Texto = valor;
    f.cmdConstatarComprobante_Click();
    // The result is read from the panel colour. Light green prints AFIP's reply and succeeds,
    // light red prints it and the rejection, and any other colour means the check did not
    // complete.
    if (f.PicResponse == consulta::ColorPanel::VerdeClaro) {
        std::cout << f.lblResponse << "\n";
        return kExito;
    }
    if (f.PicResponse == consulta::ColorPanel::RojoClaro) {
        std::cout << f.lblResponse << "\n";
        std::cerr << "consultaixo: AFIP no aprobó el comprobante: " << f.lblResponse << "\n";
    } else {
        std::cerr << "consultaixo: no se pudo constatar el comprobante (vea el mensaje anterior)\n";
    }
    return kFalla;
}
#endif

#if IXO_CON_LOTES
// ---- constatar-lote / conciliar ---------------------------------------------------------------

// The export, read; its bad lines are reported on standard error with their line numbers.
// Nothing when the file is in neither layout (the reason is on standard error).
std::optional<lotes::LecturaMisComprobantes> LeerExportacion(const std::string& archivo, lotes::Lista lista) {
    // A file in neither layout gives nullopt. Individual bad lines are only reported here, and
    // both callers count them as a failure at the end.
    lotes::LecturaMisComprobantes l = lotes::LeerArchivoMisComprobantes(archivo, lista);
    if (!l.Valida) {
        std::cerr << "consultaixo: " << archivo << ": " << l.Mensaje << "\n";
        return std::nullopt;
    }
    for (const auto& e : l.Errores)
        std::cerr << archivo << ":" << e.Linea << ": línea omitida: " << e.Motivo << "\n";
    return l;
}

// Writes the CSV the command was asked for; false (with the reason) when it cannot.
template <class F>
bool EscribirSalida(const Opciones& o, F escribir) {
    // Without --csv nothing is written and the result is true.
    if (!o.Hay("--csv")) return true;
    const std::string ruta = o.Requerido("--csv");
    // The output file is truncated as soon as it is opened, even if writing then fails.
    std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
    if (f) escribir(f);
    // This one check covers a file that did not open and a stream that failed while writing. The
    // flush pushes out buffered data so that a late write error is seen here.
    if (!f || !f.flush()) {
        std::cerr << "consultaixo: no se pudo escribir " << ruta << "\n";
        return false;
    }
    return true;
}

int ComandoConstatarLote(const std::vector<std::string>& args) {
    const Opciones o(args, {"--archivo", "--csv"});
    const std::string archivo = o.Requerido("--archivo");
    // A --csv without a value is found before the file is read and before the start-up.
    if (o.Hay("--csv")) o.Requerido("--csv");
    // The export is read before Arrancar, so an unreadable file fails without touching the
    // database.
    const auto l = LeerExportacion(archivo, lotes::Lista::Recibidos);
    if (!l) return kFalla;
    Arrancar();
    auto constatador = lotes::ConstatadorAfip();
    const bool terminal = IXO_ISATTY(IXO_STDERR) != 0;
    const lotes::ResultadoConstatacion r = lotes::ConstatarLote(
        l->Filas, *constatador,
        [&](std::size_t i, std::size_t n) {
            // On a terminal the progress rewrites a single line; otherwise each voucher gets its
            // own line.
            std::cerr << (terminal ? "\r" : "") << "CONSTATANDO " << i << " DE " << n << (terminal ? "   " : "\n")
                      << std::flush;
        },
        [] {
            // Polled by the batch between vouchers. DoEvents runs a stop hook if one is set, and
            // the Ctrl-C flag answers whether to stop.
            Cli().DoEvents();
            return gSenalDetener != 0;
        });
    // Ends the rewritten progress line before the table.
    if (terminal && !r.Filas.empty()) std::cerr << "\n";
    if (!r.Abierta) {
        std::cerr << "consultaixo: no se pudo constatar: " << r.Mensaje << "\n";
        return kFalla;
    }
    const auto t = lotes::TitulosConstatacion();
    cli::EscribirTabla(std::cout, cli::FilaTexto(t.begin(), t.end()), lotes::FilasConstatacion(r, false), {9});
    const auto& tot = r.Totales;
    std::cout << "Aprobados (A): " << tot.A << ", observados (O): " << tot.O << ", rechazados (R): " << tot.R;
    if (tot.SinConstatar) std::cout << ", sin constatar: " << tot.SinConstatar;
    std::cout << (l->Errores.empty() ? "" : ", líneas omitidas: " + std::to_string(l->Errores.size())) << "\n";
    // The CSV is written even for a stopped run. A write failure returns kFalla before the
    // interrupted check, so it takes precedence over kInterrumpido.
    if (!EscribirSalida(o, [&](std::ostream& f) { lotes::EscribirCsvConstatacion(f, r); })) return kFalla;
    if (r.Detenido) {
        std::cerr << "consultaixo: constatación interrumpida\n";
        return kInterrumpido;
    }
    // Omitted input lines make the run fail even when every voucher was approved.
    if (!r.TodoBien() || !l->Errores.empty()) {
        std::cerr << "consultaixo: hay comprobantes rechazados, sin constatar u omitidos\n";
        return kFalla;
    }
    return kExito;
}

int ComandoConciliar(const std::vector<std::string>& args) {
    const Opciones o(args, {"--archivo", "--csv"});
    const std::string archivo = o.Requerido("--archivo");
    if (o.Hay("--csv")) o.Requerido("--csv");
    const auto l = LeerExportacion(archivo, lotes::Lista::Emitidos);
    if (!l) return kFalla;
    Arrancar();
    lotes::ResultadoConciliacion r;
    try {
        // Only ErrorEjecucion is caught here; other exceptions reach main's generic handler.
        r = lotes::Conciliar(l->Filas);
    } catch (const ErrorEjecucion& e) {
        std::cerr << "consultaixo: no se pudo conciliar: " << e.Datos().Descripcion << "\n";
        return kFalla;
    }
    const auto t = lotes::TitulosConciliacion();
    cli::EscribirTabla(std::cout, cli::FilaTexto(t.begin(), t.end()), lotes::FilasConciliacion(r),
                       {8, 9, 10, 11, 12, 13});
    std::cout << "Coinciden: " << r.Coinciden << ", solo en AFIP: " << r.SoloAfip.size()
              << ", solo en la base: " << r.SoloBase.size() << ", importes distintos: " << r.Diferencias.size()
              << (l->Errores.empty() ? "" : ", líneas omitidas: " + std::to_string(l->Errores.size())) << "\n";
    if (!EscribirSalida(o, [&](std::ostream& f) { lotes::EscribirCsvConciliacion(f, r); })) return kFalla;
    // As with constatar-lote, omitted lines count as a failure along with any difference found.
    if (!r.TodoBien() || !l->Errores.empty()) {
        std::cerr << "consultaixo: la conciliación encontró diferencias\n";
        return kFalla;
    }
    return kExito;
}
#endif

int Ejecutar(std::vector<std::string> args) {
    // --parametros may come before the command.
    std::optional<std::string> parametros;
    // --parametros may be repeated, and the last one wins. The form "--parametros=VALUE" is
    // accepted too: substr(13) drops exactly the 13 characters of "--parametros=".
    while (!args.empty() && (args[0] == "--parametros" || args[0].rfind("--parametros=", 0) == 0)) {
        if (args[0] == "--parametros") {
            if (args.size() < 2) throw ErrorUso{"falta el valor de --parametros"};
            parametros = args[1];
            args.erase(args.begin(), args.begin() + 2);
        } else {
            parametros = args[0].substr(13);
            args.erase(args.begin());
        }
    }
    // A given option wins over the variable; with neither, the string is empty, and only commands
    // that call Arrancar reject that.
    gParametros = parametros ? *parametros : proceso::Entorno("CONSULTAIXO_PARAMETROS").value_or("");
    if (args.empty()) throw ErrorUso{"falta la orden"};
    const std::string orden = args[0];
    args.erase(args.begin());
    // Help is recognised here only as the command itself.
    if (orden == "--help" || orden == "-h" || orden == "ayuda") {
        std::cout << Ayuda();
        return kExito;
    }
    // "<orden> --help": that command's usage, whatever else was given.
    for (const std::string& a : args) {
        // A --help anywhere after the command shows that command's usage; for an unknown command
        // it is a usage error instead.
        if (a != "--help" && a != "-h") continue;
        const std::string uso = AyudaDe(orden);
        if (uso.empty()) throw ErrorUso{"orden desconocida: " + orden};
        std::cout << uso;
        return kExito;
    }
#if IXO_CON_SIMULADOR
    if (orden == "simulador") return simulador::EjecutarLineaComandos(args, std::cout, std::cerr);
#else
    if (orden == "simulador") {
        std::cerr << "consultaixo: el simulador de AFIP sólo se incluye en la compilación para Linux\n";
        return kFalla;
    }
#endif
    if (orden == "json") return json::EjecutarComandoJson(args, std::cin, std::cout, std::cerr);
    if (orden == "demo") return ComandoDemo(args);
    if (orden == "sql") return ComandoSql(args);
#if IXO_CON_LOTES
    if (orden == "constatar-lote") return ComandoConstatarLote(args);
    if (orden == "conciliar") return ComandoConciliar(args);
#endif
#if IXO_CON_CONSULTA
    if (orden == "consultar") return ComandoConsultar(args);
    if (orden == "grabar") return ComandoGrabar(args);
    if (orden == "constatar") return ComandoConstatar(args);
#else
    if (orden == "consultar" || orden == "grabar" || orden == "constatar") {
        std::cerr << "consultaixo: esta compilación no incluye la consulta de comprobantes\n";
        return kFalla;
    }
#endif
    // In a build without lots, "constatar-lote" and "conciliar" also end here, as unknown
    // commands.
    throw ErrorUso{"orden desconocida: " + orden};
}

}  // namespace

int main(int argc, char** argv) {
    // Order matters: dialogs are registered and the SIGINT handler installed before any command
    // runs, so every box and Ctrl-C goes through DialogosCli.
    proceso::Iniciar(argc, argv);
    EstablecerDialogos(&Cli());
    std::signal(SIGINT, AlInterrumpir);
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        // The simulator waits for SIGINT itself.
        if (!args.empty() && (args[0] == "simulador" || (args.size() > 2 && args[2] == "simulador")))
            std::signal(SIGINT, SIG_DFL);
        const int r = Ejecutar(args);
        std::cout.flush();
        return r;
    } catch (const ErrorUso& e) {
        // A usage error prints the message followed by the full help, not just that command's
        // usage.
        std::cerr << "consultaixo: " << e.mensaje << "\n" << Ayuda();
        return kUso;
    } catch (const ArranqueFallido&) {
        return kFalla;
    } catch (const ProgramaTerminado& e) {
        std::cout.flush();
        std::cerr << "consultaixo: el programa terminó sin completar la orden\n";
        return e.codigo ? e.codigo : kFalla;
    } catch (const std::exception& e) {
        // Any other standard exception ends the run with its message and kFalla.
        std::cerr << "consultaixo: " << e.what() << "\n";
        return kFalla;
    }
}
