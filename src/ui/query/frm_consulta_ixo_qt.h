#pragma once
// FrmConsultaIxo on Qt: the main window "Consultar Facturas Electronicas". Its widgets carry the
// control names of the window (object names) and are bound to the logic in
// app/consulta/frm_consulta_ixo.h, which holds every rule; this class only copies values
// between the widgets and that object and forwards events.
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <array>
#include <map>

#include "common/entrada_datos.h"
#include "app/consulta/frm_consulta_ixo.h"

class QCheckBox;
class QDialog;
class QComboBox;
class QFrame;
class QGroupBox;
class QPushButton;
class QTreeWidget;

namespace ixo::ui {

// A box of the txtFields array: keys and focus go to the window's handlers by index.
class CajaCampoQt : public QLineEdit {
    Q_OBJECT
public:
    CajaCampoQt(int indice, QWidget* parent);
    int Indice() const { return indice_; }
signals:
    void TeclaAbajo(int indice, int tecla, int shift, bool& consumida);
    void Tecleo(int indice, int caracter, int& resultado);
    void Salida(int indice);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    int indice_;
};

// A label that acts on a click (lblcerrarconn).
class EtiquetaClic : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void Clic();

protected:
    void mousePressEvent(QMouseEvent*) override { emit Clic(); }
};

class FrmConsultaIxo : public QMainWindow, private consulta::VistaConsulta, private FocoVentana {
    Q_OBJECT
public:
    explicit FrmConsultaIxo(QWidget* parent = nullptr);
    ~FrmConsultaIxo() override;

    // Form_Load: the start-up, the look, then the status bar and the lists (can end the program).
    void Cargar();
    // The status bar and lists only, for a session that is already open.
    void PrepararControles();

    consulta::FrmConsultaIxo& Logica() { return logica_; }
    QTreeWidget* lvDatos() const { return lvDatos_; }
    CajaCampoQt* txtFields(int i) const { return txtFields_.at(static_cast<std::size_t>(i)); }
    bool EnCurso() const { return enCurso_; }

    // "Constatar lote…" and "Conciliar emitidos…" on a chosen export: the result dialog, shown
    // (nullptr when the file could not be used; the operator was told why).
    QDialog* ConstatarLote(const QString& archivo);
    QDialog* ConciliarEmitidos(const QString& archivo);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // VistaConsulta
    void ProcesoCambiado() override;
    void ListaVaciada() override;
    void FilaAgregada(std::size_t n) override;
    void DetalleCambiado() override;
    void CajaCambiada(int indice) override;
    void PanelCambiado() override;
    // FocoVentana
    void MoverFoco(Movimiento m) override;

    void Construir();
    void HaciaLogica();   // widgets -> logic
    void DesdeLogica();   // logic -> widgets (boxes, combos, check)
    // Runs a handler with the widgets copied in before and out after; refused while one runs.
    template <class F>
    void Ejecutar(F&& f);

    void Command1_Click();
    void CmdAgregar_Click();
    void cmdTodas_Click();
    void cmdConstatarComprobante_Click();

    consulta::FrmConsultaIxo logica_;
    FocoVentana* focoPrevio_ = nullptr;
    bool enCurso_ = false;

    QComboBox *cbotc_ = nullptr, *cboTc1_ = nullptr, *cmbTiposCpteConsulta_ = nullptr, *cmbTipoDocReceptor_ = nullptr;
    std::array<CajaCampoQt*, 15> txtFields_{};
    QCheckBox* chkIncluir1_ = nullptr;
    std::array<QCheckBox*, 2> chkHastaUltimo_{};  // "Hasta el último autorizado" of each range
    QPushButton *Command1_ = nullptr, *cmdDetener_ = nullptr, *cmdConstatar_ = nullptr, *CmdAgregar_ = nullptr,
                *cmdTodas_ = nullptr, *cmdConstatarComprobante_ = nullptr, *cmdConstatarLote_ = nullptr,
                *cmdConciliar_ = nullptr;
    bool detenerLote_ = false;
    QLabel* lblproceso_ = nullptr;
    QTreeWidget* lvDatos_ = nullptr;
    std::map<std::string, QLabel*> etiquetas_;  // value labels of the detail frame by name
    QGroupBox* FramConstCpte_ = nullptr;
    QFrame* PicResponse_ = nullptr;
    QLabel* lblResponse_ = nullptr;
};

}  // namespace ixo::ui
