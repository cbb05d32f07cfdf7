#pragma once
// The subcommands of wevo-cli. Each command lives in its own cmd_*.cpp and registers itself;
// main() only parses and dispatches.

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace wevo::cli {

// Exit status of wevo-cli: 0 = no enrollment errors, 1 = errors found, 2 = the file cannot be used.
enum Endestatus { KeineFehler = 0, FehlerGefunden = 1, Unbrauchbar = 2 };

// Adds one subcommand to the app. The callback it installs stores its exit status in `status`.
using Befehlseinrichtung = std::function<void(CLI::App& app, int& status)>;

std::vector<Befehlseinrichtung>& Befehlsliste();

// The archive password of this run: WEVO_ARCHIVE_PASSWORD when it is set (a school with a
// password of its own), else the default of the setting. It never comes from the command line,
// where other users of the machine could read it.
std::string ArchivKennwortDesLaufs();

// Each cmd_*.cpp adds its subcommand by one constant of this type.
struct Unterbefehl {
    explicit Unterbefehl(Befehlseinrichtung einrichtung) {
        Befehlsliste().push_back(std::move(einrichtung));
    }
};

}  // namespace wevo::cli
