/*
 * Support for the query-screen tests. Cpte builds a fully filled voucher. AfipDePrueba replaces
 * the electronic-voucher service hook with an in-memory map that records every request and can be
 * told to fail by number. BaseConsulta::SetUp saves and redirects the temp and application-folder
 * variables, resets the session, opens a fresh SQLite company database, and then creates the fake
 * service and the form. TearDown undoes these steps in reverse order.
 */
#include "base_consulta.h"

#include <cstdlib>
#include <filesystem>

#include "servicios/sentencias.h"
#include "common/sesion.h"
#include "data/db_dll.h"

namespace ixo::test {

// Dates, document type, currency and concept are fixed. The VAT amount fills both iva and
// iva1_importe, and the tributes are "0" with an empty first tribute amount.
consulta::CpteConsultado Cpte(int pv, int numero, int tipo, const std::string& cae, const std::string& total,
                              const std::string& neto, const std::string& iva, const std::string& doc) {
    consulta::CpteConsultado c;
    c.PtoVta = std::to_string(pv);
    c.CpteDesde = std::to_string(numero);
    c.CpteTipo = std::to_string(tipo);
    c.Cae = cae;
    c.fecha = "20240315";
    c.vencimiento = "20240325";
    c.total = total;
    c.neto = neto;
    c.iva = iva;
    c.iva1_importe = iva;
    c.tributos = "0";
    c.tributo1_importe = "";
    c.exento = "0";
    c.DocTipo = "80";
    c.DocNro = doc;
    c.Moneda = "PES";
    c.concepto = "1";
    return c;
}

AfipDePrueba::AfipDePrueba() : previo_(consulta::EstablecerServicioAfip(this)) {}
AfipDePrueba::~AfipDePrueba() { consulta::EstablecerServicioAfip(previo_); }

// Keyed by type plus the point of sale and number parsed with std::stoi, so non-numeric text
// throws. Adding the same key again replaces the voucher.
void AfipDePrueba::Agregar(int tipo, const consulta::CpteConsultado& c) {
    cptes[{tipo, std::stoi(c.PtoVta), std::stoi(c.CpteDesde)}] = c;
}

// Order matters. The request is logged, then the alConsultar hook runs, then a failure registered
// for that number applies whatever the type or point of sale. Only after that is the map searched.
// An unknown voucher returns nullopt without setting HayError.
std::optional<consulta::CpteConsultado> AfipDePrueba::ConsultarComprobanteElectronico(
    std::int16_t TipoCpte, std::int32_t PtoVta, std::int32_t Numero, std::string&, bool& HayError,
    std::string& MensajeError) {
    pedidos.emplace_back(TipoCpte, PtoVta, Numero);
    if (alConsultar) alConsultar(Numero);
    if (auto f = fallas.find(Numero); f != fallas.end()) {
        HayError = true;
        MensajeError = f->second;
        return std::nullopt;
    }
    auto it = cptes.find({TipoCpte, PtoVta, Numero});
    if (it == cptes.end()) return std::nullopt;
    return it->second;
}

// Highest number stored for that type and point of sale, or 0 when none. With numbers 3 and 7
// stored, it returns 7.
std::optional<std::int64_t> AfipDePrueba::UltimoAutorizado(std::int16_t TipoCpte, std::int32_t PtoVta, bool&,
                                                           std::string&) {
    std::int64_t ultimo = 0;
    for (const auto& [clave, c] : cptes)
        if (std::get<0>(clave) == TipoCpte && std::get<1>(clave) == PtoVta) ultimo = std::max<std::int64_t>(ultimo, std::get<2>(clave));
    return ultimo;
}

// Logs every argument and returns respuestaConstatar. The message is cleared on success and set to
// mensajeConstatar otherwise.
bool AfipDePrueba::ConstatarComprobanteElectronico(std::string& CuitEmisor, std::int32_t PtoVta, std::string& TC,
                                                   std::int32_t Numero, std::string& Letra, std::string& Fecha,
                                                   std::string& Importe, std::string& Cae,
                                                   std::string& TipoDocReceptor, std::string& NroDocReceptor,
                                                   std::string& Mensaje) {
    constataciones.push_back({CuitEmisor, TC, Letra, Fecha, Importe, Cae, TipoDocReceptor, NroDocReceptor, PtoVta, Numero});
    Mensaje = respuestaConstatar ? "" : mensajeConstatar;
    return respuestaConstatar;
}

namespace {
// Indexed in step with guardadas_, so entry i is saved from and restored into the same variable.
const char* kVariables[3] = {"temp", "tmp", "CONSULTAIXO_APPDIR"};
// An absent value unsets the variable, so TearDown removes variables that did not exist before
// SetUp.
void Poner(const char* nombre, const std::optional<std::string>& valor) {
    if (valor) ::setenv(nombre, valor->c_str(), 1);
    else ::unsetenv(nombre);
}
}  // namespace

// Saves the old values before overwriting them. The session reset comes before the globals are
// set, so it cannot wipe them. If the database fails to open, ASSERT_TRUE returns early and afip
// and frm stay empty.
void BaseConsulta::SetUp() {
    for (int i = 0; i < 3; ++i)
        if (const char* x = std::getenv(kVariables[i])) guardadas_[i] = x;
    const std::string tmp = (carpetas / "tmp").string();
    std::filesystem::create_directories(tmp);
    Poner("temp", tmp);
    Poner("tmp", tmp);
    Poner("CONSULTAIXO_APPDIR", carpetas.Ruta().string());
    DescartarObjetosDatos();
    ReiniciarSesion();
    gTablaConfiguracion = "ta_configuracion";
    gUsuarioActual = "OPERADOR";
    gPeriodo = 2024;
    gCampos().clear();
    base.emplace();
    DB_Dll& d = DB();
    d.gServidor = "SQLITE";
    d.gDBName = d.gUsuario = d.gUserPassWord = base->Nombre();
    d.OpenServerADODB(false, 3, "", false, false);
    ASSERT_TRUE(d.gOpenFlag);
    afip.emplace();
    frm.emplace();
    frm->PrepararControles();
}

// Form and service go first, while the database they may use still exists. The environment is
// restored last.
void BaseConsulta::TearDown() {
    frm.reset();
    afip.reset();
    DescartarObjetosDatos();
    ReiniciarSesion();
    base.reset();
    for (int i = 0; i < 3; ++i) Poner(kVariables[i], guardadas_[i]);
}

// Sets the voucher type by list index and fills the four range fields in order: branch, first
// number, letter, last number.
void BaseConsulta::Rango1(int tipo, const std::string& sucursal, const std::string& desde, const std::string& letra,
                          const std::string& hasta) {
    frm->cbotc.ListIndex = tipo;
    frm->txtFields[0].Caja.Texto = sucursal;
    frm->txtFields[1].Caja.Texto = desde;
    frm->txtFields[2].Caja.Texto = letra;
    frm->txtFields[3].Caja.Texto = hasta;
}

// Linear search returning the first row whose text equals clave, or nullptr. The pointer is valid
// only while the form's list is unchanged.
const consulta::FilaLista* BaseConsulta::Fila(const std::string& clave) const {
    for (const auto& f : frm->lvDatos)
        if (f.Texto() == clave) return &f;
    return nullptr;
}

}  // namespace ixo::test
