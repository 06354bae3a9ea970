#pragma once
// Customer and account lookup: a customer's or supplier's code from a document number typed in
// any of the usual forms, and whether a code exists in a customer, supplier or account table.
#include <cstdint>
#include <string>

#include "data/db_dll.h"

namespace ixo {

// The Codigo of the customer (EsCliente) or supplier whose NUMERO_DOCUMENTO is the document as
// given, without separators, or as a CUIT "NN-NNNNNNNN-N" written with "-", "/", "\", "." or a
// blank (only for more than 6 characters). Documento comes back trimmed and without separators.
// "" when nothing matches.
std::string CodigoPorDocumento(std::string& Documento, bool EsCliente);

// Whether Codigo exists in Tabla (by CODIGO), or in ma_cuentassuc for the branch when Sucursal
// is 1 or more. A customer code under the customers' heading account (gTituloClientes) that is
// an account is marked as a customer account ("CL") and counts when the customers table then
// shows it; a code that is only a CODIGOOPCIONAL counts and Codigo becomes the real code.
// With Registro given it receives the last result set opened, open on its row. Failures go to
// AvisoError ("ExisteCliPro"); an answer other than Reintentar or Ignorar gives false.
bool ExisteCliPro(const std::string& Tabla, std::string& Codigo, db::Recordset* Registro = nullptr,
                  bool SoloLectura = true, std::int32_t Sucursal = 0);

}  // namespace ixo
