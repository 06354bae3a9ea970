/*
 * Helpers over pugixml that match elements by resolved namespace URI and local name rather than by
 * prefix, read text and nil markers, walk name and index paths, and take a SOAP 1.1 or 1.2 answer
 * apart. NombreLocal and NamespaceDe are the base that Hijo, BuscarRuta and AnalizarSoap build on.
 * AnalizarSoap parses into a shared document, requires an Envelope root in either SOAP namespace,
 * finds its Body in that same namespace, keeps the Body's first element and fills the fault fields
 * when that element is a Fault. The nodes it returns are handles into that document and are usable
 * only while the document is alive.
 */
#include "afip/ws/xml.h"

#include <deque>
#include <sstream>

namespace ixo::afip::ws::xml {

std::string Escapar(std::string_view t) {
    std::string r;
    r.reserve(t.size());
    // Each character is mapped on its own, so the output is never shorter than the input. A CR
    // becomes a character reference because a parser turns a raw CR in content or attribute values
    // into LF, so it would not survive a round trip. LF and tab pass through unchanged.
    for (char c : t) {
        switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            case '\'': r += "&apos;"; break;
            case '\r': r += "&#13;"; break;
            default: r += c;
        }
    }
    return r;
}

std::string_view NombreLocal(pugi::xml_node n) {
    std::string_view nombre = n.name();
    // Only the first colon splits, so "a:b:c" gives "b:c". A name without a prefix comes back
    // whole. The view points into the node's own name, which the document owns.
    const auto p = nombre.find(':');
    return p == std::string_view::npos ? nombre : nombre.substr(p + 1);
}

std::string NamespaceDe(pugi::xml_node n) {
    std::string_view nombre = n.name();
    const auto p = nombre.find(':');
    // An unprefixed element is looked up under the default declaration "xmlns"; "soap:Body" is
    // looked up under "xmlns:soap".
    const std::string atributo =
        p == std::string_view::npos ? std::string("xmlns") : "xmlns:" + std::string(nombre.substr(0, p));
    // The walk goes from the element up through its ancestors and stops at the document node, so
    // the nearest declaration wins, as XML scoping requires. An undeclared prefix and a missing
    // default namespace both give an empty string.
    for (pugi::xml_node a = n; a && a.type() == pugi::node_element; a = a.parent()) {
        if (pugi::xml_attribute at = a.attribute(atributo.c_str())) return at.value();
    }
    return {};
}

pugi::xml_node Hijo(pugi::xml_node padre, std::string_view local, const char* ns) {
    for (pugi::xml_node c = padre.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || NombreLocal(c) != local) continue;
        // With a null ns the namespace is not tested. With ns given, a same-named child in another
        // namespace is passed over and the later siblings are still searched. An empty padre has
        // no children, so chained calls such as Hijo(Hijo(a, "Code"), "Value") just give an empty
        // node.
        if (ns == nullptr || NamespaceDe(c) == ns) return c;
    }
    return {};
}

std::string Texto(pugi::xml_node n) {
    std::string r;
    // Only direct text and CDATA children are joined, in document order. Text inside nested
    // elements is not included. An empty node gives "".
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) r += c.value();
    return r;
}

bool EsNil(pugi::xml_node n) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        std::string_view nombre = a.name();
        const auto p = nombre.find(':');
        // Any prefix is accepted, not only xsi. The first prefixed attribute whose local name is
        // "nil" decides the result, and any value other than "true" or "1" gives false. An
        // unprefixed "nil" attribute is never considered.
        if (p != std::string_view::npos && nombre.substr(p + 1) == "nil") {
            std::string_view v = a.value();
            return v == "true" || v == "1";
        }
    }
    return false;
}

namespace {

pugi::xml_node EnesimoHijo(pugi::xml_node padre, std::string_view local, int indice) {
    int visto = 0;
    for (pugi::xml_node c = padre.first_child(); c; c = c.next_sibling()) {
        // visto counts only the children that match, and the post-increment compares before
        // counting. So indice 2 returns the third element named local, whatever other elements lie
        // between the matches.
        if (c.type() == pugi::node_element && NombreLocal(c) == local && visto++ == indice) return c;
    }
    return {};
}

}  // namespace

pugi::xml_node BuscarRuta(pugi::xml_node raiz, const std::vector<PasoRuta>& ruta) {
    // A path must start with a name. An empty root, an empty path or a leading index all give an
    // empty node.
    if (!raiz || ruta.empty() || ruta.front().EsIndice()) return {};
    std::size_t i = 0;
    const std::string& primero = ruta[i++].nombre;
    int indice = 0;
    // An index right after the first name selects among the matches in breadth-first order, so
    // [Err, 1] returns the second Err found. That second match may lie on a deeper level when only
    // one Err sits at the shallowest level.
    if (i < ruta.size() && ruta[i].EsIndice()) indice = ruta[i++].indice;
    if (indice < 0) return {};

    // Breadth first: the shallowest elements of that name, in document order.
    pugi::xml_node actual;
    int visto = 0;
    std::deque<pugi::xml_node> cola{raiz};
    while (!cola.empty() && !actual) {
        pugi::xml_node n = cola.front();
        cola.pop_front();
        // The children of raiz are the first candidates; raiz itself is never tested. Every
        // element that is not the chosen one is queued, including same-named ones below the index,
        // so its children are searched only after the whole current level.
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            if (NombreLocal(c) == primero && visto++ == indice) {
                actual = c;
                break;
            }
            cola.push_back(c);
        }
    }
    // Each later step descends exactly one level, among direct children only. For example,
    // [Resultado, Errors, Err, 1] takes the first Resultado anywhere, then its child Errors, then
    // that element's second Err child. A name that is not found, or an index past the count,
    // leaves actual empty and ends the loop.
    while (actual && i < ruta.size()) {
        if (ruta[i].EsIndice()) return {};  // two indexes in a row
        const std::string& nombre = ruta[i++].nombre;
        int n = 0;
        if (i < ruta.size() && ruta[i].EsIndice()) n = ruta[i++].indice;
        // A negative index cannot select anything, so it ends the walk with an empty node.
        if (n < 0) return {};
        actual = EnesimoHijo(actual, nombre, n);
    }
    return actual;
}

