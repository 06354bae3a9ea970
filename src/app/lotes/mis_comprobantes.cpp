/*
 * Reads AFIP's Mis Comprobantes export in either layout into checked voucher rows and turns a row
 * into a voucher for recording. LeerMisComprobantes decodes the bytes, reads the first non-blank
 * record with both separators, and picks the semicolon layout when all its required columns are
 * found, else the comma layout, else reports what the closer layout lacks. Each later record is
 * split by Lector and every field is parsed by a small converter that throws ErrorCampo; such a
 * row goes to Errores with its line and the rest continue. ComprobanteDeFila maps a parsed row
 * onto consulta::Comprobante, using TipoDeAfip and ClaveComprobante for type, letter and key.
 */
#include "app/lotes/mis_comprobantes.h"

#include <array>
#include <fstream>
#include <map>
#include <sstream>

#include "common/texto.h"

namespace ixo::lotes {

namespace {

using texto::Recortar;

// Header names compared without accents, letter case, quotes or repeated blanks, so an export
// that lost its accents on the way still reads.
std::string Normal(std::string s) {
    // Accents are replaced before the byte loop because they are several bytes each in UTF-8, e.g.
    // "Cód.  Autorización" becomes "cod. autorizacion".
    static const std::pair<const char*, const char*> kAcentos[] = {
        {"á", "a"}, {"é", "e"}, {"í", "i"}, {"ó", "o"}, {"ú", "u"}, {"ü", "u"}, {"ñ", "n"},
        {"Á", "a"}, {"É", "e"}, {"Í", "i"}, {"Ó", "o"}, {"Ú", "u"}, {"Ü", "u"}, {"Ñ", "n"}};
    for (const auto& [con, sin] : kAcentos) s = texto::Reemplazar(s, con, sin);
    std::string r;
    for (char c : s) {
        if (c == '"' || c == '\t' || c == '\r' || c == '\n') c = ' ';
        // Leading blanks and runs of blanks collapse into at most one space between words.
        if (c == ' ' && (r.empty() || r.back() == ' ')) continue;
        // Only ASCII letters are lowered; the accented capitals were already replaced above.
        r += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
}

// What a column means to the reader.
enum class Col {
    Fecha, Tipo, PtoVta, Desde, Hasta, CodAut, TipoAut, TipoDocEmisor, NroDocEmisor, DenEmisor, TipoDocReceptor,
    NroDocReceptor, DenReceptor, TipoCambio, Moneda, Neto, NoGravado, Exento, Tributos, Iva, Total,
    Neto0, Iva25, Neto25, Iva5, Neto5, Iva105, Neto105, Iva21, Neto21, Iva27, Neto27,
};

struct Columna {
    const char* titulo;  // as AFIP writes it
    Col col;
};

// The older layout. Emitidos carries "… Receptor" where Recibidos has "… Emisor".
const Columna kAnterior[] = {
    {"Fecha", Col::Fecha},
    {"Tipo", Col::Tipo},
    {"Punto de Venta", Col::PtoVta},
    {"Número Desde", Col::Desde},
    {"Número Hasta", Col::Hasta},
    {"Cód. Autorización", Col::CodAut},
    {"Tipo Doc. Emisor", Col::TipoDocEmisor},
    {"Nro. Doc. Emisor", Col::NroDocEmisor},
    {"Denominación Emisor", Col::DenEmisor},
    {"Tipo Doc. Receptor", Col::TipoDocReceptor},
    {"Nro. Doc. Receptor", Col::NroDocReceptor},
    {"Denominación Receptor", Col::DenReceptor},
    {"Tipo Cambio", Col::TipoCambio},
    {"Moneda", Col::Moneda},
    {"Imp. Neto Gravado", Col::Neto},
    {"Imp. Neto No Gravado", Col::NoGravado},
    {"Imp. Op. Exentas", Col::Exento},
    {"IVA", Col::Iva},
    {"Imp. Total", Col::Total},
};

const Columna kNuevo[] = {
    {"Fecha de Emisión", Col::Fecha},
    {"Tipo de Comprobante", Col::Tipo},
    {"Punto de Venta", Col::PtoVta},
    {"Número Desde", Col::Desde},
    {"Número Hasta", Col::Hasta},
    {"Cód. Autorización", Col::CodAut},
    {"Tipo Doc. Emisor", Col::TipoDocEmisor},
    {"Nro. Doc. Emisor", Col::NroDocEmisor},
    {"Denominación Emisor", Col::DenEmisor},
    {"Tipo Doc. Receptor", Col::TipoDocReceptor},
    {"Nro. Doc. Receptor", Col::NroDocReceptor},
    {"Denominación Receptor", Col::DenReceptor},
    {"Tipo Cambio", Col::TipoCambio},
    {"Moneda", Col::Moneda},
    {"Imp. Neto Gravado IVA 0%", Col::Neto0},
    {"IVA 2,5%", Col::Iva25},
    {"Imp. Neto Gravado IVA 2,5%", Col::Neto25},
    {"IVA 5%", Col::Iva5},
    {"Imp. Neto Gravado IVA 5%", Col::Neto5},
    {"IVA 10,5%", Col::Iva105},
    {"Imp. Neto Gravado IVA 10,5%", Col::Neto105},
    {"IVA 21%", Col::Iva21},
    {"Imp. Neto Gravado IVA 21%", Col::Neto21},
    {"IVA 27%", Col::Iva27},
    {"Imp. Neto Gravado IVA 27%", Col::Neto27},
    {"Imp. Neto Gravado Total", Col::Neto},
    {"Imp. Neto No Gravado", Col::NoGravado},
    {"Imp. Op. Exentas", Col::Exento},
    {"Otros Tributos", Col::Tributos},
    {"IVA", Col::Iva},
    {"Imp. Total", Col::Total},
};

// Some exports say which kind of code authorised the voucher; none of the two layouts requires it.
const char* const kTituloTipoAutorizacion[] = {"Tipo Cód. Autorización", "Tipo de Cód. Autorización",
                                               "Tipo Código Autorización", "Tipo de Código de Autorización"};

// Columns without which a voucher cannot be read. The counterpart's document follows the list.
std::vector<Col> Requeridas(Formato f, Lista l) {
    // Número Hasta and the names are not required; a column absent from the file reads as an empty
    // field through the row's campo lambda.
    std::vector<Col> r = {Col::Fecha, Col::Tipo, Col::PtoVta, Col::Desde, Col::CodAut, Col::TipoCambio,
                          Col::Moneda, Col::Neto, Col::NoGravado, Col::Exento, Col::Iva, Col::Total};
    // Recibidos needs the issuer's document, Emitidos the receiver's; the other party's columns
    // may be missing.
    if (l == Lista::Recibidos) r.insert(r.end(), {Col::TipoDocEmisor, Col::NroDocEmisor});
    else r.insert(r.end(), {Col::TipoDocReceptor, Col::NroDocReceptor});
    // Only the newer layout has an "Otros Tributos" column to require.
    if (f == Formato::Nuevo) r.push_back(Col::Tributos);
    return r;
}

// Gives "" when the table has no title for the column, as for Tributos in the older table.
template <std::size_t N>
const char* Titulo(const Columna (&tabla)[N], Col c) {
    for (const Columna& x : tabla)
        if (x.col == c) return x.titulo;
    return "";
}

// One record of a delimited text: fields split by `sep`, double quotes around a field (doubled
// inside it), a quoted field may hold line breaks. `linea` advances over the lines consumed.
struct Registro {
    std::vector<std::string> campos;
    int linea = 0;  // where it starts
    bool comillaAbierta = false;
};

// Keeps a reference to the text, so the string passed in must outlive the reader; each Siguiente
// call continues where the last stopped.
class Lector {
public:
    Lector(const std::string& t, char sep) : t_(t), sep_(sep) {}
    bool Fin() const { return i_ >= t_.size(); }
    // A record ends at a line break outside quotes or at the end of the text; the last field is
    // always pushed, so even an empty line gives one empty field.
    Registro Siguiente() {
        Registro r;
        r.linea = linea_;
        std::string campo;
        bool comillas = false, citado = false;
        while (i_ < t_.size()) {
            const char c = t_[i_++];
            if (comillas) {
                // Inside quotes a doubled quote is one literal quote; a single quote closes the
                // quoted part.
                if (c == '"') {
                    if (i_ < t_.size() && t_[i_] == '"') {
                        campo += '"';
                        ++i_;
                    } else {
                        comillas = false;
                    }
                } else {
                    // Line breaks inside quotes stay in the field but still advance the line
                    // count, so later records report the line they really start on.
                    if (c == '\n') ++linea_;
                    campo += c;
                }
            } else if (c == '"' && Recortar(campo).empty() && !citado) {
                comillas = citado = true;
                campo.clear();
            } else if (c == sep_) {
                // Quoted fields keep their blanks; unquoted ones are trimmed.
                r.campos.push_back(citado ? campo : Recortar(campo));
                campo.clear();
                citado = false;
            } else if (c == '\n' || c == '\r') {
                // CR LF counts as one line break, as does a lone CR or LF.
                if (c == '\r' && i_ < t_.size() && t_[i_] == '\n') ++i_;
                ++linea_;
                r.campos.push_back(citado ? campo : Recortar(campo));
                return r;
            } else {
                campo += c;
            }
        }
        // The text ended inside quotes; the caller reports the record instead of reading its
        // fields.
        r.comillaAbierta = comillas;
        r.campos.push_back(citado ? campo : Recortar(campo));
        return r;
    }

private:
    const std::string& t_;
    char sep_;
    std::size_t i_ = 0;
    // Lines are counted from 1.
    int linea_ = 1;
};

// A record of blank fields only, such as ",, ,", counts as an empty line and is skipped.
bool Vacio(const Registro& r) {
    for (const auto& c : r.campos)
        if (!Recortar(c).empty()) return false;
    return true;
}

// An empty string is not a number here, so empty required values fail.
bool SoloDigitos(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// Thrown by the field converters and caught per row in LeerMisComprobantes, so one bad field drops
// only its row.
struct ErrorCampo {
    std::string motivo;
};

// An amount in the layout's notation: optional sign, digits (thousands grouped by the other
// separator in the newer layout), decimals after `decimal`. Empty is 0.
Moneda Importe(const std::string& titulo, std::string t, char decimal) {
    t = Recortar(t);
    if (t.empty()) return {};
    // The thousands separator is the other of comma and dot.
    const char miles = decimal == ',' ? '.' : ',';
    std::string s = t;
    bool negativo = false;
    if (s[0] == '-') {
        negativo = true;
        s.erase(0, 1);
    }
    // With no decimal separator, substr(0, npos) takes the whole text as the integer part.
    const std::size_t d = s.find(decimal);
    std::string entera = s.substr(0, d), fraccion = d == std::string::npos ? "" : s.substr(d + 1);
    if (entera.find(miles) != std::string::npos) {
        // Thousands groups of exactly three digits.
        const auto partes = texto::Dividir(entera, std::string(1, miles));
        // E.g. newer layout "-1.234,56": groups "1" and "234" pass, giving -1234.56; "12.34,5"
        // fails because "34" is not three digits.
        bool ok = !partes.empty() && !partes[0].empty() && partes[0].size() <= 3;
        for (std::size_t i = 1; ok && i < partes.size(); ++i) ok = partes[i].size() == 3;
        if (!ok) throw ErrorCampo{"el importe \"" + t + "\" de \"" + titulo + "\" no es válido"};
        entera = texto::Reemplazar(entera, std::string(1, miles), "");
    }
    // At most four decimals; a trailing separator such as "12," leaves an empty fraction and is
    // rejected.
    if (!SoloDigitos(entera) || (d != std::string::npos && !SoloDigitos(fraccion)) || fraccion.size() > 4)
        throw ErrorCampo{"el importe \"" + t + "\" de \"" + titulo + "\" no es válido"};
    // Handed to Moneda::Parse with a dot decimal in both layouts.
    auto m = Moneda::Parse(entera + (fraccion.empty() ? "" : "." + fraccion));
    if (!m) throw ErrorCampo{"el importe \"" + t + "\" de \"" + titulo + "\" no es válido"};
    return negativo ? -*m : *m;
}

// dd/mm/yyyy or yyyy-mm-dd (either layout's form is taken in both), as YYYYMMDD.
std::string Fecha(const std::string& titulo, const std::string& t0) {
    const std::string t = Recortar(t0);
    int a = 0, m = 0, d = 0;
    std::vector<std::string> p;
    // Both forms must be exactly ten characters with separators in fixed places; anything else
    // leaves the year at 0.
    if (t.size() == 10 && t[4] == '-' && t[7] == '-') {
        p = texto::Dividir(t, "-");
        if (p.size() == 3 && SoloDigitos(p[0]) && SoloDigitos(p[1]) && SoloDigitos(p[2]))
            a = std::stoi(p[0]), m = std::stoi(p[1]), d = std::stoi(p[2]);
    } else if (t.size() == 10 && t[2] == '/' && t[5] == '/') {
        p = texto::Dividir(t, "/");
        if (p.size() == 3 && SoloDigitos(p[0]) && SoloDigitos(p[1]) && SoloDigitos(p[2]))
            d = std::stoi(p[0]), m = std::stoi(p[1]), a = std::stoi(p[2]);
    }
    FechaHora f;
    f.anio = a, f.mes = m, f.dia = d;
    // A year of 0 marks an unparsed date; otherwise the date must pass FechaHora::Valida.
    if (a == 0 || !f.Valida()) throw ErrorCampo{"la fecha \"" + t + "\" de \"" + titulo + "\" no es válida"};
    char b[16];
    std::snprintf(b, sizeof b, "%04d%02d%02d", a, m, d);
    return b;
}

std::int64_t Entero(const std::string& titulo, const std::string& t0, std::int64_t maximo) {
    const std::string t = Recortar(t0);
    // The length check comes before stoll, so more than 18 digits is rejected without overflowing;
    // the value must also not exceed maximo.
    if (!SoloDigitos(t) || t.size() > 18 || std::stoll(t) > maximo)
        throw ErrorCampo{"\"" + t + "\" no es un valor válido de \"" + titulo + "\""};
    return std::stoll(t);
}

// "1 - Factura A" (older) or "1" (newer): the leading number.
int Tipo(const std::string& titulo, const std::string& t0) {
    const std::string t = Recortar(t0);
    std::size_t n = 0;
    while (n < t.size() && t[n] >= '0' && t[n] <= '9') ++n;
    const std::string resto = Recortar(t.substr(n));
    // E.g. "1 - Factura A" and "201" read as 1 and 201; "1A", "1234" or text without a leading
    // number are rejected.
    if (n == 0 || n > 3 || !(resto.empty() || resto[0] == '-'))
        throw ErrorCampo{"el tipo de comprobante \"" + t + "\" de \"" + titulo + "\" no es válido"};
    return std::stoi(t.substr(0, n));
}

// AFIP's document code; the export may also name it.
int TipoDoc(const std::string& titulo, const std::string& t0) {
    // An empty type is 0; up to three digits are taken as the code itself.
    const std::string t = Recortar(t0);
    if (t.empty()) return 0;
    if (SoloDigitos(t) && t.size() <= 3) return std::stoi(t);
    const std::string n = Normal(t);
    static const std::map<std::string, int> kNombres = {{"cuit", 80}, {"cuil", 86}, {"cdi", 87}, {"le", 89},
                                                        {"lc", 90},   {"dni", 96},  {"pasaporte", 94}};
    // Names are normalised and their dots dropped, so "D.N.I." and "Dni" both find "dni".
    const auto it = kNombres.find(texto::Reemplazar(n, ".", ""));
    if (it != kNombres.end()) return it->second;
    throw ErrorCampo{"el tipo de documento \"" + t + "\" de \"" + titulo + "\" no es válido"};
}

std::string Documento(const std::string& titulo, const std::string& t0) {
    std::string r;
    // Dashes, dots and blanks are dropped, e.g. "20-1234-5" gives "2012345"; any other character
    // rejects the field.
    for (char c : Recortar(t0)) {
        if (c >= '0' && c <= '9') r += c;
        else if (c != '-' && c != '.' && c != ' ')
            throw ErrorCampo{"el documento \"" + Recortar(t0) + "\" de \"" + titulo + "\" no es válido"};
    }
    return r;
}

std::string MonedaAfip(const std::string& t0) {
    const std::string t = texto::Mayusculas(Recortar(t0));
    // The listed spellings of pesos, dollars and euros map to the codes on the right; an empty
    // field is pesos and any other value passes through upper-cased.
    if (t.empty() || t == "$" || t == "PES" || t == "ARS") return "PES";
    if (t == "USD" || t == "U$S" || t == "US$" || t == "DOL") return "DOL";
    if (t == "EUR" || t == "€") return "060";
    return t;
}

// The exchange rate with a dot decimal; it must be a positive number.
std::string Cotizacion(const std::string& titulo, const std::string& t0, char decimal) {
    std::string t = Recortar(t0);
    // A missing rate reads as 1.
    if (t.empty()) return "1";
    // Only the decimal comma is turned into a dot, e.g. "1234,5" gives "1234.5"; with a thousands
    // dot, "1.234,5" becomes "1.234.5" and is rejected.
    if (decimal == ',') t = texto::Reemplazar(t, ",", ".");
    const std::size_t p = t.find('.');
    const std::string a = t.substr(0, p), b = p == std::string::npos ? "" : t.substr(p + 1);
    // Digits only, at most six decimals and strictly above zero, so "0" and "-1" fail.
    if (!SoloDigitos(a) || (p != std::string::npos && !SoloDigitos(b)) || b.size() > 6 ||
        Moneda::Parse(t).value_or(Moneda{}) <= Moneda{})
        throw ErrorCampo{"el tipo de cambio \"" + Recortar(t0) + "\" de \"" + titulo + "\" no es válido"};
    return t;
}

std::string TipoAutorizacion(const std::string& t0) {
    const std::string t = texto::Mayusculas(Recortar(t0));
    // Unknown or empty values give "", which ModoDe and ComprobanteDeFila treat as CAE.
    if (t == "CAE" || t == "E") return "CAE";
    if (t == "CAEA" || t == "A") return "CAEA";
    if (t == "CAI" || t == "I") return "CAI";
    return "";
}

struct Encabezado {
    // indices maps each found column to its field position; columnas is the header's field count
    // every data row must match.
    std::map<Col, std::size_t> indices;
    std::optional<std::size_t> tipoAut;
    std::vector<std::string> faltan;  // titles, as AFIP writes them
    std::size_t columnas = 0;
};

template <std::size_t N>
Encabezado Ubicar(const std::vector<std::string>& campos, const Columna (&tabla)[N], Formato f, Lista l) {
    Encabezado e;
    e.columnas = campos.size();
    std::map<std::string, std::size_t> porNombre;
    // If two header fields normalise alike, emplace keeps the first.
    for (std::size_t i = 0; i < campos.size(); ++i) porNombre.emplace(Normal(campos[i]), i);
    for (const Columna& c : tabla) {
        const auto it = porNombre.find(Normal(c.titulo));
        if (it != porNombre.end()) e.indices[c.col] = it->second;
    }
    for (const char* t : kTituloTipoAutorizacion) {
        const auto it = porNombre.find(Normal(t));
        // Each matching alternative overwrites the last, so the latest in kTituloTipoAutorizacion
        // wins.
        if (it != porNombre.end()) e.tipoAut = it->second;
    }
    for (Col c : Requeridas(f, l))
        if (!e.indices.count(c)) e.faltan.push_back(Titulo(tabla, c));
    return e;
}

std::string ListaTitulos(const std::vector<std::string>& t) {
    std::string r;
    for (const auto& x : t) r += (r.empty() ? "\"" : ", \"") + x + "\"";
    return r;
}

}  // namespace

// Each listed code and, for A, B and C, its counterpart 200 higher, share a type and letter; an
// unlisted code gives an empty TipoSuite.
TipoSuite TipoDeAfip(int t) {
    switch (t) {
        case 1: case 201: return {"FC", "A"};
        case 2: case 202: return {"ND", "A"};
        case 3: case 203: return {"NC", "A"};
        case 6: case 206: return {"FC", "B"};
        case 7: case 207: return {"ND", "B"};
        case 8: case 208: return {"NC", "B"};
        case 11: case 211: return {"FC", "C"};
        case 12: case 212: return {"ND", "C"};
        case 13: case 213: return {"NC", "C"};
        case 19: return {"FC", "E"};
        case 20: return {"ND", "E"};
        case 21: return {"NC", "E"};
        case 51: return {"FC", "M"};
        case 52: return {"ND", "M"};
        case 53: return {"NC", "M"};
        case 81: return {"TKFC", "A"};
        case 82: return {"TKFC", "B"};
        case 83: return {"TK", "B"};
        default: return {};
    }
}

std::string ClaveComprobante(std::int32_t ptoVta, std::int64_t numero, const std::string& letra) {
    char b[40];
    // Point of sale padded to four digits, number to eight, then the letter, e.g. 3, 125, "A"
    // gives "000300000125A".
    std::snprintf(b, sizeof b, "%04d%08lld", static_cast<int>(ptoVta), static_cast<long long>(numero));
    return b + letra;
}

LecturaMisComprobantes LeerMisComprobantes(const std::string& bytes, Lista lista) {
    LecturaMisComprobantes r;
    // Every later step reads this decoded text; both header reads and the row reader scan it from
    // the start.
    const std::string t = texto::DecodificarArchivo(bytes);

    // The header: the first line that is not blank, read with each layout's separator.
    auto encabezado = [&](char sep) {
        Lector l(t, sep);
        while (!l.Fin()) {
            Registro reg = l.Siguiente();
            if (!Vacio(reg)) return reg.campos;
        }
        return std::vector<std::string>{};
    };
    // The same first non-blank record is split both ways; both are empty only when the file has no
    // non-blank record.
    const auto camposComa = encabezado(','), camposPyc = encabezado(';');
    if (camposComa.empty()) {
        r.Mensaje = "El archivo está vacío: no tiene el encabezado de Mis Comprobantes.";
        return r;
    }
    Encabezado anterior = Ubicar(camposComa, kAnterior, Formato::Anterior, lista);
    Encabezado nuevo = Ubicar(camposPyc, kNuevo, Formato::Nuevo, lista);
    char sep;
    Encabezado enc;
    // The newer layout is tried first; requiring more than one field stops a comma header, which
    // splits into one field on semicolons, from passing.
    if (nuevo.faltan.empty() && camposPyc.size() > 1) {
        r.formato = Formato::Nuevo, sep = ';', enc = nuevo;
    } else if (anterior.faltan.empty() && camposComa.size() > 1) {
        r.formato = Formato::Anterior, sep = ',', enc = anterior;
    } else {
        // Name what is missing from the layout the header comes closest to.
        const std::size_t hayNuevo = nuevo.indices.size(), hayAnterior = anterior.indices.size();
        // Closeness is the number of known columns found, ties going to the split with more
        // fields.
        const bool masNuevo =
            hayNuevo > hayAnterior || (hayNuevo == hayAnterior && camposPyc.size() > camposComa.size());
        const std::string lista_ = lista == Lista::Recibidos ? "Recibidos" : "Emitidos";
        r.Mensaje = "El archivo no tiene el formato de Mis Comprobantes (" + lista_ + "): " +
                    (masNuevo ? "en el formato nuevo, separado por punto y coma, faltan las columnas "
                              : "en el formato anterior, separado por comas, faltan las columnas ") +
                    ListaTitulos(masNuevo ? nuevo.faltan : anterior.faltan) + ".";
        return r;
    }
    r.Valida = true;
    // The newer layout writes decimal commas, the older decimal dots.
    const char decimal = r.formato == Formato::Nuevo ? ',' : '.';
    auto tituloDe = [&](Col c) { return r.formato == Formato::Nuevo ? Titulo(kNuevo, c) : Titulo(kAnterior, c); };

    Lector l(t, sep);
    bool pasado = false;
    // The file is read again from the start; the first non-blank record is the header already
    // placed and is skipped.
    while (!l.Fin()) {
        Registro reg = l.Siguiente();
        if (Vacio(reg)) continue;
        if (!pasado) {  // the header
            pasado = true;
            continue;
        }
        // A row with unclosed quotes and a row of the wrong width are reported and skipped without
        // parsing any field.
        if (reg.comillaAbierta) {
            r.Errores.push_back({reg.linea, "tiene unas comillas sin cerrar"});
            continue;
        }
        if (reg.campos.size() != enc.columnas) {
            r.Errores.push_back({reg.linea, "tiene " + std::to_string(reg.campos.size()) + " columnas y el encabezado " +
                                                std::to_string(enc.columnas)});
            continue;
        }
        // A column the header lacks reads as "" rather than failing.
        auto campo = [&](Col c) -> std::string {
            const auto it = enc.indices.find(c);
            return it == enc.indices.end() ? std::string() : reg.campos[it->second];
        };
        auto importe = [&](Col c) { return Importe(tituloDe(c), campo(c), decimal); };
        try {
            FilaMisComprobantes f;
            f.Linea = reg.linea;
            f.Fecha = Fecha(tituloDe(Col::Fecha), campo(Col::Fecha));
            f.TipoAfip = Tipo(tituloDe(Col::Tipo), campo(Col::Tipo));
            f.PtoVta = static_cast<std::int32_t>(Entero(tituloDe(Col::PtoVta), campo(Col::PtoVta), 99999));
            f.NumeroDesde = Entero(tituloDe(Col::Desde), campo(Col::Desde), 99999999);
            // An empty Número Hasta makes the row a single voucher, taking Número Desde.
            f.NumeroHasta = Recortar(campo(Col::Hasta)).empty()
                                ? f.NumeroDesde
                                : Entero(tituloDe(Col::Hasta), campo(Col::Hasta), 99999999);
            f.CodAutorizacion = Recortar(campo(Col::CodAut));
            // The authorisation code may be empty; if given it must be digits only.
            if (!f.CodAutorizacion.empty() && !SoloDigitos(f.CodAutorizacion))
                throw ErrorCampo{"el código de autorización \"" + f.CodAutorizacion + "\" no es válido"};
            // Read only when the header has an authorisation-type column; otherwise
            // TipoAutorizacion stays empty.
            if (enc.tipoAut) f.TipoAutorizacion = TipoAutorizacion(reg.campos[*enc.tipoAut]);
            // Both parties are parsed in either list; absent columns give type 0 and an empty
            // number.
            f.TipoDocEmisor = TipoDoc(tituloDe(Col::TipoDocEmisor), campo(Col::TipoDocEmisor));
            f.NroDocEmisor = Documento(tituloDe(Col::NroDocEmisor), campo(Col::NroDocEmisor));
            f.DenominacionEmisor = Recortar(campo(Col::DenEmisor));
            f.TipoDocReceptor = TipoDoc(tituloDe(Col::TipoDocReceptor), campo(Col::TipoDocReceptor));
            f.NroDocReceptor = Documento(tituloDe(Col::NroDocReceptor), campo(Col::NroDocReceptor));
            f.DenominacionReceptor = Recortar(campo(Col::DenReceptor));
            f.MonedaId = MonedaAfip(campo(Col::Moneda));
            f.Cotizacion = Cotizacion(tituloDe(Col::TipoCambio), campo(Col::TipoCambio), decimal);
            f.NetoGravado = importe(Col::Neto);
            f.NoGravado = importe(Col::NoGravado);
            f.Exento = importe(Col::Exento);
            f.Iva = importe(Col::Iva);
            f.Total = importe(Col::Total);
            if (r.formato == Formato::Nuevo) {
                f.OtrosTributos = importe(Col::Tributos);
                struct Tasa {
                    int id;
                    Col neto, iva;
                };
                // Each id is paired with its net and VAT columns; id 3 takes only a net, its VAT
                // read as zero.
                static constexpr Tasa kTasas[] = {{3, Col::Neto0, Col::Neto0}, {9, Col::Neto25, Col::Iva25},
                                                  {8, Col::Neto5, Col::Iva5},  {4, Col::Neto105, Col::Iva105},
                                                  {5, Col::Neto21, Col::Iva21}, {6, Col::Neto27, Col::Iva27}};
                for (const Tasa& k : kTasas) {
                    const Moneda base = importe(k.neto), iva = k.id == 3 ? Moneda{} : importe(k.iva);
                    // Only rates with a non-zero net or VAT are kept.
                    if (base != Moneda{} || iva != Moneda{}) f.Alicuotas.push_back({k.id, base, iva});
                }
            } else {
                // The older layout has no column for other taxes: they are what the total holds beyond
                // the net, the non-taxed and exempt amounts and the VAT.
                const Moneda resto = f.Total - f.NetoGravado - f.NoGravado - f.Exento - f.Iva;
                if (resto > Moneda{}) f.OtrosTributos = resto;
            }
            r.Filas.push_back(std::move(f));
        } catch (const ErrorCampo& e) {
            // The row is dropped and its starting line kept with the reason; reading goes on with
            // the next record.
            r.Errores.push_back({reg.linea, e.motivo});
        }
    }
    return r;
}

LecturaMisComprobantes LeerArchivoMisComprobantes(const std::filesystem::path& archivo, Lista lista) {
    // Read in binary so bytes and line endings reach the decoder unchanged; a file that cannot be
    // opened gives only Mensaje.
    std::ifstream in(archivo, std::ios::binary);
    if (!in) {
        LecturaMisComprobantes r;
        r.Mensaje = "No se puede abrir el archivo " + archivo.string() + ".";
        return r;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return LeerMisComprobantes(s.str(), lista);
}

// Builds an approved voucher from an issued row: type and letter from TipoDeAfip, the receiver as
// the document, the row's amounts, rates and other taxes.
consulta::Comprobante ComprobanteDeFila(const FilaMisComprobantes& f) {
    consulta::Comprobante c;
    const TipoSuite ts = TipoDeAfip(f.TipoAfip);
    c.Tc = ts.Tc;
    c.Letra = ts.Letra;
    c.PtoVta = f.PtoVta;
    c.Numero = f.NumeroDesde;
    c.TipoAfip = f.TipoAfip;
    // An unknown type leaves Tc and the letter empty, and the key then ends without a letter.
    c.Clave = ClaveComprobante(f.PtoVta, f.NumeroDesde, ts.Letra);
    c.Cae = f.CodAutorizacion;
    c.Fecha = f.Fecha;
    c.Vencimiento = "19000101";
    c.DocTipo = f.TipoDocReceptor;
    c.DocNro = f.NroDocReceptor;
    // A row with no receiver type and no number gets type 99 and number "0".
    if (c.DocTipo == 0 && c.DocNro.empty()) c.DocTipo = 99, c.DocNro = "0";
    c.MonedaId = f.MonedaId;
    c.Cotizacion = f.Cotizacion;
    c.Resultado = "A";
    // An empty authorisation type is taken as CAE, as ModoDe does.
    c.EmisionTipo = f.TipoAutorizacion.empty() ? "CAE" : f.TipoAutorizacion;
    c.Total = f.Total;
    c.Neto = f.NetoGravado;
    c.NoGravado = f.NoGravado;
    c.Exento = f.Exento;
    c.Iva = f.Iva;
    c.Tributos = f.OtrosTributos;
    c.Alicuotas = f.Alicuotas;
    // The older layout gives the VAT as one amount; it is booked as one rate.
    if (c.Alicuotas.empty() && f.Iva != Moneda{}) c.Alicuotas.push_back({5, f.NetoGravado, f.Iva});
    if (f.OtrosTributos != Moneda{}) c.OtrosTributos.push_back({99, "Otros tributos", {}, f.OtrosTributos});
    return c;
}

}  // namespace ixo::lotes
