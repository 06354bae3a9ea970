#pragma once
// Scripted stand-ins for the access window and the reconnection window. Each installs itself
// for the test's lifetime, records what the data-access class did with it, and answers from
// the test's script.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/dialogo_archivo.h"
#include "data/ventanas_datos.h"
#include "dialogos_guionados.h"

namespace ixo::test {

class AccesoGuionado : public VentanaAcceso {
public:
    AccesoGuionado() : previa_(EstablecerVentanaAcceso(this)) {}
    ~AccesoGuionado() override {
        EstablecerVentanaAcceso(previa_);
        EXPECT_TRUE(guion_.empty()) << guion_.size() << " scripted access window(s) never shown";
    }
    // The operator types these entries and presses Aceptar.
    AccesoGuionado& Aceptar(std::string base, std::string servidor, int plataforma = 0) {
        DatosAcceso d;
        d.BaseDatos = std::move(base);
        d.Servidor = std::move(servidor);
        d.Plataforma = plataforma;
        d.Aceptar = true;
        guion_.push_back(d);
        return *this;
    }
    AccesoGuionado& Cancelar() {
        guion_.push_back(DatosAcceso{});
        return *this;
    }

    void Mostrar(DatosAcceso& d) override {
        recibidos.push_back(d);
        if (guion_.empty()) {
            ADD_FAILURE() << "unexpected access window";
            d.Aceptar = false;
            return;
        }
        DatosAcceso r = guion_.front();
        guion_.pop_front();
        if (r.Aceptar) {
            d.BaseDatos = r.BaseDatos;
            d.Servidor = r.Servidor;
            d.Plataforma = r.Plataforma;
        }
        d.Aceptar = r.Aceptar;
    }
    void Ocultar() override { ++ocultada; }

    std::vector<DatosAcceso> recibidos;  // the window as it was filled, one per showing
    int ocultada = 0;

private:
    std::deque<DatosAcceso> guion_;
    VentanaAcceso* previa_;
};

class ReconexionGuionada : public VentanaReconexion {
public:
    ReconexionGuionada() : previa_(EstablecerVentanaReconexion(this)) {}
    ~ReconexionGuionada() override { EstablecerVentanaReconexion(previa_); }

    void Cargar() override { ++cargas; }
    void Mostrar() override { ++mostrada; }
    void Refrescar() override {}
    void Descargar() override { ++descargas; }
    void EstablecerMensaje(const std::string& t) override { mensaje = t; }
    void EstablecerProgreso(int v) override { progresos.push_back(v); }
    void HabilitarReintentar(bool h) override { reintentarHabilitado.push_back(h); }
    // No real pause; the operator acts here, between two attempts.
    void Esperar(int ms) override {
        esperas.push_back(ms);
        if (alEsperar) alEsperar(*this);
    }

    std::function<void(ReconexionGuionada&)> alEsperar;
    int cargas = 0, mostrada = 0, descargas = 0;
    std::string mensaje;
    std::vector<int> progresos;
    std::vector<bool> reintentarHabilitado;
    std::vector<int> esperas;

private:
    VentanaReconexion* previa_;
};

// The operator's choices in the open-file dialog; std::nullopt cancels.
class SelectorGuionado : public SelectorArchivos {
public:
    SelectorGuionado() : previo_(EstablecerSelectorArchivos(this)) {}
    ~SelectorGuionado() override {
        EstablecerSelectorArchivos(previo_);
        EXPECT_TRUE(respuestas.empty()) << respuestas.size() << " scripted file choice(s) never asked for";
    }
    std::optional<std::string> ElegirArchivoParaAbrir(const std::string& titulo, const std::vector<FiltroArchivo>& f,
                                                      const std::string&) override {
        titulos.push_back(titulo);
        filtros = f;
        if (respuestas.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return std::nullopt;
        }
        auto r = respuestas.front();
        respuestas.pop_front();
        return r;
    }
    std::deque<std::optional<std::string>> respuestas;
    std::vector<std::string> titulos;
    std::vector<FiltroArchivo> filtros;

private:
    SelectorArchivos* previo_;
};

// Scripted operator who also does something while a box is on screen (brings the database
// back, touches the database again ...).
class DialogosConAccion : public DialogosGuionados {
public:
    int MsgBox(const std::string& texto, int botones, const std::string& titulo) override {
        if (alMostrar) alMostrar(texto);
        return DialogosGuionados::MsgBox(texto, botones, titulo);
    }
    std::function<void(const std::string& texto)> alMostrar;
};

}  // namespace ixo::test
