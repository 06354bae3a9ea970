/*
 * Builds the e-invoicing log window: a title, a banner naming the environment, a read-only
 * monospace text box and a close button. The constructor lays these out, prepares and places the
 * window, and then sets the banner once from the address the wsfeUrl callback returns; the result
 * stays in prueba_ for EsAmbienteDePrueba. agregaMensaje appends lines while work runs, and Texto
 * hands the accumulated log back with CR LF breaks.
 */
#include "ui/common/frm_display_facturacion_electronica.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/generales.h"
#include "common/texto.h"
#ifdef IXO_CON_CONFIGURACION
#include "servicios/configuracion.h"
#endif

namespace ixo::ui {

// Trimming first means leading spaces do not shift the position where the match is found.
bool UrlEsDePrueba(const std::string& url) { return texto::InStr(texto::Recortar(url), "homo", true) > 1; }

FrmDisplayFacturacionElectronica::FrmDisplayFacturacionElectronica(std::function<std::string()> wsfeUrl, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("FrmDisplayFacturacionElectronica"));
    setWindowTitle(QStringLiteral("Facturación Electrónica"));
    resize(560, 380);

    Label3 = new QLabel(QStringLiteral("FACTURACION ELECTRONICA"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    QFont f = Label3->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    Label3->setFont(f);

    LblModo = new QLabel(QStringLiteral("AMBIENTE PRODUCCION"), this);
    LblModo->setObjectName(QStringLiteral("LblModo"));
    LblModo->setAlignment(Qt::AlignCenter);
    LblModo->setMinimumHeight(28);
    QFont fb = LblModo->font();
    fb.setBold(true);
    LblModo->setFont(fb);

    txtDisplay = new QPlainTextEdit(this);
    txtDisplay->setObjectName(QStringLiteral("txtDisplay"));
    txtDisplay->setReadOnly(true);
    txtDisplay->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));

    cmdCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
    cmdCerrar->setObjectName(QStringLiteral("cmdCerrar"));
    // Hiding rather than closing keeps the window and its log for later calls; processEvents first
    // lets pending events run before the window disappears.
    connect(cmdCerrar, &QPushButton::clicked, this, [this] {
        QCoreApplication::processEvents();
        hide();
    });

    auto* l = new QVBoxLayout(this);
    l->addWidget(Label3);
    l->addWidget(LblModo);
    // Stretch factor 1 gives the log box all extra height when the window grows.
    l->addWidget(txtDisplay, 1);
    l->addWidget(cmdCerrar, 0, Qt::AlignRight);

    // Load: the close button stays hidden, the box empty, the banner from the setting.
    Generales().PrepararVentana(this, 0);
    Generales().UbicarVentana(this);
    // The close button starts hidden and nothing in this class shows it again.
    cmdCerrar->setVisible(false);
    txtDisplay->clear();
#ifdef IXO_CON_CONFIGURACION
    // The configuration fallback exists only in builds with IXO_CON_CONFIGURACION; otherwise, with
    // no callback, an empty address is tested.
    if (!wsfeUrl) wsfeUrl = [] { return Cfg("WSFE_URL"); };
#endif
    // The address is read once, here, so the banner does not follow later changes to the setting.
    prueba_ = UrlEsDePrueba(wsfeUrl ? wsfeUrl() : std::string());
    // The suite's colour values are BGR: 255 is red, 16711680 is blue.
    if (prueba_) {
        LblModo->setText(QStringLiteral("AMBIENTE DE PRUEBA"));
        LblModo->setStyleSheet(QStringLiteral("background-color: #FF0000; color: white;"));
    } else {
        LblModo->setText(QStringLiteral("AMBIENTE DE PRODUCCION"));
        LblModo->setStyleSheet(QStringLiteral("background-color: #0000FF; color: white;"));
    }
}

void FrmDisplayFacturacionElectronica::agregaMensaje(const std::string& Mensaje) {
    // Moving the cursor to the end first makes the text go after the last line even if the
    // operator clicked elsewhere in the box.
    txtDisplay->moveCursor(QTextCursor::End);
    txtDisplay->insertPlainText(QString::fromStdString(Mensaje) + QStringLiteral("\n"));
    // repaint paints at once instead of waiting for the event loop, which a caller busy with long
    // work may not return to.
    txtDisplay->repaint();
    repaint();
    // Scrolling after the insert lets the maximum include the new line.
    txtDisplay->verticalScrollBar()->setValue(txtDisplay->verticalScrollBar()->maximum());
}

std::string FrmDisplayFacturacionElectronica::Texto() const {
    // Qt's plain text separates lines with LF alone, so "a\nb" comes back as "a\r\nb".
    return texto::Reemplazar(txtDisplay->toPlainText().toStdString(), "\n", "\r\n");
}

}  // namespace ixo::ui
