/*
 * Runs a JSON script: Eval parses the text, reports parser errors in a dialog and walks the
 * top-level list, copying texts and null as they stand and passing maps and lists to ExecCommand.
 * ExecCommand turns scalars into text, concatenates list items and hands maps to EjecutarMapa,
 * which runs each key as a command through Ejecutar in the map's order. Commands evaluate their
 * arguments by calling ExecCommand again, with profundidad_ bounding that recursion. set and get
 * share variables_, which keeps its values across calls on the same object.
 */
#include "json/cjsonscript.h"

#include "common/dialogos.h"
#include "common/errores.h"
#include "common/texto.h"
#include "json/json.h"

namespace ixo::json {

namespace {

constexpr const char* kOrigen = "cJSONScript.ExecCommand";

[[noreturn]] void NoCoinciden(const std::string& detalle) {
    throw ErrorEjecucion(nro_error::TipoNoCoincide, "No coinciden los tipos: " + detalle, kOrigen);
}

// Appends a part of a result, refusing to grow past kTextoMaximo.
void Acumular(std::string& out, const std::string& parte) {
    // Compared against the room left rather than the sum, so a huge part cannot wrap the addition;
    // a part exactly as long as the room still fits.
    if (parte.size() > cJSONScript::kTextoMaximo - out.size())
        throw ErrorEjecucion(14, "Espacio de cadenas insuficiente", kOrigen);
    out += parte;
}

// A static empty value lets Argumento return a reference for a missing key without pointing at a
// temporary.
const Valor& SinValor() {
    static const Valor vacio;
    return vacio;
}

// An argument of a command; a missing one reads as the empty value.
const Valor& Argumento(const Mapa& args, std::string_view clave) {
    const Valor* v = args.Buscar(clave);
    return v ? *v : SinValor();
}

const char* NombreTipo(const Valor& v) {
    switch (v.tipo()) {
        case Valor::Tipo::Vacio: return "vacío";
        case Valor::Tipo::Nulo: return "null";
        case Valor::Tipo::Booleano: return "booleano";
        case Valor::Tipo::Numero: return "número";
        case Valor::Tipo::Texto: return "texto";
        case Valor::Tipo::Mapa: return "mapa";
        case Valor::Tipo::Lista: return "lista";
    }
    return "";
}

// A scalar as text without evaluating it (names, types, cases, placeholder arguments).
std::string TextoCrudo(const Valor& v, const std::string& donde) {
    switch (v.tipo()) {
        case Valor::Tipo::Texto: return *v.SiTexto();
        case Valor::Tipo::Numero: return v.SiNumero()->Texto();
        case Valor::Tipo::Booleano: return *v.SiBooleano() ? "true" : "false";
        case Valor::Tipo::Vacio:
        case Valor::Tipo::Nulo: return {};
        // Maps and lists have no raw text, and NoCoinciden never returns, so this branch needs no
        // value.
        default: NoCoinciden(donde + " no puede ser " + NombreTipo(v));
    }
}

// Restores the depth however the call ends, a raised error included, so a later call on the
// same evaluator does not start too deep.
class Nivel {
public:
    explicit Nivel(int& profundidad) : p_(profundidad) { ++p_; }
    ~Nivel() { --p_; }
    Nivel(const Nivel&) = delete;
    Nivel& operator=(const Nivel&) = delete;

private:
    int& p_;
};

}  // namespace

std::string cJSONScript::Eval(std::string_view sJSON) {
    std::optional<Valor> leido = JsonRead(sJSON);
    std::string errores = JsonErrors();
    // A parse failure is shown to the operator and yields an empty result instead of raising.
    if (!errores.empty() || !leido) {
        dialogos().MsgBox(errores, vbExclamation, "Parser Error");
        return {};
    }
    std::string out;
    if (const Mapa* m = leido->SiMapa()) {
        // The items of a script are taken by number, and a map has none.
        if (m->Count() > 0) NoCoinciden("el guion es un mapa, no una lista");
        return out;
    }
    for (const Valor& item : *leido->SiLista()) {
        switch (item.tipo()) {
            case Valor::Tipo::Nulo: Acumular(out, "null"); break;
            case Valor::Tipo::Texto: Acumular(out, *item.SiTexto()); break;
            case Valor::Tipo::Mapa:
            case Valor::Tipo::Lista: Acumular(out, ExecCommand(item)); break;
            // Booleans and numbers are rejected only at the top level; inside ExecCommand they
            // become text.
            default: NoCoinciden(std::string("un elemento del guion no puede ser ") + NombreTipo(item));
        }
    }
    return out;
}

std::string cJSONScript::ExecCommand(const Valor& obj) {
    // Checked before the increment: a call entered at depth kNivelMaximo still runs, and any call
    // nested below it gets this message back as ordinary output, which is concatenated like any
    // other result.
    if (profundidad_ > kNivelMaximo) return "ERROR: Nesting level exceeded.";
    Nivel nivel(profundidad_);
    switch (obj.tipo()) {
        case Valor::Tipo::Nulo: return "null";
        case Valor::Tipo::Texto: return *obj.SiTexto();
        case Valor::Tipo::Booleano: return *obj.SiBooleano() ? "true" : "false";
        case Valor::Tipo::Numero: return obj.SiNumero()->Texto();  // always with a decimal point
        case Valor::Tipo::Vacio: return {};
        case Valor::Tipo::Lista: {
            std::string out;
            for (const Valor& item : *obj.SiLista()) Acumular(out, ExecCommand(item));
            return out;
        }
        case Valor::Tipo::Mapa: return EjecutarMapa(*obj.SiMapa());
    }
    return {};
}

std::string cJSONScript::EjecutarMapa(const Mapa& comandos) {
    std::string out;
    for (const auto& [clave, argumento] : comandos) {
        // Text and list arguments pass; with a list, args is null, so every command that needs a
        // map raises, and a placeholder comes out with empty parentheses.
        switch (argumento.tipo()) {
            case Valor::Tipo::Numero:
            case Valor::Tipo::Booleano:
            case Valor::Tipo::Nulo:
            case Valor::Tipo::Vacio:
                NoCoinciden("el valor del comando \"" + clave + "\" no puede ser " + NombreTipo(argumento));
            default: break;
        }
        Acumular(out, Ejecutar(clave, argumento));
    }
    return out;
}

std::string cJSONScript::Ejecutar(const std::string& clave, const Valor& argumento) {
    const std::string comando = texto::Minusculas(clave);
    const Mapa* args = argumento.SiMapa();
    auto exigirMapa = [&]() -> const Mapa& {
        if (!args) NoCoinciden("el comando \"" + clave + "\" necesita un mapa de argumentos");
        return *args;
    };
    // A missing argument evaluates to empty text, and an argument that is itself a command runs
    // each time evaluar asks for it.
    auto evaluar = [&](std::string_view nombre) { return ExecCommand(Argumento(exigirMapa(), nombre)); };

    if (comando == "alert") {
        std::string mensaje = evaluar("message");
        std::string titulo = evaluar("title");
        dialogos().MsgBox(mensaje, vbInformation, titulo);
        return {};
    }
    if (comando == "input") {
        std::string pregunta = evaluar("prompt");
        std::string titulo = evaluar("title");
        std::string porDefecto = evaluar("default");
        return dialogos().InputBox(pregunta, titulo, porDefecto);
    }
    if (comando == "set") {
        std::string nombre = TextoCrudo(Argumento(exigirMapa(), "name"), "el nombre de \"set\"");
        // Stores the evaluated text, so the value's commands run once here and not on each get.
        variables_[nombre] = evaluar("value");
        return {};
    }
    if (comando == "get") {
        std::string nombre = TextoCrudo(Argumento(exigirMapa(), "name"), "el nombre de \"get\"");
        auto it = variables_.find(nombre);
        std::string valor = it == variables_.end() ? ExecCommand(SinValor()) : ExecCommand(Valor(it->second));
        // An unknown name and a stored empty text both fall back to the evaluated default.
        return valor.empty() ? evaluar("default") : valor;
    }
    if (comando == "if") {
        std::string v1 = evaluar("value1");
        std::string v2 = evaluar("value2");
        std::string tipo = texto::Minusculas(TextoCrudo(Argumento(exigirMapa(), "type"), "el tipo de \"if\""));
        bool cierto = false;
        // Both values are evaluated before the type is read. eq ignores case; the other
        // comparisons are byte-wise and case-sensitive, so "10" lt "9" holds. An unknown type
        // leaves cierto false and runs the "false" branch.
        if (tipo == "eq") cierto = texto::Minusculas(v1) == texto::Minusculas(v2);
        // Byte order of UTF-8 is character-code order.
        else if (tipo == "gt") cierto = v1 > v2;
        else if (tipo == "lt") cierto = v1 < v2;
        else if (tipo == "gte") cierto = v1 >= v2;
        else if (tipo == "lte") cierto = v1 <= v2;
        return evaluar(cierto ? "true" : "false");
    }
    if (comando == "switch") {
        // The default is evaluated even when a case matches, so its commands always run. Cases are
        // compared without case and the first match wins; only that item's return is evaluated.
        std::string out = evaluar("default");
        std::string caso = texto::Minusculas(evaluar("case"));
        const Valor& items = Argumento(exigirMapa(), "items");
        if (items.EsVacio()) return out;
        const Lista* lista = items.SiLista();
        if (!lista) NoCoinciden("los \"items\" de \"switch\" deben ser una lista");
        for (const Valor& item : *lista) {
            const Mapa* m = item.SiMapa();
            if (!m) NoCoinciden("cada item de \"switch\" debe ser un mapa");
            if (texto::Minusculas(TextoCrudo(Argumento(*m, "case"), "el caso de un item")) == caso)
                return ExecCommand(Argumento(*m, "return"));
        }
        return out;
    }
    if (comando == "return") {
        // The text is returned as written, without running it as a command.
        if (const std::string* t = argumento.SiTexto()) return *t;
        NoCoinciden("el valor de \"return\" debe ser un texto");
    }
    // Unknown command: a placeholder for a later stage, arguments as text, not evaluated.
    std::string out = "<%" + texto::Mayusculas(clave) + "(";
    if (const std::string* t = argumento.SiTexto()) {
        out += *t;
    } else if (args) {
        bool primero = true;
        for (const auto& [nombre, valor] : *args) {
            if (!primero) out += ',';
            primero = false;
            out += TextoCrudo(valor, "el argumento \"" + nombre + "\" de \"" + clave + "\"");
        }
    }
    return out + ")%>";
}

}  // namespace ixo::json
