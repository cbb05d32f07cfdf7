/*
 * Puts the help and error texts of the CLI11 parser into German. SprichDeutsch installs the German
 * labels and makes AufrufFehler the parser's failure message; it must run before the subcommands
 * are added, since they take over these settings when they are made. OrdneUnterbefehle must run
 * after that, once they exist. On a wrong call AufrufFehler words subcommand mistakes itself and
 * leaves the rest to AufDeutsch.
 */
#include "app/Aufruf.h"

#include <memory>
#include <regex>
#include <utility>

namespace wevo::cli {
namespace {

std::shared_ptr<CLI::Formatter> DeutscheBeschriftung() {
    auto f = std::make_shared<CLI::Formatter>();
    const std::pair<const char*, const char*> beschriftungen[] = {
        {"Usage", "Aufruf"},
        {"OPTIONS", "OPTIONEN"},
        {"SUBCOMMAND", "UNTERBEFEHL"},
        {"SUBCOMMANDS", "UNTERBEFEHLE"},
        {"Options", "Optionen"},
        {"Subcommands", "Unterbefehle"},
        {"Positionals", "Argumente"},
        {"REQUIRED", "PFLICHT"},
        {"Needs", "braucht"},
        {"Excludes", "schließt aus"},
        {"Env", "Umgebung"},
        {"TEXT", "TEXT"},
        {"INT", "ZAHL"},
    };
    for (const auto& [englisch, deutsch] : beschriftungen) f->label(englisch, deutsch);
    return f;
}

// The parser's English message in German; the option names and values it quotes stay.
std::string AufDeutsch(const std::string& englisch) {
    // The first pattern that matches the whole message wins, and $1 to $3 carry its quoted parts
    // over: "--csv excludes --json" becomes "--csv und --json gehen nicht zusammen."
    const std::pair<std::regex, const char*> muster[] = {
        {std::regex("(.+) is required"), "Die Angabe $1 fehlt."},
        {std::regex("The following arguments? (?:was|were) not expected: (.*)"),
         "Unerwartete Angabe: $1"},
        {std::regex("(.+): (.*) not in \\{(.*)\\}"), "$1: \"$2\" ist keiner der Werte $3."},
        {std::regex("Could not convert: (.+) = (.*)"), "$1: \"$2\" ist keine ganze Zahl."},
        {std::regex("(.+) excludes (.+)"), "$1 und $2 gehen nicht zusammen."},
        {std::regex("(.+) requires (.+)"), "$1 geht nur zusammen mit $2."},
        {std::regex("(.+): \\d+ required .* missing"), "Bei $1 fehlt der Wert."},
        {std::regex("(.+): Value .* not in range .*"),
         "$1: Der Wert liegt außerhalb des Bereichs."},
    };
    for (const auto& [regel, deutsch] : muster) {
        if (std::regex_match(englisch, regel)) return std::regex_replace(englisch, regel, deutsch);
    }
    // A message that fits no pattern is kept in English inside the brackets, so its cause is not
    // lost.
    return "Der Aufruf ist ungültig (" + englisch + ").";
}

}  // namespace

std::string AufrufFehler(const CLI::App* app, const CLI::Error& fehler) {
    std::string satz;
    // A mistyped subcommand also arrives as RequiredError, because no subcommand was recognised
    // and the word is left over: "wevo-cli chek" is reported as unknown, not as missing.
    if (dynamic_cast<const CLI::RequiredError*>(&fehler) && app->get_subcommands().empty() &&
        !app->remaining().empty() && app->get_parent() == nullptr) {
        satz = "Unbekannter Unterbefehl: " + app->remaining().front();
    } else if (std::string(fehler.what()).rfind("A subcommand is required", 0) == 0) {
        satz = "Es fehlt der Unterbefehl.";
    } else {
        satz = AufDeutsch(fehler.what());
    }
    return satz + "\nAufruf mit --help zeigt alle Angaben.\n";
}

void SprichDeutsch(CLI::App& app) {
    app.formatter(DeutscheBeschriftung());
    // Defaults reach only options added later, so this precedes the new help flag.
    app.option_defaults()->group("Optionen");
    app.set_help_flag("-h,--help", "diese Hilfe zeigen und beenden");
    app.failure_message(AufrufFehler);
}

void OrdneUnterbefehle(CLI::App& app) {
    // The empty filter yields every subcommand added; the call without an argument yields only
    // those already parsed.
    for (auto* unterbefehl : app.get_subcommands({})) {
        unterbefehl->group("Unterbefehle");
        // a subcommand makes its help flag before it takes the option defaults
        if (auto* hilfe = unterbefehl->get_help_ptr()) hilfe->group("Optionen");
    }
}

}  // namespace wevo::cli
