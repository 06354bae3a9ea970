// The shortcut's parameter string and the launcher file that carries it.
#include <gtest/gtest.h>

#include "app/acceso/acceso_directo.h"

#ifdef _WIN32
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "carpeta_temporal.h"
#endif

using namespace ixo::acceso;

namespace {

// Reads an Exec value back by the launcher rules: string escapes first, then the quoting of
// arguments, then "%%".
[[maybe_unused]] std::vector<std::string> LeerExec(const std::string& valor) {
    // The first pass undoes the string escapes. A backslash followed by s, n, t or r becomes a
    // blank, newline, tab or CR, and a backslash before any other character keeps just that
    // character, so a doubled backslash becomes one. A backslash in the last position is copied as
    // it is. Example: "a\sb" reads as "a b".
    std::string s;
    for (std::size_t i = 0; i < valor.size(); ++i) {
        if (valor[i] == '\\' && i + 1 < valor.size()) {
            char c = valor[++i];
            s += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            s += valor[i];
        }
    }
    // The second pass splits on blanks that fall outside double quotes. Inside quotes, a backslash
    // takes the next character literally and the closing quote ends the quoting.
    std::vector<std::string> args;
    std::string actual;
    // `hay` records that an argument has begun. That lets a quoted empty string still produce one
    // empty argument, while a run of blanks produces none.
    bool hay = false, comillas = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (comillas) {
            if (c == '\\' && i + 1 < s.size()) actual += s[++i];
            else if (c == '"') comillas = false;
            else actual += c;
        } else if (c == '"') {
            comillas = hay = true;
        } else if (c == ' ') {
            if (hay) args.push_back(actual);
            actual.clear();
            hay = false;
        } else {
            actual += c;
            hay = true;
        }
    }
    if (hay) args.push_back(actual);
    // The last pass turns each "%%" into one "%": on the first percent sign it copies that
    // character and skips the second. For example, "50%%" becomes "50%".
    for (auto& a : args) {
        std::string b;
        for (std::size_t i = 0; i < a.size(); ++i) {
            b += a[i];
            if (a[i] == '%' && i + 1 < a.size() && a[i + 1] == '%') ++i;
        }
        a = b;
    }
    return args;
}

// Clave returns the value of key=value on some line after the first line, because the search
// includes the leading newline. It returns an empty string when the key is missing. Adding the
// key's length plus 2 skips the newline and the '='. On the last line, find returns npos and
// substr takes the rest of the text.
[[maybe_unused]] std::string Clave(const std::string& contenido, const std::string& clave) {
    auto p = contenido.find("\n" + clave + "=");
    if (p == std::string::npos) return {};
    p += clave.size() + 2;
    return contenido.substr(p, contenido.find('\n', p) - p);
}

}  // namespace

// The expected strings show each value placed exactly as passed, with blanks kept and empty values
// left empty, in a fixed template.
TEST(AccesoDirecto, ArgumentsNameServerDatabaseAndUser) {
    EXPECT_EQ(ArgumentosAccesoDirecto("SRV01", "EMPRESA", "ANA"),
              " ; @server=SRV01; @dbname=EMPRESA; @usuario=ANA; @Password=; @ParametroAdicional=; quor@ ; "
              "@UsuarioLogeado = ; @Caja=;");
    EXPECT_EQ(ArgumentosAccesoDirecto(" SRV01 ", "", ""),
              " ; @server= SRV01 ; @dbname=; @usuario=; @Password=; @ParametroAdicional=; quor@ ; "
              "@UsuarioLogeado = ; @Caja=;");
}

