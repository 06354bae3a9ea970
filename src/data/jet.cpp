// Jet database files: opened through the desktop-database driver of the platform, asking the
// operator for the file when it is missing and for its password when it is protected.
#include "common/dialogos.h"
#include "common/texto.h"
#include "data/db_dll.h"

namespace ixo {

namespace {
// Password attempts before a rejected password is reported like any other failure; each
// attempt asks again (or retries the stored password), and the same wrong password can
// never succeed, so the attempts must end.
constexpr int kIntentosClaveJet = 3;
}  // namespace

void DB_Dll::AbrirArchivoLocal(const std::string& cadena) { gCnn().Open(cadena); }

bool DB_Dll::BuscarBase() {
    CmdDlg().EstablecerTitulo("Buscar Base de Datos");
    CmdDlg().EstablecerFiltro("Base de Datos de Microsoft Access |*.MDB");
    CmdDlg().MostrarAbrir();
    if (CmdDlg().Estado() != 0) return false;
    gDBName = CmdDlg().Archivo();
    return true;
}

void DB_Dll::OpenLocalADODB(const std::string& ConnString, const std::string& CadenaID, const std::string& CadenaPWD) {
    int intentosClave = 0;
    for (;;) {
        if (texto::Recortar(gDBName).empty() && !BuscarBase()) return;
        const std::string base = !ConnString.empty()
                                     ? ConnString
                                     : "PROVIDER=" + gProveedor + ";" + "Data Source =" + gDBName + ";" + CadenaID +
                                           "=" + gUsuario + ";" + CadenaPWD + "=" + gUserPassWord + ";" + gExtended;
        std::string cadena = base;
        bool otraBase = false;
        Trampa t([&](const DatosError& e) {
            const db::Errors& errores = gCnn().GetErrors();
            const std::string estado = errores.Empty() ? std::string() : texto::Mayusculas(errores.Item(0).SQLState);
            if (estado == "3024" || estado == "3051" || estado == "3044") {
                otraBase = BuscarBase();
                return AccionTrampa::Salir;
            }
            if (estado == "3031" && intentosClave < kIntentosClaveJet) {
                ++intentosClave;
                // One password clause at a time: a string carrying the old wrong one as well
                // would leave the driver free to pick either.
                if (gIgnoraPassWord.Booleano()) {
                    cadena = base + "Jet OLEDB:Database Password=" + gUserPassWord + ";";
                } else {
                    std::string clave = dialogos().InputBox("ingrese el password:", "Password Access");
                    cadena = base + " Jet OLEDB:Database Password=" + clave + ";";
                }
                return AccionTrampa::Reintentar;
            }
            dialogos().MsgBox(std::to_string(e.Numero) + "  " + e.Descripcion, vbCritical, "");
            return AccionTrampa::Salir;
        });
        t.Paso([&] {
            AbrirArchivoLocal(cadena);
            gConnString = cadena;
        });
        if (!otraBase) return;
    }
}

}  // namespace ixo
