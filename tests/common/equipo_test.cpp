/*
 * Tests the machine services of clsEquipo: computer and user names, the choice of temporary
 * folder, opening documents or starting programs, and forwarding window messages. Entorno sets
 * variables for one test and restores them when destroyed. On POSIX, CONSULTAIXO_ABRIR names a
 * shell script that waits for a "go" file and then records its arguments and working folder. That
 * lets a test tell whether AbrirConShell waited for the opener. On Windows a batch file run by the
 * shell records the same.
 */
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "carpeta_temporal.h"
#include "common/equipo.h"

using namespace ixo;
namespace fs = std::filesystem;

namespace {

// Sets or removes environment variables for one test and puts them back afterwards.
class Entorno {
public:
    // Restores each variable to its value before its first Fijar, unsetting those that did not
    // exist.
    ~Entorno() {
        for (const auto& [n, v] : previas_) {
            if (v) setenv(n.c_str(), v->c_str(), 1);
            else unsetenv(n.c_str());
        }
    }
    void Fijar(const std::string& n, const std::optional<std::string>& v) {
        // Only the first change records the original, so setting a variable twice still restores
        // the value from before the test.
        if (!previas_.count(n)) {
            const char* p = std::getenv(n.c_str());
            previas_[n] = p ? std::optional<std::string>(p) : std::nullopt;
        }
        if (v) setenv(n.c_str(), v->c_str(), 1);
        else unsetenv(n.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> previas_;
};

std::string NombreDelHost() {
    char b[256] = {};
#ifdef _WIN32
    // One byte less than the buffer, so the zeroed last byte keeps the name terminated.
    DWORD largo = sizeof b - 1;
    GetComputerNameA(b, &largo);
#else
    gethostname(b, sizeof b - 1);
#endif
    std::string n = b;
    // Cut at the first dot, so a qualified host name compares as its first label.
    return n.substr(0, n.find('.'));
}

// Waits (bounded) for a file another process writes.
// Up to 30 s: the first program the shell starts in a fresh Wine prefix can take over 10 s.
std::string EsperarArchivo(const fs::path& p) {
    // 600 rounds of 50 ms give the 30 s bound.
    for (int i = 0; i < 600 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return test::LeerBytes(p);
}

#ifndef _WIN32
// An opener that records its arguments and working folder, but only after the test creates
// "go": if AbrirConShell waited for it, "go" would come too late and it writes "sin-senal".
fs::path EscribirAbridor(const test::CarpetaTemporal& tmp) {
    fs::path script = tmp / "abridor.sh";
    std::string d = tmp.Ruta().string();
    // The script polls for "go" up to 100 times at 0.1 s, about 10 s. It writes the signal state,
    // the argument count, each argument and the working folder to a temporary name. The final
    // rename makes "args" appear complete, so EsperarArchivo never reads a half-written file.
    test::EscribirBytes(script,
                        "#!/bin/sh\n"
                        "i=0; while [ ! -e '" + d + "/go' ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                        "if [ -e '" + d + "/go' ]; then s=con-senal; else s=sin-senal; fi\n"
                        "{ echo $s; echo $#; for a in \"$@\"; do echo \"$a\"; done; pwd; } > '" + d + "/args.tmp'\n"
                        "mv '" + d + "/args.tmp' '" + d + "/args'\n");
    chmod(script.c_str(), 0755);
    return script;
}

#endif
}  // namespace

TEST(Equipo, ComputerAndUserNames) {
    Entorno env;
    env.Fijar("COMPUTERNAME", "PC07");
    env.Fijar("USERNAME", "juan");
    EXPECT_EQ(Equipo().NombreEquipo(), "PC07");
    EXPECT_EQ(Equipo().NombreUsuario(), "juan");

    env.Fijar("COMPUTERNAME", std::nullopt);
    env.Fijar("USERNAME", std::nullopt);
    env.Fijar("USER", "pedro");
    // Without COMPUTERNAME the host name is used, and USER stands in for USERNAME.
    EXPECT_EQ(Equipo().NombreEquipo(), NombreDelHost());
    EXPECT_EQ(Equipo().NombreUsuario(), "pedro");

    env.Fijar("USER", std::nullopt);
    env.Fijar("LOGNAME", std::nullopt);
    // With no user variable at all a name is still found.
    EXPECT_FALSE(Equipo().NombreUsuario().empty());  // the process's account
}

TEST(Equipo, TemporaryFolderFromTheVariablesThenTheSystem) {
    test::CarpetaTemporal tmp;
    fs::create_directories(tmp / "a");
    fs::create_directories(tmp / "b");
    fs::create_directories(tmp / "c");
    const std::string a = (tmp / "a").string(), b = (tmp / "b").string(), c = (tmp / "c").string();
    struct Caso {
        const char* nombre;
        std::optional<std::string> temp, tmpVar;
        std::string esperado;
    };
    // TEMP must name an existing folder after trimming. Otherwise TMP is tried, and with neither
    // set, the system folder is used, which these rows point at c through TMPDIR and USERPROFILE.
    const Caso casos[] = {
        {"TEMP wins", a, b, a},
        {"TEMP blank or missing folder: TMP", "  ", b, b},
        {"TEMP names no folder: TMP", a + "/no-existe", b, b},
        {"trimmed, no trailing separator", "  " + a + "/  ", std::nullopt, a},
        {"neither: the system's (TMPDIR; on Windows the user's profile)", std::nullopt, std::nullopt, c},
    };
    for (const auto& k : casos) {
        Entorno env;
        // Both spellings are cleared so a variable from the real environment cannot decide a row.
        for (const char* n : {"TEMP", "temp", "TMP", "tmp"}) env.Fijar(n, std::nullopt);
        env.Fijar("TEMP", k.temp);
        env.Fijar("TMP", k.tmpVar);
        env.Fijar("TMPDIR", c);
        env.Fijar("USERPROFILE", c);  // where Windows' own temporary folder falls back
        EXPECT_EQ(Equipo().CarpetaTemporal(), k.esperado) << k.nombre;
    }
}

#ifndef _WIN32
TEST(Equipo, OpensThroughTheDesktopWithoutShellAndWithoutWaiting) {
    test::CarpetaTemporal tmp;
    Entorno env;
    env.Fijar("CONSULTAIXO_ABRIR", EscribirAbridor(tmp).string());
    struct Caso {
        const char* nombre;
        std::string archivo;
        std::string recibido;
    };
    const Caso casos[] = {
        // Quoted by the caller for the Windows shell; here the quotes go and nothing in the
        // name is interpreted: it arrives as one argument.
        {"shell characters", "\"/tmp/a b; rm -rf ~ $(id) `id` | x.pdf\"", "/tmp/a b; rm -rf ~ $(id) `id` | x.pdf"},
        {"web address", "https://example.com/?a=1&b=2", "https://example.com/?a=1&b=2"},
        {"leading dash is no option", "-v", "./-v"},
    };
    for (const auto& c : casos) {
        // Signal and result files from the previous row are removed before each call.
        fs::remove(tmp / "go");
        fs::remove(tmp / "args");
        // "go" is created only after AbrirConShell returns, so a "con-senal" first line shows the
        // call did not wait for the opener.
        ASSERT_TRUE(Equipo().AbrirConShell(c.archivo, clsEquipo::kMinimizada)) << c.nombre;
        test::EscribirBytes(tmp / "go", "");
        // A count of one and a single argument line. The working-folder line after it is cut off
        // by the substr below.
        std::string esperado = "con-senal\n1\n" + c.recibido + "\n";
        EXPECT_EQ(EsperarArchivo(tmp / "args").substr(0, esperado.size()), esperado) << c.nombre;
    }
}

TEST(Equipo, StartsAProgramWithParametersInItsFolder) {
    test::CarpetaTemporal tmp;
    fs::path programa = EscribirAbridor(tmp);
    fs::create_directories(tmp / "trabajo");
    test::EscribirBytes(tmp / "go", "");
    // The parameter text is split at blanks, with quotes grouping words, and "$HOME" arrives
    // unexpanded.
    ASSERT_TRUE(Equipo().AbrirConShell(nullptr, "", programa.string(), "uno \"dos tres\" $HOME",
                                       (tmp / "trabajo").string(), clsEquipo::kNormal));
    EXPECT_EQ(EsperarArchivo(tmp / "args"),
              "con-senal\n3\nuno\ndos tres\n$HOME\n" + fs::canonical(tmp / "trabajo").string() + "\n");
}

TEST(Equipo, NothingToOpenOrNoOpenerIsAFailure) {
    test::CarpetaTemporal tmp;
    Entorno env;
    env.Fijar("CONSULTAIXO_ABRIR", (tmp / "no-existe").string());
    // With CONSULTAIXO_ABRIR naming a missing opener, even an ordinary document cannot be opened.
    EXPECT_FALSE(Equipo().AbrirConShell("archivo.pdf"));
    EXPECT_FALSE(Equipo().AbrirConShell("  "));
    EXPECT_FALSE(Equipo().AbrirConShell(nullptr, "", (tmp / "no-existe").string(), "x", "", 1));
    test::EscribirBytes(tmp / "no-ejecutable", "#!/bin/sh\n");
    // Written without chmod, so the file exists but cannot be run.
    EXPECT_FALSE(Equipo().AbrirConShell(nullptr, "", (tmp / "no-ejecutable").string(), "x", "", 1));
}

#else
// Windows: the shell opens documents by their association and starts programs itself; no
// command line of ours is involved. A batch file stands for both (cmd.exe runs it).
fs::path EscribirLote(const test::CarpetaTemporal& tmp, const std::string& nombre) {
    const fs::path lote = tmp / nombre;
    // Writes the first two arguments without their quotes and the current folder, then moves the
    // result into place so the reader sees it complete.
    test::EscribirBytes(lote, "@echo off\r\n>\"%~dp0salida.tmp\" echo [%~1] [%~2] [%CD%]\r\n"
                              "move /y \"%~dp0salida.tmp\" \"%~dp0salida.txt\" >nul\r\n");
    return lote;
}

TEST(Equipo, TheShellOpensADocumentWhoseNameHasBlanks) {
    test::CarpetaTemporal tmp;
    const fs::path lote = EscribirLote(tmp, "abrir con blancos.bat");
    // Quoted by the caller, as for the shell; the quotes are not part of the name.
    ASSERT_TRUE(Equipo().AbrirConShell("\"" + lote.string() + "\"", clsEquipo::kMinimizada));
    // A document is opened with no parameters, so both argument slots print empty.
    EXPECT_EQ(EsperarArchivo(tmp / "salida.txt").substr(0, 6), "[] [] ");
}

TEST(Equipo, TheShellStartsAProgramWithParametersInItsFolder) {
    test::CarpetaTemporal tmp;
    const fs::path lote = EscribirLote(tmp, "programa.bat");
    fs::create_directories(tmp / "trabajo");
    ASSERT_TRUE(Equipo().AbrirConShell(nullptr, "", lote.string(), "uno \"dos tres\"", (tmp / "trabajo").string(),
                                       clsEquipo::kNormal));
    const std::string salida = EsperarArchivo(tmp / "salida.txt");
    EXPECT_EQ(salida.substr(0, 16), "[uno] [dos tres]") << salida;
    EXPECT_NE(salida.find("trabajo]"), std::string::npos) << salida;
}

TEST(Equipo, NothingToOpenOrAMissingProgramIsAFailure) {
    test::CarpetaTemporal tmp;
    EXPECT_FALSE(Equipo().AbrirConShell("  "));
    EXPECT_FALSE(Equipo().AbrirConShell((tmp / "no-existe.pdf").string()));
    EXPECT_FALSE(Equipo().AbrirConShell(nullptr, "", (tmp / "no-existe.exe").string(), "x", "", 1));
}
#endif

TEST(Equipo, WindowMessagesGoToTheInstalledWindowSystemOnly) {
    // With no MensajesVentana installed the call returns 0.
    EXPECT_EQ(Equipo().EnviarMensaje(nullptr, 277, 7, 0), 0);  // none installed: no effect
    struct Registro : MensajesVentana {
        std::vector<std::intptr_t> vistos;
        std::intptr_t Enviar(void* v, int m, std::intptr_t w, std::intptr_t l) override {
            vistos = {reinterpret_cast<std::intptr_t>(v), m, w, l};
            return 1;
        }
    } registro;
    int ventana = 0;
    MensajesVentana* previo = EstablecerMensajesVentana(&registro);
    EXPECT_EQ(Equipo().EnviarMensaje(&ventana, 277, 7, 0), 1);
    EstablecerMensajesVentana(previo);
    // The window pointer, the message and both parameters reach the installed handler unchanged,
    // and its result is returned.
    EXPECT_EQ(registro.vistos, (std::vector<std::intptr_t>{reinterpret_cast<std::intptr_t>(&ventana), 277, 7, 0}));
}
