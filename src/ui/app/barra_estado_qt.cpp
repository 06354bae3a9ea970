#include "ui/app/barra_estado_qt.h"

#include <QDate>
#include <QLabel>
#include <QStatusBar>
#include <algorithm>
#include <cmath>

#include "app/arranque/apariencia.h"

namespace ixo::ui {

namespace {
const char* kPropiedadPanel = "ixoPanel";

QString NombrePanel(const PanelEstado& p) {
    return QStringLiteral("sbPanel_") + (p.Key.empty() ? QStringLiteral("FECHA") : QString::fromStdString(p.Key));
}
}  // namespace

std::vector<QLabel*> PanelesDe(QStatusBar* sb) {
    const BarraEstado modelo = BarraEstadoNueva();
    std::vector<QLabel*> paneles;
    for (std::size_t i = 0; i < modelo.Panels.size(); ++i) {
        const QString nombre = NombrePanel(modelo.Panels[i]);
        auto* l = sb->findChild<QLabel*>(nombre, Qt::FindDirectChildrenOnly);
        if (!l) {
            l = new QLabel(sb);
            l->setObjectName(nombre);
            l->setProperty(kPropiedadPanel, static_cast<int>(i));
            l->setTextFormat(Qt::PlainText);
            l->setContentsMargins(6, 0, 6, 0);
            l->setFrameShape(QFrame::NoFrame);
            // A thin rule between panels; the message panel takes what is left.
            if (i + 1 < modelo.Panels.size()) l->setStyleSheet(QStringLiteral("border-right: 1px solid #C3C9D2;"));
            if (modelo.Panels[i].EsFecha) l->setAlignment(Qt::AlignCenter);
            sb->addWidget(l, i + 1 == modelo.Panels.size() ? 1 : 0);
        }
        paneles.push_back(l);
    }
    return paneles;
}

void ArmarBarraEstado(QStatusBar* sb, const std::string& Mensaje) {
    if (!sb) return;
    const std::vector<QLabel*> paneles = PanelesDe(sb);
    BarraEstado b = BarraEstadoNueva();
    b.Width = sb->width();
    for (std::size_t i = 0; i < paneles.size(); ++i) {
        b.Panels[i].Text = paneles[i]->text().toStdString();
        b.Panels[i].ToolTipText = paneles[i]->toolTip().toStdString();
    }
    ixo::ArmarBarraEstado(b, Mensaje);
    for (std::size_t i = 0; i < paneles.size(); ++i) {
        const PanelEstado& p = b.Panels[i];
        QLabel* l = paneles[i];
        // The date panel shows today's date by itself.
        l->setText(p.EsFecha ? QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))
                             : QString::fromStdString(p.Text));
        l->setToolTip(QString::fromStdString(p.ToolTipText));
        // The message panel stretches over what the others leave (its share, give or take the
        // size grip), so the bar never forces the window wider.
        if (p.Width > 0 && i + 1 < paneles.size()) {
            // A share too narrow for its text (the version on a small window) grows to fit it.
            l->setFixedWidth(std::max(static_cast<int>(std::lround(p.Width)), l->sizeHint().width()));
        }
    }
}

}  // namespace ixo::ui
