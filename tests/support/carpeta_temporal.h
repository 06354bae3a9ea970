#pragma once
// A fresh folder per test under the build tree (IXO_TEST_TMP), removed when the test ends.
#include <filesystem>
#include <string>

namespace ixo::test {

class CarpetaTemporal {
public:
    CarpetaTemporal();
    ~CarpetaTemporal();
    CarpetaTemporal(const CarpetaTemporal&) = delete;
    CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;
    const std::filesystem::path& Ruta() const { return ruta_; }
    std::filesystem::path operator/(const std::string& nombre) const { return ruta_ / nombre; }

private:
    std::filesystem::path ruta_;
};

std::string LeerBytes(const std::filesystem::path& p);
void EscribirBytes(const std::filesystem::path& p, const std::string& bytes);

}  // namespace ixo::test
