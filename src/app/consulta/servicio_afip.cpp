/*
 * Picks the AFIP service in force: a service installed through EstablecerServicioAfip, or else the
 * module's. The default run that ServicioAfip::AbrirCorrida returns sends each voucher to
 * ConsultarComprobanteElectronico on its own, with an empty business unit, and never asks for the
 * following numbers ahead.
 */
#include "app/consulta/servicio_afip.h"

namespace ixo::consulta {

namespace {
// Not owned; nullptr means Afip() falls back to ServicioAfipModulo().
ServicioAfip* instalado = nullptr;

class CorridaUnoPorUno : public CorridaAfip {
public:
    explicit CorridaUnoPorUno(ServicioAfip& s) : s_(s) {}
    std::optional<CpteConsultado> Consultar(std::int16_t TipoCpte, std::int32_t PtoVta, std::int32_t Numero,
                                            std::int32_t, bool& HayError, std::string& MensajeError) override {
        std::string unidad;
        return s_.ConsultarComprobanteElectronico(TipoCpte, PtoVta, Numero, unidad, HayError, MensajeError);
    }
    bool ComprobanteAusente() const override { return s_.ComprobanteAusente(); }

private:
    ServicioAfip& s_;
};
}  // namespace

std::unique_ptr<CorridaAfip> ServicioAfip::AbrirCorrida() { return std::make_unique<CorridaUnoPorUno>(*this); }

ServicioAfip& Afip() {
    if (instalado) return *instalado;
    return ServicioAfipModulo();
}

ServicioAfip* EstablecerServicioAfip(ServicioAfip* s) {
    ServicioAfip* previo = instalado;
    instalado = s;
    return previo;
}

}  // namespace ixo::consulta
