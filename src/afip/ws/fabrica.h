#pragma once
// Creation of the components by name, as the module's accessors (ObtenerWSAA, ObtenerWSFEv1,
// ObtenerWSCDC) need it: nothing comes back when a component cannot be created, and no error
// is raised. Tests can replace the creator of a name to play a component that is missing.
#include <functional>
#include <memory>
#include <string_view>

#include "afip/ws/componente.h"
#include "afip/ws/wsaa.h"
#include "afip/ws/wscdc.h"
#include "afip/ws/wsfev1.h"

namespace ixo::afip::ws {

// "WSAA", "WSFEv1" or "WSCDC" (any letter case). nullptr for another name or when creation fails.
std::shared_ptr<Componente> CrearComponente(std::string_view nombre);
std::shared_ptr<WSAA> CrearWSAA();
std::shared_ptr<WSFEv1> CrearWSFEv1();
std::shared_ptr<WSCDC> CrearWSCDC();

// Replaces how a name is created; an empty function brings back the built-in one. A creator
// that returns nullptr plays a component that is not installed.
using Creador = std::function<std::shared_ptr<Componente>()>;
void EstablecerCreador(std::string_view nombre, Creador creador);

}  // namespace ixo::afip::ws
