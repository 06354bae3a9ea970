/*
 * Holds the state and event handlers of the connection dialog: the user, password, database,
 * server and port boxes, the platform combo, and the list of connections registered in BASES.TXT
 * beside the executable. The handlers call each other the way control events would.
 * EstablecerTexto raises the matching _Change handler, which puts the hint back in an empty box.
 * Choosing in the list fills the boxes from the registered record. Accepting copies the user and
 * password to the session globals and registers the connection when BASES.TXT does not exist yet.
 * CmdRegistrar_Click checks the server, appends a record, hands over to ODBC.exe and reloads the
 * list.
 */
#include "app/acceso/modelo_acceso.h"

#include <functional>
#include <system_error>

#include "app/acceso/acceso_directo.h"
#include "app/acceso/bases_txt.h"
#include "common/archivos.h"
#include "common/aviso_error.h"
#include "common/dialogos.h"
#include "common/equipo.h"
#include "common/errores.h"
#include "common/generales.h"
#include "common/proceso.h"
#include "common/sesion.h"
#include "common/texto.h"
#include "data/db_dll.h"

namespace ixo::acceso {

namespace {

using texto::Recortar;

CajaTexto Caja(const char* nombre, const char* texto, const char* ayuda) {
    CajaTexto c;
    c.Name = nombre;
    c.Text = texto;
    c.ToolTipText = ayuda;
    return c;
}

// The hint of each box, by its exact name.
std::string MensajeDe(const std::string& nombre) {
    // The password hint is empty, so that box never shows hint text. Unknown names, the port box
    // among them, also give "". These hints differ from the tooltips set in the constructor.
    if (nombre == "TxtUserId") return "Ingrese el usuario";
    if (nombre == "TxtUserPassword") return "";
    if (nombre == "TxtDbName") return "ingrese el nombre de la base de datos";
    if (nombre == "TxtServidor") return "ingrese el nombre del servidor e instancia";
    return "";
}

// The folder ends with a separator, so file names can be appended as plain strings.
std::string CarpetaAplicacionConBarra() { return proceso::CarpetaConBarra(proceso::CarpetaAplicacion().string()); }

// A port as text: the amount's whole number ("1450"), decimals only when it has them.
std::string TextoPuerto(const Moneda& m) {
    // When the text is "1450.0000" the result is "1450"; "1450.5000" gives "1450.5". The dot stops
    // the zero stripping, so "100.0000" keeps its own zeros and gives "100".
    std::string t = m.Texto(4);
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

// Numbers of the failures the registration passes over: operation on a closed object, service
// already running (decimal and as the shell's HRESULT), automation error, and 20480.
bool EsFalloIgnorado(std::int32_t n) {
    return n == 3704 || n == 1056 || n == static_cast<std::int32_t>(0x80070420u) || n == 440 || n == 20480;
}

// The number as the suite's Str() writes it: a leading blank unless negative.
std::string NumeroConSigno(std::int32_t n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

}  // namespace

// The port box starts at "1433", and "SQL Server" is preselected at index 0.
ModeloAcceso::ModeloAcceso()
    : TxtUserId(Caja("TxtUserId", "", "Ingrese el nombre de usuario")),
      TxtUserPassword(Caja("TxtUserPassword", "", "Ingrese la contraseña")),
      TxtDbName(Caja("TxtDbName", "", "ingrese el nombre de la base de datos")),
      TxtServidor(Caja("TxtServidor", "", "ingrese el nombre del servidor e instancia")),
      TxtPuerto(Caja("TxtPuerto", "1433", "Ingrese el Puerto ")) {
    CboPlataformaDB.AddItem("SQL Server");
    CboPlataformaDB.AddItem("ORACLE");
    CboPlataformaDB.ListIndex = 0;
}

std::filesystem::path ModeloAcceso::RutaBases() { return CarpetaAplicacionConBarra() + kArchivoBases; }

// ---- Boxes -------------------------------------------------------------------------------

void ModeloAcceso::Form_Load() {
    // The list is filled first, so lstBases_Click may fill the boxes before the hints are applied.
    // MensajeInicial leaves boxes that hold real text alone.
    llenarlist();
    MensajeInicial(TxtUserId);
    MensajeInicial(TxtUserPassword);
    MensajeInicial(TxtDbName);
    MensajeInicial(TxtServidor);
}

void ModeloAcceso::MensajeInicial(CajaTexto& caja) {
    const std::string mensaje = MensajeDe(caja.Name);
    // A box that holds real text (non-blank and not the hint) is left as it is. A blank box, or
    // one already showing its hint, gets the hint in the hint colour, fully selected so that
    // typing replaces it.
    if (!Recortar(caja.Text).empty() && caja.Text != mensaje) return;
    // This may re-enter through a _Change handler. The nested call ends at once, because its
    // EstablecerTexto finds the text already equal to the hint.
    EstablecerTexto(caja, mensaje);
    caja.ForeColor = kColorMensaje;
    caja.SelStart = 0;
    caja.SelLength = static_cast<int>(texto::Largo(Recortar(caja.Text)));
    caja.SeleccionPendiente = true;
}

void ModeloAcceso::EstablecerTexto(CajaTexto& caja, const std::string& texto) {
    // Only a real change raises a handler. The user and port boxes have no change handler here.
    if (caja.Text == texto) return;
    caja.Text = texto;
    if (&caja == &TxtDbName) TxtDbName_Change();
    else if (&caja == &TxtServidor) TxtServidor_Change();
    else if (&caja == &TxtUserPassword) TxtUserPassword_Change();
}

void ModeloAcceso::TxtDbName_Change() { MensajeInicial(TxtDbName); }
void ModeloAcceso::TxtServidor_Change() { MensajeInicial(TxtServidor); }
void ModeloAcceso::TxtUserPassword_Change() { MensajeInicial(TxtUserPassword); }
void ModeloAcceso::TxtUserId_GotFocus() { MensajeInicial(TxtUserId); }

void ModeloAcceso::Caja_KeyPress(const CajaTexto& caja, int KeyAscii) {
    // 13 is Enter. It moves focus from user to password, then to database, then to server, then to
    // the accept button.
    if (KeyAscii != 13) return;
    if (&caja == &TxtUserId) PonerFoco(TxtUserPassword.Name);
    else if (&caja == &TxtUserPassword) PonerFoco(TxtDbName.Name);
    else if (&caja == &TxtDbName) PonerFoco(TxtServidor.Name);
    else if (&caja == &TxtServidor) PonerFoco("bcAceptar");
}

void ModeloAcceso::PonerFoco(const std::string& control) {
    // Focusing the control that already has focus raises nothing. Only the user box has a GotFocus
    // handler.
    if (Foco == control) return;
    Foco = control;
    if (control == TxtUserId.Name) TxtUserId_GotFocus();
}

// ---- Buttons -----------------------------------------------------------------------------

void ModeloAcceso::bcAceptar_Click() {
    gUsuarioActual = TxtUserId.Text;
    gClaveUsuario = TxtUserPassword.Text;
    Aceptar = true;
    // Registration runs before the form is hidden, and only when BASES.TXT does not exist yet.
    RegistrarBases();
    Visible = false;
}

void ModeloAcceso::bcCancelar_Click() {
    Aceptar = false;
    Visible = false;
}

// ---- Registered connections --------------------------------------------------------------

void ModeloAcceso::llenarlist() {
    const std::filesystem::path ruta = RutaBases();
    // A missing file empties the list without any error.
    if (!ExisteArchivo(ruta.string())) {
        lstBases.Clear();
        return;
    }
    // Each step runs under the trap, whose handler reports through AvisoError with "FormLoad" and
    // returns the action for the operator's answer.
    Trampa t([](const DatosError& e) { return AccionPorRespuesta(AvisoError(e, -1, "FormLoad")); });
    std::vector<ConexionRegistrada> registros;
    t.Paso([&] { lstBases.Clear(); });
    t.Paso([&] { registros = LeerConexiones(LeerArchivoBases(ruta)); });
    for (const ConexionRegistrada& r : registros)
        t.Paso([&] {
            // Records with a blank key are not listed.
            if (!Recortar(r.Clave).empty()) lstBases.AddItem(r.Clave);
        });
    t.Paso([&] {
        // Selecting the first item and raising its click fills the boxes from that record.
        if (!lstBases.Items.empty()) {
            lstBases.ListIndex = 0;
            lstBases_Click();
        }
    });
}

void ModeloAcceso::DatosBase(const std::string& Nombre) {
    const std::filesystem::path ruta = RutaBases();
    if (!ExisteArchivo(ruta.string())) return;
    try {
        // Keys are compared trimmed, and the first match wins. When nothing matches,
        // servidorRegistrado_ and baseRegistrada_ keep their earlier values.
        const std::string buscado = Recortar(Nombre);
        LectorBases lector(LeerArchivoBases(ruta));
        while (!lector.Fin()) {
            ConexionRegistrada r = lector.Siguiente();
            if (Recortar(r.Clave) == buscado) {
                servidorRegistrado_ = r.Servidor;
                baseRegistrada_ = r.Base;
                break;
            }
        }
    } catch (const ProgramaTerminado&) {
        throw;
    } catch (...) {
        Err() = ErrorDeExcepcion(std::current_exception());
        AvisoError(Err(), -1, "DatosBase");
    }
}

void ModeloAcceso::AsignarDatosBase() {
    DatosBase(Recortar(lstBases.Text()));
    // "SRV\\INST:1450" gives the port "1450" and the server "SRV\\INST", trimmed and uppercased.
    // Without a colon, the server is used as registered, and puerto_ keeps its previous value.
    if (std::size_t p = servidorRegistrado_.find(':'); p != std::string::npos) {
        puerto_ = servidorRegistrado_.substr(p + 1);
        servidorRegistrado_ = texto::Mayusculas(Recortar(servidorRegistrado_.substr(0, p)));
    }
    EstablecerTexto(TxtServidor, servidorRegistrado_);
    // User and password are cleared, so the credentials of one connection are never shown for
    // another.
    EstablecerTexto(TxtUserId, "");
    EstablecerTexto(TxtUserPassword, "");
    EstablecerTexto(TxtDbName, baseRegistrada_);
    EstablecerTexto(TxtPuerto, puerto_);
}

void ModeloAcceso::RegistrarBases() {
    if (!ExisteArchivo(RutaBases().string())) CmdRegistrar_Click();
}

void ModeloAcceso::lstBases_Click() { AsignarDatosBase(); }
void ModeloAcceso::lstBases_KeyDown(int) { AsignarDatosBase(); }

void ModeloAcceso::lstBases_DblClick() {
    AsignarDatosBase();
    bcAceptar_Click();
}

void ModeloAcceso::AgregarConexionRegistrada(const std::string& Clave, const std::string& Base,
                                             const std::string& Usuario, const std::string& Password,
                                             const std::string& Servidor) {
    // Only the password is encoded before it is stored.
    AgregarRegistro(RutaBases(), {Clave, Base, Usuario, Generales().Codificar(Password), Servidor});
}

// ---- Registration ------------------------------------------------------------------------

void ModeloAcceso::CmdRegistrar_Click() {
    // Failures the registration knows are passed over; any other is shown and the routine
    // goes on with the hand-over to "ODBC.exe" (or with the next step when it happened there
    // or later, so a failing step cannot come round again and again).
    bool aPaso6 = false;
    // Becomes true once the steps before the hand-over are done. From then on, a shown failure no
    // longer sets aPaso6.
    bool enPaso6OMas = false;
    // Every failure continues the routine. Before the hand-over, a failure that is not ignored
    // sets aPaso6, which makes the Paso wrapper skip every later step up to the ODBC hand-over.
    Trampa t([&](const DatosError& e) {
        if (!EsFalloIgnorado(e.Numero)) {
            dialogos().MsgBox("SQL Server start failed.  \rSQL-DMO error:  " + NumeroConSigno(e.Numero) + " " +
                                  e.Descripcion,
                              vbOKOnly, TituloPrograma);
            if (!enPaso6OMas) aPaso6 = true;
        }
        return AccionTrampa::Continuar;
    });
    auto Paso = [&](const std::function<void()>& paso) {
        if (!aPaso6) t.Paso(paso);
    };

    std::string clave, servidor, base;
    bool parar = false;
    // The key is built from the trimmed, uppercased server without its port and the database name:
    // " srv:1450 " and "base" give "SRV / BASE".
    Paso([&] {
        std::string srv = texto::Mayusculas(Recortar(TxtServidor.Text));
        if (std::size_t p = srv.find(':'); p != std::string::npos) srv = srv.substr(0, p);
        clave = srv + " / " + texto::Mayusculas(Recortar(TxtDbName.Text));
    });
    // servidorRegistrado_ is cleared first because DatosBase leaves earlier values in place when
    // no key matches.
    Paso([&] {
        servidorRegistrado_.clear();
        DatosBase(clave);
        if (!Recortar(servidorRegistrado_).empty()) {
            dialogos().MsgBox("La conexion que intenta registrar ya existe ", vbInformation, "Atencion");
            parar = true;
        }
    });
    // parar is set only by the duplicate check. Returning here registers nothing.
    if (parar) return;
    Paso([&] {
        Moneda m = Generales().TextoAImporte(TxtPuerto.Text);
        // An amount equal to the default Moneda() falls back to "1433"; otherwise TextoPuerto is
        // used, so 1450 becomes "1450".
        puerto_ = m == Moneda() ? std::string("1433") : TextoPuerto(m);
    });
    Paso([&] {
        // The trim goes through EstablecerTexto so that the change handlers run, and servidor and
        // base are copied only after it.
        EstablecerTexto(TxtServidor, Recortar(TxtServidor.Text));
        EstablecerTexto(TxtUserId, Recortar(TxtUserId.Text));
        EstablecerTexto(TxtUserPassword, Recortar(TxtUserPassword.Text));
        EstablecerTexto(TxtDbName, Recortar(TxtDbName.Text));
        servidor = TxtServidor.Text;
        base = TxtDbName.Text;
    });
    bool alcanzable = false;
    Paso([&] {
        const std::string nombre = texto::Mayusculas(base);
        // The probe uses SQLOLEDB, with the uppercased database name as database, user and
        // password alike.
        alcanzable = ExisteBaseDeDatos(servidor, nombre, nombre, nombre, "SQLOLEDB");
    });
    // When the probe fails, the connection is opened with the credentials from the boxes. If it
    // does not open, a message is shown and the routine returns without registering.
    if (!aPaso6 && !alcanzable) {
        DB_Dll& db = DB();
        Paso([&] {
            if (db.gOpenFlag) db.gCnn().Close();
        });
        Paso([&] {
            db.gServidor = servidor;
            db.gUsuario = TxtUserId.Text;
            db.gUserPassWord = TxtUserPassword.Text;
            db.gDBName = TxtDbName.Text;
            db.OpenServerADODB(false, 3, "", true, true);
        });
        // gOpenFlag after OpenServerADODB tells whether the connection actually opened.
        if (!aPaso6 && !db.gOpenFlag) {
            dialogos().MsgBox("NO SE PUDO CONECTAR AL SERVIDOR " + servidor +
                                  " VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO",
                              vbInformation, "AVISO AL OPERADOR");
            return;
        }
    }
    // The record holds the key, the database name, the database name again as user and as password
    // (encoded by AgregarConexionRegistrada), and the server.
    Paso([&] { AgregarConexionRegistrada(clave, base, base, base, servidor); });

    // From here on, a failure is shown but skips nothing; each of the last three steps still runs.
    aPaso6 = false;
    enPaso6OMas = true;
    // The outside program gets the database just registered; the data-access object's own
    // database is another one when the connection was checked with the database-name login.
    t.Paso([&] {
        const std::string programa = CarpetaAplicacionConBarra() + "ODBC.exe";
        // ODBC.exe is started minimised with "Server=...;DB=...;" only when it exists. A missing
        // program is passed over silently, while a failed start raises error 53 through the trap.
        if (ExisteArchivo(programa) &&
            !Equipo().AbrirConShell(nullptr, "", programa, "Server=" + servidor + ";DB=" + base + ";", "",
                                    clsEquipo::kMinimizada))
            throw ErrorEjecucion(53, "No se pudo iniciar " + programa, "CmdRegistrar");
    });
    t.Paso([&] { DB().gCnn().Close(); });
    // The list is reloaded so that the new key appears.
    t.Paso([&] { llenarlist(); });
}

bool ModeloAcceso::ExisteBaseDeDatos(const std::string& Servidor, const std::string& Base, const std::string& Usuario,
                                     const std::string& Password, const std::string& Proveedor) {
    DB_Dll& db = DB();
    bool existe = true;
    // Any failure in a step marks the database as unreachable, while ProgramaTerminado still
    // passes through.
    auto Intentar = [&](const std::function<void()>& paso) {
        try {
            paso();
        } catch (const ProgramaTerminado&) {
            throw;
        } catch (...) {
            existe = false;
        }
    };
    // An open connection is closed first, and a failure to close it also counts as unreachable.
    Intentar([&] {
        if (db.gOpenFlag) db.gCnn().Close();
    });
    // With Servidor "SRV" and Base "DB" this gives "PROVIDER=SQLOLEDB;Server=SRV;Database
    // =DB;UId=DB;Pwd=DB;".
    const std::string conexion = "PROVIDER=" + Proveedor + ";" + "Server=" + Servidor + ";" + "Database =" + Base +
                                 ";" + "UId=" + Usuario + ";" + "Pwd=" + Password + ";";
    Intentar([&] { db.gCnn().Open(conexion); });
    // The probe connection is closed again. Errors on this close are ignored and do not change the
    // result.
    if (existe) {
        try {
            db.gCnn().Close();
        } catch (...) {
        }
    }
    return existe;
}

// ---- Shortcut and vendor link ------------------------------------------------------------

void ModeloAcceso::CmdLineaComando_Click() {
    // A failure is reported once and ends the handler: the success message after a failed
    // step would tell the operator a shortcut exists that was never written.
    try {
        const std::filesystem::path escritorio = CarpetaEscritorio();
        // The title is TituloPrograma trimmed, or the executable's name when that is blank. It
        // names both the file and the shortcut.
        std::string titulo = Recortar(TituloPrograma);
        if (titulo.empty()) titulo = proceso::NombreEjecutable();
        const std::filesystem::path ruta = RutaAccesoDirecto(escritorio, titulo);
        std::error_code ec;
        // A dangling symbolic link counts as present as well, since exists() follows the link and
        // would report false.
        if (std::filesystem::exists(ruta, ec) || std::filesystem::is_symlink(ruta, ec)) {
            dialogos().MsgBox("El acceso directo ya existe.", vbInformation, "Acceso Directo");
            return;
        }
        AccesoDirecto a;
        a.Nombre = titulo;
#ifdef _WIN32
        // On Windows the target needs the ".exe" suffix; elsewhere the executable's name is used
        // as is.
        a.Destino = CarpetaAplicacionConBarra() + proceso::NombreEjecutable() + ".exe";
#else
        a.Destino = CarpetaAplicacionConBarra() + proceso::NombreEjecutable();
#endif
        // The parameter string takes the texts of the server, database and user boxes as they are
        // now.
        a.Argumentos = ArgumentosAccesoDirecto(TxtServidor.Text, TxtDbName.Text, TxtUserId.Text);
        // The icon is taken from the executable itself.
        a.Icono = a.Destino;
        GuardarAccesoDirecto(ruta, a);
        dialogos().MsgBox("Acceso directo creado correctamente en el escritorio.", vbInformation, "Acceso Directo");
    } catch (const ProgramaTerminado&) {
        throw;
    } catch (...) {
        Err() = ErrorDeExcepcion(std::current_exception());
        dialogos().MsgBox("Se ha producido un error: " + Err().Descripcion, vbCritical, "Error");
    }
}

void ModeloAcceso::Label8_Click() { AbrirDireccion(kDireccionFabricante, true); }

void AbrirDireccion(const std::string& texto, bool Minimizada) {
    std::string t = texto;
    // Quotes are added only when the text contains a space and no quote yet: "C:\\a b\\x.pdf"
    // becomes "\"C:\\a b\\x.pdf\"".
    if (t.find(' ') != std::string::npos && t.find('"') == std::string::npos) t = '"' + t + '"';
    Equipo().AbrirConShell(nullptr, "", t, "", "", Minimizada ? clsEquipo::kMinimizada : clsEquipo::kNormal);
}

}  // namespace ixo::acceso
