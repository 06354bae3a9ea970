#pragma once
// The module's web-service component objects: created by name on first use and kept for the
// run, so each keeps its connection to AFIP open between calls. Nothing comes back, and nothing
// is raised, when a component cannot be created; the caller then gives the operator the
// matching "No se encuentra la biblioteca ..." text.
#include <memory>

#include "afip/ws/wsaa.h"
#include "afip/ws/wscdc.h"
#include "afip/ws/wsfev1.h"

namespace ixo::afip {

inline constexpr const char* kSinWSAA =
    "No se encuentra la biblioteca WSAA.DLL o la misma no esta registrada correctamente, verifiquelo y vuelva a "
    "intentarlo";
inline constexpr const char* kSinWSFEv1 =
    "No se encuentra la biblioteca WSFEv1.DLL o la misma no esta registrada correctamente, verifiquelo y vuelva a "
    "intentarlo";
inline constexpr const char* kSinWSCDC =
    "No se encuentra la biblioteca WSCDC.DLL o la misma no esta registrada correctamente, verifiquelo y vuelva a "
    "intentarlo";

// The kept "WSAA", "WSFEv1" and "WSCDC" objects; nullptr when creation fails (tried again next call).
std::shared_ptr<ws::WSAA> ObtenerWSAA();
std::shared_ptr<ws::WSFEv1> ObtenerWSFEv1();
std::shared_ptr<ws::WSCDC> ObtenerWSCDC();

// Drops the kept objects; the next use creates them anew (tests, a change of installation).
void DescartarComponentes();

}  // namespace ixo::afip
