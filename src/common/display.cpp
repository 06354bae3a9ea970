/*
 * Drives a progress-notice window that is created on first use: Asegurar builds it from the
 * installed factory, or a headless VentanaCartelSinPantalla when there is no factory or the
 * factory yields null. CartelInicio and CartelCerrar ignore std::exception in each step;
 * CartelMostrar lets failures reach the caller.
 */
#include "common/display.h"

#include "common/dialogos.h"

namespace ixo {

namespace {
// A function-local static, so the factory exists before any EstablecerFabrica call, whatever order
// static initialisation runs in.
Dll_Display::Fabrica& FabricaActual() {
    static Dll_Display::Fabrica f;
    return f;
}

// Steps of the notice that must never stop the caller (showing, closing) ignore their own failure.
template <typename F>
void SinFallar(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}
}  // namespace

void Dll_Display::EstablecerFabrica(Fabrica f) { FabricaActual() = std::move(f); }

VentanaCartel& Dll_Display::Asegurar() {
    if (!ventana_) {
        if (FabricaActual()) ventana_ = FabricaActual()();
        if (!ventana_) ventana_ = std::make_unique<VentanaCartelSinPantalla>();
    }
    return *ventana_;
}

void Dll_Display::CartelInicio(const std::string& Titulo, bool PermiteCancelar) {
    VentanaCartel* v = nullptr;
    // If Asegurar throws, for example because the factory failed, v stays null and the notice is
    // quietly skipped.
    SinFallar([&] { v = &Asegurar(); });
    if (!v) return;
    SinFallar([&] { v->EstablecerTitulo(Titulo); });
    SinFallar([&] { v->MostrarCancelar(PermiteCancelar); });
    SinFallar([&] { v->Mostrar(); });
}

void Dll_Display::CartelMostrar(bool& Cancelado, const std::optional<Variant>& L1, const std::optional<Variant>& l2,
                                const std::optional<Variant>& l3) {
    VentanaCartel& v = Asegurar();
    if (L1) v.EstablecerLinea(0, L1->Texto());
    if (l2) v.EstablecerLinea(1, l2->Texto());
    if (l3) v.EstablecerLinea(2, l3->Texto());
    v.Repintar();
    // Only the caption kCaptionAbortado counts as a cancel request.
    Cancelado = v.CaptionCancelar() == VentanaCartel::kCaptionAbortado;
    dialogos().DoEvents();
}

void Dll_Display::CartelCerrar() {
    if (ventana_) SinFallar([&] { ventana_->Ocultar(); });
    // The window is released even when hiding it failed, so the next CartelInicio or CartelMostrar
    // makes a fresh one through Asegurar.
    ventana_.reset();
}

Dll_Display& Display() {
    static Dll_Display d;
    return d;
}

}  // namespace ixo
