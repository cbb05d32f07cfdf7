#pragma once
// The half-years the combination rules block, written as the tests' tables show them: one
// character per half-year EF.1 … Q2.2, "+" blocked, "-" free.

#include <string>

#include "regulations/Halbjahr.h"

namespace wevo::testing {

inline std::string Sperrbild(const ProHalbjahr<bool>& sperren) {
    std::string bild;
    for (bool gesperrt : sperren) bild += gesperrt ? '+' : '-';
    return bild;
}

}  // namespace wevo::testing
