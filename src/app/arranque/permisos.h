#pragma once
// The menu task the user runs this program under, and the access row of the run.
#include <string>

namespace ixo {

// The lookup of the user's tasks whose menu entry runs `formulario` (quotes in the user name and
// the form name are doubled, so neither can end its literal early).
std::string SentenciaPermisos(const std::string& usuario, const std::string& formulario);

// Form name = `formulario`, or the executable's name when empty; an empty gUsuarioActual becomes
// DB().gUsuario. Finds the task name and, unless the executable is "ZI000RO", writes the
// Control_Acceso row. Every step is attempted; nothing is shown by this procedure itself.
void PermisosMenu(const std::string& formulario);

// The task name PermisosMenu determined last (for the start-up's callers and tests).
const std::string& TareaActual();

}  // namespace ixo
