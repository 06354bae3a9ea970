#pragma once
// The window's batch actions on AFIP's "Mis Comprobantes" exports: the result of verifying the
// vouchers received (green, amber, red, totals per result) and of reconciling the vouchers issued
// (three lists with totals, recording the missing ones). The rules live in app/lotes; these
// dialogs only show the results, export them as CSV and forward the operator's requests.
#include <QDialog>
#include <functional>

#include "app/lotes/conciliacion.h"
#include "app/lotes/constatacion_lote.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace ixo::ui {

class DlgConstatacionLote : public QDialog {
    Q_OBJECT
public:
    DlgConstatacionLote(const lotes::ResultadoConstatacion& r, QWidget* parent = nullptr);
    QTreeWidget* Lista() const { return lista_; }
    QLabel* Totales() const { return totales_; }
    // Writes the CSV; false after telling the operator why it could not.
    bool Exportar(const QString& archivo);

private:
    lotes::ResultadoConstatacion r_;
    QTreeWidget* lista_ = nullptr;
    QLabel* totales_ = nullptr;
};

class DlgConciliacion : public QDialog {
    Q_OBJECT
public:
    // `conciliar` runs the comparison again (after recording).
    DlgConciliacion(lotes::ResultadoConciliacion r, std::function<lotes::ResultadoConciliacion()> conciliar,
                    QWidget* parent = nullptr);
    QTabWidget* Pestanas() const { return pestanas_; }
    QTreeWidget* Lista(lotes::ListaConciliacion l) const;
    QLabel* Totales() const { return totales_; }
    QPushButton* BotonGrabar() const { return grabar_; }
    bool Exportar(const QString& archivo);
    // Records every voucher of the "only at AFIP" list that can be recorded, then compares again.
    void GrabarFaltantes();

private:
    void Mostrar();

    lotes::ResultadoConciliacion r_;
    std::function<lotes::ResultadoConciliacion()> conciliar_;
    QTabWidget* pestanas_ = nullptr;
    QTreeWidget* listas_[3] = {};
    QLabel* totales_ = nullptr;
    QPushButton* grabar_ = nullptr;
};

}  // namespace ixo::ui
