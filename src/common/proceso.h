#pragma once
// The process as the program sees it: its command line, the folder and name of its executable,
// its version, the environment, and the folders where it keeps its files.
//
// Folders (documented in the README):
//   application folder  CONSULTAIXO_APPDIR, else the executable's folder
//   embedded data       CONSULTAIXO_DATA, else "<application folder>/datos"
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ixo::proceso {

// Called once by main(): remembers argv[0] and the arguments.
void Iniciar(int argc, char** argv);

// The parameter string: the arguments after the program name, joined by single blanks.
std::string LineaComandos();
void EstablecerLineaComandos(std::string linea);  // tests and the headless tool

std::filesystem::path CarpetaAplicacion();
std::filesystem::path CarpetaDatos();
// The executable's name without folder or extension, as the suite's App.EXEName.
std::string NombreEjecutable();
void EstablecerNombreEjecutable(std::string nombre);
// "major.minor.revision" of this build.
std::string Version();

std::optional<std::string> Entorno(const std::string& nombre);

// The folder ending in the platform's separator ("\" on Windows, "/" elsewhere).
std::string CarpetaConBarra(const std::string& carpeta);

// The local calendar time of `t`, safe from any thread on every system.
std::tm HoraLocal(std::time_t t);

}  // namespace ixo::proceso
