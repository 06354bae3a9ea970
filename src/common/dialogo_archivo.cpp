/*
 * Splits the suite's filter text and sends the open-file dialog to whichever SelectorArchivos is
 * installed, keeping the outcome in the shared clsDialogoArchivo.
 */
#include "common/dialogo_archivo.h"

#include "common/texto.h"

namespace ixo {

namespace {
SelectorArchivos* gSelector = nullptr;
}  // namespace

std::vector<FiltroArchivo> LeerFiltro(const std::string& filtro) {
    std::vector<FiltroArchivo> filtros;
    if (filtro.empty()) return filtros;
    std::vector<std::string> partes = texto::Dividir(filtro, "|");
    for (std::size_t i = 0; i < partes.size(); i += 2) {
        FiltroArchivo f;
        f.Descripcion = partes[i];
        if (i + 1 < partes.size()) {
            for (const std::string& p : texto::Dividir(partes[i + 1], ";")) {
                std::string patron = texto::Recortar(p);
                if (!patron.empty()) f.Patrones.push_back(patron);
            }
        }
        // An entry with a blank description and no patterns, such as one left by a trailing "|",
        // is dropped.
        if (texto::Recortar(f.Descripcion).empty() && f.Patrones.empty()) continue;
        if (f.Patrones.empty()) f.Patrones.push_back("*.*");
        filtros.push_back(std::move(f));
    }
    return filtros;
}

SelectorArchivos* EstablecerSelectorArchivos(SelectorArchivos* s) {
    SelectorArchivos* previo = gSelector;
    gSelector = s;
    return previo;
}

bool clsDialogoArchivo::MostrarAbrir() {
    std::optional<std::string> elegido;
    // With no selector, elegido stays empty and the branch below records a cancel; an empty path
    // from a selector counts as a cancel too.
    if (gSelector) elegido = gSelector->ElegirArchivoParaAbrir(titulo_, LeerFiltro(filtro_), archivo_);
    if (!elegido || elegido->empty()) {
        estado_ = kCancelado;
        return false;
    }
    archivo_ = std::move(*elegido);
    estado_ = 0;
    return true;
}

clsDialogoArchivo& DialogoArchivo() {
    static clsDialogoArchivo d;
    return d;
}

}  // namespace ixo
