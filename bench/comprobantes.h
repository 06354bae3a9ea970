#pragma once
// Vouchers per run of a benchmark: IXO_BENCH_COMPROBANTES, then --comprobantes=N (which wins);
// the option is taken out of argv so that Google Benchmark does not see it.
#include <algorithm>
#include <cstdlib>
#include <string>

namespace ixo::bench {

inline int LeerComprobantes(int& argc, char** argv, int porDefecto) {
    int n = porDefecto;
    if (const char* v = std::getenv("IXO_BENCH_COMPROBANTES")) n = std::max(1, std::atoi(v));
    int quedan = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--comprobantes=", 0) == 0) n = std::max(1, std::atoi(a.c_str() + 15));
        else argv[quedan++] = argv[i];
    }
    argc = quedan;
    return n;
}

}  // namespace ixo::bench
