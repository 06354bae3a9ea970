#pragma once
// Dll_Display: the progress notice ("Procesando Datos") that long steps such as the start-up
// show. The core drives a notice window through VentanaCartel; the GUI installs a factory that
// makes the real (Qt) window, and without one a headless window keeps the same state unseen.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/variant.h"

namespace ixo {

// The notice window as the core sees it (window Lbf_CtrlDisplay).
class VentanaCartel {
public:
    static constexpr const char* kCaptionCancelar = "&Cancelar";
    static constexpr const char* kCaptionAbortado = "Abortado";

    virtual ~VentanaCartel() = default;
    virtual void EstablecerTitulo(const std::string& titulo) = 0;
    virtual void MostrarCancelar(bool visible) = 0;
    virtual void Mostrar() = 0;  // modeless
    virtual void Ocultar() = 0;
    virtual void EstablecerLinea(int indice, const std::string& texto) = 0;  // 0..2
    virtual std::string Linea(int indice) const = 0;
    // The cancel request lives in the button's caption.
    virtual std::string CaptionCancelar() const = 0;
    virtual void Repintar() = 0;
    virtual bool Visible() const = 0;
};

// A window with no pixels: same state and rules, for the headless tool and tests.
class VentanaCartelSinPantalla : public VentanaCartel {
public:
    void EstablecerTitulo(const std::string& t) override { titulo = t; }
    void MostrarCancelar(bool v) override { cancelarVisible = v; }
    void Mostrar() override { visible = true; }
    void Ocultar() override { visible = false; }
    void EstablecerLinea(int i, const std::string& t) override { lineas[i] = t; }
    std::string Linea(int i) const override { return lineas[i]; }
    std::string CaptionCancelar() const override { return caption; }
    void Repintar() override { ++repintados; }
    bool Visible() const override { return visible; }
    // What a click on the cancel button does.
    void PulsarCancelar() { caption = kCaptionAbortado; }

    std::string titulo = "Procesando Datos";
    std::string lineas[3];
    std::string caption = kCaptionCancelar;
    bool cancelarVisible = false;
    bool visible = false;
    int repintados = 0;
};

class Dll_Display {
public:
    using Fabrica = std::function<std::unique_ptr<VentanaCartel>()>;

    // Caption, cancel button only when allowed, shown modeless.
    void CartelInicio(const std::string& Titulo, bool PermiteCancelar = false);
    // Each given line replaces its text (Null shows empty); Cancelado tells whether the operator
    // pressed the cancel button; pending window events run once.
    void CartelMostrar(bool& Cancelado, const std::optional<Variant>& L1 = std::nullopt,
                       const std::optional<Variant>& l2 = std::nullopt, const std::optional<Variant>& l3 = std::nullopt);
    // Hides and releases the window; the next operation creates a fresh one.
    void CartelCerrar();

    // The window in use (created on first use); nullptr when released.
    VentanaCartel* Ventana() const { return ventana_.get(); }

    // The factory that makes notice windows (the GUI installs the Qt one).
    static void EstablecerFabrica(Fabrica f);

private:
    VentanaCartel& Asegurar();
    std::unique_ptr<VentanaCartel> ventana_;
};

// The shared notice of the run.
Dll_Display& Display();

}  // namespace ixo
