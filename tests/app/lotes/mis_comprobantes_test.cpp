// The reader of AFIP's "Mis Comprobantes" export: both layouts in each encoding AFIP's site and
// spreadsheets produce, files in neither layout and bad lines.
#include <gtest/gtest.h>

#include "app/lotes/mis_comprobantes.h"
#include "common/texto.h"

using namespace ixo;
using namespace ixo::lotes;

namespace {

// Older layout: comma-separated quoted fields, CRLF line ends, dot decimals and the type written
// as "code - name".
const std::string kAnteriorRecibidos =
    "\"Fecha\",\"Tipo\",\"Punto de Venta\",\"Número Desde\",\"Número Hasta\",\"Cód. Autorización\","
    "\"Tipo Doc. Emisor\",\"Nro. Doc. Emisor\",\"Denominación Emisor\",\"Tipo Cambio\",\"Moneda\","
    "\"Imp. Neto Gravado\",\"Imp. Neto No Gravado\",\"Imp. Op. Exentas\",\"IVA\",\"Imp. Total\"\r\n"
    "\"02/05/2024\",\"1 - Factura A\",\"2\",\"1501\",\"1501\",\"74210000001501\",\"80\",\"30500012345\","
    "\"MOLINOS DEL LITORAL S.A.\",\"1.00\",\"$\",\"10000.00\",\"0.00\",\"0.00\",\"2100.00\",\"12100.00\"\r\n"
    "\"13/05/2024\",\"11 - Factura C\",\"1\",\"88\",\"88\",\"74210000000088\",\"80\",\"20287776665\","
    "\"SOSA, RAMÓN ÁNGEL\",\"1.00\",\"$\",\"95000.00\",\"0.00\",\"0.00\",\"0.00\",\"95000.00\"\r\n";

// Newer layout header: semicolon-separated, unquoted, LF line ends, with a taxable amount and a
// VAT column per rate.
const std::string kNuevoEncabezado =
    "\"Fecha de Emisión\";\"Tipo de Comprobante\";\"Punto de Venta\";\"Número Desde\";\"Número Hasta\";"
    "\"Cód. Autorización\";\"Tipo Doc. Emisor\";\"Nro. Doc. Emisor\";\"Denominación Emisor\";\"Tipo Doc. Receptor\";"
    "\"Nro. Doc. Receptor\";\"Tipo Cambio\";\"Moneda\";\"Imp. Neto Gravado IVA 0%\";\"IVA 2,5%\";"
    "\"Imp. Neto Gravado IVA 2,5%\";\"IVA 5%\";\"Imp. Neto Gravado IVA 5%\";\"IVA 10,5%\";"
    "\"Imp. Neto Gravado IVA 10,5%\";\"IVA 21%\";\"Imp. Neto Gravado IVA 21%\";\"IVA 27%\";"
    "\"Imp. Neto Gravado IVA 27%\";\"Imp. Neto Gravado Total\";\"Imp. Neto No Gravado\";\"Imp. Op. Exentas\";"
    "\"Otros Tributos\";\"IVA\";\"Imp. Total\"\n";
// Two rates (21 % and 10.5 %), thousands dots and a perception in "Otros Tributos".
const std::string kNuevoRecibidos =
    kNuevoEncabezado +
    "2024-05-02;1;2;1501;1501;74210000001501;80;30500012345;MOLINOS DEL LITORAL S.A.;80;30712345671;1,00;$;;;;;;"
    "105,00;1.000,00;2.100,00;10.000,00;;;11.000,00;0,00;0,00;300,50;2.205,00;13.505,50\n"
    "2024-05-13;11;1;88;88;74210000000088;80;20287776665;SOSA, RAMÓN ÁNGEL;80;30712345671;1,00;$;;;;;;;;;;;;"
    "95.000,00;0,00;0,00;0,00;0,00;95.000,00\n";

// Prepends the UTF-8 byte order mark, which the reader has to skip so the first header name still
// matches.
std::string ConBom(const std::string& s) { return "\xEF\xBB\xBF" + s; }

}  // namespace

