# Turns a .sql file into a C++ source holding its bytes, so the program carries its schema.
#   cmake -DENTRADA=<file.sql> -DSALIDA=<file.cpp> -DNOMBRE=<symbol> -P embeber_sql.cmake
# Bytes rather than a raw string literal: no delimiter to collide with, no compiler limit on
# literal length, and UTF-8 passes through untouched.
file(READ "${ENTRADA}" _hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
# One source line per SQL line keeps the generated file readable.
string(REPLACE "0x0a," "0x0a,\n" _bytes "${_bytes}")
get_filename_component(_nombre_archivo "${ENTRADA}" NAME)
file(WRITE "${SALIDA}.tmp"
"// Generated at build time from ${_nombre_archivo}; edit the .sql file instead.
#include <cstddef>

namespace ixo::esquema::embebido {
extern const unsigned char ${NOMBRE}[];
extern const std::size_t ${NOMBRE}Largo;
const unsigned char ${NOMBRE}[] = {
${_bytes}0x00};
const std::size_t ${NOMBRE}Largo = sizeof(${NOMBRE}) - 1;
}  // namespace ixo::esquema::embebido
")
file(COPY_FILE "${SALIDA}.tmp" "${SALIDA}" ONLY_IF_DIFFERENT)
file(REMOVE "${SALIDA}.tmp")
