/*
 * Checks SOAP 1.1 request envelopes against a WSDL loaded once into a pugixml document. Lookups
 * walk the whole document depth-first and keep the first match: global schema elements, named
 * complex types, an operation's soapAction and the service address path. ValidarSobre finds the
 * Body's single element among the global declarations and passes it to ValidarElemento. That
 * function checks namespace qualification and calls ValidarTipo, which calls ValidarElemento again
 * for each child, so the instance is checked top-down through nested sequences. Namespaces are
 * resolved by climbing through xmlns attributes, with no prefix table.
 */
#include "validador_wsdl.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace ixo::test {
namespace {

constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kWsdlSoap11 = "http://schemas.xmlsoap.org/wsdl/soap/";
constexpr const char* kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";

// Local and Prefijo split a name at its first colon: "fe:Token" gives "Token" and "fe"; a name
// with no colon is all local, with an empty prefix.
std::string Local(const std::string& s) {
    auto p = s.find(':');
    return p == std::string::npos ? s : s.substr(p + 1);
}

std::string Prefijo(const std::string& s) {
    auto p = s.find(':');
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

// Namespace bound to a prefix at a node ("" prefix = default namespace).
std::string NsDePrefijo(pugi::xml_node n, const std::string& prefijo) {
    const std::string attr = prefijo.empty() ? "xmlns" : "xmlns:" + prefijo;
    // Climbs through element ancestors until one declares the prefix and stops at the document
    // node, so an undeclared prefix yields an empty namespace.
    for (; n && n.type() == pugi::node_element; n = n.parent())
        if (auto a = n.attribute(attr.c_str())) return a.value();
    return {};
}

// The namespace of the element's own name, so an unprefixed name takes the default namespace.
std::string NsDe(pugi::xml_node n) { return NsDePrefijo(n, Prefijo(n.name())); }

bool EsXsd(pugi::xml_node n, const char* local) { return Local(n.name()) == local && NsDe(n) == kXsd; }

// Only element children are kept, so text, comments and whitespace do not affect the counts or the
// order.
std::vector<pugi::xml_node> Hijos(pugi::xml_node n) {
    std::vector<pugi::xml_node> r;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) r.push_back(c);
    return r;
}

// Visits descendants depth-first in pre-order, without n itself. It never stops early, so callers
// keep their first match with their own guard.
template <class F>
void Recorrer(pugi::xml_node n, F&& f) {
    for (pugi::xml_node c : Hijos(n)) {
        f(c);
        Recorrer(c, f);
    }
}

// Lexical check for the built-in types the descriptions use; any type name other than string, int,
// long, short and double is refused.
bool LexicoValido(const std::string& tipo, const std::string& v) {
    if (tipo == "string") return true;
    if (tipo == "int" || tipo == "long" || tipo == "short") {
        // An optional leading minus, then at least one character and digits only: "" and "-" fail,
        // and so do "+5" and " 5".
        std::size_t i = (!v.empty() && v[0] == '-') ? 1 : 0;
        if (i >= v.size()) return false;
        for (; i < v.size(); ++i)
            if (v[i] < '0' || v[i] > '9') return false;
        // strtoll saturates on overflow, so long accepts any digit string; short and int are
        // checked by range, so "32768" fails as short but passes as int.
        const long long x = std::strtoll(v.c_str(), nullptr, 10);
        if (tipo == "short") return x >= -32768 && x <= 32767;
        if (tipo == "int") return x >= -2147483648LL && x <= 2147483647LL;
        return true;
    }
    if (tipo == "double") {
        char* fin = nullptr;
        std::strtod(v.c_str(), &fin);
        // The whole string must parse and contain no comma: "1210.00" passes, while "1.210,00"
        // stops at the comma and fails; an empty value is refused explicitly.
        return !v.empty() && *fin == '\0' && v.find(',') == std::string::npos;
    }
    return false;
}

}  // namespace

ValidadorWsdl::ValidadorWsdl(const std::filesystem::path& wsdl) {
    // Throws when the file cannot be read or parsed, so a built validator always holds a
    // description.
    if (!doc_.load_file(wsdl.c_str())) throw std::runtime_error("no se puede leer " + wsdl.string());
}

pugi::xml_node ValidadorWsdl::ElementoGlobal(const std::string& nombre) const {
    pugi::xml_node r;
    Recorrer(doc_, [&](pugi::xml_node n) {
        // Only declarations whose parent is xsd:schema count as global, so a local element with
        // the same name is skipped; the first match in document order wins.
        if (!r && EsXsd(n, "element") && EsXsd(n.parent(), "schema") && n.attribute("name").value() == nombre) r = n;
    });
    return r;
}

pugi::xml_node ValidadorWsdl::TipoComplejo(const std::string& nombre) const {
    pugi::xml_node r;
    Recorrer(doc_, [&](pugi::xml_node n) {
        // Looked up by name across all schemas in the document, whatever their target namespace.
        if (!r && EsXsd(n, "complexType") && n.attribute("name").value() == nombre) r = n;
    });
    return r;
}

std::string ValidadorWsdl::SoapAction(const std::string& operacion) const {
    // r starts at a sentinel that stays when no operation matches. Once r has changed, later
    // matches are ignored, so the first operation found wins even when its soapAction is empty.
    std::string r = "\x01";
    Recorrer(doc_, [&](pugi::xml_node n) {
        // Only operation elements in the SOAP 1.1 binding namespace count; the operation's name is
        // read from the parent wsdl:operation.
        if (Local(n.name()) != "operation" || NsDe(n) != kWsdlSoap11) return;
        if (n.parent().attribute("name").value() == operacion && r == "\x01") r = n.attribute("soapAction").value();
    });
    return r;
}

