#pragma once
// A case that cannot hold on one system is skipped there with its reason, so the rest of its
// program still runs (the Windows build runs the core tests under Wine).
#include <gtest/gtest.h>

#ifdef _WIN32
#define IXO_NO_EN_WINDOWS(motivo) GTEST_SKIP() << (motivo)
#else
#define IXO_NO_EN_WINDOWS(motivo) static_cast<void>(0)
#endif

namespace ixo::test {
// Windows lets no one move or remove a file another handle holds open (SQLite opens its files
// without FILE_SHARE_DELETE): the database lost under an open connection is shown on Linux.
inline constexpr const char* kArchivoAbiertoNoSeMueve =
    "Windows does not move or remove a file held open: the lost database is tested on Linux";
}  // namespace ixo::test
