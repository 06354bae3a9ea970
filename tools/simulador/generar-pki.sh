#!/usr/bin/env bash
# Generates a THROWAWAY test PKI for the loopback AFIP simulator into DIR:
#   ac.crt / ac.key                    test authority: issues the simulator's TLS certificate and the
#                                      taxpayer certificates loginCms accepts (clients trust ac.crt,
#                                      e.g. as afip_ca_info.crt)
#   servidor.crt / servidor.key        TLS certificate of 127.0.0.1 / localhost
#   servidor-debil.crt / .key          the same with a 1024-bit RSA key (security-level checks)
#   contribuyente.crt / .key           taxpayer certificate, subject serialNumber "CUIT <CUIT>"
#   ajeno.crt / ajeno.key              taxpayer certificate from another authority (untrusted)
# Every key here is generated on the spot, is worthless outside tests, and must never be used
# for anything real. Usage: generar-pki.sh DIR [CUIT]   (CUIT defaults to 20111111112)
# IXO_PKI_AUTORIDAD=rsa gives the authorities RSA keys (so every certificate they issue carries an
# RSA signature) instead of P-256: Wine 8's crypt32 rejects many valid ECDSA signatures (those
# whose r or s has its top bit set), which the Windows run under Wine would take for a forged
# server certificate; Windows itself and OpenSSL check both kinds.
set -euo pipefail
dir=${1:?uso: generar-pki.sh DIR [CUIT]}
cuit=${2:-20111111112}
mkdir -p "$dir"
cd "$dir"
umask 077

firmar() {  # firmar <nombre> <ac> <extensiones...>
  local nombre=$1 ac=$2
  shift 2
  printf '%s\n' "$@" >"$nombre.ext"
  openssl x509 -req -in "$nombre.csr" -CA "$ac.crt" -CAkey "$ac.key" -set_serial "0x$(openssl rand -hex 8)" \
    -days 825 -sha256 -extfile "$nombre.ext" -out "$nombre.crt" 2>/dev/null
  rm -f "$nombre.csr" "$nombre.ext"
}
clave_ac=(-newkey ec -pkeyopt ec_paramgen_curve:P-256)
[ "${IXO_PKI_AUTORIDAD:-}" = rsa ] && clave_ac=(-newkey rsa:2048)
autoridad() {  # autoridad <nombre> <CN>
  openssl req -x509 "${clave_ac[@]}" -nodes -keyout "$1.key" -out "$1.crt" \
    -days 3650 -sha256 -subj "/C=AR/O=ConsultaIxo pruebas/CN=$2" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}

autoridad ac "AC de prueba del simulador AFIP (NO REAL)"
autoridad otra-ac "Otra AC de prueba (NO REAL)"

openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout servidor.key -out servidor.csr \
  -subj "/CN=127.0.0.1" 2>/dev/null
firmar servidor ac "subjectAltName=IP:127.0.0.1,DNS:localhost" "basicConstraints=CA:FALSE" \
  "keyUsage=critical,digitalSignature" "extendedKeyUsage=serverAuth"

openssl req -newkey rsa:1024 -nodes -keyout servidor-debil.key -out servidor-debil.csr \
  -subj "/CN=127.0.0.1" 2>/dev/null
firmar servidor-debil ac "subjectAltName=IP:127.0.0.1,DNS:localhost" "basicConstraints=CA:FALSE" \
  "keyUsage=critical,digitalSignature,keyEncipherment" "extendedKeyUsage=serverAuth"

openssl req -newkey rsa:2048 -nodes -keyout contribuyente.key -out contribuyente.csr \
  -subj "/C=AR/O=Contribuyente de prueba/CN=consultaixo-prueba/serialNumber=CUIT $cuit" 2>/dev/null
firmar contribuyente ac "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature,nonRepudiation"

openssl req -newkey rsa:2048 -nodes -keyout ajeno.key -out ajeno.csr \
  -subj "/C=AR/O=Contribuyente ajeno/CN=ajeno-prueba/serialNumber=CUIT $cuit" 2>/dev/null
firmar ajeno otra-ac "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature,nonRepudiation"

rm -f otra-ac.key
chmod 600 ./*.key
chmod 644 ./*.crt
echo "PKI de prueba en $(pwd)"
