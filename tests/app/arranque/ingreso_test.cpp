// Who gets in and with which rights: the main window's start-up (FrmConsultaIxo::Form_Load) on a
// real SQLite company, one case per row. Each row runs in a child process, so a case can drop
// to an unprivileged user (an application folder that user may not write, as an install in
// /opt is for an ordinary user) and every case starts from a fresh process-wide session.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/arranque/arranque.h"
#include "app/consulta/frm_consulta_ixo.h"
#include "common/dialogos.h"
#include "common/errores.h"
#include "common/generales.h"
#include "common/proceso.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "data/ventanas_datos.h"
#include "empresa_fixture.h"
#include "servicios/clientes.h"
#include "sesion_prueba.h"

namespace ixo {
namespace {

namespace fs = std::filesystem;

// Boxes are written down and answered as nobody-there would (OK, Cancel, No, Abort).
class CajasAnotadas : public Dialogos {
public:
    CajasAnotadas() : previo_(EstablecerDialogos(this)) {}
    ~CajasAnotadas() override { EstablecerDialogos(previo_); }
    int MsgBox(const std::string& texto, int botones, const std::string& titulo) override {
        textos.push_back("[" + titulo + "] " + texto);
        return DialogosConsola::RespuestaSinOperador(botones);
    }
    std::string InputBox(const std::string&, const std::string&, const std::string&) override { return {}; }
    void DoEvents() override {}
    [[noreturn]] void TerminarPrograma(int codigo) override { throw ProgramaTerminado{codigo}; }
    std::vector<std::string> textos;

private:
    Dialogos* previo_;
};

// The operator at the access window: "Conectar" with each typed user and password in turn, then
// "Cancelar".
class Tecleado : public VentanaAcceso {
public:
    explicit Tecleado(std::vector<std::pair<std::string, std::string>> t)
        : guion_(t.begin(), t.end()), previa_(EstablecerVentanaAcceso(this)) {}
    ~Tecleado() override { EstablecerVentanaAcceso(previa_); }
    void Mostrar(DatosAcceso& d) override {
        d.Aceptar = !guion_.empty();
        if (!d.Aceptar) return;
        if (d.Servidor.empty()) d.Servidor = "SQLITE";
        if (d.BaseDatos.empty()) d.BaseDatos = "EMPRESA";
        gUsuarioActual = guion_.front().first;
        gClaveUsuario = guion_.front().second;
        guion_.pop_front();
    }

private:
    std::deque<std::pair<std::string, std::string>> guion_;
    VentanaAcceso* previa_;
};

struct Caso {
    const char* nombre;
    std::string linea;                                         // the window's command line
    std::vector<std::pair<std::string, std::string>> tecleado;  // access-window entries, then cancel
    bool carpetaSoloLectura = false;  // unprivileged user, application folder not writable
    const char* documento = nullptr;  // a customer looked up by document after the start-up
    // "entra <user> admin=<0|1> filtro=<SS|-> [aviso] [cliente=<code>]" or "fin <cause>"
    const char* esperado;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

const char* Fin(FinArranque f) {
    switch (f) {
        case FinArranque::Ninguno: return "ninguno";
        case FinArranque::SinConexion: return "sinconexion";
        case FinArranque::LoginRechazado: return "rechazado";
        case FinArranque::Interrumpido: return "interrumpido";
        case FinArranque::Falla: return "falla";
    }
    return "?";
}

// The start-up as the window runs it, and what came of it, as one line.
std::string Correr(const Caso& c) {
    CajasAnotadas cajas;
    Tecleado acceso(c.tecleado);
    proceso::EstablecerLineaComandos(c.linea);
    consulta::FrmConsultaIxo f;
    try {
        f.Form_Load();
    } catch (const ProgramaTerminado&) {
        return std::string("fin ") + Fin(MotivoFinArranque().Fin);
    }
    std::string r = "entra " + gUsuarioActual + " admin=" + (DB().gEsAdmin ? "1" : "0") + " filtro=" +
                    (DB().SS_TSinonimos("SELECT * FROM MA_CUENTAS ").find("SS_MA_CUENTAS") != std::string::npos
                         ? "SS"
                         : "-");
    for (const std::string& t : cajas.textos)
        if (t.find("No se pudo crear el archivo de definiciones de búsqueda") != std::string::npos) r += " aviso";
    if (c.documento) {
        std::string d = c.documento;
        r += " cliente=" + CodigoPorDocumento(d, true);
    }
    for (const std::string& t : cajas.textos)
        if (t.find("definiciones de búsqueda") == std::string::npos && t.find("El usuario o clave") == std::string::npos &&
            t.find("Usuario o Clave incorrecta") == std::string::npos)
            r += " caja:" + t;  // anything else the operator was shown
    return r;
}

// Runs the case in a child; its line comes back through a pipe.
std::string EnOtroProceso(const Caso& c) {
    int tubo[2];
    if (pipe(tubo) != 0) return "pipe";
    const pid_t hijo = fork();
    if (hijo == 0) {
        close(tubo[0]);
        std::string r;
        if (c.carpetaSoloLectura && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            r = "setuid";
        if (r.empty()) {
            try {
                r = Correr(c);
            } catch (const std::exception& e) {
                r = std::string("excepcion ") + e.what();
            }
        }
        (void)!write(tubo[1], r.data(), r.size());
        close(tubo[1]);
        _exit(0);
    }
    close(tubo[1]);
    std::string r;
    char b[512];
    for (ssize_t n; (n = read(tubo[0], b, sizeof b)) > 0;) r.append(b, static_cast<std::size_t>(n));
    close(tubo[0]);
    int estado = 0;
    waitpid(hijo, &estado, 0);
    return r;
}

void Permisos(const fs::path& p, fs::perms perms) {
    std::error_code ec;
    fs::permissions(p, perms, ec);
}

class Ingreso : public ::testing::TestWithParam<Caso> {
protected:
    Ingreso() {
        const clsGenerales& g = Generales();
        base.AgregarUsuario("ANA", g.Codificar("secreta"));
        base.AgregarUsuario("ADMINISTRADOR", g.Codificar("jefe"), true);
        base.AgregarUsuario("OPERADOR", g.Codificar("operador1"));
        // A user whose password really is the old marker text.
        base.AgregarUsuario("ESTRELLA", g.Codificar("* *"));
        base.AgregarCliente("11201001", "ACME SA", "30-71234567-1");
        base.AgregarCliente("11201002", "O'HIGGINS SRL", "L'12345");
    }
    test::BaseEmpresa base;
    test::SesionLimpia sesion;
};

TEST_P(Ingreso, QuienEntraYConQueDerechos) {
    const Caso& c = GetParam();
    const fs::path app = sesion.CarpetaAplicacion();
    if (c.carpetaSoloLectura) {
        // The unprivileged user reaches and writes the databases, and only reads the program's folder.
        for (const auto& e : fs::recursive_directory_iterator(base.Carpeta()))
            Permisos(e.path(), e.is_directory() ? fs::perms::all : fs::perms(0666));
        Permisos(base.Carpeta(), fs::perms::all);
        Permisos(app, fs::perms(0555));
    }
    const std::string r = EnOtroProceso(c);
    Permisos(app, fs::perms(0755));
    EXPECT_EQ(r, c.esperado);
    if (c.carpetaSoloLectura) {
        EXPECT_FALSE(fs::exists(app / "consultas.vlm"));
    }
}

// The string's user and password, with server SQLITE and database EMPRESA.
std::string Linea(const std::string& usuario, const std::string& clave) {
    return "@server=SQLITE; @dbname= EMPRESA; @usuario= " + usuario + "; @Password= " + clave + "; @Caja=1;quor@";
}

std::vector<Caso> Casos() {
    return {
        {"ClaveCorrecta", Linea("ANA", "secreta"), {}, false, nullptr, "entra ANA admin=0 filtro=SS"},
        // The launcher's hand-off: the password equals the database name.
        {"TraspasoDelLanzador", Linea("ANA", "empresa"), {}, false, nullptr, "entra ANA admin=0 filtro=SS"},
        {"TraspasoDeUnAdministrador", Linea("ADMINISTRADOR", "EMPRESA"), {}, false, nullptr,
         "entra ADMINISTRADOR admin=1 filtro=-"},
        // "* *" is an ordinary password: wrong for these users, in the string and typed...
        {"MarcaEnLaCadena", Linea("ADMINISTRADOR", "* *"), {}, false, nullptr, "fin rechazado"},
        {"MarcaTecleada", Linea("ANA", "mala"), {{"ADMINISTRADOR", "* *"}, {"ANA", "* *"}}, false, nullptr,
         "fin rechazado"},
        // ...and right for the one user whose password it is.
        {"MarcaComoClaveReal", Linea("ESTRELLA", "* *"), {}, false, nullptr, "entra ESTRELLA admin=0 filtro=SS"},
        // Without a server the window asks for the connection; the hand-off names ANA, and an
        // operator who types another user there does not inherit it.
        {"TraspasoNoPasaAOtroUsuario",
         "@dbname= EMPRESA; @usuario= ANA; @Password= EMPRESA;",
         {{"ADMINISTRADOR", ""}},
         false,
         nullptr,
         "fin rechazado"},
        // The suite's owner login: the database name as user, any password.
        {"UsuarioIgualALaBase", Linea("empresa", "cualquiera"), {}, false, nullptr, "entra empresa admin=0 filtro=SS"},
        // Rights follow the user who passed the check, both ways.
        {"AdministradorLuegoOperador", Linea("ADMINISTRADOR", "x"), {{"OPERADOR", "operador1"}}, false, nullptr,
         "entra OPERADOR admin=0 filtro=SS"},
        {"OperadorLuegoAdministrador", Linea("OPERADOR", "x"), {{"ADMINISTRADOR", "jefe"}}, false, nullptr,
         "entra ADMINISTRADOR admin=1 filtro=-"},
        // An install the user may not write to: a warning, and the run goes on.
        {"CarpetaSoloLectura", Linea("ANA", "secreta"), {}, true, nullptr, "entra ANA admin=0 filtro=SS aviso"},
        // Quotes doubled once: a document with an apostrophe is found.
        {"DocumentoConApostrofe", Linea("ANA", "secreta"), {}, false, "L'12345",
         "entra ANA admin=0 filtro=SS cliente=11201002"},
    };
}

INSTANTIATE_TEST_SUITE_P(Casos, Ingreso, ::testing::ValuesIn(Casos()),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace ixo
