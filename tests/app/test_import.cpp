// wevo-cli import: an SQLite planning file becomes a Jet 4 planning file that every subcommand
// reads as its SQLite twin.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "Programmlauf.h"
#include "planfile/Dateiart.h"
#include "support/Beschreibungen.h"
#include "support/Files.h"

namespace fs = std::filesystem;

namespace {

using wevo::test::Cli;
using wevo::test::fileBytes;
using wevo::test::Q;

// The check results without the file name, which differs between the twins.
nlohmann::json Ergebnisse(const fs::path& datei) {
    auto ergebnis = nlohmann::json::parse(Cli("check " + Q(datei) + " --json --phase G").aus);
    return ergebnis["students"];
}

TEST(Import, TheJetFileChecksAsItsSqliteTwinAndEveryChangeStaysJet) {
    wevo::test::TempDir ordner;
    const auto sqlite = ordner.path() / "sammel.wvo";
    const auto jet = ordner.path() / "jahrgang.wvo";
    wevo::test::BaueDemodatei("gymnasium-sammeldatei", sqlite.string());  // as earlier versions
    const auto sqliteVorher = fileBytes(sqlite);

    const auto lauf = Cli("import " + Q(sqlite) + " " + Q(jet));
    ASSERT_EQ(lauf.status, 0) << lauf.fehler;
    EXPECT_EQ(wevo::DateiartDer(jet.string()), wevo::Dateiart::Jet4);
    EXPECT_EQ(fileBytes(sqlite), sqliteVorher);
    EXPECT_EQ(Ergebnisse(jet), Ergebnisse(sqlite));

    // written back by check --write, the file is Jet 4 again and holds the stored phase
    EXPECT_LE(Cli("check " + Q(jet) + " --write --phase G").status, 1);
    EXPECT_EQ(wevo::DateiartDer(jet.string()), wevo::Dateiart::Jet4);
    EXPECT_EQ(Ergebnisse(jet), Ergebnisse(sqlite));
}

TEST(Import, AnExistingTargetNeedsForceAndOnlyAnSqlitePlanningFileIsTaken) {
    wevo::test::TempDir ordner;
    const auto sqlite = ordner.path() / "plan.wvo";
    const auto ziel = ordner.path() / "ziel.wvo";
    wevo::test::BaueDemodatei("gymnasium", sqlite.string());  // as earlier versions wrote it
    wevo::test::writeFile(ziel.string(), "vorher");

    const auto ohne = Cli("import " + Q(sqlite) + " " + Q(ziel));
    EXPECT_EQ(ohne.status, 2);
    EXPECT_NE(ohne.fehler.find("gibt es schon"), std::string::npos) << ohne.fehler;
    EXPECT_EQ(fileBytes(ziel), "vorher");
    EXPECT_EQ(Cli("import " + Q(sqlite) + " " + Q(ziel) + " --force").status, 0);

    // a Jet file is no SQLite planning file
    const auto nochmal = Cli("import " + Q(ziel) + " " + Q(ordner.path() / "x.wvo"));
    EXPECT_EQ(nochmal.status, 2);
    EXPECT_NE(nochmal.fehler.find("keine SQLite-Datenbank"), std::string::npos) << nochmal.fehler;
    EXPECT_FALSE(fs::exists(ordner.path() / "x.wvo"));
}

}  // namespace
