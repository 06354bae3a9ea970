#pragma once
// What the start-up tests share: a clean session around each test (session values, the shared
// data-access objects, the progress notice), a fixed computer and user name, an application
// folder of its own, and a scripted access window that acts like "Conectar" and "Cancelar".
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "carpeta_temporal.h"
#include "common/display.h"
#include "data/ventanas_datos.h"

namespace ixo::test {

// Sets an environment variable for the object's lifetime.
class VariableEntorno {
public:
    VariableEntorno(std::string nombre, const std::optional<std::string>& valor);
    ~VariableEntorno();
    VariableEntorno(const VariableEntorno&) = delete;
    VariableEntorno& operator=(const VariableEntorno&) = delete;

private:
    std::string nombre_;
    std::optional<std::string> anterior_;
};

// The progress notice's windows record what was done to them, in order ("titulo:...",
// "linea0:...", "mostrar", "ocultar").
class CartelesRegistrados {
public:
    CartelesRegistrados();
    ~CartelesRegistrados();
    std::vector<std::string> registro;
};

// A clean session: computer "PC07", user "juan", executable "ConsultaIxo", the application
// folder a fresh temporary one, no connection open, session values at their defaults.
class SesionLimpia {
public:
    SesionLimpia();
    ~SesionLimpia();
    const std::filesystem::path& CarpetaAplicacion() const { return app_.Ruta(); }

private:
    CarpetaTemporal app_;
    VariableEntorno appdir_, equipo_, usuario_, user_, logname_;
};

// The access window as the operator uses it: "Conectar" with what was typed (the typed user
// and password go to gUsuarioActual and gClaveUsuario, as the real button does) or "Cancelar".
// A showing the script did not expect fails the test and counts as cancelled.
class AccesoOperador : public VentanaAcceso {
public:
    AccesoOperador();
    ~AccesoOperador() override;
    AccesoOperador& Conectar(std::string base, std::string servidor, std::string usuario, std::string clave);
    AccesoOperador& Cancelar();
    void Mostrar(DatosAcceso& d) override;

    std::vector<DatosAcceso> recibidos;  // the window as each caller filled it

private:
    struct Paso {
        bool aceptar;
        std::string base, servidor, usuario, clave;
    };
    std::deque<Paso> guion_;
    VentanaAcceso* previa_;
};

}  // namespace ixo::test
