/*
 * Holds the single clsDefiniciones of the run, built on first use.
 */
#include "common/definiciones.h"

namespace ixo {

clsDefiniciones& Definiciones() {
    static clsDefiniciones d;
    return d;
}

}  // namespace ixo
