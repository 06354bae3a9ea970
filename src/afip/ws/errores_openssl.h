#pragma once
// OpenSSL's pending errors of this thread as one text ("a; b"), emptying the queue. Shared by
// the TLS transport and the CMS signing, the two places that call OpenSSL.
#include <string>

#include <openssl/err.h>

namespace ixo::afip::ws {

inline std::string ErroresOpenSsl() {
    std::string r;
    while (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        if (!r.empty()) r += "; ";
        r += buf;
    }
    return r;
}

}  // namespace ixo::afip::ws
