/*
 * Runs an Arbeitsplatz against a planning file on disk: storing a check run, refusing a file with
 * the wrong school mark, and reading permissions from the school data. The fixture builds a fresh
 * Gymnasium demo file for each test. Tests then prepare it through a connection of their own
 * before the workstation opens it, or set a trap through the workstation's own connection. A check
 * run needs the file opened, a student chosen and the phase set, in that order; its outcome is
 * read back from the database.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "database/Beschreibung.h"
#include "database/GespeicherteMeldungen.h"
#include "planfile/Archiv.h"
#include "support/Beschreibungen.h"
#include "support/Files.h"
#include "workstation/Arbeitsplatz.h"

namespace fs = std::filesystem;
using namespace wevo;

namespace {

class ArbeitsplatzTest : public ::testing::Test {
  protected:
    void SetUp() override {
        datei_ = ordner_.path() / "arbeitsplatz.wvo";
        test::BaueDemodatei("gymnasium", datei_.string());
    }

    // A multiset keeps a code that occurs twice as two entries and ignores row order, so a
    // comparison notices a lost or doubled message.
    std::multiset<std::string> gespeicherteCodes(Arbeitsplatz& ap) {
        std::multiset<std::string> codes;
        for (const auto& m : LeseMeldungen(ap.Modul().Verbindung, ap.AktuelleSchuelerID()))
            codes.insert(m.Fehlercode);
        return codes;
    }

    test::TempDir ordner_;
    fs::path datei_;
};

}  // namespace

TEST_F(ArbeitsplatzTest, CheckRunStoresMessagesAndCountsTogetherOrNotAtAll) {
    Arbeitsplatz ap{std::string(StandardArchivKennwort), std::string(DatenbankKennwort.Default)};
    ap.OeffneBeratungsdatei(datei_.string());
    ASSERT_FALSE(ap.Modul().Schuelerzeilen.Leer());
    ap.WaehleSchueler(ap.Modul().Schuelerzeilen.Zeilen.front().ID.value());
    ap.SetzePruefPhase("E1");
    const auto ef1 = ap.PruefeLaufbahn();
    std::multiset<std::string> codes;
    for (const auto& m : ef1.meldungen) codes.insert(m.Fehlercode);
    EXPECT_EQ(gespeicherteCodes(ap), codes);
    EXPECT_EQ(ef1.titel, "Ergebnisse der Prüfung für EF.1");

    // When the student row cannot take the counts, the messages of the run are not kept either.
    ap.Modul().Verbindung.execute(
        "create trigger kein_update before update on ABP_Schueler "
        "begin select raise(abort, 'gesperrt'); end");
    ap.SetzePruefPhase("G");
    EXPECT_THROW(ap.PruefeLaufbahn(), sql::Error);
    EXPECT_EQ(gespeicherteCodes(ap), codes);
    // The run for "E1" left "E" in the row. Finding it still there shows that the failed run for
    // "G" changed neither the phase nor the messages.
    auto q = ap.Modul().Verbindung.query("select PruefPhase from ABP_Schueler where ID=:ID",
                                         {{"ID", ap.AktuelleSchuelerID()}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.textOr("PruefPhase"), "E");
}

TEST_F(ArbeitsplatzTest, OpeningRefusesAFileThatIsNoStudentFile) {
    {
        // The inner block closes this connection before the bytes are recorded, so the comparison
        // covers the prepared file.
        sql::Connection db(datei_.string());
        db.execute("update ABP_Schuldaten set Schulnr='wevo1'");  // the mark is case-sensitive
        // what the opening would clean up in a file it keeps
        db.execute("update ABP_SchuelerFaecher set AbiturFach=0");
        db.execute("update ABP_SchuelerFaecher set Kursart_E1=' ' where Kursart_E1 is null");
    }
    const auto inhalt = [this] {
        std::ifstream f(datei_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    const auto vorher = inhalt();
    Arbeitsplatz ap{std::string(StandardArchivKennwort), std::string(DatenbankKennwort.Default)};
    try {
        ap.OeffneBeratungsdatei(datei_.string());
        FAIL() << "opened";
    } catch (const DateiAbgelehnt& e) {
        EXPECT_EQ(std::string(e.what()), "Die Datei \"" + datei_.string() +
                                             "\" ist keine Schülerdatei, sie kann nicht "
                                             "geöffnet werden.");
    }
    EXPECT_FALSE(ap.DateiGeoeffnet());
    EXPECT_EQ(inhalt(), vorher) << "a refused teacher's file stays as it was";
}

TEST_F(ArbeitsplatzTest, ChangeableHalfYearsDecideTheResetAndTheSchoolFormTheEF2Phase) {
    struct Fall {
        const char* erlaubt;
        bool loeschen;
    } faelle[] = {{"123456", true}, {"", true}, {"23456", false}, {"3456", false}};
    // The reset depends on half-year 1: "123456" allows it, "23456" does not, and an empty list
    // counts as no restriction. The EF.2 phase stays unavailable in all four cases because the
    // file is a Gymnasium's.
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.erlaubt);
        {
            sql::Connection db(datei_.string());
            db.execute("update ABP_Schuldaten set AenderungenErlauben=:A", {{"A", f.erlaubt}});
        }
        Arbeitsplatz ap{std::string(StandardArchivKennwort),
                        std::string(DatenbankKennwort.Default)};
        ap.OeffneBeratungsdatei(datei_.string());
        EXPECT_EQ(ap.LoeschenErlaubt(), f.loeschen);
        EXPECT_FALSE(ap.EF2Waehlbar());
    }
}
