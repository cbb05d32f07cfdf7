#pragma once
// Running programs from the tests of wevo-cli: what they printed and their exit status.

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/Files.h"

namespace wevo::test {

struct Lauf {
    std::string aus;     // standard output
    std::string fehler;  // standard error
    int status = -1;     // exit status, -1 when the program did not end normally
};

// A path quoted for the shell.
inline std::string Q(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

// Runs a shell command line, keeping its standard output and standard error apart.
inline Lauf Fuehre(const std::string& befehl) {
    static const TempDir ordner;  // the standard error of each run, removed at the end
    static int n = 0;
    const auto fehlerDatei = ordner.path() / ("fehler-" + std::to_string(++n));
    Lauf lauf;
    FILE* pipe = popen(("(" + befehl + ") 2>" + Q(fehlerDatei)).c_str(), "r");
    if (!pipe) return lauf;
    std::array<char, 4096> puffer;
    std::size_t gelesen;
    while ((gelesen = fread(puffer.data(), 1, puffer.size(), pipe)) > 0)
        lauf.aus.append(puffer.data(), gelesen);
    const int rc = pclose(pipe);
    lauf.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    lauf.fehler = fileBytes(fehlerDatei);
    std::filesystem::remove(fehlerDatei);
    return lauf;
}

// Runs wevo-cli with arguments already quoted for the shell.
inline Lauf Cli(const std::string& argumente) {
    return Fuehre(std::string("'") + WEVO_CLI + "' " + argumente);
}

}  // namespace wevo::test
