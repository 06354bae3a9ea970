#pragma once
// FrmDisplayFacturacionElectronica: a log window for e-invoicing work with a banner telling
// whether the settings point at AFIP's test environment or at production.
#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ixo::ui {

class FrmDisplayFacturacionElectronica : public QWidget {
    Q_OBJECT
public:
    // `wsfeUrl` reads the "WSFE_URL" setting when the window loads; by default the company's
    // configuration (Cfg) does.
    explicit FrmDisplayFacturacionElectronica(std::function<std::string()> wsfeUrl = {}, QWidget* parent = nullptr);

    // Appends the message and a line break, repaints and scrolls to the last line.
    void agregaMensaje(const std::string& Mensaje);
    // The accumulated text, line breaks as CR LF.
    std::string Texto() const;

    bool EsAmbienteDePrueba() const { return prueba_; }

private:
    QLabel* Label3 = nullptr;
    QLabel* LblModo = nullptr;
    QPlainTextEdit* txtDisplay = nullptr;
    QPushButton* cmdCerrar = nullptr;
    bool prueba_ = false;
};

// True when "homo" occurs in the address past its first character (ignoring case).
bool UrlEsDePrueba(const std::string& url);

}  // namespace ixo::ui
