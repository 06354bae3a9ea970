#!/usr/bin/env bash
# Checks that every project include under src/ points to the same layer or one below it:
# ui -> app -> afip -> servicios -> data, json -> common. Prints each include that runs upward
# (or sideways between data and json) and exits 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")/../src"
rango() {
  case "$1" in
    common) echo 0 ;;
    data|json) echo 1 ;;
    servicios) echo 2 ;;
    afip) echo 3 ;;
    app) echo 4 ;;
    ui) echo 5 ;;
    *) echo -1 ;;
  esac
}
malos=0
while IFS= read -r linea; do
  archivo=${linea%%:*}
  destino=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$linea")
  desde=${archivo%%/*}
  hacia=${destino%%/*}
  rd=$(rango "$desde"); rh=$(rango "$hacia")
  [ "$rh" -lt 0 ] && continue          # a header of the same folder or a system one
  if [ "$desde" != "$hacia" ] && { [ "$rh" -gt "$rd" ] || [ "$rh" -eq "$rd" ]; }; then
    echo "$archivo: $destino"
    malos=1
  fi
done < <(grep -rE '^\s*#\s*include "' --include='*.h' --include='*.cpp' . | sed 's#^\./##')
exit $malos