std::string ValidadorWsdl::RutaDireccion() const {
    std::string r;
    Recorrer(doc_, [&](pugi::xml_node n) {
        if (r.empty() && Local(n.name()) == "address" && NsDe(n) == kWsdlSoap11) {
            std::string url = n.attribute("location").value();
            auto p = url.find('/', url.find("://") + 3);
            r = url.substr(p);
        }
    });
    return r;
}

std::string ValidadorWsdl::ValidarSobre(const std::string& sobre) const {
    pugi::xml_document d;
    if (!d.load_string(sobre.c_str())) return "el sobre no es XML";
    pugi::xml_node env = d.document_element();
    if (Local(env.name()) != "Envelope" || NsDe(env) != kSoap11) return "no es un sobre SOAP 1.1";
    pugi::xml_node body;
    for (pugi::xml_node c : Hijos(env))
        if (Local(c.name()) == "Body" && NsDe(c) == kSoap11) body = c;
    auto hijos = Hijos(body);
    if (hijos.size() != 1) return "el Body debe tener un único elemento";
    // The element is matched by local name only; its namespace is checked afterwards against the
    // declaring schema's targetNamespace.
    pugi::xml_node decl = ElementoGlobal(Local(hijos[0].name()));
    if (!decl) return "elemento desconocido en el Body: " + std::string(hijos[0].name());
    pugi::xml_node schema = decl.parent();
    return ValidarElemento(hijos[0], decl, schema.attribute("targetNamespace").value());
}

std::string ValidadorWsdl::ValidarElemento(pugi::xml_node inst, pugi::xml_node decl, const std::string& tns) const {
    // Every element at every depth must be in tns, the namespace of the schema that declared the
    // Body's element.
    if (NsDe(inst) != tns) return std::string(inst.name()) + " no está calificado en " + tns;
    pugi::xml_node enLinea;
    // An inline complexType under the declaration takes precedence over the type attribute.
    for (pugi::xml_node c : Hijos(decl))
        if (EsXsd(c, "complexType")) enLinea = c;
    return ValidarTipo(inst, decl.attribute("type").value(), enLinea, tns);
}

std::string ValidadorWsdl::ValidarTipo(pugi::xml_node inst, const std::string& tipo, pugi::xml_node enLinea,
                                       const std::string& tns) const {
    pugi::xml_node complejo = enLinea;
    if (!complejo) {
        // A built-in type is recognised when its prefix resolves to the XSD namespace on the
        // WSDL's root element alone; a prefix declared only deeper is not seen.
        if (NsDePrefijo(doc_.document_element(), Prefijo(tipo)) == kXsd) {
            // A simple-typed element may not have element children; its text is then checked
            // lexically.
            if (!Hijos(inst).empty()) return std::string(inst.name()) + " debe ser texto";
            return LexicoValido(Local(tipo), inst.text().get())
                       ? ""
                       : std::string(inst.name()) + "=\"" + inst.text().get() + "\" no es un " + Local(tipo);
        }
        complejo = TipoComplejo(Local(tipo));
        if (!complejo) return "tipo desconocido " + tipo;
    }
    // The particles: an extension's base first, then the type's own sequence.
    std::vector<pugi::xml_node> particulas;
    // Follows the extension chain. Each base's elements are inserted in front, so for C extending
    // B extending A the particles end up ordered A, B, C.
    std::vector<pugi::xml_node> pendientes{complejo};
    while (!pendientes.empty()) {
        pugi::xml_node t = pendientes.back();
        pendientes.pop_back();
        std::vector<pugi::xml_node> propias;
        pugi::xml_node base;
        // Every element whose parent is a sequence anywhere inside the type is collected in
        // document order, and the last extension seen sets the base.
        Recorrer(t, [&](pugi::xml_node n) {
            if (EsXsd(n, "extension")) base = TipoComplejo(Local(n.attribute("base").value()));
            if (EsXsd(n, "element") && EsXsd(n.parent(), "sequence")) propias.push_back(n);
        });
        particulas.insert(particulas.begin(), propias.begin(), propias.end());
        if (base) pendientes.push_back(base);
    }
    auto hijos = Hijos(inst);
    std::size_t i = 0;
    for (pugi::xml_node p : particulas) {
        const std::string nombre = p.attribute("name").value();
        // A missing minOccurs or maxOccurs means 1, and "unbounded" becomes 2^30.
        const int min = p.attribute("minOccurs") ? p.attribute("minOccurs").as_int() : 1;
        const std::string maxTxt = p.attribute("maxOccurs") ? p.attribute("maxOccurs").value() : "1";
        const int max = maxTxt == "unbounded" ? 1 << 30 : std::atoi(maxTxt.c_str());
        int n = 0;
        // Matching is greedy by local name: consecutive children with the particle's name are
        // consumed and then counted. If a schema listed CbteTipo first with minOccurs 1, an
        // instance starting with CbteNro would leave that count at 0 and give "falta CbteTipo".
        while (i < hijos.size() && Local(hijos[i].name()) == nombre) {
            if (auto e = ValidarElemento(hijos[i], p, tns); !e.empty()) return e;
            ++i;
            ++n;
        }
        if (n < min) return "falta " + nombre + " en " + inst.name();
        if (n > max) return nombre + " se repite en " + inst.name();
    }
    // Children that no particle consumed, whether unknown or out of order, are reported here.
    if (i < hijos.size()) return "elemento fuera de lugar " + std::string(hijos[i].name()) + " en " + inst.name();
    return {};
}

}  // namespace ixo::test
