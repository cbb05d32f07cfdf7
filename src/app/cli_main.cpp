// wevo-cli: the engine without a window, for counselling teachers, administrators and tests.
#include <exception>
#include <iostream>

#include "app/Commands.h"
#include "app/Version.h"

namespace wevo::cli {
std::vector<CommandSetup>& Registry() {
    static std::vector<CommandSetup> commands;
    return commands;
}
}  // namespace wevo::cli

int main(int argc, char** argv) {
    CLI::App app{"WeVO – Laufbahnplanung der gymnasialen Oberstufe, ohne Fenster"};
    app.set_version_flag("--version", wevo::kProgrammVersion);
    app.require_subcommand(1);
    int status = wevo::cli::Ok;
    for (auto& setup : wevo::cli::Registry()) setup(app, status);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? wevo::cli::Ok : wevo::cli::Unusable;
    } catch (const std::exception& e) {
        std::cerr << "wevo-cli: " << e.what() << '\n';
        return wevo::cli::Unusable;
    }
    return status;
}
