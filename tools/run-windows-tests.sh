#!/usr/bin/env bash
# The Windows build, tested under Wine (Debian's wine64), on this Linux machine:
#   1. installs MinGW-w64 and Wine (tools/install-deps.sh --windows) and builds the libraries
#      from Debian's sources into their cache (tools/mingw-deps.sh; fast once cached);
#   2. cross-builds the core, consultaixo.exe and the core tests (preset windows-mingw,
#      build-mingw/ or IXO_WINDOWS_BUILD_DIR);
#   3. runs the core tests under Wine (ctest; each test program runs all its cases);
#   4. end to end: consultaixo.exe makes the demo on the embedded store, then lists, records and
#      verifies vouchers against the Linux simulator (the Linux consultaixo, built in
#      IXO_BUILD_DIR or build/) over loopback TLS with the simulator's test authority.
# The demo's test certificates are made on the Linux side (generar-pki.sh needs bash and
# openssl) and handed to `consultaixo.exe demo --pki`.
# Wine runs with WINEDEBUG=-all and its own prefix inside the build folder, each program
# bounded in time. Prints the time taken by each stage and in all.
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$(pwd)
t0=$(date +%s)
etapa() { printf '== %s (%ss)\n' "$1" "$(($(date +%s) - t0))"; }

etapa "paquetes"
bash tools/install-deps.sh --windows
etapa "bibliotecas de Windows desde las fuentes de Debian"
bash tools/mingw-deps.sh

BUILD=${IXO_WINDOWS_BUILD_DIR:-build-mingw}
LINUX=${IXO_BUILD_DIR:-build}
lanzador=()
command -v ccache >/dev/null && lanzador=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
etapa "compilación para Windows ($BUILD)"
cmake --preset windows-mingw -B "$BUILD" "${lanzador[@]}" >/dev/null
nice cmake --build "$BUILD" -j2
BUILD=$(cd "$BUILD" && pwd)

export IXO_WINEPREFIX=$BUILD/wine WINEPREFIX=$BUILD/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
[ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
etapa "prefijo de Wine ($WINEPREFIX)"
# One wineserver for the whole run (each program then starts in well under a second); ours is
# the only one using this prefix, so stopping it at the end touches nobody else's.
# Started first and detached from our output, so nothing waits on it; stopped by the trap.
"$wineserver" -p 60 </dev/null >/dev/null 2>&1 || true
timeout 300 "$wine" wineboot --init >/dev/null 2>&1 || true
SIM=""
terminar() {
  [ -n "$SIM" ] && { kill "$SIM" 2>/dev/null || true; wait "$SIM" 2>/dev/null || true; }
  "$wineserver" -k 2>/dev/null || true
}
trap terminar EXIT

etapa "pruebas del núcleo bajo Wine"
rm -f "$WINEPREFIX/drive_c/excepcion.txt"  # the exception log's tests stage its fallback on a clean c:\
ctest --test-dir "$BUILD" -j2 --timeout 300 --output-on-failure

etapa "consultaixo de Linux para el simulador ($LINUX)"
if [ ! -f "$LINUX/CMakeCache.txt" ]; then
  cmake -S . -B "$LINUX" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lanzador[@]}" >/dev/null
fi
nice cmake --build "$LINUX" -j2 --target consultaixo
SIMULADOR=$(cd "$LINUX" && pwd)/tools/consultaixo/consultaixo

etapa "de punta a punta: demo, consultar, grabar y constatar con consultaixo.exe"
E2E=$BUILD/e2e
rm -rf "$E2E"
rm -f "$WINEPREFIX/drive_c/excepcion.txt"
mkdir -p "$E2E"
EXE=$BUILD/tools/consultaixo/consultaixo.exe
win() { IXO_WINE_TIMEOUT=${IXO_WINE_TIMEOUT:-180} "$raiz/tools/wine-ejecutar.sh" "$EXE" "$@"; }
winpath() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

IXO_PKI_AUTORIDAD=rsa bash tools/simulador/generar-pki.sh "$E2E/pki" 30712345671 >/dev/null
DEMO_W=$(winpath "$E2E/demo")
win demo --carpeta "$DEMO_W" --pki "$(winpath "$E2E/pki")" | tr -d '\r' >"$E2E/demo.log"
grep -q '^Demo creada' "$E2E/demo.log" || { cat "$E2E/demo.log" >&2; exit 1; }
# entorno.sh holds the demo's variables with Windows paths, as the .exe wants them.
# shellcheck disable=SC1091
. "$E2E/demo/entorno.sh"
export CONSULTAIXO_APPDIR CONSULTAIXO_DATA CONSULTAIXO_PARAMETROS

