// The window's journal: a session killed before it wrote its last clicks into the planning file
// leaves its working database, and the next opening of that file finds it and takes its state
// back; what reached the file leaves nothing to offer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "planfile/Archiv.h"
#include "settings/Settings.h"
#include "support/Beschreibungen.h"
#include "support/Files.h"
#include "support/Planlesen.h"
#include "support/PlanningFiles.h"
#include "util/PrivateFiles.h"
#include "workstation/Arbeitsplatz.h"
#include "workstation/Wiederherstellung.h"

namespace wevo {
namespace {

namespace fs = std::filesystem;

// Each test runs on a demo planning file in a temporary folder, with XDG_RUNTIME_DIR pointing at a
// second one, so journals of the tests stay apart from those of the user. The usual path is a
// forked session that changes the file and is killed, then a search for its journal from the test
// process, then taking the state back or declining it. The two folders are checked separately: one
// shows what is left of the journal, the other what reached the planning file.
class Journal : public ::testing::Test {
  protected:
    void SetUp() override {
        // A variable that was not set leaves alt_ empty, which TearDown reads as "unset it again".
        if (const char* alt = std::getenv("XDG_RUNTIME_DIR")) alt_ = alt;
        ::setenv("XDG_RUNTIME_DIR", laufzeit_.path().c_str(), 1);
        test::BaueDemodatei("gymnasium", datei_);
    }
    void TearDown() override {
        if (alt_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", alt_.c_str(), 1);
    }
    Arbeitsplatz Platz() {
        return Arbeitsplatz{std::string(StandardArchivKennwort),
                            std::string(DatenbankKennwort.Default)};
    }
    // A window session on the file that does `arbeit` and is then killed with SIGKILL.
    void SitzungWirdGetoetet(const std::string& datei,
                             const std::function<void(Arbeitsplatz&)>& arbeit) {
        // The session needs a process of its own: SIGKILL lets no destructor or exit handler run,
        // so nothing gets closed or tidied up, while the test process lives on to look at the
        // remains.
        const pid_t kind = ::fork();
        if (kind == 0) {
            Arbeitsplatz ap{std::string(StandardArchivKennwort),
                            std::string(DatenbankKennwort.Default)};
            // Journalling is switched on before the file is opened, the same order as in the tests
            // that take a state back.
            ap.FuehreJournal(true);
            ap.OeffneBeratungsdatei(datei);
            ap.WaehleSchueler(ap.Modul().Schueler().ID.value_or(0));
            arbeit(ap);
            ::raise(SIGKILL);
        }
        int status = 0;
        ::waitpid(kind, &status, 0);
        // Only death by SIGKILL counts; a child that exits normally or dies of another signal,
        // such as an abort, fails here.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
    static void Kommentiere(Arbeitsplatz& ap, const std::string& text) {
        // Without a where clause every pupil gets the text, so KommentarIn can read it back
        // without choosing a row.
        ap.Modul().Verbindung.execute("update ABP_Schueler set Kommentar=:K", {{"K", text}});
    }
    // Opens the planning file separately, so it shows what was saved and not what a session still
    // holds in its working database.
    static std::string KommentarIn(const std::string& datei) {
        test::OffenePlanungsdatei plan(datei);
        return test::textOf(plan.db(), "select Kommentar from ABP_Schueler");
    }
    std::set<std::string> Privat() const { return test::filesIn(laufzeit_.path() / "wevo"); }

    test::TempDir laufzeit_, ordner_;
    std::string alt_;
    // Must stay below ordner_: members are initialised in the order of declaration, and the path
    // is built from that folder.
    const std::string datei_ = ordner_.file("plan.wvo");
};

TEST_F(Journal, TheClicksOfAKilledSessionAreOfferedAndTakenBackIntoTheFile) {
    SitzungWirdGetoetet(datei_, [](Arbeitsplatz& ap) {
        Kommentiere(ap, "gespeichert");
        ASSERT_TRUE(ap.Speichere().gespeichert);
        // This change comes after the save, so the file keeps "gespeichert" and only the journal
        // knows the newer text.
        Kommentiere(ap, "nach dem letzten Speichern");
    });
    EXPECT_EQ(KommentarIn(datei_), "gespeichert");
    EXPECT_TRUE(fs::exists(ordner_.file(".~lock.plan.wvo#")));  // kill -9 leaves the lock

    const auto gesichert = FindeWiederherstellung(datei_);
    ASSERT_TRUE(gesichert);
    EXPECT_FALSE(FindeWiederherstellung(ordner_.file("andere.wvo")));  // only for its own file
    const auto frage = WiederherstellungsFrage(*gesichert);
    EXPECT_NE(frage.find("\"" + datei_ + "\""), std::string::npos) << frage;
    EXPECT_NE(frage.find("Soll dieser Stand wiederhergestellt werden?"), std::string::npos);

    auto ap = Platz();
    ap.FuehreJournal(true);
    ap.OeffneWiederhergestellt(*gesichert);
    // The state taken back is already in the working database here; the file gets it with the save
    // that follows.
    EXPECT_EQ(test::textOf(ap.Modul().Verbindung, "select Kommentar from ABP_Schueler"),
              "nach dem letzten Speichern");
    const auto ergebnis = ap.Speichere();
    EXPECT_TRUE(ergebnis.gespeichert);
    EXPECT_EQ(ergebnis.meldung, "");
    EXPECT_EQ(KommentarIn(datei_), "nach dem letzten Speichern");
    EXPECT_EQ(ap.SchliesseDatenbank(), "");
    EXPECT_TRUE(Privat().empty());
    // Closing has removed the lock the killed session left, so the planning file stands alone in
    // its folder.
    EXPECT_EQ(test::filesIn(ordner_.path()), std::set<std::string>{"plan.wvo"});
}

TEST_F(Journal, WhatReachedTheFileOrWasDeclinedIsNotOfferedAgain) {
    SitzungWirdGetoetet(datei_, [](Arbeitsplatz& ap) {
        Kommentiere(ap, "alles gespeichert");
        ASSERT_TRUE(ap.Speichere().gespeichert);
    });
    // The last change was saved before the kill, so the journal holds nothing newer than the file.
    EXPECT_FALSE(FindeWiederherstellung(datei_));
    EXPECT_TRUE(Privat().empty());  // the journal went on the way

    SitzungWirdGetoetet(datei_, [](Arbeitsplatz& ap) { Kommentiere(ap, "abgelehnt"); });
    const auto gesichert = FindeWiederherstellung(datei_);
    ASSERT_TRUE(gesichert);
    VerwirfWiederherstellung(*gesichert);
    EXPECT_FALSE(FindeWiederherstellung(datei_));
    EXPECT_TRUE(Privat().empty());
    // Declining drops the journal only; the file keeps the text of the first session.
    EXPECT_EQ(KommentarIn(datei_), "alles gespeichert");
}

TEST_F(Journal, AFileAnotherProgramWroteSinceIsNotWrittenOverByTheStateTakenBack) {
    SitzungWirdGetoetet(datei_, [](Arbeitsplatz& ap) { Kommentiere(ap, "meine Planung"); });
    const auto gesichert = FindeWiederherstellung(datei_);
    ASSERT_TRUE(gesichert);
    // The replacement comes after the search, so the file changes between finding the state and
    // saving it.
    test::writeFile(datei_, "eine Datei eines anderen Programms");

    auto ap = Platz();
    ap.FuehreJournal(true);
    ap.OeffneWiederhergestellt(*gesichert);
    const auto ergebnis = ap.Speichere();
    // The save counts as successful although it went elsewhere: the message tells of the replaced
    // file, and plan.wvo leads to "plan (gerettet).wvo" beside it, which becomes the open file.
    EXPECT_TRUE(ergebnis.gespeichert);
    EXPECT_NE(ergebnis.meldung.find("durch eine andere Datei ersetzt"), std::string::npos)
        << ergebnis.meldung;
    EXPECT_EQ(test::fileBytes(datei_), "eine Datei eines anderen Programms");
    EXPECT_EQ(ap.Dateiname(), ordner_.file("plan (gerettet).wvo"));
    EXPECT_EQ(KommentarIn(ap.Dateiname()), "meine Planung");
}

TEST_F(Journal, TheOpenFileIsLockedAgainstOtherWritersUntilItIsClosed) {
    auto erste = Platz();
    erste.FuehreJournal(true);
    erste.OeffneBeratungsdatei(datei_);
    auto zweite = Platz();
    try {
        // Both workplaces live in one process, so the lock has to hold between two objects and not
        // just between two programs.
        zweite.OeffneBeratungsdatei(datei_);
        ADD_FAILURE() << "a second writer opened the file";
    } catch (const DateiAbgelehnt& e) {
        EXPECT_NE(std::string(e.what()).find("wird gerade von "), std::string::npos) << e.what();
    }
    // A refused opening leaves no file open, and the same object can try again once the first has
    // closed.
    EXPECT_FALSE(zweite.DateiGeoeffnet());
    erste.SchliesseDatenbank();
    EXPECT_NO_THROW(zweite.OeffneBeratungsdatei(datei_));
}

TEST(MeldungFuer, ADatabaseFailureIsToldInGermanWithoutItsStatement) {
    // The full disk is a failure with a reason of its own in German; the read-only one below gets
    // just the general sentence, and neither shows the SQL text.
    const sql::Error voll("database or disk is full", "insert into ABP_Schueler values (1)");
    const sql::Error schreibgeschuetzt("attempt to write a readonly database",
                                       "update ABP_SchuelerFaecher set Kursart_Q1='LK'");
    EXPECT_EQ(MeldungFuer(voll),
              "Die Änderung konnte nicht gespeichert werden: Auf dem Datenträger ist kein Platz "
              "mehr frei.");
    EXPECT_EQ(MeldungFuer(schreibgeschuetzt), "Die Änderung konnte nicht gespeichert werden.");
    // An exception that is no database error keeps its text unchanged.
    EXPECT_EQ(MeldungFuer(std::runtime_error("Die Datei ist leer.")), "Die Datei ist leer.");
}

}  // namespace
}  // namespace wevo
