#pragma once
// Verification of the vouchers a company received, from a Mis Comprobantes "Recibidos" export:
// each voucher asked of AFIP's verification service with the company as receiver, its verdict
// (A approved, O observed, R rejected) with AFIP's observations, shown green, amber or red.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "afip/constatacion_lote.h"
#include "app/lotes/mis_comprobantes.h"

namespace ixo::lotes {

// What verifies one voucher. The batch runs through this seam so that the way vouchers reach
// AFIP (one after another now) can change without touching the batch's rules.
class Constatador {
public:
    virtual ~Constatador() = default;
    // Settings and ticket; false with the operator's message.
    virtual bool Abrir(std::string& Mensaje) = 0;
    // The company's clean CUIT, once open.
    virtual std::string CuitEmpresa() const = 0;
    virtual afip::RespuestaConstatacion Constatar(const afip::PedidoConstatacion& p) = 0;
};

// AFIP's verification service through the module's settings and "wscdc" ticket.
std::unique_ptr<Constatador> ConstatadorAfip();

enum class Color { Verde, Ambar, Rojo };

struct FilaConstatada {
    FilaMisComprobantes Fila;
    std::string Modo;            // CAE, CAEA or CAI sent to AFIP
    bool Constatada = false;     // AFIP gave a verdict
    std::string Resultado;       // "A", "O", "R"; "" when not verified
    std::string Observaciones;   // AFIP's observations, or why it could not be verified
    Color color = Color::Rojo;
};

struct TotalesConstatacion {
    int A = 0, O = 0, R = 0, SinConstatar = 0;
    Moneda ImporteA, ImporteO, ImporteR, ImporteSinConstatar;
};

struct ResultadoConstatacion {
    bool Abierta = false;        // false: nothing was asked (Mensaje says why)
    std::string Mensaje;
    std::vector<FilaConstatada> Filas;
    TotalesConstatacion Totales;
    bool Detenido = false;
    // Everything verified and nothing rejected.
    bool TodoBien() const { return Abierta && !Detenido && Totales.R == 0 && Totales.SinConstatar == 0; }
};

// Green for "A" without observations; amber for "A" with observations and for "O"; red for "R"
// and for a voucher AFIP gave no verdict on.
Color ColorDe(bool constatada, const std::string& resultado, const std::string& observaciones);
// The mode by the kind of authorisation code when the file says it, else CAE.
std::string ModoDe(const FilaMisComprobantes& f);

// Verifies every row in order. `progreso(hechos, total)` after each; `detener` is asked before
// each voucher (true stops the run, Detenido set).
ResultadoConstatacion ConstatarLote(const std::vector<FilaMisComprobantes>& filas, Constatador& c,
                                    const std::function<void(std::size_t, std::size_t)>& progreso = {},
                                    const std::function<bool()>& detener = {});

// The list's columns, the rows and the totals of each result, as CSV.
std::vector<std::string> TitulosConstatacion();
std::vector<std::vector<std::string>> FilasConstatacion(const ResultadoConstatacion& r, bool conTotales);
void EscribirCsvConstatacion(std::ostream& o, const ResultadoConstatacion& r);

}  // namespace ixo::lotes