# The simulator on a free port, with the given faults; the company's service addresses follow it.
actual="https://127.0.0.1:$CONSULTAIXO_DEMO_PUERTO"
simulador() {
  if [ -n "$SIM" ]; then kill "$SIM" 2>/dev/null || true; wait "$SIM" 2>/dev/null || true; fi
  rm -f "$E2E/simulador.log"  # the new one's address, never the last one's
  "$SIMULADOR" simulador --puerto 0 --pki "$E2E/demo/pki" --fixture "$E2E/demo/fixture.json" "$@" >"$E2E/simulador.log" 2>&1 &
  SIM=$!
  local url=""
  for _ in $(seq 1 100); do
    url=$(grep -m1 -o 'https://127.0.0.1:[0-9]*' "$E2E/simulador.log" 2>/dev/null || true)
    [ -n "$url" ] && break
    kill -0 "$SIM" 2>/dev/null || { cat "$E2E/simulador.log" >&2; exit 1; }
    sleep 0.1
  done
  [ -n "$url" ] || { echo "run-windows-tests: el simulador no arrancó" >&2; exit 1; }
  win sql "UPDATE TA_CONFIGURACION SET VALOR = REPLACE(VALOR, '$actual', '$url') WHERE CLAVE LIKE 'WS%URL'" >/dev/null 2>&1
  actual=$url
}
simulador

RANGO=(--tc FC --sucursal 7 --letra A --desde 1 --hasta 40)
fallar() { echo "run-windows-tests: $1" >&2; exit 1; }
win consultar "${RANGO[@]}" --csv >"$E2E/antes.csv"
# "Existe" is followed by the concept, the currency code and the due date.
sin_grabar() { grep -cE ',NO,[0-9]*,[A-Z]{3},' "$1" || true; }
grep -q $'\r\r' "$E2E/antes.csv" && fallar "la salida CSV tiene fines de línea duplicados"
filas=$(grep -c '^0007[0-9]*A,' "$E2E/antes.csv" || true)
faltan=$(sin_grabar "$E2E/antes.csv")
echo "consultar: $filas comprobantes, $faltan sin grabar"
((filas == 40)) || fallar "consultar listó $filas comprobantes en vez de 40"
((faltan > 0)) || fallar "la demo debía tener comprobantes sin grabar"
win grabar "${RANGO[@]}" | tr -d '\r' >"$E2E/grabar.log"
tail -n 1 "$E2E/grabar.log"
win consultar "${RANGO[@]}" --csv >"$E2E/despues.csv"
siguen=$(sin_grabar "$E2E/despues.csv")
((siguen == 0)) || fallar "después de grabar quedan $siguen comprobantes sin grabar"
constatar() {
  win constatar --cuit-emisor 20222222223 --cae 74159263589793 --fecha 15/04/2024 --tipo FC-B --sucursal 3 \
    --numero 1234 --importe 24200 --tipo-doc 1 --doc 30712345671 2>&1 | tr -d '\r' >"$E2E/constatar.log"
}
constatar || { cat "$E2E/constatar.log" >&2; fallar "constatar no aprobó el comprobante"; }
tail -n 1 "$E2E/constatar.log"

# WinHTTP's failures as libcurl's on Linux: a connection cut mid-answer is tried again (at once
# here), an answer past the 8 MiB cap is not, and either one is named for the operator.
export CONSULTAIXO_AFIP_REINTENTO_MS=0
simulador --falla 'wscdc/ComprobanteConstatar:drop*1'
constatar || { cat "$E2E/constatar.log" >&2; fallar "un corte de la conexión no se reintentó"; }
echo "constatar tras un corte: $(tail -n 1 "$E2E/constatar.log")"
simulador --falla 'wscdc/ComprobanteConstatar:drop'
! constatar || fallar "constatar aprobó sin respuesta del servicio"
grep -q 'se cortó antes de recibir la respuesta completa' "$E2E/constatar.log" ||
  { cat "$E2E/constatar.log" >&2; fallar "el corte de la conexión no se informó"; }
simulador --falla 'wscdc/ComprobanteConstatar:enorme*1'
! constatar || fallar "una respuesta de más de 8 MiB se reintentó o se aceptó"
grep -q 'supera el máximo admitido de 8 MiB' "$E2E/constatar.log" ||
  { cat "$E2E/constatar.log" >&2; fallar "la respuesta excedida no se informó"; }
echo "constatar: el corte y el exceso de tamaño se informan"
if [ -s "$WINEPREFIX/drive_c/excepcion.txt" ]; then
  echo "c:\\excepcion.txt recibió excepciones de los componentes:"
  head -n 4 "$WINEPREFIX/drive_c/excepcion.txt"
fi
etapa "listo"
echo "run-windows-tests: todo en orden en $(($(date +%s) - t0)) s"
