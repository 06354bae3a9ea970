#!/usr/bin/env bash
# Usage: instalacion.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/ixo-instalacion.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/consultaixo" >/dev/null
cli="$tmp/consultaixo/consultaixo"
for f in consultaixo sql/sqlite/empresa.sql sql/sqlserver/empresa.sql doc/README.md; do
  [ -e "$tmp/consultaixo/$f" ] || { echo "falta $f en la instalación" >&2; exit 1; }
done
# Run from elsewhere, with the environment stripped of the build's settings.
cd "$tmp"
env -u CONSULTAIXO_APPDIR -u CONSULTAIXO_DATA -u CONSULTAIXO_PARAMETROS "$cli" demo --carpeta "$tmp/demo" >/dev/null
# shellcheck disable=SC1091
. "$tmp/demo/entorno.sh"
n=$("$cli" sql "SELECT COUNT(*) AS N FROM MV_CPTE_ELECTRONICOS" 2>/dev/null | tail -n 1 | tr -d ' \r')
[ "$n" -gt 0 ] 2>/dev/null || { echo "la base de la demo instalada no respondió: '$n'" >&2; exit 1; }
echo "instalación en $tmp/consultaixo: la demo tiene $n comprobantes grabados"
