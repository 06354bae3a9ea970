# Cross-build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix: the POSIX
# thread model, which std::thread and std::mutex need).
#
# The libraries come from tools/mingw-deps.sh, built from Debian's sources into a cache
# (IXO_MINGW_CACHE, /var/cache/consultaixo/mingw by default); the Windows ones (WinHTTP,
# CryptoAPI, odbc32, the shell) from MinGW-w64 itself. Programs and tests run under Wine
# through tools/wine-ejecutar.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_ixo_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_ixo_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_ixo_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_ixo_triple}-windres)
set(CMAKE_AR ${_ixo_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_ixo_triple}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${_ixo_triple})
if(DEFINED ENV{IXO_MINGW_CACHE})
  set(_ixo_cache $ENV{IXO_MINGW_CACHE})
else()
  set(_ixo_cache /var/cache/consultaixo/mingw)
endif()
# Absent before tools/mingw-deps.sh has run (it uses this file for its own builds too).
include(${_ixo_cache}/prefijos.cmake OPTIONAL)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained executables: no libstdc++/libgcc/winpthread DLLs to copy beside them.
# (CMake ends a link line with -Bdynamic after a library it found as an archive, which would
# bring the DLLs back: the line stays static to its end.)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_LINK_SEARCH_START_STATIC ON)
set(CMAKE_LINK_SEARCH_END_STATIC ON)
# Test discovery and `ctest` run the programs under Wine.
get_filename_component(_ixo_raiz "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${_ixo_raiz}/tools/wine-ejecutar.sh)
