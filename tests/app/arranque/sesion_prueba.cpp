/*
 * Implements the start-up test helpers: scoped environment variables, a notice window that records
 * its calls, a clean session, and a scripted access window. Each helper takes over shared state in
 * its constructor and gives it back in its destructor. VariableEntorno restores the earlier value,
 * CartelesRegistrados clears the window factory, and AccesoOperador puts back the earlier access
 * window. SesionLimpia resets the session and the data-access objects both before and after a
 * test. AccesoOperador answers each showing from a queue filled beforehand by Conectar and
 * Cancelar, and fails the test if a step is left over.
 */
#include "sesion_prueba.h"

#include <cstdlib>

#include "common/proceso.h"
#include "common/sesion.h"
#include "data/db_dll.h"

namespace ixo::test {

namespace {
// On Windows, _putenv_s with an empty value removes the variable. Elsewhere a missing value calls
// unsetenv, so "absent" means unset on both platforms.
void Poner(const std::string& nombre, const std::optional<std::string>& valor) {
#ifdef _WIN32
    _putenv_s(nombre.c_str(), valor ? valor->c_str() : "");
#else
    if (valor) ::setenv(nombre.c_str(), valor->c_str(), 1);
    else ::unsetenv(nombre.c_str());
#endif
}

// A notice window that writes what happens to it into the test's record.
class CartelQueRegistra : public VentanaCartelSinPantalla {
public:
    // Keeps a reference to the caller's vector. CartelesRegistrados::registro must therefore
    // outlive every window made by the factory.
    explicit CartelQueRegistra(std::vector<std::string>& r) : r_(r) {}
    // Each override records its call first and then forwards to the screenless base, so the window
    // still behaves as usual.
    void EstablecerTitulo(const std::string& t) override {
        r_.push_back("titulo:" + t);
        VentanaCartelSinPantalla::EstablecerTitulo(t);
    }
    void Mostrar() override {
        r_.push_back("mostrar");
        VentanaCartelSinPantalla::Mostrar();
    }
    void Ocultar() override {
        r_.push_back("ocultar");
        VentanaCartelSinPantalla::Ocultar();
    }
    void EstablecerLinea(int i, const std::string& t) override {
        r_.push_back("linea" + std::to_string(i) + ":" + t);
        VentanaCartelSinPantalla::EstablecerLinea(i, t);
    }

private:
    std::vector<std::string>& r_;
};
}  // namespace

VariableEntorno::VariableEntorno(std::string nombre, const std::optional<std::string>& valor)
    : nombre_(std::move(nombre)) {
    // Remembers the earlier value, or nothing if the variable was unset. The destructor then
    // either restores it or removes it.
    if (const char* v = std::getenv(nombre_.c_str())) anterior_ = v;
    Poner(nombre_, valor);
}

VariableEntorno::~VariableEntorno() { Poner(nombre_, anterior_); }

CartelesRegistrados::CartelesRegistrados() {
    // The factory lambda captures this. The destructor resets the factory to nullptr, so no window
    // created later refers to this record after it is gone.
    Display().CartelCerrar();
    Dll_Display::EstablecerFabrica([this] { return std::make_unique<CartelQueRegistra>(registro); });
}

CartelesRegistrados::~CartelesRegistrados() {
    Display().CartelCerrar();
    Dll_Display::EstablecerFabrica(nullptr);
}

// app_ is declared before the VariableEntorno members, so it is built first. That makes
// app_.Ruta() valid when appdir_ is initialised. USERNAME, USER and LOGNAME are all set so that
// "juan" is found whichever one is read.
SesionLimpia::SesionLimpia()
    : appdir_("CONSULTAIXO_APPDIR", app_.Ruta().string()),
      equipo_("COMPUTERNAME", "pc07"),
      usuario_("USERNAME", "juan"),
      user_("USER", "juan"),
      logname_("LOGNAME", "juan") {
    // Runs after the variables are set, so the reset session sees the fixed computer, user and
    // folder.
    DescartarObjetosDatos();
    ReiniciarSesion();
    proceso::EstablecerNombreEjecutable("ConsultaIxo");
    proceso::EstablecerLineaComandos("");
}

SesionLimpia::~SesionLimpia() {
    DescartarObjetosDatos();
    ReiniciarSesion();
    Display().CartelCerrar();
}

// EstablecerVentanaAcceso returns the window it replaces. That window is kept and put back in the
// destructor.
AccesoOperador::AccesoOperador() : previa_(EstablecerVentanaAcceso(this)) {}

AccesoOperador::~AccesoOperador() {
    EstablecerVentanaAcceso(previa_);
    // Any queued Conectar or Cancelar that was never consumed fails the test.
    EXPECT_TRUE(guion_.empty()) << guion_.size() << " scripted access window(s) never shown";
}

AccesoOperador& AccesoOperador::Conectar(std::string base, std::string servidor, std::string usuario,
                                         std::string clave) {
    guion_.push_back({true, std::move(base), std::move(servidor), std::move(usuario), std::move(clave)});
    return *this;
}

AccesoOperador& AccesoOperador::Cancelar() {
    guion_.push_back({false, {}, {}, {}, {}});
    return *this;
}

// Records what the caller filled in before answering. A cancel step leaves the other fields as
// they were. An accept step overwrites them, sets Plataforma to 0, and copies the user and
// password into the session globals.
void AccesoOperador::Mostrar(DatosAcceso& d) {
    recibidos.push_back(d);
    if (guion_.empty()) {
        ADD_FAILURE() << "unexpected access window";
        d.Aceptar = false;
        return;
    }
    Paso p = guion_.front();
    guion_.pop_front();
    d.Aceptar = p.aceptar;
    if (!p.aceptar) return;
    d.BaseDatos = p.base;
    d.Servidor = p.servidor;
    d.Usuario = p.usuario;
    d.Clave = p.clave;
    d.Plataforma = 0;
    gUsuarioActual = p.usuario;
    gClaveUsuario = p.clave;
}

}  // namespace ixo::test
