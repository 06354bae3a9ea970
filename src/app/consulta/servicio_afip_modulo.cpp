// The AFIP module procedures behind the window's interface.
#include "app/consulta/servicio_afip.h"

#if IXO_MODULO_AFIP
#include "afip/componentes.h"
#include "afip/consulta.h"
#include "afip/constatacion.h"
#include "afip/ultimo_autorizado.h"
#include "afip/ws/llamadas.h"
#endif

namespace ixo::consulta {

namespace {

#if IXO_MODULO_AFIP
// Field-by-field copy of the module's answer into the interface type, including every VAT rate and
// every other tax, not only the first of each that the list shows.
CpteConsultado Copiar(const afip::ResCpteElectronicoConsulta& r) {
    CpteConsultado c;
    c.Cae = r.Cae;
    c.fecha = r.fecha;
    c.Moneda = r.Moneda;
    c.Cotizacion = r.Cotizacion;
    c.DocTipo = r.DocTipo;
    c.DocNro = r.DocNro;
    c.iva1_importe = r.iva1_importe;
    c.tributo1_importe = r.tributo1_importe;
    c.iva = r.iva;
    c.total = r.total;
    c.vencimiento = r.vencimiento;
    c.tributos = r.tributos;
    c.neto = r.neto;
    c.exento = r.exento;
    c.CpteDesde = r.CpteDesde;
    c.PtoVta = r.PtoVta;
    c.CpteTipo = r.CpteTipo;
    c.concepto = r.concepto;
    c.iva1_alic = r.iva1_alic;
    c.ImpTotConc = r.ImpTotConc;
    c.Resultado = r.Resultado;
    c.EmisionTipo = r.EmisionTipo;
    for (const auto& a : r.Alicuotas) c.Ivas.push_back({a.Id, a.BaseImp, a.Importe});
    for (const auto& t : r.Tributos) c.Tributos.push_back({t.Id, t.Desc, t.BaseImp, t.Alic, t.Importe});
    return c;
}

// The range run of the module: afip::CorridaConsulta does the shared work and the asking ahead,
// and this class adds the same "voucher absent" reading as Modulo.
class CorridaModulo : public CorridaAfip {
public:
    std::optional<CpteConsultado> Consultar(std::int16_t TipoCpte, std::int32_t PtoVta, std::int32_t Numero,
                                            std::int32_t Siguientes, bool& HayError,
                                            std::string& MensajeError) override {
        // Siguientes goes through unchanged, so the component may already ask for the numbers that
        // follow Numero.
        auto r = c_.Consultar(TipoCpte, PtoVta, Numero, Siguientes, HayError, MensajeError);
        if (!r) {
            // AFIP's "no data" (602) leaves its code in the component's traceback and no failure.
            auto fe = afip::ObtenerWSFEv1();
            // True only when the component exists, reported no exception and its traceback holds
            // "602". Any other empty answer, including no component at all, gives false, and the
            // range query then leaves without the Abort/Retry/Ignore prompt.
            ausente_ = fe && fe->Excepcion().empty() && fe->Traceback().find("602") != std::string::npos;
            return std::nullopt;
        }
        // The flag keeps its last value after a successful answer: it describes only the last
        // empty one.
        return Copiar(*r);
    }
    bool ComprobanteAusente() const override { return ausente_; }

private:
    afip::CorridaConsulta c_;
    // True until a query first comes back empty.
    bool ausente_ = true;
};
#endif

// The ServicioAfip that forwards to the AFIP module procedures. Without IXO_MODULO_AFIP every
// query and check fails with a message saying the build lacks the module, and AbrirCorrida,
// UltimoAutorizado and AvisoReintento keep the base class defaults.
class Modulo : public ServicioAfip {
public:
#if IXO_MODULO_AFIP
    // Each range query gets a fresh run, so nothing asked ahead survives from one query to the
    // next.
    std::unique_ptr<CorridaAfip> AbrirCorrida() override { return std::make_unique<CorridaModulo>(); }
#endif
    std::optional<CpteConsultado> ConsultarComprobanteElectronico(std::int16_t TipoCpte, std::int32_t PtoVta,
                                                                  std::int32_t Numero, std::string& UnidadNegocio,
                                                                  bool& HayError, std::string& MensajeError) override {
#if IXO_MODULO_AFIP
        auto r = afip::ConsultarComprobanteElectronico(TipoCpte, PtoVta, Numero, UnidadNegocio, HayError, MensajeError);
        if (!r) {
            // AFIP's "no data" (602) leaves its code in the component's traceback and no failure.
            auto fe = afip::ObtenerWSFEv1();
            // Same test as the run's: only a "602" with no exception counts as an absent voucher.
            ausente_ = fe && fe->Excepcion().empty() && fe->Traceback().find("602") != std::string::npos;
            return std::nullopt;
        }
        return Copiar(*r);
#else
        (void)TipoCpte, (void)PtoVta, (void)Numero, (void)UnidadNegocio;
        // Reported as a failure, so callers show the message instead of treating the voucher as
        // absent.
        HayError = true;
        MensajeError = "Esta compilación no incluye el módulo de servicios web de AFIP.";
        return std::nullopt;
#endif
    }
    bool ComprobanteAusente() const override { return ausente_; }
#if IXO_MODULO_AFIP
    std::optional<std::int64_t> UltimoAutorizado(std::int16_t TipoCpte, std::int32_t PtoVta, bool& HayError,
                                                 std::string& MensajeError) override {
        // Queried with an empty business unit, the same one the range run uses.
        return afip::UltimoComprobanteAutorizado(TipoCpte, PtoVta, "", HayError, MensajeError);
    }
    void AvisoReintento(std::function<void(const std::string&)> aviso) override {
        // An empty function clears the module's retry hook. Without this, the wrapper below would
        // still call an empty std::function.
        if (!aviso) {
            afip::ws::FijarAvisoReintento({});
            return;
        }
        // Turns the module's attempt and maximum counts into the progress text that the window
        // shows.
        afip::ws::FijarAvisoReintento(
            [aviso](int intento, int maximo) { aviso(afip::ws::TextoReintento(intento, maximo)); });
    }
#endif
    bool ConstatarComprobanteElectronico(std::string& CuitEmisor, std::int32_t PtoVta, std::string& TC,
                                         std::int32_t Numero, std::string& Letra, std::string& Fecha,
                                         std::string& Importe, std::string& Cae, std::string& TipoDocReceptor,
                                         std::string& NroDocReceptor, std::string& Mensaje) override {
#if IXO_MODULO_AFIP
        // Local copies, so nothing the module call does to them reaches the caller's values.
        std::int32_t pv = PtoVta, numero = Numero;
        return afip::ConstatarComprobanteElectronico(CuitEmisor, pv, TC, numero, Letra, Fecha, Importe, Cae,
                                                     TipoDocReceptor, NroDocReceptor, Mensaje);
#else
        (void)CuitEmisor, (void)PtoVta, (void)TC, (void)Numero, (void)Letra, (void)Fecha, (void)Importe, (void)Cae,
            (void)TipoDocReceptor, (void)NroDocReceptor;
        Mensaje = "Esta compilación no incluye el módulo de servicios web de AFIP.";
        return false;
#endif
    }

private:
    // Read through ComprobanteAusente; true until a query first comes back empty.
    bool ausente_ = true;
};

}  // namespace

ServicioAfip& ServicioAfipModulo() {
    // Built on first use and kept for the rest of the program, so Afip() always hands out the same
    // instance.
    static Modulo m;
    return m;
}

}  // namespace ixo::consulta
