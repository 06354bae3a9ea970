#pragma once
// FrmConsultaIxo without a window system: the controls of the main window as plain data and
// its handlers. The Qt window binds real widgets to this object; the headless tool drives it
// directly. Every handler runs to completion on the calling thread. The handlers live by
// concern: rango.cpp (range query), detalle.cpp (voucher detail and input rules), panel.cpp
// (verification panel), grabacion.cpp (recording one voucher) with numeracion.cpp (entry
// numbers); this object's own file holds the load and the recording buttons.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/arranque/apariencia.h"
#include "app/consulta/comprobante.h"
#include "app/consulta/grabacion.h"
#include "common/entrada_datos.h"
#include "common/variant.h"
#include "app/consulta/servicio_afip.h"

namespace ixo::consulta {

// Fixed lists of the window's combo boxes.
const std::vector<std::string>& ListaTiposComprobante();      // cbotc, cboTc1
const std::vector<std::string>& ListaTiposCpteConsulta();     // cmbTiposCpteConsulta
const std::vector<std::string>& ListaTiposDocReceptor();      // cmbTipoDocReceptor

inline constexpr int kColumnas = 17;
// The titles of lvDatos's columns, in order.
const std::array<std::string, kColumnas>& TitulosColumnas();

// One row of lvDatos: the row text (column 0) and sub-items 1..16.
struct FilaLista {
    std::array<std::string, kColumnas> Celdas;
    bool Rojo = false;     // every cell painted pure red (colour 255)
    bool Negrita = false;  // every cell bold (the totals row)
    std::optional<Comprobante> Cpte;  // the voucher behind a voucher row, typed: what recording books
    const std::string& Texto() const { return Celdas[0]; }
    const std::string& SubItem(int k) const { return Celdas.at(static_cast<std::size_t>(k)); }
};

struct Combo {
    std::vector<std::string> Items;
    int ListIndex = -1;  // -1: nothing chosen
    std::string Text() const {
        return ListIndex >= 0 && ListIndex < static_cast<int>(Items.size()) ? Items[static_cast<std::size_t>(ListIndex)]
                                                                            : std::string();
    }
    void Llenar(const std::vector<std::string>& items, int indice) {
        Items = items;
        ListIndex = indice;
    }
};

// One box of the txtFields array.
struct CajaCampo {
    CajaTexto Caja;            // index, tag, text and key rule
    int MaxLength = 0;         // 0: no limit
    bool Visible = true;
    bool Modificado = false;   // edited since the last check
    bool FondoBlanco = true;   // background turned white on leaving the box
};

enum class ColorPanel { FondoBoton, VerdeClaro, RojoClaro };

// What the window shows, told as it changes so the screen can follow during long handlers.
class VistaConsulta {
public:
    virtual ~VistaConsulta() = default;
    virtual void ProcesoCambiado() {}      // lblproceso: repaint at once
    virtual void ListaVaciada() {}
    virtual void FilaAgregada(std::size_t) {}
    virtual void DetalleCambiado() {}      // detail labels or CmdAgregar
    virtual void CajaCambiada(int) {}      // the handler rewrote txtFields(index)
    virtual void PanelCambiado() {}        // verification panel, its answer or visibility
};

class FrmConsultaIxo {
public:
    FrmConsultaIxo();

    // ---- Controls -------------------------------------------------------------------------
    std::string Caption = "Consultar Facturas Electronicas";
    Combo cbotc, cboTc1, cmbTiposCpteConsulta, cmbTipoDocReceptor;
    std::array<CajaCampo, 15> txtFields;
    bool chkIncluir1 = false;
    // "Hasta el último autorizado" of range 1 and range 2: the query first fills the range's
    // last-number box with the last number AFIP authorised for its type and point of sale.
    std::array<bool, 2> chkHastaUltimo{};
    std::string lblproceso = "CARGANDO";
    std::vector<FilaLista> lvDatos;
    // Detail frame "Datos".
    std::string lbNumero, lbCAE, lbFecha, lbVencimiento, lbTotal, lbNeto, lbIVA, lbTributos, lbIdentificador,
        lblconcepto, lblmoneda, lblcliente, lblExento, lblTipoDoc, lbltipocpte;
    bool CmdAgregarEnabled = false;
    // Verification panel.
    bool FramConstCpteVisible = false;
    ColorPanel PicResponse = ColorPanel::FondoBoton;
    std::string lblResponse = "...";
    BarraEstado sbStatusBar = BarraEstadoNueva();

