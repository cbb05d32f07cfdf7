// wevo-cli: the engine without a window, for counselling teachers, administrators and tests.
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/Version.h"

int main(int argc, char** argv) {
    CLI::App app{"WeVO – Laufbahnplanung der gymnasialen Oberstufe, ohne Fenster"};
    app.set_version_flag("--version", wevo::kProgrammVersion);
    app.require_subcommand(1);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    return 0;
}
