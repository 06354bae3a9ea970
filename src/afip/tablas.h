#pragma once
// Translations between the suite's voucher types ("FC", "ND", "NC", "TK", "TKFC" with a
// letter) and AFIP's voucher-type numbers. Text comparisons ignore letter case.
#include <cstdint>
#include <string>

namespace ixo::afip {

// AFIP's type used by the range query: FC/ND/NC with A, B, C or M; 0 for anything else.
int CpteAfip(const std::string& tc, const std::string& letra);
// The suite's type for an AFIP number: "FC", "ND", "NC", "TKFC" (81, 82), "TK" (83), else "".
std::string AfipCpte(int codigo);
// AFIP's type used by the verification. The key is the trimmed type followed by the letter as
// given (a letter with a blank matches nothing); MiPyME picks the credit-invoice codes (201...).
std::int16_t CodigoTipoComprobante(const std::string& tc, const std::string& letra, bool MiPyME);

}  // namespace ixo::afip
