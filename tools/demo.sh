#!/usr/bin/env bash
# The first command of the README: installs what is missing, builds the headless tool and the
# window, creates the demo company under the build folder, starts the loopback AFIP simulator,
# queries a range of invoices, records the missing ones, prints the list, and opens the window
# when there is a display (otherwise says how to open it). The simulator stops at the end.
#
# Usage: tools/demo.sh            (as root on a fresh Debian 12; IXO_BUILD_DIR picks the build folder)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
BUILD=${IXO_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2 --target consultaixo
# The window is optional here: without Qt, or if it does not build, the demo still runs headless.
objetivos=$(cmake --build "$BUILD" --target help 2>/dev/null || true)
if grep -q '^consultaixo-gui:' <<<"$objetivos"; then
  cmake --build "$BUILD" -j2 --target consultaixo-gui || echo "demo: la ventana no se pudo compilar; sigue sin ella" >&2
fi

BUILD=$(cd "$BUILD" && pwd)
CLI="$BUILD/tools/consultaixo/consultaixo"
GUI=$(find "$BUILD/src/ui" -name consultaixo-gui -type f -perm -u+x 2>/dev/null | head -n 1 || true)
DEMO="$BUILD/demo"

# A fresh demo every run (the folder is this script's own output).
rm -rf "$DEMO"
"$CLI" demo --carpeta "$DEMO"
# shellcheck disable=SC1091
. "$DEMO/entorno.sh"
export CONSULTAIXO_APPDIR CONSULTAIXO_DATA CONSULTAIXO_PARAMETROS

# The simulator picks a free port; the demo's configuration is pointed at it.
"$CLI" simulador --puerto 0 --pki "$DEMO/pki" --fixture "$DEMO/fixture.json" >"$DEMO/simulador.log" 2>&1 &
SIM=$!
parar() { kill "$SIM" 2>/dev/null || true; wait "$SIM" 2>/dev/null || true; }
trap parar EXIT
url=""
for _ in $(seq 1 100); do
  url=$(grep -m1 -o 'https://127.0.0.1:[0-9]*' "$DEMO/simulador.log" || true)
  [ -n "$url" ] && break
  kill -0 "$SIM" 2>/dev/null || { cat "$DEMO/simulador.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$url" ] || { echo "demo: el simulador de AFIP no arrancó" >&2; exit 1; }
echo "Simulador de AFIP en $url"
"$CLI" sql "UPDATE TA_CONFIGURACION SET VALOR = REPLACE(VALOR, 'https://127.0.0.1:$CONSULTAIXO_DEMO_PUERTO', '$url') WHERE CLAVE LIKE 'WS%URL'" 2>/dev/null

RANGO=(--tc FC --sucursal 7 --letra A --desde 1 --hasta 100)
echo
echo "== Consulta de las facturas A 0007-00000001 a 0007-00000100 =="
"$CLI" consultar "${RANGO[@]}"
echo
echo "== Grabación de las que faltan en la base DEMO (\"Agregar todas a base\") =="
"$CLI" grabar "${RANGO[@]}" | tail -n 1
echo
echo "== La misma consulta después de grabar =="
"$CLI" consultar "${RANGO[@]}"
echo
echo "== Constatación de los comprobantes recibidos (Mis Comprobantes, formato nuevo) =="
# Exit status 1 is expected: the sample holds two vouchers AFIP rejects.
"$CLI" constatar-lote --archivo "$DEMO/mis-comprobantes/recibidos-nuevo.csv" 2>/dev/null || true
echo
echo "== Conciliación de los comprobantes emitidos con la base (formato anterior) =="
"$CLI" conciliar --archivo "$DEMO/mis-comprobantes/emitidos-anterior.csv" 2>/dev/null || true
echo
echo "Base de la demo: $CONSULTAIXO_DATA/DEMO.sqlite   parámetros: $CONSULTAIXO_PARAMETROS"

if [ -n "$GUI" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  echo "Abriendo la ventana (el simulador sigue en marcha hasta que se cierre)..."
  "$GUI" "$CONSULTAIXO_PARAMETROS" || true
else
  echo
  echo "No hay pantalla disponible (DISPLAY vacío): para abrir la ventana en una sesión gráfica:"
  echo "  . $DEMO/entorno.sh"
  echo "  $CLI simulador --puerto ${url##*:} --pki $DEMO/pki --fixture $DEMO/fixture.json &"
  echo "  ${GUI:-$BUILD/src/ui/query/consultaixo-gui} \"\$CONSULTAIXO_PARAMETROS\""
fi
