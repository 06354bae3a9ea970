#pragma once
// Checks a SOAP request against an AFIP service description (the WSDL files in wsdl/): the
// SOAP 1.1 binding's soapAction and address path, and the Body's element against the schema
// (names, namespace qualification, order and occurrences of the sequences, lexical form of
// int/long/short/double). An independent reading of the descriptions, to hold the clients to them.
#include <filesystem>
#include <string>

#include <pugixml.hpp>

namespace ixo::test {

class ValidadorWsdl {
public:
    explicit ValidadorWsdl(const std::filesystem::path& wsdl);

    // The SOAP 1.1 binding's soapAction of an operation (nullopt-like "\x01" when unknown).
    std::string SoapAction(const std::string& operacion) const;
    // Path of the SOAP 1.1 service address ("/wsfev1/service.asmx").
    std::string RutaDireccion() const;
    // "" when the envelope is SOAP 1.1 and its Body element is valid, else what is wrong.
    std::string ValidarSobre(const std::string& sobre) const;

private:
    std::string ValidarElemento(pugi::xml_node instancia, pugi::xml_node declaracion, const std::string& tns) const;
    std::string ValidarTipo(pugi::xml_node instancia, const std::string& tipo, pugi::xml_node tipoEnLinea,
                            const std::string& tns) const;
    pugi::xml_node TipoComplejo(const std::string& nombre) const;
    pugi::xml_node ElementoGlobal(const std::string& nombre) const;

    pugi::xml_document doc_;
};

}  // namespace ixo::test
