#pragma once
// clsDefiniciones of the maker's helper library: what its search facility needs to know: the
// connection to search through, whether searching is enabled, and the search-definitions file
// ("consultas.vlm", fixed records written by the start-up). The start-up sets them; the path
// is read back to decide whether the file must be written.
#include <string>

namespace ixo {

class clsDefiniciones {
public:
    void EstablecerConexion(std::string cadena) { conexion_ = std::move(cadena); }
    const std::string& Conexion() const { return conexion_; }
    void EstablecerHabilitado(bool habilitado) { habilitado_ = habilitado; }
    bool Habilitado() const { return habilitado_; }
    void EstablecerArchivoDefiniciones(std::string ruta) { archivo_ = std::move(ruta); }
    const std::string& ArchivoDefiniciones() const { return archivo_; }

private:
    std::string conexion_;
    bool habilitado_ = false;
    std::string archivo_;
};

// The shared instance of the run, created on first use.
clsDefiniciones& Definiciones();

}  // namespace ixo
