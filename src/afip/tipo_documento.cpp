#include "afip/tipo_documento.h"

#include "common/generales.h"
#include "common/texto.h"
#include "data/db_dll.h"

namespace ixo::afip {
namespace {

std::string SinSeparadores(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c != '.' && c != ' ' && c != '_') r += c;
    return texto::Mayusculas(r);
}

}  // namespace

std::int16_t CodigoTipoDocumento(const std::string& Codigo) {
    const std::string codigo = texto::Recortar(Codigo);
    if (codigo == "1") return 80;
    if (codigo == "2") return 86;
    if (codigo == "3") return 96;
    if (codigo == "4") return 89;
    if (texto::Recortar(Generales().CampoATexto(Variant(Codigo))) == "80") return 80;

    struct Nombre {
        const char* descripcion;
        std::int16_t codigo;
    };
    static constexpr Nombre kNombres[] = {{"CUIT", 80}, {"CUIL", 86}, {"CDI", 87},      {"LE", 89},
                                          {"LC", 90},   {"CI EXTRANJERA", 91}, {"DNI", 96}, {"PASAPORTE", 94}};
    // The table keeps its codes right-aligned ("   5"): compared trimmed on both sides. The code
    // goes as it is: the lookup writes it as a literal, quotes doubled.
    const Variant descripcion = DB().DatosTabla("TA_TIPODOCUMENTO", codigo,
                                                "DESCRIPCION", "CODIGO", Variant("'"), "", true);
    const std::string buscada = SinSeparadores(descripcion.Texto());
    if (!buscada.empty())
        for (const Nombre& n : kNombres)
            if (buscada == SinSeparadores(n.descripcion)) return n.codigo;
    return 99;
}

}  // namespace ixo::afip
