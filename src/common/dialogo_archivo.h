#pragma once
// clsDialogoArchivo of the maker's helper library: the open-file dialog. The core only keeps
// the title, filter and chosen file; showing the dialog goes through SelectorArchivos, which
// the Qt layer implements. Until one is installed (headless runs, tests) every dialog is
// answered "cancelled".
#include <optional>
#include <string>
#include <vector>

namespace ixo {

// One entry of a filter: "Base de Datos de Microsoft Access |*.MDB" gives the description
// "Base de Datos de Microsoft Access " and the pattern "*.MDB".
struct FiltroArchivo {
    std::string Descripcion;
    std::vector<std::string> Patrones;  // "*.mdb", "*.*" ...; never empty
    friend bool operator==(const FiltroArchivo&, const FiltroArchivo&) = default;
};

// Splits the suite's filter text "description|patterns|description|patterns..." (patterns
// separated by ';'). A description without patterns gets "*.*"; empty entries are skipped.
std::vector<FiltroArchivo> LeerFiltro(const std::string& filtro);

// What the desktop must provide to show the dialog.
class SelectorArchivos {
public:
    virtual ~SelectorArchivos() = default;
    // Shows a modal open-file dialog; the chosen path, or std::nullopt when cancelled.
    // `inicial` is the file name set before showing (may be empty).
    virtual std::optional<std::string> ElegirArchivoParaAbrir(const std::string& titulo,
                                                              const std::vector<FiltroArchivo>& filtros,
                                                              const std::string& inicial) = 0;
};

// Installs s (not owned; nullptr goes back to "always cancelled"). Returns the previous one.
SelectorArchivos* EstablecerSelectorArchivos(SelectorArchivos* s);

class clsDialogoArchivo {
public:
    // Status after a cancelled dialog (the suite's cdlCancel).
    static constexpr int kCancelado = 32755;

    void EstablecerTitulo(std::string titulo) { titulo_ = std::move(titulo); }
    const std::string& Titulo() const { return titulo_; }
    void EstablecerFiltro(std::string filtro) { filtro_ = std::move(filtro); }
    const std::string& Filtro() const { return filtro_; }
    // The chosen file; set beforehand it is the name the dialog starts with.
    void EstablecerArchivo(std::string archivo) { archivo_ = std::move(archivo); }
    const std::string& Archivo() const { return archivo_; }

    // Shows the open-file dialog. Chosen: Archivo() is the file and Estado() 0; cancelled:
    // Archivo() is left as it was and Estado() is kCancelado. Returns whether a file was chosen.
    bool MostrarAbrir();
    // 0 after a choice, non-zero when the operator cancelled the last dialog.
    int Estado() const { return estado_; }

private:
    std::string titulo_;
    std::string filtro_;
    std::string archivo_;
    int estado_ = 0;
};

// The shared instance of the run, created on first use.
clsDialogoArchivo& DialogoArchivo();

}  // namespace ixo
