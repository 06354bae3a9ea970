#pragma once
// Reconciliation of AFIP's list of issued vouchers (a Mis Comprobantes "Emitidos" export) with
// the company database: the electronic-voucher table V_MV_CPTE_ELECTRONICOS and the sales entries
// of MV_ASIENTOS. A voucher of the list is matched by its CAE first, then by type, point of sale
// and number. It is recorded when both its electronic-voucher row and the first line of its
// entry exist (the list's "Existe" rule). Three lists come out:
//   only at AFIP   authorised but not recorded (missing either part); those lacking the
//                  electronic-voucher row can be recorded with the normal recording;
//   only in the database  recorded vouchers of the list's period that AFIP's list lacks;
//   differences    total, net or VAT not equal to the cent (or a different CAE).
// Reads only; no certificate or AFIP service is needed.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/consulta/grabacion.h"
#include "app/lotes/mis_comprobantes.h"

namespace ixo::lotes {

// A voucher as the company database holds it.
struct CpteBase {
    std::string Tc, Letra;
    std::int32_t PtoVta = 0;
    std::int64_t Numero = 0;
    std::string Cae;              // of the electronic-voucher row, else the entry's NROCAI
    std::string Fecha;            // YYYYMMDD
    bool FilaElectronica = false; // row in V_MV_CPTE_ELECTRONICOS
    bool Asiento = false;         // first line of its entry in MV_ASIENTOS
    // The electronic-voucher row's amounts (the voucher's currency).
    Moneda Total, Neto;
    // The entry's amounts (pesos, without sign).
    Moneda TotalAsiento, NetoAsiento, IvaAsiento;
    std::string Clave() const { return ClaveComprobante(PtoVta, Numero, Letra); }
};

enum class ListaConciliacion { SoloAfip, SoloBase, Diferencias };

struct FilaConciliacion {
    ListaConciliacion Lista = ListaConciliacion::SoloAfip;
    std::optional<FilaMisComprobantes> Afip;
    std::optional<CpteBase> Base;
    std::string Detalle;      // what is missing or which amounts differ
    bool Grabable = false;    // only at AFIP, and the normal recording can record it
    // The amounts compared (AFIP's in the voucher's currency, the database's as it holds them).
    Moneda TotalBase, NetoBase, IvaBase;
};

struct ResultadoConciliacion {
    std::string Desde, Hasta;  // the list's period, YYYYMMDD
    std::vector<FilaConciliacion> SoloAfip, SoloBase, Diferencias;
    int Coinciden = 0;
    bool TodoBien() const { return SoloAfip.empty() && SoloBase.empty() && Diferencias.empty(); }
};

// Compares on DB(). The period is the list's first to last voucher date. A read the data-access
// layer cannot open raises a run-time error (nothing half-compared is returned).
ResultadoConciliacion Conciliar(const std::vector<FilaMisComprobantes>& filas);

// Records a voucher of the "only at AFIP" list with the normal recording (its CAE checked again
// first: another workstation may have recorded it meanwhile, giving YaExiste).
consulta::ResultadoGrabacion GrabarSoloAfip(const FilaConciliacion& f);

std::vector<std::string> TitulosConciliacion();
// Every list's rows, each list closed by its totals row.
std::vector<std::vector<std::string>> FilasConciliacion(const ResultadoConciliacion& r);
void EscribirCsvConciliacion(std::ostream& o, const ResultadoConciliacion& r);
// "Solo en AFIP", "Solo en la base", "Importes distintos".
const char* NombreLista(ListaConciliacion l);

}  // namespace ixo::lotes