RespuestaSoap AnalizarSoap(const std::string& texto) {
    RespuestaSoap r;
    r.doc = std::make_shared<pugi::xml_document>();
    // The document is held through a shared_ptr, so the handle in contenido keeps pointing into a
    // live document after the result is copied or returned.
    const pugi::xml_parse_result pr = r.doc->load_buffer(texto.data(), texto.size(), pugi::parse_default);
    if (!pr) {
        // On a parse failure only errorXml is filled. xmlValido, esSobre and esFault stay false.
        r.errorXml = std::string(pr.description()) + " (posición " + std::to_string(pr.offset) + ")";
        return r;
    }
    r.xmlValido = true;
    pugi::xml_node sobre = r.doc->document_element();
    const std::string ns = NamespaceDe(sobre);
    // Well-formed XML that is not a SOAP envelope comes back with xmlValido true and esSobre
    // false.
    if (NombreLocal(sobre) != "Envelope" || (ns != kSoap11 && ns != kSoap12)) return r;
    pugi::xml_node cuerpo = Hijo(sobre, "Body", ns.c_str());
    if (!cuerpo) return r;
    r.esSobre = true;
    // contenido is the Body's first element child; whitespace text before it is skipped. An empty
    // Body still gives esSobre true, with an empty contenido.
    for (pugi::xml_node c = cuerpo.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
            r.contenido = c;
            break;
        }
    }
    // The element counts as a fault only when it is a Fault in the envelope's own namespace.
    if (r.contenido && NombreLocal(r.contenido) == "Fault" && NamespaceDe(r.contenido) == ns) {
        r.esFault = true;
        // SOAP 1.1 faults carry faultcode and faultstring. SOAP 1.2 faults carry Code/Value, with
        // an optional Subcode/Value that is preferred here when present, and Reason/Text. These
        // children are looked up without a namespace test, and a missing one reads as "".
        if (ns == kSoap11) {
            r.faultcode = Texto(Hijo(r.contenido, "faultcode"));
            r.faultstring = Texto(Hijo(r.contenido, "faultstring"));
        } else {
            pugi::xml_node code = Hijo(r.contenido, "Code");
            pugi::xml_node sub = Hijo(code, "Subcode");
            r.faultcode = Texto(Hijo(sub ? sub : code, "Value"));
            r.faultstring = Texto(Hijo(Hijo(r.contenido, "Reason"), "Text"));
        }
        // Only the part before the first colon is dropped: "ns1:coe.alreadyAuthenticated" becomes
        // "coe.alreadyAuthenticated", and "soap:Server" becomes "Server".
        const auto p = r.faultcode.find(':');
        if (p != std::string::npos) r.faultcode.erase(0, p + 1);
    }
    return r;
}

std::string EnUnaLinea(const pugi::xml_document& doc) {
    std::ostringstream os;
    // format_raw writes no indentation or line breaks of its own, so any LF or CR left in the
    // output comes from text or attribute content. Each one becomes a character reference, which a
    // parser reads back as the same character.
    doc.save(os, "", pugi::format_raw, pugi::encoding_utf8);
    std::string s = os.str();
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        if (c == '\n') r += "&#10;";
        else if (c == '\r') r += "&#13;";
        else r += c;
    }
    return r;
}

std::vector<CodigoMensaje> ListaCodigos(pugi::xml_node contenedor) {
    std::vector<CodigoMensaje> r;
    // Every element child becomes one pair, whatever its name (Err, Evt, Obs). A child with no
    // Code or no Msg gives "" for that part. An empty container gives an empty list.
    for (pugi::xml_node c = contenedor.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        r.push_back({Texto(Hijo(c, "Code")), Texto(Hijo(c, "Msg"))});
    }
    return r;
}

std::string UnirCodigos(const std::vector<CodigoMensaje>& lista) {
    std::string r;
    for (const auto& cm : lista) {
        if (!r.empty()) r += "; ";
        // An entry without a code contributes its message alone. For example, {("602","No
        // existen"), ("","Aviso")} gives "602: No existen; Aviso". An empty list gives "".
        r += cm.codigo.empty() ? cm.mensaje : cm.codigo + ": " + cm.mensaje;
    }
    return r;
}

}  // namespace ixo::afip::ws::xml
