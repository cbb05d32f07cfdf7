// The check of a whole year group at once against the window's way, one chosen and checked
// student after the other: the same results, and with storing the same database.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "planfile/Archiv.h"
#include "support/Beschreibungen.h"
#include "support/Files.h"
#include "support/PlanningFiles.h"
#include "workstation/Jahrgangspruefung.h"

namespace fs = std::filesystem;
using namespace wevo;

namespace {

// The collective demo file with what a preparation has to repair: students without some plan
// rows (German, mathematics, languages), delivered language sequences, an unknown regulation,
// rows of equal order.
std::string Jahrgangsdatei(const test::TempDir& ordner,
                           const std::string& demo = "gymnasium-sammeldatei") {
    const auto datei = ordner.file("jahrgang.wvo");
    test::BaueDemodatei(demo, datei);
    // The conditions overlap on purpose of the data: a student with ID 6 gets the unknown
    // regulation and the F, R and S0 sequences together. In the update of ABP_SchuelerFaecher, ID
    // is that of the plan row, not of the student.
    test::runSql(datei,
                 "delete from ABP_SchuelerFaecher where Schueler_ID in (select ID from "
                 "ABP_Schueler order by ID limit 3) and FachKrz in ('D', 'M', 'F', 'L', 'KU');"
                 "update ABP_Schueler set PruefOrdnung = 'unbekannt' where ID % 3 = 0;"
                 "update ABP_SchuelerFaecher set Aufgabenfeld = 1, Sortierung = 5 where ID % 4 = 0;"
                 "insert into ABP_SchuelerSprachenfolge (Schueler_ID, FachKrz, StatistikKrz, "
                 "Reihenfolge, JahrgangVon, AbschnittVon) select ID, 'F', 'F6', '2', 6, 1 from "
                 "ABP_Schueler where ID % 2 = 0;"
                 "insert into ABP_SchuelerSprachenfolge (Schueler_ID, FachKrz, StatistikKrz, "
                 "Reihenfolge, JahrgangVon, AbschnittVon) select ID, 'R', 'R7', '3', 7, 1 from "
                 "ABP_Schueler;"
                 "insert into ABP_SchuelerSprachenfolge (Schueler_ID, FachKrz, StatistikKrz, "
                 "Reihenfolge, JahrgangVon, AbschnittVon) select ID, 'S0', 'S0', '3', 10, 2 from "
                 "ABP_Schueler;");
    return datei;
}

// A workstation with the file opened as the window opens it.
struct Geoeffnet : Arbeitsplatz {
    // The base is complete before the file is opened, and a refused file makes the constructor
    // throw, so a test never goes on with an empty workstation.
    explicit Geoeffnet(const std::string& datei)
        : Arbeitsplatz(std::string(StandardArchivKennwort),
                       std::string(DatenbankKennwort.Default)) {
        OeffneBeratungsdatei(datei);
    }
};

// Returns the IDs as a copy in the order of the student rows, so callers can choose students while
// looping over them. A row without an ID yields 0.
std::vector<std::int64_t> AlleSchueler(Arbeitsplatz& ap) {
    std::vector<std::int64_t> ids;
    for (const auto& s : ap.Modul().Schuelerzeilen.Zeilen) ids.push_back(s.ID.value_or(0));
    return ids;
}

// The window's way: choose each student, check as far as the plan reaches (or up to `phase`).
std::vector<Schuelerpruefung> EinzelnGeprueft(Arbeitsplatz& ap, const std::string& phase) {
    std::vector<Schuelerpruefung> ergebnisse;
    for (const auto id : AlleSchueler(ap)) {
        // Choosing comes first, because "auto" reads the phase that belongs to the chosen
        // student's plan.
        ap.WaehleSchueler(id);
        const auto p = phase == "auto" ? ap.Modul().AktuellePruefPhase : phase;
        ap.SetzePruefPhase(p);
        auto pruefung = ap.PruefeLaufbahn();
        // The student is read after the check, so the result carries the regulation as it stands
        // then, which ErwarteGleich compares.
        ergebnisse.push_back({ap.Modul().Schueler(), p, std::move(pruefung)});
    }
    return ergebnisse;
}

void ErwarteGleich(const std::vector<Schuelerpruefung>& a, const std::vector<Schuelerpruefung>& b) {
    // A failed ASSERT leaves only this helper, not the calling test; it keeps the loop from
    // reading past the shorter list.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].schueler.ID, b[i].schueler.ID);
        EXPECT_EQ(a[i].schueler.PruefOrdnung, b[i].schueler.PruefOrdnung);
        EXPECT_EQ(a[i].phase, b[i].phase);
        EXPECT_EQ(a[i].pruefung.meldungen, b[i].pruefung.meldungen);
        EXPECT_EQ(a[i].pruefung.zahlen.kurse, b[i].pruefung.zahlen.kurse);
        EXPECT_EQ(a[i].pruefung.zahlen.stunden, b[i].pruefung.zahlen.stunden);
        EXPECT_EQ(a[i].pruefung.fusszeile.jahresstunden.text,
                  b[i].pruefung.fusszeile.jahresstunden.text);
    }
}

// Turns each row of the four tables into one string, such as "ABP_Schueler|4|...", so that two
// states can be compared as plain lists. Sorting by rowid makes the order fixed, and rows inserted
// in a different order show up as a difference.
std::vector<std::string> Inhalt(sql::Connection& db) {
    std::vector<std::string> zeilen;
    for (const char* tabelle : {"ABP_Schueler", "ABP_SchuelerFaecher", "ABP_SchuelerSprachenfolge",
                                "ABP_SchuelerFehlermeldungen"}) {
        auto q = db.query(std::string("select * from ") + tabelle + " order by rowid");
        while (q.next()) {
            std::string zeile = tabelle;
            for (int i = 0; i < q.columnCount(); ++i) zeile += "|" + test::asSqlText(q.value(i));
            zeilen.push_back(std::move(zeile));
        }
    }
    return zeilen;
}

}  // namespace

