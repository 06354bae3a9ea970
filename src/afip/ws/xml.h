#pragma once
// XML helpers of the components (internal: includes pugixml). pugixml does not resolve
// namespaces, so elements are matched on (namespace URI, local name) resolved here, never on
// prefixes, which differ between AFIP's servers.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "afip/ws/componente.h"

namespace ixo::afip::ws::xml {

inline constexpr const char* kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kSoap12 = "http://www.w3.org/2003/05/soap-envelope";

// Text escaped for element content and attribute values.
std::string Escapar(std::string_view texto);

std::string_view NombreLocal(pugi::xml_node n);
// Namespace URI of an element, from the xmlns declarations in force at it.
std::string NamespaceDe(pugi::xml_node n);
// First child element with this local name (and namespace, when ns is not null).
pugi::xml_node Hijo(pugi::xml_node padre, std::string_view local, const char* ns = nullptr);
// Text content of an element (its text and CDATA children).
std::string Texto(pugi::xml_node n);
// True for an element marked xsi:nil="true".
bool EsNil(pugi::xml_node n);

// The element a path of names and indexes leads to, or an empty node. The first name is
// looked for among all elements, shallowest first (so "PtoVta" finds ResultGet/PtoVta before
// CbtesAsoc/CbteAsoc/PtoVta); each later name among the children of the element reached. An
// index after a name picks the n-th (0-based) element of that name; without one, the first.
pugi::xml_node BuscarRuta(pugi::xml_node raiz, const std::vector<PasoRuta>& ruta);

// A SOAP answer taken apart.
struct RespuestaSoap {
    std::shared_ptr<pugi::xml_document> doc;
    bool xmlValido = false;
    std::string errorXml;       // parser's description and byte offset when not valid
    bool esSobre = false;       // a SOAP envelope with a Body
    bool esFault = false;
    std::string faultcode;      // local part ("coe.alreadyAuthenticated")
    std::string faultstring;
    pugi::xml_node contenido;   // first element of the Body (the operation's response)
};
RespuestaSoap AnalizarSoap(const std::string& texto);

// A document serialised on a single line: no indentation, and line breaks inside texts written
// as character references, so "first line of a file" holds the whole document.
std::string EnUnaLinea(const pugi::xml_document& doc);

// AFIP's list of errors or events in a result ("Errors/Err", "Events/Evt", "Observaciones/Obs"):
// every (Code, Msg) pair of the container's children.
struct CodigoMensaje {
    std::string codigo;
    std::string mensaje;
};
std::vector<CodigoMensaje> ListaCodigos(pugi::xml_node contenedor);
// "602: No existen datos..." joined by "; ".
std::string UnirCodigos(const std::vector<CodigoMensaje>& lista);

}  // namespace ixo::afip::ws::xml
