#pragma once
// The POSIX calls the tests use, on Windows (force-included there by add_ixo_test), and their
// forms taking a path's native (wide) text. Windows keeps no empty variables: setting ""
// removes the variable.
#ifdef _WIN32
#include <cstdlib>
#include <filesystem>
#include <io.h>
inline int setenv(const char* nombre, const char* valor, int reemplazar) {
    if (!reemplazar && std::getenv(nombre)) return 0;
    return _putenv_s(nombre, valor);
}
inline int setenv(const char* nombre, const wchar_t* valor, int reemplazar) {
    const std::u8string v = std::filesystem::path(valor).u8string();
    return setenv(nombre, reinterpret_cast<const char*>(v.c_str()), reemplazar);
}
inline int unsetenv(const char* nombre) { return _putenv_s(nombre, ""); }
inline int chmod(const wchar_t* ruta, int modo) { return _wchmod(ruta, modo); }
// SQLite opened with a path's native text (SQLite takes UTF-8).
struct sqlite3;
extern "C" int sqlite3_open(const char*, sqlite3**);
extern "C" int sqlite3_open_v2(const char*, sqlite3**, int, const char*);
inline int sqlite3_open(const wchar_t* ruta, sqlite3** db) {
    const std::u8string u = std::filesystem::path(ruta).u8string();
    return sqlite3_open(reinterpret_cast<const char*>(u.c_str()), db);
}
inline int sqlite3_open_v2(const wchar_t* ruta, sqlite3** db, int banderas, const char* vfs) {
    const std::u8string u = std::filesystem::path(ruta).u8string();
    return sqlite3_open_v2(reinterpret_cast<const char*>(u.c_str()), db, banderas, vfs);
}
#endif
