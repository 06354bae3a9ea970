#!/usr/bin/env bash
# Builds every fuzz target (clang, libFuzzer, ASan and UBSan) in build-fuzz and runs each for
# SECONDS on its seed corpus, fuzz/corpus/<target>/. Fails when a target finds a crash, a hang
# (one input taking more than 1 s), a leak or a broken property; the input that did it is kept
# in build-fuzz/hallazgos/<target>/ (replay: build-fuzz/fuzz/.../<target> <that file>).
# Usage: tools/run-fuzz.sh SECONDS [target ...]     (default: every target)
# IXO_FUZZ_BUILD_DIR overrides the build folder; targets run one per core at a time
# (IXO_FUZZ_JOBS overrides).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:?usage: tools/run-fuzz.sh SECONDS [target ...]}
shift
bash tools/install-deps.sh
BUILD=${IXO_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIXO_FUZZ=ON \
  -DIXO_TESTS=OFF -DIXO_BENCH=OFF -DIXO_GUI=OFF -DIXO_ODBC=OFF >/dev/null
cmake --build "$BUILD" -j2 --target ixo_fuzz_todos

if (($#)); then
  targets=("$@")
else
  mapfile -t targets < <(ls fuzz/corpus)
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# One target per core at a time (IXO_FUZZ_JOBS overrides): each libFuzzer run uses one core.
paralelo=${IXO_FUZZ_JOBS:-$(nproc)}
mkdir -p "$BUILD/hallazgos"
rm -f "$BUILD"/hallazgos/*.fallo

correr() {
  local t=$1 bin dict work found log
  bin=$(find "$BUILD/fuzz" -maxdepth 2 -type f -name "$t" -perm -u+x | head -n 1)
  if [ -z "$bin" ]; then
    echo "run-fuzz: no target $t in $BUILD" >&2
    touch "$BUILD/hallazgos/$t.fallo"
    return
  fi
  case $t in
    fuzz_json_*) dict=fuzz/json/json.dict ;;
    fuzz_afip_*) dict=fuzz/afip/xml.dict ;;
    fuzz_sql_*) dict=fuzz/sql/sql.dict ;;
    *) dict= ;;
  esac
  # The corpus grows in the build folder; the seeds in the repository stay as they are.
  work="$BUILD/corpus/$t"
  found="$BUILD/hallazgos/$t"
  mkdir -p "$work" "$found"
  local args=(-max_total_time="$SECONDS_EACH" -timeout=1 -rss_limit_mb=2048 -max_len=8192
              -print_final_stats=1 -artifact_prefix="$found/")
  [ -n "$dict" ] && args+=(-dict="$dict")
  log="$BUILD/hallazgos/$t.log"
  if "$bin" "${args[@]}" "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
    echo "== $t: $(grep -aE '^stat::number_of_executed_units' "$log" | awk '{print $2}') executions," \
         "corpus $(find "$work" -type f | wc -l) files"
  else
    {
      echo "run-fuzz: $t FAILED; see $log and $found/"
      grep -aE 'ERROR|PROPIEDAD|SUMMARY|Test unit written' "$log" | head -n 8 || true
    } >&2
    touch "$BUILD/hallazgos/$t.fallo"
  fi
}

echo "run-fuzz: ${#targets[@]} targets, $SECONDS_EACH s each, $paralelo at a time"
for t in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= paralelo)); do wait -n || true; done
  correr "$t" &
done
wait
mapfile -t failed < <(find "$BUILD/hallazgos" -maxdepth 1 -name '*.fallo' -printf '%f\n' | sed 's/\.fallo$//' | sort)
if ((${#failed[@]})); then
  echo "run-fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "run-fuzz: ${#targets[@]} targets, no finding"
