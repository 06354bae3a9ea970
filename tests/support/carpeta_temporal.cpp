/*
 * Creates one fresh directory per test and supplies whole-file byte read and write helpers. The
 * directory sits under IXO_TEST_TMP, or under the system temp folder's ixo-test, and its name is
 * built from the running gtest suite and test name, the process id and a per-process counter. It
 * is removed on destruction unless IXO_KEEP_TMP is set.
 */
#include "carpeta_temporal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ixo::test {

CarpetaTemporal::CarpetaTemporal() {
    // Counts every folder made in this process, so two instances inside one test still get
    // distinct paths.
    static std::atomic<int> n{0};
    const char* base = std::getenv("IXO_TEST_TMP");
    std::filesystem::path raiz = base && *base ? base : std::filesystem::temp_directory_path() / "ixo-test";
    std::string nombre = "t";
    if (auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        nombre = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized test names can contain slashes, which would otherwise turn into nested
    // directories.
    for (char& c : nombre)
        if (c == '/' || c == '\\') c = '_';
    ruta_ = raiz / (nombre + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    // Leftovers with the same name from an earlier run are cleared before the folder is made.
    std::filesystem::remove_all(ruta_);
    std::filesystem::create_directories(ruta_);
}

CarpetaTemporal::~CarpetaTemporal() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!std::getenv("IXO_KEEP_TMP")) std::filesystem::remove_all(ruta_, ec);
}

std::string LeerBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void EscribirBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

}  // namespace ixo::test
