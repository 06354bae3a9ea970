#include "json/comando_json.h"

#include <iostream>
#include <iterator>
#include <sstream>

#include "common/dialogos.h"
#include "common/errores.h"
#include "common/texto.h"
#include "json/cjsonscript.h"
#include "json/json.h"

namespace ixo::json {

namespace {

// Line breaks of the error text and boxes shown as the terminal expects them.
std::string SinCr(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r') {
            if (i + 1 < t.size() && t[i + 1] == '\n') continue;
            out += '\n';
        } else {
            out += t[i];
        }
    }
    return out;
}

// Boxes for a console run: printed, answered as nobody-there, input read from the given lines.
class DialogosDeComando : public DialogosConsola {
public:
    DialogosDeComando(std::ostream& errores, std::istream& lineas) : errores_(errores), lineas_(lineas) {}
    int MsgBox(const std::string& texto, int botones, const std::string& titulo) override {
        std::string t = SinCr(texto);
        while (!t.empty() && t.back() == '\n') t.pop_back();  // the reader's text ends with a break
        errores_ << '[' << titulo << "] " << t << std::endl;
        return RespuestaSinOperador(botones);
    }
    std::string InputBox(const std::string& pregunta, const std::string& titulo, const std::string&) override {
        errores_ << '[' << titulo << "] " << SinCr(pregunta) << std::endl;
        std::string linea;
        if (!std::getline(lineas_, linea)) return {};
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        return linea;
    }
    [[noreturn]] void TerminarPrograma(int codigo) override { throw ProgramaTerminado{codigo}; }

private:
    std::ostream& errores_;
    std::istream& lineas_;
};

class Instalar {
public:
    explicit Instalar(Dialogos* d) : previo_(EstablecerDialogos(d)) {}
    ~Instalar() { EstablecerDialogos(previo_); }
    Instalar(const Instalar&) = delete;
    Instalar& operator=(const Instalar&) = delete;

private:
    Dialogos* previo_;
};

int Uso(std::ostream& errores) {
    errores << "uso: json eval | json check   (el texto se lee de la entrada estándar)" << std::endl;
    return 2;
}

}  // namespace

int EjecutarComandoJson(const std::vector<std::string>& args, std::istream& entrada, std::ostream& salida,
                        std::ostream& errores) {
    if (args.size() != 1 || (args[0] != "eval" && args[0] != "check")) return Uso(errores);
    // A file saved as UTF-8 with a byte-order mark, or in Windows-1252, reads the same.
    std::string todo = texto::DecodificarArchivo(
        std::string((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>()));

    if (args[0] == "check") {
        LectorJson lector;
        lector.JsonRead(todo);
        salida << SinCr(lector.JsonErrors());
        return lector.JsonErrors().empty() ? 0 : 1;
    }

    // The script is the top-level value; what follows it, from the next line on, answers the
    // input boxes.
    LectorJson lector;
    lector.JsonRead(todo);
    std::size_t fin = lector.FinDeLectura();
    std::string guion = todo.substr(0, fin);
    std::size_t salto = todo.find('\n', fin);
    std::istringstream lineas(salto == std::string::npos ? std::string() : todo.substr(salto + 1));

    DialogosDeComando cajas(errores, lineas);
    Instalar instalar(&cajas);
    cJSONScript script;
    try {
        std::string resultado = script.Eval(guion);
        if (!JsonErrors().empty()) return 1;
        salida << resultado << std::endl;
        return 0;
    } catch (const ErrorEjecucion& e) {
        errores << "Error " << e.Numero() << ": " << e.Datos().Descripcion << std::endl;
        return 1;
    } catch (const ProgramaTerminado& t) {
        return t.codigo;
    }
}

}  // namespace ixo::json
