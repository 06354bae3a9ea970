// SQL literal formatting, the column type classifiers and the object-name helpers.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "common/errores.h"
#include "common/texto.h"
#include "data/db_dll.h"

namespace ixo {

namespace {

// Type codes are compared as text, so 7 and "7" are the same code.
bool EnGrupo(const Variant& codigo, std::initializer_list<const char*> grupo) {
    const std::string t = codigo.Texto();
    return std::any_of(grupo.begin(), grupo.end(), [&](const char* g) { return t == g; });
}

}  // namespace

Variant DB_Dll::SQLValue(const Variant& Valor, const std::string& Tipo) const {
    Variant v = Valor;
    std::string abre, cierra;
    if (Tipo == "@") {
        if (v.EsNull()) v = 0;
        // A number becomes the currency amount as it is: through its text it could come out
        // in exponent form ("1e-05"), which reads as another number. Only a text is read as
        // an amount typed by the operator.
        Moneda importe;
        if (v.EsNumero()) {
            const double d = v.Doble();
            if (!(std::fabs(d) < 922337203685477.0))
                throw ErrorEjecucion(6, "Desbordamiento", "DB_Dll.SQLValue");
            importe = v.Moneda();
        } else {
            importe = mGenerales.TextoAImporte(v.Texto());
        }
        v = mGenerales.Reemplazar(Variant(importe).Texto(), ",", ".");
    } else if (Tipo == "'") {
        abre = cierra = "'";
    }
    std::string cuerpo;
    if (!v.EsNull()) {
        cuerpo = v.Texto();
        // A quote inside a text literal is doubled: the value stays one literal, whatever it holds.
        if (Tipo == "'") cuerpo = texto::Reemplazar(cuerpo, "'", "''");
    } else {
        cuerpo = "NULL";
        abre.clear();
        cierra.clear();
    }
    return abre + cuerpo + cierra;
}

Variant DB_Dll::SQLValue2(const Variant& Valor, const std::string& Tipo) const { return SQLValue(Valor, Tipo); }

bool DB_Dll::adodate(const Variant& Qtype) { return EnGrupo(Qtype, {"7", "133", "134", "135", "137", "64"}); }

bool DB_Dll::ADOText(const Variant& Qtype) { return EnGrupo(Qtype, {"8", "129", "130", "200", "201", "202", "203"}); }

bool DB_Dll::ADONumeric(const Variant& Qtype) {
    return EnGrupo(Qtype, {"2", "3", "4", "5", "14", "16", "17", "18", "19", "20", "21", "131"});
}

bool DB_Dll::ADOCurrency(const Variant& Qtype) { return EnGrupo(Qtype, {"6"}); }

bool DB_Dll::ADOBoolean(const Variant& Qtype) { return EnGrupo(Qtype, {"11"}); }

std::string DB_Dll::ADOComilla(const Variant& Qtype) { return adodate(Qtype) || ADOText(Qtype) ? "'" : ""; }

std::string DB_Dll::stSTF(std::string& rsName, bool rnPart) {
    const auto puntos = std::count(rsName.begin(), rsName.end(), '.');
    if (puntos == 0) return rsName;
    if (puntos == 1) {
        std::size_t p = rsName.find('.');
        return rnPart ? rsName.substr(p + 1) : rsName.substr(0, p);
    }
    return StripOwner(rsName);
}

std::string DB_Dll::StripOwner(std::string& rsTblName) {
    std::size_t p = rsTblName.find('.');
    if (p != std::string::npos) rsTblName = rsTblName.substr(p + 1);
    return rsTblName;
}

std::string DB_Dll::AddBrackets(const std::string& rObjName) {
    if (rObjName.find(' ') != std::string::npos && !rObjName.starts_with("[")) return "[" + rObjName + "]";
    return rObjName;
}

std::string DB_Dll::StripBrackets(const std::string& rsObjName) {
    if (!rsObjName.starts_with("[")) return rsObjName;
    std::size_t largo = texto::Largo(rsObjName);
    return largo < 2 ? std::string() : texto::Medio(rsObjName, 2, largo - 2);
}

std::string DB_Dll::StripConnect(const std::string& rsTblName) {
    std::size_t p = texto::InStr(rsTblName, "->");
    if (p == 0) return rsTblName;
    // The text before the arrow without the character just before it (the blank of "T ->C").
    return texto::Izquierda(rsTblName, p >= 2 ? p - 2 : 0);
}

std::string DB_Dll::StripFileName(const std::string& rsFileName) {
    // Windows paths use "\", this platform's own use "/".
    std::size_t p = rsFileName.find_last_of("\\/");
    return p == std::string::npos ? std::string() : rsFileName.substr(0, p);
}

}  // namespace ixo