TEST(MisComprobantes, BothLayoutsInEveryEncoding) {
    struct Caso {
        const char* que;
        std::string bytes;
        Formato formato;
    };
    // Each layout in three encodings. In the Windows-1252 copy the accented header names such as
    // "Número Desde" no longer match their UTF-8 spelling byte for byte.
    const Caso casos[] = {
        {"older, UTF-8", kAnteriorRecibidos, Formato::Anterior},
        {"older, UTF-8 with BOM", ConBom(kAnteriorRecibidos), Formato::Anterior},
        {"older, Windows-1252", texto::Utf8A1252(kAnteriorRecibidos), Formato::Anterior},
        {"newer, UTF-8", kNuevoRecibidos, Formato::Nuevo},
        {"newer, UTF-8 with BOM", ConBom(kNuevoRecibidos), Formato::Nuevo},
        {"newer, Windows-1252", texto::Utf8A1252(kNuevoRecibidos), Formato::Nuevo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        const LecturaMisComprobantes l = LeerMisComprobantes(c.bytes, Lista::Recibidos);
        ASSERT_TRUE(l.Valida) << l.Mensaje;
        EXPECT_EQ(l.formato, c.formato);
        EXPECT_TRUE(l.Errores.empty());
        ASSERT_EQ(l.Filas.size(), 2u);
        const FilaMisComprobantes& a = l.Filas[0];
        EXPECT_EQ(a.Linea, 2);
        // Both "02/05/2024" and "2024-05-02" come out as 20240502.
        EXPECT_EQ(a.Fecha, "20240502");
        EXPECT_EQ(a.TipoAfip, 1);
        EXPECT_EQ(a.PtoVta, 2);
        EXPECT_EQ(a.NumeroDesde, 1501);
        EXPECT_EQ(a.CodAutorizacion, "74210000001501");
        EXPECT_EQ(a.TipoDocEmisor, 80);
        EXPECT_EQ(a.NroDocEmisor, "30500012345");
        // "$" in the file is read as the currency id "PES".
        EXPECT_EQ(a.MonedaId, "PES");
        const FilaMisComprobantes& b = l.Filas[1];
        // Accents survive every encoding.
        EXPECT_EQ(b.DenominacionEmisor, "SOSA, RAMÓN ÁNGEL");
        EXPECT_EQ(b.TipoAfip, 11);
        EXPECT_EQ(b.Total, Moneda::DesdeEntero(95000));
        // The Factura C has zero VAT in both layouts ("0.00" and "0,00"), read as a default
        // Moneda.
        EXPECT_EQ(b.Iva, Moneda{});
    }
    // Amounts exactly as written, decimal comma and thousands dots included.
    const auto n = LeerMisComprobantes(kNuevoRecibidos, Lista::Recibidos).Filas.at(0);
    // "13.505,50" drops the thousands dot and takes the comma as decimal point: 13505.50, or
    // 135055000 ten-thousandths. "300,50" in "Otros Tributos" gives 3005000.
    EXPECT_EQ(n.Total, Moneda::DesdeDiezmilesimos(135055000));
    EXPECT_EQ(n.NetoGravado, Moneda::DesdeEntero(11000));
    EXPECT_EQ(n.Iva, Moneda::DesdeEntero(2205));
    EXPECT_EQ(n.OtrosTributos, Moneda::DesdeDiezmilesimos(3005000));
    EXPECT_EQ(n.NroDocReceptor, "30712345671");
    // A rate is listed only where its columns are filled: 105 on 1000 at 10.5 % and 2100 on 10000
    // at 21 %. The empty 0, 2.5, 5 and 27 % columns add none, and the order follows the columns.
    ASSERT_EQ(n.Alicuotas.size(), 2u);
    EXPECT_EQ(n.Alicuotas[0].Id, 4);
    EXPECT_EQ(n.Alicuotas[0].BaseImp, Moneda::DesdeEntero(1000));
    EXPECT_EQ(n.Alicuotas[0].Importe, Moneda::DesdeEntero(105));
    EXPECT_EQ(n.Alicuotas[1].Id, 5);
    EXPECT_EQ(n.Alicuotas[1].Importe, Moneda::DesdeEntero(2100));
    // The older layout's dot decimals: "12100.00" and "10000.00".
    const auto v = LeerMisComprobantes(kAnteriorRecibidos, Lista::Recibidos).Filas.at(0);
    EXPECT_EQ(v.Total, Moneda::DesdeEntero(12100));
    EXPECT_EQ(v.NetoGravado, Moneda::DesdeEntero(10000));
}

// Renaming the three issuer columns to the receiver's turns the received export into an issued
// one. Read as Emitidos, the counterpart's CUIT and name land in the receiver fields.
TEST(MisComprobantes, OlderEmitidosCarriesTheReceiver) {
    std::string t = kAnteriorRecibidos;
    for (const char* c : {"Tipo Doc. ", "Nro. Doc. ", "Denominación "})
        t = texto::Reemplazar(t, std::string(c) + "Emisor", std::string(c) + "Receptor");
    const auto l = LeerMisComprobantes(t, Lista::Emitidos);
    ASSERT_TRUE(l.Valida) << l.Mensaje;
    EXPECT_EQ(l.Filas.at(0).NroDocReceptor, "30500012345");
    EXPECT_EQ(l.Filas.at(0).DenominacionReceptor, "MOLINOS DEL LITORAL S.A.");
    // The same file given as the received list lacks the issuer's columns, and says so.
    const auto r = LeerMisComprobantes(t, Lista::Recibidos);
    EXPECT_FALSE(r.Valida);
    EXPECT_NE(r.Mensaje.find("\"Tipo Doc. Emisor\", \"Nro. Doc. Emisor\""), std::string::npos) << r.Mensaje;
}

TEST(MisComprobantes, AFileInNeitherLayoutNamesTheMissingColumns) {
    struct Caso {
        const char* que;
        std::string bytes;
        std::vector<std::string> faltan;
        const char* formato;
    };
    // Each case lists the quoted column names the message must contain. When the header is close
    // to a layout, the message also names that layout ("anterior" or "nuevo"). Text resembling
    // neither layout asks for the newer layout's columns, and an empty file only needs some
    // message.
    const Caso casos[] = {
        {"older without its total and code", "\"Fecha\",\"Tipo\",\"Punto de Venta\",\"Número Desde\",\"Tipo Doc. Emisor\","
                                             "\"Nro. Doc. Emisor\",\"Tipo Cambio\",\"Moneda\",\"Imp. Neto Gravado\","
                                             "\"Imp. Neto No Gravado\",\"Imp. Op. Exentas\",\"IVA\"\n1,2,3,4,5,6,7,8,9,10,11,12\n",
         {"\"Cód. Autorización\"", "\"Imp. Total\""}, "anterior"},
        {"newer without its other taxes", texto::Reemplazar(kNuevoRecibidos, "\"Otros Tributos\"", "\"Otros\""),
         {"\"Otros Tributos\""}, "nuevo"},
        {"a spreadsheet of something else", "Nombre;Apellido\nJuan;Pérez\n", {"\"Fecha de Emisión\"", "\"Imp. Total\""}, ""},
        {"empty", "\r\n\r\n", {}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        const auto l = LeerMisComprobantes(c.bytes, Lista::Recibidos);
        EXPECT_FALSE(l.Valida);
        EXPECT_TRUE(l.Filas.empty());
        EXPECT_FALSE(l.Mensaje.empty());
        for (const auto& f : c.faltan) EXPECT_NE(l.Mensaje.find(f), std::string::npos) << l.Mensaje;
        if (*c.formato) {
            EXPECT_NE(l.Mensaje.find(c.formato), std::string::npos) << l.Mensaje;
        }
    }
}

TEST(MisComprobantes, EachBadLineIsReportedWithItsNumberAndSkipped) {
    const std::string buena =
        "2024-05-13;11;1;88;88;74210000000088;80;20287776665;SOSA;80;30712345671;1,00;$;;;;;;;;;;;;"
        "95.000,00;0,00;0,00;0,00;0,00;95.000,00\n";
    // Makes a variant of the good line by replacing a single substring of it.
    auto con = [&](const std::string& de, const std::string& a) { return texto::Reemplazar(buena, de, a); };
    const std::string t = kNuevoEncabezado + buena +                       // 2
                          con("2024-05-13", "2024-02-30") +                // 3 no such day
                          con("95.000,00\n", "95.00,00\n") +               // 4 thousands group of two
                          con(";88;88;", ";88;") +                         // 5 a column short
                          "\n" +                                           // 6 blank: not a voucher
                          con("SOSA", "\"SOSA\nY CIA\"") +                 // 7-8 a quoted line break is fine
                          con(";11;", ";Factura;") +                       // 9 a type that is no number
                          con(";74210000000088;", ";7421O000000088;") +    // 10 a letter in the code
                          con("1,00;$", "0;$") +                           // 11 an exchange rate of zero
                          buena +                                          // 12
                          con("SOSA", "\"SOSA");                           // 13 quotes never closed
    const auto l = LeerMisComprobantes(t, Lista::Recibidos);
    ASSERT_TRUE(l.Valida) << l.Mensaje;
    std::vector<int> filas, errores;
    for (const auto& f : l.Filas) filas.push_back(f.Linea);
    for (const auto& e : l.Errores) errores.push_back(e.Linea);
    EXPECT_EQ(filas, (std::vector<int>{2, 7, 12}));
    EXPECT_EQ(errores, (std::vector<int>{3, 4, 5, 9, 10, 11, 13}));
    for (const auto& e : l.Errores) EXPECT_FALSE(e.Motivo.empty()) << e.Linea;
    EXPECT_EQ(l.Filas[1].DenominacionEmisor, "SOSA\nY CIA");
    // The first error is the impossible date, and its reason quotes the date as written.
    EXPECT_NE(l.Errores[0].Motivo.find("2024-02-30"), std::string::npos) << l.Errores[0].Motivo;
}

// An issued row converted into the recording's voucher. Type 1 gives FC and letter A, and the key
// pads the point of sale to four digits and the number to eight before the letter: 0002, 00001501,
// A. The document is the receiver's, 30712345671.
TEST(MisComprobantes, AnIssuedVoucherTypedForTheRecording) {
    std::string t = kNuevoRecibidos;
    const auto f = LeerMisComprobantes(t, Lista::Emitidos).Filas.at(0);
    const consulta::Comprobante c = ComprobanteDeFila(f);
    EXPECT_EQ(c.Tc, "FC");
    EXPECT_EQ(c.Letra, "A");
    EXPECT_EQ(c.Clave, "000200001501A");
    EXPECT_EQ(c.Cae, "74210000001501");
    EXPECT_EQ(c.Fecha, "20240502");
    EXPECT_EQ(c.DocTipo, 80);
    EXPECT_EQ(c.DocNro, "30712345671");
    EXPECT_EQ(c.Total, Moneda::DesdeDiezmilesimos(135055000));
    EXPECT_EQ(c.Alicuotas.size(), 2u);
    ASSERT_EQ(c.OtrosTributos.size(), 1u);
    // The 300.50 in "Otros Tributos" becomes the voucher's single other-tax entry.
    EXPECT_EQ(c.OtrosTributos[0].Importe, Moneda::DesdeDiezmilesimos(3005000));
    EXPECT_TRUE(c.EnPesos());
}