#ifndef _WIN32  // launchers and openers are shell scripts here
// The cases cover a blank inside the target path, a backslash in the server, shell characters ($
// and backticks) in the server, and a percent sign plus double quotes in the user. Each must come
// back from Exec as one argument that matches a.Argumentos byte for byte.
TEST(AccesoDirecto, LauncherCarriesTheParameterStringAsOneArgumentUnchanged) {
    const struct {
        const char* destino;
        const char* servidor;
        const char* usuario;
    } casos[] = {
        {"/opt/consultaixo/consultaixo", "SRV01", "ANA"},
        {"/opt/consulta ixo/consultaixo", "SRV01\\SQL2008", "ANA MARIA"},
        {"/opt/x/consultaixo", "srv$HOME`id`", "50% \"jefa\""},
    };
    for (const auto& c : casos) {
        AccesoDirecto a{"ConsultaIxo", c.destino, ArgumentosAccesoDirecto(c.servidor, "EMPRESA", c.usuario), c.destino};
        const std::string contenido = ContenidoDesktop(a);
        // rfind with position 0 can only match at the start, so this checks that the content
        // begins with exactly these three lines.
        EXPECT_EQ(contenido.rfind("[Desktop Entry]\nType=Application\nName=ConsultaIxo\n", 0), 0u) << contenido;
        EXPECT_EQ(LeerExec(Clave(contenido, "Exec")), (std::vector<std::string>{c.destino, a.Argumentos})) << contenido;
    }
    // The shape of a quoted argument with a backslash, written out once.
    AccesoDirecto a{"ConsultaIxo", "/opt/ci", " ; @server=A\\B;", "/opt/ci"};
    // The C++ literal holds four backslashes, while the argument holds one. Quoting doubles it to
    // two, and the string escaping doubles each of those again, giving four. LeerExec reverses
    // this: four becomes two, then two becomes one.
    EXPECT_EQ(Clave(ContenidoDesktop(a), "Exec"), "/opt/ci \" ; @server=A\\\\\\\\B;\"");
}
#endif

#ifdef _WIN32
// The shortcut is a real shell link: the shell reads back the target, the whole parameter
// string (blanks, backslash and accents included) and the icon.
TEST(AccesoDirecto, WindowsShortcutIsAShellLinkTheShellReadsBack) {
    ixo::test::CarpetaTemporal dir;
    wchar_t exe[MAX_PATH] = {};
    // The running test executable is the target, so the link points at a file that exists, and the
    // icon can be read back from it as well.
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const std::filesystem::path destino(exe);
    // The user name ends in two UTF-8 bytes for an accented letter. Together with the backslash in
    // the server, this checks that non-ASCII text and backslashes reach the link unchanged.
    AccesoDirecto a{"ConsultaIxo", destino, ArgumentosAccesoDirecto("SRV01\\SQL2008", "EMPRESA", "ANA MAR\xc3\x8d" "A"),
                    destino};
    const auto ruta = RutaAccesoDirecto(dir.Ruta(), "ConsultaIxo");
    EXPECT_EQ(ruta.filename(), "ConsultaIxo.lnk");
    GuardarAccesoDirecto(ruta, a);

    // COM must be initialised on this thread before the shell link object can be created.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    IShellLinkW* link = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&link))));
    IPersistFile* archivo = nullptr;
    ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&archivo))));
    // The shell link is filled in by loading the saved .lnk file through its IPersistFile
    // interface.
    EXPECT_TRUE(SUCCEEDED(archivo->Load(ruta.wstring().c_str(), STGM_READ)));
    wchar_t texto[1024] = {};
    // SLGP_RAWPATH asks for the stored path without expanding environment variables, so it can be
    // compared directly with the target.
    EXPECT_TRUE(SUCCEEDED(link->GetPath(texto, 1024, nullptr, SLGP_RAWPATH)));
    EXPECT_EQ(std::filesystem::path(texto), destino);
    EXPECT_TRUE(SUCCEEDED(link->GetArguments(texto, 1024)));
    // The expected text converts the UTF-8 argument string to the wide string the shell returns,
    // through a u8string path.
    EXPECT_TRUE(std::wstring(texto) ==
                std::filesystem::path(std::u8string(a.Argumentos.begin(), a.Argumentos.end())).wstring());
    int indice = -1;
    EXPECT_TRUE(SUCCEEDED(link->GetIconLocation(texto, 1024, &indice)));
    EXPECT_EQ(std::filesystem::path(texto), destino);
    archivo->Release();
    link->Release();
    CoUninitialize();
}
#endif
