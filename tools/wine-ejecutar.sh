#!/usr/bin/env bash
# Runs a Windows program of the MinGW build under Wine (CMake's cross-compiling emulator: test
# discovery and ctest go through here). Wine's own messages are off, the prefix is private to
# the build (IXO_WINEPREFIX, else build-mingw/wine), and every run is bounded in time
# (IXO_WINE_TIMEOUT seconds, 300 by default). Its output is shown once it has ended.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${IXO_WINEPREFIX:-$raiz/build-mingw/wine}
export WINEDEBUG=-all
# No Mono or Gecko installer; no winemenubuilder, which Wine starts when a shortcut is saved
# and which would outlive the test and hold its output open.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
# The tests' scratch folder as Windows sees it (Wine maps Z: to /).
if [[ ${IXO_TEST_TMP:-} == /* ]]; then export IXO_TEST_TMP="Z:${IXO_TEST_TMP//\//\\}"; fi
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
# The program's output goes through files: a Windows process that Wine starts on the side (its
# services, a program the shell opened) inherits the output it was started with and may outlive
# the program, and a pipe it held open would keep ctest or the caller waiting for its end.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rc=0
timeout -k 10 "${IXO_WINE_TIMEOUT:-300}" "$wine" "$@" >"$tmp/salida" 2>"$tmp/errores" || rc=$?
cat "$tmp/salida"
cat "$tmp/errores" >&2
exit "$rc"