    void EstablecerVista(VistaConsulta* v) { vista_ = v; }

    // ---- Handlers -------------------------------------------------------------------------
    // The load's steps without a window system: start-up, status bar, "...", the fixed lists.
    // IniciarAplicacion can end the program (ProgramaTerminado passes through).
    void Form_Load();
    // Status bar and lists only (the start-up already ran).
    void PrepararControles();
    void Command1_Click();
    // Asks the running query, or "Agregar todas a base", to stop before its next voucher.
    void Detener() { detener_ = true; }
    bool Detenido() const { return detenido_; }
    void AgregarFila(const CpteConsultado& cpte, const std::string& tc, std::int32_t sucursal,
                     std::int32_t numeroActual, const std::string& letra);
    void lvDatos_ItemClick(std::size_t fila);
    void Inicializar();
    void ValidarCampo(int indice);
    bool Fallo() const { return falla_; }
    void txtFields_KeyDown(int indice, int tecla, int shift = 0);
    // Returns the character to keep (0 drops it).
    int txtFields_KeyPress(int indice, int caracter);
    void txtFields_Change(int indice, const std::string& texto);
    void txtFields_LostFocus(int indice);
    void txtFields_Validate(int indice);
    void cmdConstatar_Click();
    void lblcerrarconn_Click();
    void cmdConstatarComprobante_Click();
    ResultadoGrabacion CmdAgregar_Click();
    void cmdTodas_Click();
    // After cmdTodas_Click: each voucher key visited with its result.
    struct ResultadoFila {
        std::string Comprobante;
        ResultadoGrabacion Resultado;
    };
    const std::vector<ResultadoFila>& ResultadosTodas() const { return resultadosTodas_; }

    // The box whose tag is `campo` (ignoring case), or nullptr.
    CajaCampo* Campo(const std::string& campo);
    // The totals as the run added them (total, neto, iva, tributos, exento).
    std::array<Moneda, 5> Sumas() const { return {sTotal_, sNeto_, sIva_, sTributos_, sExento_}; }

    // Entry numbering used by the recording (tests stand in for a workstation racing this one).
    NumeradorAsientos NumeroAsiento;

private:
    struct Rango {
        std::string tc, letra;
        std::int32_t sucursal = 0;
        std::int16_t tipoAfip = 0;
        std::int32_t desde = 0;
        double hasta = 0;
        int cajaDesde = 1;
    };
    // One range of the query within the run; false when the run must stop.
    bool ConsultarRango(int fila, CorridaAfip& corrida);
    // "Hasta el último autorizado": writes AFIP's last number into the last-number box; false
    // when the run must stop (the failure already shown).
    bool LlenarHastaUltimo(int fila, const Rango& r);
    // A voucher AFIP does not hold: tells the operator and returns the answer (Reintentar,
    // Ignorar = the next voucher, Anular).
    int AvisarComprobanteAusente(const Rango& r, std::int32_t numero);
    ResultadoGrabacion Grabar();
    void Proceso(const std::string& t);
    void SincronizarPanel();

    VistaConsulta* vista_ = nullptr;
    bool falla_ = false;
    bool detener_ = false;
    bool detenido_ = false;
    Moneda sTotal_, sNeto_, sIva_, sTributos_, sExento_;
    std::vector<ResultadoFila> resultadosTodas_;
    std::optional<Comprobante> seleccion_;  // the voucher of the row in the detail frame
};

}  // namespace ixo::consulta
