#pragma once
// wevo-cli speaks German: the labels of its help and the messages about a wrong call.

#include <CLI/CLI.hpp>

#include <string>

namespace wevo::cli {

// Gives the app (and every subcommand added after this call) German help labels, a German
// help and version flag and German messages about a wrong call.
void SprichDeutsch(CLI::App& app);

// Lists the subcommands added so far, and their help flags, under German headings.
void OrdneUnterbefehle(CLI::App& app);

// The German sentence for what the command-line parser found wrong with a call.
std::string AufrufFehler(const CLI::App* app, const CLI::Error& fehler);

}  // namespace wevo::cli
