#!/usr/bin/env bash
# Runs a Windows program of the MinGW build under Wine (CMake's cross-compiling emulator: test
# discovery and ctest go through here). Wine's own messages are off, the prefix is private to
# the build (IXO_WINEPREFIX, else build-mingw/wine), and every run is bounded in time
# (IXO_WINE_TIMEOUT seconds, 300 by default).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${IXO_WINEPREFIX:-$raiz/build-mingw/wine}
export WINEDEBUG=-all
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# The tests' scratch folder as Windows sees it (Wine maps Z: to /).
if [[ ${IXO_TEST_TMP:-} == /* ]]; then export IXO_TEST_TMP="Z:${IXO_TEST_TMP//\//\\}"; fi
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
exec timeout -k 10 "${IXO_WINE_TIMEOUT:-300}" "$wine" "$@"
