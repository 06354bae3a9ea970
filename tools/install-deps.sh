#!/usr/bin/env bash
# Installs every Debian package ConsultaIxo needs to build, test and run.
# Idempotent; run as root on Debian 12 (bookworm).
set -euo pipefail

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

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [ "$(id -u)" != 0 ]; then
    echo "install-deps: need root to install: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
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
