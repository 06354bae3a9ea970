/*
 * Maps the suite's voucher type and letter to AFIP's voucher numbers and back. Two lookups serve
 * the range query and one serves the verification. Text inputs are upper-cased first, so letter
 * case never matters.
 */
#include "afip/tablas.h"

#include "common/texto.h"

namespace ixo::afip {

// A base of FC 1, ND 2 or NC 3 plus an offset for the letter: A 0, B 5, C 10, M 50. For example,
// "nd" with "b" gives 2 + 5 = 7. An unknown type or letter gives 0.
int CpteAfip(const std::string& tc, const std::string& letra) {
    const std::string t = texto::Mayusculas(tc);
    const std::string l = texto::Mayusculas(letra);
    int base;
    if (t == "FC") base = 1;
    else if (t == "ND") base = 2;
    else if (t == "NC") base = 3;
    else return 0;
    if (l == "A") return base;
    if (l == "B") return base + 5;
    if (l == "C") return base + 10;
    if (l == "M") return base + 50;
    return 0;
}

// This reverses CpteAfip for all twelve FC/ND/NC codes and adds the ticket codes 81 to 83. Any
// other number gives "".
std::string AfipCpte(int codigo) {
    switch (codigo) {
        case 1: case 6: case 11: case 51: return "FC";
        case 2: case 7: case 12: case 52: return "ND";
        case 3: case 8: case 13: case 53: return "NC";
        case 81: case 82: return "TKFC";
        case 83: return "TK";
        default: return "";
    }
}

std::int16_t CodigoTipoComprobante(const std::string& tc, const std::string& letra, bool MiPyME) {
    struct Fila {
        const char* clave;
        std::int16_t codigo, mipyme;
    };
    static constexpr Fila kTabla[] = {
        {"FCA", 1, 201},  {"NDA", 2, 202},  {"NCA", 3, 203},  {"FCB", 6, 206},  {"NDB", 7, 207},
        {"NCB", 8, 208},  {"FCC", 11, 211}, {"NDC", 12, 212}, {"NCC", 13, 213}, {"FCM", 51, 51},
        {"NDM", 52, 52},  {"NCM", 53, 53},  {"FCE", 19, 19},  {"NDE", 20, 20},  {"NCE", 21, 21},
    };
    // Only the type is trimmed. " nc" with "b" gives the key "NCB", which returns 8, or 208 with
    // MiPyME. The rows for M and E carry the same code in both columns.
    const std::string clave = texto::Mayusculas(texto::Recortar(tc) + letra);
    for (const Fila& f : kTabla)
        if (clave == f.clave) return MiPyME ? f.mipyme : f.codigo;
    return 0;
}

}  // namespace ixo::afip
