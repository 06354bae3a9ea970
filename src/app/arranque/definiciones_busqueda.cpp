/*
 * Writes the search-definitions file. kDefinicionesBusqueda lists the records, RegistroBusqueda
 * lays one out as fixed Windows-1252 fields, and GrabaDefinicionesBusqueda appends them in list
 * order to the file Definiciones() names, each one placed at the next record boundary. A failure
 * to open, position, write or flush the file throws run-time error 75 with the path.
 */
#include "app/arranque/definiciones_busqueda.h"

#include <filesystem>
#include <fstream>

#include "common/definiciones.h"
#include "common/errores.h"
#include "common/texto.h"

namespace ixo {

// Titles, tables and column names are written with the letter case shown here, and every column
// list starts and ends with "|".
const std::array<DefinicionBusqueda, 11> kDefinicionesBusqueda{{
    {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
    {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
    {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
    {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"},
    {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"},
    {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
    {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"},
    {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|"},
    {"TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|"},
    {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|"},
    {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|"},
}};

namespace {
// A fixed-length field: the text in the code page, cut or padded with blanks.
std::string Campo(const std::string& utf8, std::size_t largo) {
    // Converting before resizing makes the length count code-page bytes: "ñ" is two bytes in UTF-8
    // and one in Windows-1252.
    std::string s = texto::Utf8A1252(utf8);
    s.resize(largo, ' ');
    return s;
}

[[noreturn]] void ErrorArchivo(const std::string& ruta) {
    throw ErrorEjecucion(75, "Error de acceso a la ruta o el archivo", ruta);
}

}  // namespace

std::string RegistroBusqueda(const DefinicionBusqueda& d) {
    // 100 + 100 + 500 + 500 + 2 = 1202 bytes, which is kLargoRegistroBusqueda. Title and columns
    // are trimmed; the table name is not.
    std::string r = Campo(texto::Recortar(d.Titulo), 100) + Campo(d.Tabla, 100) +
                    Campo(texto::Recortar(d.Columnas), 500) + std::string(500, ' ') + texto::CRLF;
    return r;
}

void GrabaDefinicionesBusqueda() {
    const std::string ruta = Definiciones().ArchivoDefiniciones();
    // The path is built from the bytes as UTF-8, so folder names with accents are read as UTF-8
    // and not in the local code page.
    const std::filesystem::path p(std::u8string(ruta.begin(), ruta.end()));
    // Random access: an existing file is extended, a missing one created.
    if (!std::filesystem::exists(p)) std::ofstream(p, std::ios::binary);
    // In-and-out mode does not create a file, hence the creation just above.
    std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
    if (!f) ErrorArchivo(ruta);
    for (const DefinicionBusqueda& d : kDefinicionesBusqueda) {
        // Record number = length / 1202 + 1, placed at (number - 1) * 1202. A 2404-byte file gives
        // number 3, written at 2404; a 2500-byte file also gives 3, so its last 96 bytes are
        // overwritten from 2404 on.
        f.seekp(0, std::ios::end);
        const std::streamoff largo = f.tellp();
        // A failed tellp gives -1, which is caught here before any position is computed.
        if (!f || largo < 0) ErrorArchivo(ruta);
        const std::streamoff numero = largo / static_cast<std::streamoff>(kLargoRegistroBusqueda) + 1;
        f.seekp((numero - 1) * static_cast<std::streamoff>(kLargoRegistroBusqueda));
        const std::string r = RegistroBusqueda(d);
        f.write(r.data(), static_cast<std::streamsize>(r.size()));
        if (!f) ErrorArchivo(ruta);
    }
    // Buffered bytes are written out here, so a write failure can show up only now, and it raises
    // error 75 too.
    f.flush();
    if (!f) ErrorArchivo(ruta);
}

}  // namespace ixo