TEST(Jahrgangspruefung, FindsWhatTheWindowFindsStudentByStudent) {
    for (const std::string demo : {"gymnasium-sammeldatei", "weiterbildungskolleg"})
        for (const std::string phase : {"auto", "E1", "G"}) {
            SCOPED_TRACE(demo + " " + phase);
            test::TempDir ordner;
            const auto datei = Jahrgangsdatei(ordner, demo);
            // Each way works on a file of its own, so what one stores cannot influence the results
            // of the other.
            const auto kopie = ordner.file("kopie.wvo");
            fs::copy_file(datei, kopie);
            Geoeffnet einzeln(datei);
            Geoeffnet jahrgang(kopie);
            // Taken after opening, so changes made by the opening itself do not count against the
            // check.
            const auto vorher = Inhalt(jahrgang.Modul().Verbindung);

            const auto erwartet = EinzelnGeprueft(einzeln, phase);
            // The last argument turns storing off; the results must still equal those of the
            // window's way.
            const auto ergebnis = PruefeJahrgang(jahrgang, AlleSchueler(jahrgang), phase, false);
            ErwarteGleich(ergebnis, erwartet);
            // without storing the working database stays as it was
            EXPECT_EQ(Inhalt(jahrgang.Modul().Verbindung), vorher);
        }
}

TEST(Jahrgangspruefung, StoresWhatTheWindowStoresInOneTransaction) {
    for (const std::string demo : {"gymnasium-sammeldatei", "weiterbildungskolleg"}) {
        SCOPED_TRACE(demo);
        test::TempDir ordner;
        const auto datei = Jahrgangsdatei(ordner, demo);
        const auto kopie = ordner.file("kopie.wvo");
        fs::copy_file(datei, kopie);
        Geoeffnet einzeln(datei);
        Geoeffnet jahrgang(kopie);

        const auto erwartet = EinzelnGeprueft(einzeln, "auto");
        const auto ergebnis = PruefeJahrgang(jahrgang, AlleSchueler(jahrgang), "auto", true);
        ErwarteGleich(ergebnis, erwartet);
        // Compares the complete rows, so repairs made to plan and language rows must match too,
        // not just the counts and messages.
        EXPECT_EQ(Inhalt(jahrgang.Modul().Verbindung), Inhalt(einzeln.Modul().Verbindung));
        EXPECT_FALSE(jahrgang.Modul().Verbindung.inTransaction());
    }

    // a failure half-way stores nothing of the run
    test::TempDir zweiter;
    const auto fehler = Jahrgangsdatei(zweiter);
    Geoeffnet ap(fehler);
    const auto vorher = Inhalt(ap.Modul().Verbindung);
    // The trigger lets the run fail at the student with the highest ID. In SQLite raise(abort)
    // undoes the failing statement but keeps the transaction open, so the unchanged content below
    // shows that PruefeJahrgang itself rolls back what it had stored for students before that one.
    ap.Modul().Verbindung.execute(
        "create trigger kein_update before update on ABP_Schueler when old.ID = (select max(ID) "
        "from ABP_Schueler) begin select raise(abort, 'gesperrt'); end");
    EXPECT_THROW(PruefeJahrgang(ap, AlleSchueler(ap), "auto", true), sql::Error);
    EXPECT_EQ(Inhalt(ap.Modul().Verbindung), vorher);
    EXPECT_FALSE(ap.Modul().Verbindung.inTransaction());
}

TEST(Jahrgangspruefung, HandsOnEachStudentBeforeTheNextIsChecked) {
    test::TempDir ordner;
    Geoeffnet ap(Jahrgangsdatei(ordner));
    const auto ids = AlleSchueler(ap);
    // With a single student the test could not tell handing on one by one from handing on at the
    // end.
    ASSERT_GE(ids.size(), 2u);
    // storing a student's counts updates their row: the log shows who is checked so far
    auto& db = ap.Modul().Verbindung;
    // Temporary tables and triggers live outside the planning database and vanish with the
    // connection.
    db.execute("create temp table geprueft (ID integer)");
    db.execute(
        "create temp trigger protokoll after update on ABP_Schueler begin insert into "
        "geprueft values (new.ID); end");
    // Lists the students updated so far, each once even if the row was written several times. The
    // query uses the connection of the check, so it also sees rows of a transaction not yet
    // committed.
    const auto geprueftBis = [&] {
        std::vector<std::int64_t> folge;
        for (auto q = db.query("select distinct ID from geprueft order by rowid"); q.next();)
            folge.push_back(q.integerOr("ID", 0));
        return folge;
    };

    std::vector<std::int64_t> gereicht;
    PruefeJahrgang(ap, ids, "auto", true, [&](const Schuelerpruefung& p) {
        // Added before the comparison, so the current student is expected in the log. After the
        // second call, for example, the log must hold exactly the first two IDs; a third would
        // mean that the next student was stored too early.
        gereicht.push_back(p.schueler.ID.value_or(0));
        // this student is checked and stored, the next one not yet
        EXPECT_EQ(geprueftBis(), gereicht);
    });
    // Each requested student was handed on exactly once and in the requested order.
    EXPECT_EQ(gereicht, ids);
}
