#!/usr/bin/env bash
# Installs every Debian package ConsultaIxo needs to build, test and run.
# Idempotent; run as root on Debian 12 (bookworm).
#   --windows  also what the Windows cross-build and its tests need: Debian's MinGW-w64, Wine,
#              and a deb-src entry for the same archive (tools/mingw-deps.sh builds libraries
#              from Debian's sources)
set -euo pipefail
windows=0
[ "${1:-}" = "--windows" ] && windows=1

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3
  unixodbc unixodbc-dev libsqliteodbc odbc-mdbtools
  libssl-dev openssl libcurl4-openssl-dev libpugixml-dev libcpp-httplib-dev
  qt6-base-dev qt6-base-dev-tools libqt6test6 libgl-dev
  fonts-dejavu-core
  nlohmann-json3-dev rapidjson-dev
  clang libclang-rt-14-dev
)
if ((windows)); then
  # Wine takes TLS and its crypto from GnuTLS, which it only recommends.
  PACKAGES+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 libgnutls30 dpkg-dev tcl googletest)
fi

# deb-src beside each deb entry of the configured archive, once (apt-get source needs them).
agregar_fuentes() {
  local destino=/etc/apt/sources.list.d/consultaixo-fuentes.sources
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 1
  fi
  [ "$(id -u)" = 0 ] || { echo "install-deps: need root to add deb-src entries" >&2; exit 1; }
  {
    # One-line format: "deb [opts] URI suite components".
    grep -hsE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list | sed 's/^deb /deb-src /' |
      while read -r _ resto; do
        set -- $resto
        opciones=""
        if [[ $1 == \[* ]]; then opciones=$1; shift; fi
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' "$1" "$2" "${*:3}"
        [[ $opciones == *signed-by=* ]] && printf 'Signed-By: %s\n' "$(sed 's/.*signed-by=\([^] ]*\).*/\1/' <<<"$opciones")"
        echo
      done
    # deb822 format: every stanza whose Types has deb, as deb-src.
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && [ "$f" != "$destino" ] || continue
      awk 'BEGIN{RS="";ORS="\n\n"} /(^|\n)Types:[^\n]*deb([ \n]|$)/ && !/Enabled: *no/ {
             sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
    done
  } >"$destino"
  return 0
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

fuentes_nuevas=0
if ((windows)) && agregar_fuentes; then fuentes_nuevas=1; fi

if ((${#missing[@]} || fuentes_nuevas)); then
  if [ "$(id -u)" != 0 ]; then
    echo "install-deps: need root to install: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  if ((${#missing[@]})); then apt-get install -y -qq --no-install-recommends "${missing[@]}"; fi
fi

# Register the SQLite ODBC driver with the driver manager (the package ships a
# template; odbcinst keeps one entry per name, so re-running changes nothing).
if command -v odbcinst >/dev/null 2>&1; then
  if ! odbcinst -q -d -n "SQLite3" >/dev/null 2>&1; then
    lib=$(find /usr/lib -name 'libsqlite3odbc.so' 2>/dev/null | head -n 1)
    if [ -n "$lib" ]; then
      tmp=$(mktemp)
      printf '[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%s\nSetup=%s\nUsageCount=1\n' "$lib" "$lib" >"$tmp"
      odbcinst -i -d -f "$tmp" >/dev/null
      rm -f "$tmp"
    fi
  fi
fi
echo "install-deps: all packages present"
