#pragma once
// The main window's logic on a real SQLite company database: DB() open on it, a clean session,
// scripted operator dialogs, and an AFIP stand-in that answers from a table of vouchers (the
// end-to-end path through the simulator is exercised by the window's own tests).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "carpeta_temporal.h"
#include "dialogos_guionados.h"
#include "empresa_fixture.h"
#include "app/consulta/frm_consulta_ixo.h"
#include "app/consulta/servicio_afip.h"

namespace ixo::test {

// A voucher as AFIP answers it: point of sale, number, AFIP type, CAE, total, net, VAT, document.
consulta::CpteConsultado Cpte(int pv, int numero, int tipo, const std::string& cae, const std::string& total,
                              const std::string& neto, const std::string& iva, const std::string& doc = "30712345671");

class AfipDePrueba : public consulta::ServicioAfip {
public:
    AfipDePrueba();
    ~AfipDePrueba() override;

    void Agregar(int tipo, const consulta::CpteConsultado& c);
    std::map<std::tuple<int, int, int>, consulta::CpteConsultado> cptes;  // (tipo, pv, numero)
    std::map<int, std::string> fallas;                                     // numero -> AFIP's message
    std::vector<std::tuple<int, int, int>> pedidos;
    std::function<void(int numero)> alConsultar;

    struct Constatacion {
        std::string cuit, tc, letra, fecha, importe, cae, tipoDoc, doc;
        std::int32_t pv = 0, numero = 0;
    };
    std::vector<Constatacion> constataciones;
    bool respuestaConstatar = true;
    std::string mensajeConstatar;

    std::optional<consulta::CpteConsultado> ConsultarComprobanteElectronico(std::int16_t TipoCpte, std::int32_t PtoVta,
                                                                            std::int32_t Numero, std::string&,
                                                                            bool& HayError,
                                                                            std::string& MensajeError) override;
    // The highest number held for the type and point of sale (0 when none).
    std::optional<std::int64_t> UltimoAutorizado(std::int16_t TipoCpte, std::int32_t PtoVta, bool& HayError,
                                                 std::string& MensajeError) override;
    bool ConstatarComprobanteElectronico(std::string& CuitEmisor, std::int32_t PtoVta, std::string& TC,
                                         std::int32_t Numero, std::string& Letra, std::string& Fecha,
                                         std::string& Importe, std::string& Cae, std::string& TipoDocReceptor,
                                         std::string& NroDocReceptor, std::string& Mensaje) override;

private:
    consulta::ServicioAfip* previo_;
};

class BaseConsulta : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fills range 1 (type entry index in cbotc, point of sale, first, letter, last).
    void Rango1(int tipo, const std::string& sucursal, const std::string& desde, const std::string& letra,
                const std::string& hasta = "");
    // The row whose voucher key is `clave`, or nullptr.
    const consulta::FilaLista* Fila(const std::string& clave) const;

    DialogosGuionados dlg;
    std::optional<BaseEmpresa> base;
    CarpetaTemporal carpetas;
    std::optional<AfipDePrueba> afip;
    std::optional<consulta::FrmConsultaIxo> frm;

private:
    std::optional<std::string> guardadas_[3];
};

}  // namespace ixo::test
