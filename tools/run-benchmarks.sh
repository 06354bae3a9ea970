#!/usr/bin/env bash
# Builds and runs every benchmark, then prints their ratios together. Each program compares the
# program with its peer in the same run (see bench/*/ for what each one measures).
#
# Usage: tools/run-benchmarks.sh            (500 vouchers per query and recording run)
#        IXO_BENCH_COMPROBANTES=100 tools/run-benchmarks.sh     a quicker pass
# The full outputs stay in <build>/bench-resultados/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
BUILD=${IXO_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIXO_BENCH=ON >/dev/null
PROGRAMAS=(bench_app bench_app_arranque bench_app_concurrente bench_afip_modulo bench_afip bench_dbplatform bench_json)
cmake --build "$BUILD" -j2 --target "${PROGRAMAS[@]}"
export IXO_BENCH_COMPROBANTES=${IXO_BENCH_COMPROBANTES:-500}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
SALIDA="$BUILD/bench-resultados"
mkdir -p "$SALIDA"

for p in "${PROGRAMAS[@]}"; do
  exe=$(find "$BUILD/bench" -name "$p" -type f -perm -u+x | head -n 1)
  [ -n "$exe" ] || { echo "== $p: no se compiló (falta una dependencia opcional)"; continue; }
  echo "== $p"
  if ! "$exe" --benchmark_color=false 2>&1 | sed -u 's/\x1b\[[0-9;]*m//g' | tee "$SALIDA/$p.txt"; then
    echo "== $p terminó con error" | tee -a "$SALIDA/$p.txt"
  fi
done

echo
echo "================ Resumen ($IXO_BENCH_COMPROBANTES comprobantes por corrida) ================"
for p in "${PROGRAMAS[@]}"; do
  [ -f "$SALIDA/$p.txt" ] || continue
  echo "-- $p"
  # What each program prints after its table; a program without such lines shows its table rows.
  resumen=$(awk '/^BM_/ { n = NR } { l[NR] = $0 } END { for (i = n + 1; i <= NR; i++) if (l[i] != "") print l[i] }' "$SALIDA/$p.txt")
  if [ -n "$resumen" ]; then echo "$resumen"; else grep '^BM_' "$SALIDA/$p.txt"; fi
done
