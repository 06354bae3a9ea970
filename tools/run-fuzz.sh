#!/usr/bin/env bash
# Builds every fuzz target (clang, libFuzzer, ASan and UBSan) in build-fuzz and runs each for
# SECONDS on its seed corpus, fuzz/corpus/<target>/. Fails when a target finds a crash, a hang
# (one input taking more than 1 s), a leak or a broken property; the input that did it is kept
# in build-fuzz/hallazgos/<target>/ (replay: build-fuzz/fuzz/.../<target> <that file>).
# Usage: tools/run-fuzz.sh SECONDS [target ...]     (default: every target)
# IXO_FUZZ_BUILD_DIR overrides the build folder.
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
failed=()
for t in "${targets[@]}"; do
  bin=$(find "$BUILD/fuzz" -maxdepth 2 -type f -name "$t" -perm -u+x | head -n 1)
  if [ -z "$bin" ]; then
    echo "run-fuzz: no target $t in $BUILD" >&2
    failed+=("$t")
    continue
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
  args=(-max_total_time="$SECONDS_EACH" -timeout=1 -rss_limit_mb=2048 -max_len=8192
        -print_final_stats=1 -artifact_prefix="$found/")
  [ -n "$dict" ] && args+=(-dict="$dict")
  log="$BUILD/hallazgos/$t.log"
  echo "== $t ($SECONDS_EACH s)"
  if "$bin" "${args[@]}" "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done ' "$log" | tail -n 2 || true
  else
    echo "run-fuzz: $t FAILED; see $log and $found/" >&2
    grep -E 'ERROR|PROPIEDAD|SUMMARY|Test unit written' "$log" | head -n 8 >&2 || true
    failed+=("$t")
  fi
done
if ((${#failed[@]})); then
  echo "run-fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "run-fuzz: ${#targets[@]} targets, no finding"
