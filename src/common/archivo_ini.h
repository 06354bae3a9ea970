#pragma once
// clsArchivoIni of the maker's helper library: a reader of Windows-style settings files.
//
// Format read:
//   - lines end in CR LF, LF or a lone CR;
//   - the file is UTF-8 (with or without BOM), UTF-16 with BOM, or Windows-1252; the choice
//     is made per line, so a file edited with two different editors still reads right;
//   - "[name]" opens a section (the name is trimmed and may hold any character but "]", e.g.
//     "PC07|JUAN"); a header missing its "]" still opens the section named by the rest;
//   - "key=value": split at the first "=", so a value may hold "="; key and value trimmed
//     (blanks and tabs); a value enclosed in double or single quotes loses them;
//   - lines starting with ";" or "#" are comments; lines without "=" or with an empty key,
//     and keys before the first section, are ignored.
// Lookup: the first section whose name matches, the first key in it that matches; names
// compared without regard to letter case. A key present with an empty value gives "".
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ixo {

// The text of a settings file as UTF-8, whatever its encoding on disk (see above).
std::string DecodificarArchivoIni(std::string_view bytes);

// The value of `clave` in `seccion` of an already decoded settings text, std::nullopt when
// the section or key is absent.
std::optional<std::string> BuscarClaveIni(std::string_view contenido, std::string_view seccion, std::string_view clave);

class clsArchivoIni {
public:
    // The key's value, else `porDefecto`. A missing, unreadable or broken file gives the
    // default; this never fails.
    std::string LeerClave(const std::string& archivo, const std::string& seccion, const std::string& clave,
                          const std::string& porDefecto = {}) const;

    // Where `archivo` is: a bare name is looked for in the application folder, a name with a
    // folder in that folder; the file name is matched without regard to letter case (an exact
    // match wins, then the first name in alphabetical order). std::nullopt when not found.
    static std::optional<std::filesystem::path> UbicarArchivo(const std::string& archivo);
};

// The shared instance of the run, created on first use.
clsArchivoIni& ArchivoIni();

}  // namespace ixo
