#pragma once
// The access window frmAcceso without its pixels: its boxes, list and flags as plain fields
// and its event handlers as members, so the window's behaviour runs and is tested without a
// window system. The Qt dialog (src/ui/access) mirrors these fields into its widgets and sends
// its events here.
//
// What the callers rely on after "Conectar": Aceptar is true, gUsuarioActual and
// gClaveUsuario hold the typed user and password, and the boxes hold database and server.
#include <filesystem>
#include <string>
#include <vector>

namespace ixo::acceso {

// The program's title (the shortcut's name, the caption of some messages).
inline constexpr const char* kTituloPrograma = "ConsultaIxo";
// The vendor's web address shown by Label8.
inline constexpr const char* kDireccionFabricante = "https://www.quorvix.com.ar";
// Colour of a box after MensajeInicial: the colour value 2 (red 2, green 0, blue 0).
inline constexpr long kColorMensaje = 2;
// A box's colour before MensajeInicial touched it: the system's text colour.
inline constexpr long kColorSistema = -1;

struct CajaTexto {
    std::string Name;
    std::string Text;
    std::string ToolTipText;
    long ForeColor = kColorSistema;  // 0x00BBGGRR, or kColorSistema
    int SelStart = 0;                // characters
    int SelLength = 0;
    // Set when a handler placed a selection the view has not shown yet; the view clears it.
    bool SeleccionPendiente = false;
};

struct ListaOpciones {
    std::vector<std::string> Items;
    int ListIndex = -1;
    void Clear() { Items.clear(); ListIndex = -1; }
    void AddItem(std::string s) { Items.push_back(std::move(s)); }
    // The selected entry's text ("" when none), like a list box's Text.
    std::string Text() const {
        return ListIndex >= 0 && ListIndex < static_cast<int>(Items.size()) ? Items[static_cast<std::size_t>(ListIndex)] : std::string();
    }
};

class ModeloAcceso {
public:
    ModeloAcceso();

    // ---- Controls (names as the window's) -------------------------------------------------
    CajaTexto TxtUserId, TxtUserPassword, TxtDbName, TxtServidor, TxtPuerto;
    ListaOpciones lstBases;         // registered connections
    ListaOpciones CboPlataformaDB;  // "SQL Server", "ORACLE"
    bool Aceptar = false;           // true after "Conectar", false after "Cancelar"
    bool Visible = false;           // the buttons hide the window
    std::string Foco;               // name of the control that has (or must get) the focus
    std::string TituloPrograma = kTituloPrograma;

    // ---- Window events -------------------------------------------------------------------
    // Fills the list (selecting its first entry) and puts the hints into the empty boxes.
    // Centring and the appearance belong to the view.
    void Form_Load();
    // Shows the box's hint, selected, when the box is empty or still holds it.
    void MensajeInicial(CajaTexto& caja);
    // Assigns a box's text as the program does; a changed text raises the box's Change event.
    void EstablecerTexto(CajaTexto& caja, const std::string& texto);
    void TxtDbName_Change();
    void TxtServidor_Change();
    void TxtUserPassword_Change();
    void TxtUserId_GotFocus();
    // Enter (13) moves the focus: user, password, database, server, "Conectar".
    void Caja_KeyPress(const CajaTexto& caja, int KeyAscii);
    // Moves the focus as the view reports it (runs TxtUserId's GotFocus).
    void PonerFoco(const std::string& control);

    void bcAceptar_Click();   // "Conectar"
    void bcCancelar_Click();  // "Cancelar"
    void CmdRegistrar_Click();
    void CmdLineaComando_Click();  // "Crear Acceso Directo"
    void Label8_Click();           // the vendor's address

    // ---- Registered connections ------------------------------------------------------------
    void llenarlist();
    void DatosBase(const std::string& Nombre);
    void AsignarDatosBase();
    void RegistrarBases();
    void lstBases_Click();
    void lstBases_KeyDown(int KeyCode);
    void lstBases_DblClick();
    // Appends one record; the password goes out encoded.
    void AgregarConexionRegistrada(const std::string& Clave, const std::string& Base, const std::string& Usuario,
                                   const std::string& Password, const std::string& Servidor);
    // Whether a connection opens with these data (on the shared object's connection, which is
    // left closed); every failure is a false answer.
    bool ExisteBaseDeDatos(const std::string& Servidor, const std::string& Base, const std::string& Usuario,
                           const std::string& Password, const std::string& Proveedor);

    // Window-level values.
    const std::string& ServidorRegistrado() const { return servidorRegistrado_; }
    const std::string& BaseRegistrada() const { return baseRegistrada_; }
    const std::string& Puerto() const { return puerto_; }
    static std::filesystem::path RutaBases();

private:
    std::string servidorRegistrado_, baseRegistrada_, puerto_;
};

// Asks the desktop to open a file, program or web address (quoted when it holds a blank and
// no quote), minimised or in a normal window.
void AbrirDireccion(const std::string& texto, bool Minimizada);

}  // namespace ixo::acceso
