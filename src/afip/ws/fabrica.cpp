/*
 * Builds components from a name that is trimmed and upper-cased first. A creator registered under
 * that name with EstablecerCreador is preferred; otherwise one of the three built-in classes is
 * constructed. Registrations sit in one process-wide map guarded by gMutex. The typed Crear*
 * helpers downcast, so they give nullptr for a failed creation or when a replacement creator
 * returns another type.
 */
#include "afip/ws/fabrica.h"

#include <map>
#include <mutex>
#include <string>

#include "common/texto.h"

namespace ixo::afip::ws {
namespace {

std::mutex gMutex;
std::map<std::string, Creador>& Creadores() {
    // Allocated and never freed, so the map survives static destruction and stays usable from
    // other static objects.
    static auto* m = new std::map<std::string, Creador>();
    return *m;
}

std::shared_ptr<Componente> Incorporado(const std::string& clave) {
    if (clave == "WSAA") return std::make_shared<WSAA>();
    if (clave == "WSFEV1") return std::make_shared<WSFEv1>();
    if (clave == "WSCDC") return std::make_shared<WSCDC>();
    return nullptr;
}

}  // namespace

void EstablecerCreador(std::string_view nombre, Creador creador) {
    std::lock_guard lock(gMutex);
    const std::string clave = texto::Mayusculas(texto::Recortar(nombre));
    if (creador) Creadores()[clave] = std::move(creador);
    else Creadores().erase(clave);
}

std::shared_ptr<Componente> CrearComponente(std::string_view nombre) {
    const std::string clave = texto::Mayusculas(texto::Recortar(nombre));
    Creador creador;
    {
        std::lock_guard lock(gMutex);
        auto it = Creadores().find(clave);
        // Copied out so the creator runs outside the lock and may itself call EstablecerCreador or
        // CrearComponente.
        if (it != Creadores().end()) creador = it->second;
    }
    try {
        return creador ? creador() : Incorporado(clave);
    } catch (...) {
        return nullptr;  // e.g. libcurl could not give a handle
    }
}

std::shared_ptr<WSAA> CrearWSAA() { return std::dynamic_pointer_cast<WSAA>(CrearComponente("WSAA")); }
std::shared_ptr<WSFEv1> CrearWSFEv1() { return std::dynamic_pointer_cast<WSFEv1>(CrearComponente("WSFEv1")); }
std::shared_ptr<WSCDC> CrearWSCDC() { return std::dynamic_pointer_cast<WSCDC>(CrearComponente("WSCDC")); }

}  // namespace ixo::afip::ws
