// wevo-cli speaks German to the teacher: help, wrong calls and the archive password of a school.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "Programmlauf.h"
#include "support/Files.h"

namespace fs = std::filesystem;

namespace {

using wevo::test::Cli;
using wevo::test::Fuehre;
using wevo::test::Q;

// Phrases of the command-line parser's own English.
bool HatEnglisch(const std::string& text) {
    // The search is for plain substrings in exact case, so a new German text must not contain any
    // of these, not even inside a longer word.
    for (const char* wort : {"required", "not expected", "Run with", "convert", "excludes", "Usage",
                             "Options:", "Subcommands:", "Print this help", "missing"}) {
        if (text.find(wort) != std::string::npos) return true;
    }
    return false;
}

// The names x and y are never created here. The sentences expected are about the call itself, so
// it has to be refused before the file matters.
TEST(Aufruf, WrongCallsAreNamedInGerman) {
    const std::pair<std::string, std::string> faelle[] = {
        {"", "Es fehlt der Unterbefehl."},
        {"bogus", "Unbekannter Unterbefehl: bogus"},
        {"check", "Die Angabe FILE fehlt."},
        {"check x y", "Unerwartete Angabe: y"},
        {"check x --phase Z", "--phase: \"Z\" ist keiner der Werte auto,E1,E2,G."},
        {"check x --student abc", "--student: \"abc\" ist keine ganze Zahl."},
        {"check x --student", "Bei --student fehlt der Wert."},
        {"check x --json --csv", "--json und --csv gehen nicht zusammen."},
    };
    // The empty first case runs wevo-cli with no arguments at all. The trace names the arguments
    // when an expectation in the loop fails.
    for (const auto& [argumente, satz] : faelle) {
        SCOPED_TRACE(argumente);
        const auto lauf = Cli(argumente);
        EXPECT_EQ(lauf.status, 2);
        EXPECT_NE(lauf.fehler.find(satz), std::string::npos) << lauf.fehler;
        // Whatever the mistake, the message also has to point to the help.
        EXPECT_NE(lauf.fehler.find("Aufruf mit --help"), std::string::npos) << lauf.fehler;
        EXPECT_FALSE(HatEnglisch(lauf.fehler)) << lauf.fehler;
    }
}

TEST(Aufruf, TheHelpOfEverySubcommandIsGerman) {
    const auto haupt = Cli("--help");
    // Without the main help the remaining checks would say little, so the test stops here.
    ASSERT_EQ(haupt.status, 0);
    EXPECT_NE(haupt.aus.find("Unterbefehle:"), std::string::npos);
    EXPECT_FALSE(HatEnglisch(haupt.aus)) << haupt.aus;
    // A subcommand added to wevo-cli is covered only once its name stands in this list.
    for (const char* befehl : {"check", "collect", "export", "import", "messages", "new", "pack",
                               "print", "reduce", "split", "unpack"}) {
        SCOPED_TRACE(befehl);
        const auto hilfe = Cli(std::string(befehl) + " --help");
        EXPECT_EQ(hilfe.status, 0);
        EXPECT_NE(hilfe.aus.find("Aufruf:"), std::string::npos) << hilfe.aus;
        EXPECT_NE(hilfe.aus.find("diese Hilfe zeigen"), std::string::npos) << hilfe.aus;
        EXPECT_FALSE(HatEnglisch(hilfe.aus)) << hilfe.aus;
    }
}

// Gives each test a folder of its own with a planning file freshly built from the demo
// description, so packing in one test cannot affect another.
class Archivkennwort : public ::testing::Test {
  protected:
    void SetUp() override {
        datei_ = ordner_ / "plan.wvo";
        const auto beschreibung = fs::path(WEVO_DATA_DIR) / "demo" / "gymnasium.json";
        // A failed assertion in SetUp keeps the test body from running on a file that was never
        // made.
        ASSERT_EQ(Cli("new " + Q(beschreibung) + " " + Q(datei_)).status, 0);
    }

    // Declared before ordner_, whose initializer calls it; members are initialized in the order of
    // their declaration.
    wevo::test::TempDir tmp_;
    const fs::path ordner_ = tmp_.path();
    fs::path datei_;
};

TEST_F(Archivkennwort, PackSaysWhatItWroteAndNamesAMissingFile) {
    const auto gepackt = Cli("pack " + Q(datei_));
    EXPECT_EQ(gepackt.status, 0) << gepackt.fehler;
    // The whole output is compared, so any further line on stdout fails the test.
    EXPECT_EQ(gepackt.aus, "gepackt: " + datei_.string() + "\n");

    const auto fehlt = Cli("pack " + Q(ordner_ / "fehlt.wvo"));
    EXPECT_EQ(fehlt.status, 2);
    EXPECT_NE(fehlt.fehler.find("gibt es nicht"), std::string::npos) << fehlt.fehler;
}

TEST_F(Archivkennwort, ASchoolsOwnPasswordComesFromTheEnvironment) {
    // As a prefix in the shell the variable holds for that one command only, so the Cli calls
    // below run without it. The blank at the end separates it from the program's path.
    const std::string eigenes = "WEVO_ARCHIVE_PASSWORD='Schule 42!' ";
    ASSERT_EQ(Fuehre(eigenes + "'" + WEVO_CLI + "' pack " + Q(datei_)).status, 0);
    // the default password does not open it, the school's does
    const auto standard = Cli("unpack " + Q(datei_));
    EXPECT_EQ(standard.status, 2);
    // unzip serves as a second opinion on the archive and is skipped on machines that lack it.
    if (Fuehre("command -v unzip").status == 0) {
        EXPECT_EQ(Fuehre("unzip -t -P 'Schule 42!' " + Q(datei_)).status, 0);
    }
    const auto eigen = Fuehre(eigenes + "'" + WEVO_CLI + "' unpack " + Q(datei_));
    EXPECT_EQ(eigen.status, 0) << eigen.fehler;
    // Runs without the school's password, so the file must really have been unpacked. Status 1 is
    // fine too: check returns it when it has errors to report about a plan.
    EXPECT_LE(Cli("check " + Q(datei_)).status, 1);
}

}  // namespace
