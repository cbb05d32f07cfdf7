// An SQLite file as the file steps hold it: made new, opened only to be read, the file it is open
// on and whether a unit of work is open.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/Arbeitstabellen.h"
#include "database/Befehl.h"
#include "database/Datenbankdatei.h"
#include "support/Files.h"

namespace wevo {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

const std::vector<Spaltenerklaerung> kSpalten = {{"ID", "INTEGER"}};

// Leaves a database at `pfad` that holds the table "Vorhanden".
void LegeVorhandeneAn(const std::string& pfad) {
    auto db = LegeDatenbankAn(pfad);
    LegeTabelleAn(db, "Vorhanden", kSpalten);
}

TEST(Datenbankdatei, MakingAndReadingOpenWhatTheySayAndReadingNeverWrites) {
    struct Fall {
        const char* was;
        bool vorhanden;  // a database with the table "Vorhanden" is at the path before
        Arbeitsdatenbank (*oeffne)(const std::string&);
        bool oeffnet;
        bool schreibbar;
    };
    for (const auto& f : {
             Fall{"a new file at a free path", false, LegeDatenbankAn, true, true},
             Fall{"an existing database read", true, OeffneZumLesen, true, false},
             Fall{"a missing file read", false, OeffneZumLesen, false, false},
         }) {
        SCOPED_TRACE(f.was);
        const TempDir dir;
        const auto pfad = dir.file("datei.sqlite");
        if (f.vorhanden) LegeVorhandeneAn(pfad);
        if (!f.oeffnet) {
            EXPECT_THROW(f.oeffne(pfad), Datenbankfehler);
            EXPECT_FALSE(fs::exists(pfad));
            continue;
        }
        auto db = f.oeffne(pfad);
        EXPECT_EQ(DateiDer(db), pfad);
        EXPECT_EQ(ArbeitstabellenDer(db),
                  f.vorhanden ? std::vector<std::string>{"Vorhanden"} : std::vector<std::string>{});
        if (f.schreibbar) {
            EXPECT_NO_THROW(LegeTabelleAn(db, "Neu", kSpalten));
        } else {
            EXPECT_THROW(LegeTabelleAn(db, "Neu", kSpalten), Datenbankfehler);
        }
        EXPECT_TRUE(fs::exists(pfad));
    }
}

TEST(Datenbankdatei, AUnitOfWorkIsOpenFromItsBeginningToItsCommitOrRollback) {
    const TempDir dir;
    auto db = LegeDatenbankAn(dir.file("datei.sqlite"));
    EXPECT_FALSE(HatOffeneTransaktion(db));
    {
        EinBefehl befehl(db);
        EXPECT_TRUE(HatOffeneTransaktion(db));
        befehl.Abschliessen();
        EXPECT_FALSE(HatOffeneTransaktion(db));
    }
    {
        const Versuch versuch(db);
        EXPECT_TRUE(HatOffeneTransaktion(db));
    }
    EXPECT_FALSE(HatOffeneTransaktion(db));
}

}  // namespace
}  // namespace wevo
