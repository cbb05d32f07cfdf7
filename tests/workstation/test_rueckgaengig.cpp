/*
 * Checks the undo history against a real planning file. Aufzeichnen runs an action and keeps a
 * step if the stored plan changed; Rueckgaengig and Wiederholen then write the earlier or later
 * state back to the file and to the plan in memory. The tests compare the stored rows before and
 * after, and erwarteSpeicherWieDatei checks that rows, check plan and cell states in memory agree
 * with the file. Steps belong to the chosen student and are dropped when another one is chosen.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "database/Beschreibung.h"
#include "planfile/Archiv.h"
#include "support/Beschreibungen.h"
#include "support/Files.h"
#include "support/PlanningFiles.h"
#include "workstation/Arbeitsplatz.h"
#include "workstation/Kursartwahl.h"
#include "workstation/Rueckgaengig.h"

namespace fs = std::filesystem;
using namespace wevo;

namespace {

// Every column of every stored plan row, one text per row, in key order.
std::vector<std::string> gespeichertePlanzeilen(sql::Connection& db) {
    return test::rowsOf(db, "ABP_SchuelerFaecher");
}

std::string schuelerFeld(sql::Connection& db, const std::string& spalte) {
    return test::asSqlText(db.scalar("select " + spalte + " from ABP_Schueler where ID=1"));
}

// Opens a demo file with student 1 chosen and a history bound to the same workstation. verlauf_ is
// declared after ap_ because it is built from it and must be destroyed first.
class RueckgaengigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        datei_ = ordner_.path() / "rueckgaengig.wvo";
        test::BaueDemodatei("gymnasium", datei_.string());
        {
            // The inner scope closes this connection before the workstation opens the same file.
            sql::Connection db(datei_.string());
            // Starts at 'J' so that a plan change, which turns it to 'N', and the undo of that
            // change can both be seen.
            db.execute("update ABP_Schueler set Zulassung='J'");
            db.execute("insert into ABP_Schueler (ID, Name, Vorname) values (2, 'Zweite', 'Zoe')");
        }
        ap_.OeffneBeratungsdatei(datei_.string());
        ap_.WaehleSchueler(1);
        ap_.PruefeLaufbahn();
        // Reads jetzt_ at the time of the call, so a test moves the clock by assigning to the
        // member.
        verlauf_.Jetzt = [this] { return jetzt_; };
    }

    PlanModul& modul() { return ap_.Modul(); }
    sql::Connection& db() { return ap_.Modul().Verbindung; }

    // Moves the current position of the plan rows. Plan(), PlanBearbeiten and PlanSpeichern work
    // on that row, so this has to come before an edit.
    void geheZu(std::string_view fachKrz) {
        for (std::size_t i = 0; i < modul().Planzeilen.Zeilen.size(); ++i) {
            if (modul().Planzeilen.Zeilen[i].FachKrz == fachKrz) {
                modul().Planzeilen.Position = static_cast<int>(i);
                return;
            }
        }
        FAIL() << "no plan row " << fachKrz;
    }
    // Has a side effect: the named row becomes the current one. The result refers to the module's
    // current row, so the tests ask again after an undo instead of keeping it.
    const SchuelerFachZeile& zeile(std::string_view fachKrz) {
        geheZu(fachKrz);
        return modul().Plan();
    }
    // One edit of a plan row as the grid makes it, followed by the check run.
    void bearbeite(std::string_view fachKrz, const std::function<void(PlanModul&)>& aenderung) {
        // The order matters: choose the row, open it for editing, change it, save, then check the
        // plan that was saved.
        geheZu(fachKrz);
        modul().PlanBearbeiten();
        aenderung(modul());
        modul().PlanSpeichern();
        ap_.PruefeLaufbahn();
    }
    // Three places for locked, conflict and in profile: "G-P" is a locked cell that is in the
    // profile and has no conflict.
    static std::string zellenstand(const Zellzustand& z) {
        return std::string(z.Gesperrt ? "G" : "-") + (z.Konflikt ? "K" : "-") +
               (z.ImProfil ? "P" : "-");
    }
    // Puts the check phase and the states of all cells in one text, so two moments can be compared
    // at once and a difference shows the subject it belongs to.
    std::string zellenstand() {
        std::string stand = modul().AktuellePruefPhase;
        for (const auto& r : modul().Partner.Zellen.Zeilen()) {
            stand += " " + r.FachKrz + ":";
            for (const auto h : AlleHalbjahre) stand += zellenstand(r.Zelle(h));
            stand += zellenstand(r.Abitur);
        }
        return stand;
    }
    // The reset of the plan as the footer's button makes it.
    void setzeZurueck(bool abEF1) {
        // One transaction around all rows, committed after the last, so the reset is stored as a
        // whole.
        sql::Transaction t(db());
        for (std::size_t i = 0; i < modul().Planzeilen.Zeilen.size(); ++i) {
            modul().Planzeilen.Position = static_cast<int>(i);
            modul().PlanBearbeiten();
            LeereBelegung(modul().Planzeilen.Bearbeitung(), abEF1);
            modul().PlanSpeichern();
        }
        t.commit();
    }
    // The plan in memory, as the grid and the cell states see it, follows the file.
    void erwarteSpeicherWieDatei() {
        std::vector<std::string> datei, angezeigt, geprueft;
        for (const auto& r : LiesPlan(db(), 1)) datei.push_back(r.Kursartmuster());
        for (const auto& r : modul().Planzeilen.Zeilen) angezeigt.push_back(r.Kursartmuster());
        for (const auto& r : modul().Pruefplan) geprueft.push_back(r.Kursartmuster());
        EXPECT_EQ(angezeigt, datei);
        EXPECT_EQ(geprueft, datei);
        // every stored column of the plan rows and of the student row, not only the courses
        const auto gespeichert = LiesPlan(db(), 1);
        const auto& zeilen = modul().Planzeilen.Zeilen;
        // Fatal, because the loop below uses one index for both lists.
        ASSERT_EQ(zeilen.size(), gespeichert.size());
        for (std::size_t i = 0; i < zeilen.size(); ++i)
            EXPECT_TRUE(GleicheGespeicherteSpalten(zeilen[i], gespeichert[i]))
                << *zeilen[i].FachKrz;
        const auto schueler =
            std::find_if(modul().Schuelerzeilen.Zeilen.begin(), modul().Schuelerzeilen.Zeilen.end(),
                         [](const SchuelerZeile& s) { return s.ID == 1; });
        ASSERT_NE(schueler, modul().Schuelerzeilen.Zeilen.end());
        EXPECT_TRUE(*schueler == LiesSchuelerZeile(db(), 1));
        // Takes the cell states as the last action left them, then rebuilds them from the file and
        // compares. A state that was not refreshed by an undo would differ here.
        const auto zellen = zellenstand();
        modul().OeffnePruefPlan(1);
        modul().KombinationsregelnLaden();
        EXPECT_EQ(zellen, zellenstand());
    }

    test::TempDir ordner_;
    fs::path datei_;
    Arbeitsplatz ap_{std::string(StandardArchivKennwort), std::string(DatenbankKennwort.Default)};
    Aenderungsverlauf verlauf_{ap_};
    std::string jetzt_ = "2027-01-10 10:00:00";
};

}  // namespace

TEST_F(RueckgaengigTest, AdvancedCourseInQ11IsUndoneWithItsPropagationAndRedone) {
    // Only the consultation date is set automatically, so DatumBeratung gets the day of the undo
    // while DatumRuecklauf stays NULL.
    const AutomatischeDaten beratungsdatum{.Beratung = true};
    modul().Heute = [] { return std::string("2027-01-10"); };
    const auto vorher = gespeichertePlanzeilen(db());
    ASSERT_TRUE(verlauf_.Aufzeichnen(SchrittName(Halbjahr::Q11, "Mathematik"), [&] {
        bearbeite("M", [](PlanModul& m) { m.SetzeKursart(Halbjahr::Q11, "LK"); });
    }));
    const auto& m = zeile("M");
    // The advanced course chosen in Q1.1 is carried into Q1.2, Q2.1 and Q2.2. The undo has to take
    // back these cells and the Abitur number too, not just the clicked one.
    for (auto feld : {&SchuelerFachZeile::Kursart_Q2, &SchuelerFachZeile::Kursart_Q3,
                      &SchuelerFachZeile::Kursart_Q4})
        EXPECT_EQ(m.*feld, "LK");
    EXPECT_TRUE(m.AbiturFach.has_value());
    EXPECT_EQ(schuelerFeld(db(), "Zulassung"), "'N'");
    const auto nachher = gespeichertePlanzeilen(db());
    EXPECT_EQ(verlauf_.RueckgaengigText(), "Rückgängig: Q1.1 Mathematik");
    EXPECT_EQ(verlauf_.WiederholenText(), "Wiederholen");

    // The undo on a later day is a change of its own: time stamp and automatic date are today's.
    modul().Heute = [] { return std::string("2027-01-11"); };
    jetzt_ = "2027-01-11 08:00:00";
    verlauf_.Rueckgaengig(beratungsdatum);
    EXPECT_EQ(gespeichertePlanzeilen(db()), vorher);
    EXPECT_EQ(schuelerFeld(db(), "Zulassung"), "'J'");
    EXPECT_EQ(schuelerFeld(db(), "Zeitstempel"), "'2027-01-11 08:00:00'");
    EXPECT_EQ(schuelerFeld(db(), "DatumBeratung"), "'2027-01-11'");
    EXPECT_EQ(schuelerFeld(db(), "DatumRuecklauf"), "NULL");
    // Asked for again by key, since the undo has written the rows since the last look.
    EXPECT_EQ(zeile("M").Kursart_Q1, "S");
    EXPECT_FALSE(zeile("M").AbiturFach.has_value());
    erwarteSpeicherWieDatei();
    EXPECT_FALSE(verlauf_.KannRueckgaengig());
    EXPECT_EQ(verlauf_.WiederholenText(), "Wiederholen: Q1.1 Mathematik");

    // The redo restores the admission 'N' together with the plan rows, just as the undo restored
    // the 'J'.
    verlauf_.Wiederholen(beratungsdatum);
    EXPECT_EQ(gespeichertePlanzeilen(db()), nachher);
    EXPECT_EQ(schuelerFeld(db(), "Zulassung"), "'N'");
    erwarteSpeicherWieDatei();
    EXPECT_FALSE(verlauf_.KannWiederholen());
    EXPECT_EQ(verlauf_.RueckgaengigText(), "Rückgängig: Q1.1 Mathematik");
}

TEST_F(RueckgaengigTest, EveryKindOfPlanChangeIsOneStepBackAndForth) {
    struct Fall {
        const char* name;
        std::function<void()> aktion;
    };
    const std::vector<Fall> faelle = {
        {"write-up from EF.1",
         [&] { modul().KursartenHochschreiben(1, Halbjahr::EF1, false, Halbjahr::Q22); }},
        {"reset from Q1.1", [&] { setzeZurueck(false); }},
        {"reset from EF.1", [&] { setzeZurueck(true); }},
        {"language order emptied",
         [&] {
             bearbeite("F",
                       [](PlanModul& m) { m.SetzeFeld(&SchuelerFachZeile::Sprachenfolge, "-"); });
         }},
        // A change written past the rows in memory reads them anew, as every change of many
        // rows does: the step is taken from memory.
        {"row removed",
         [&] {
             db().execute("delete from ABP_SchuelerFaecher where FachKrz='CH'");
             modul().OeffnePlan(1);
             modul().OeffnePruefPlan(1);
             modul().BerechneZellzustaende();
         }},
        {"missing subject added", [&] { ap_.WaehleSchueler(1); }},
    };
    // The last case needs a subject the plan lacks.
    db().execute("delete from ABP_SchuelerFaecher where FachKrz='IF'");
    modul().OeffnePlan(1);

    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const auto vorher = gespeichertePlanzeilen(db());
        ASSERT_TRUE(verlauf_.Aufzeichnen(fall.name, fall.aktion));
        const auto nachher = gespeichertePlanzeilen(db());
        // Guards the comparisons below: if the action changed nothing, going back to vorher would
        // prove nothing.
        ASSERT_NE(nachher, vorher);
        erwarteSpeicherWieDatei();
        verlauf_.Rueckgaengig();
        EXPECT_EQ(gespeichertePlanzeilen(db()), vorher);
        erwarteSpeicherWieDatei();
        EXPECT_FALSE(verlauf_.KannRueckgaengig());
        verlauf_.Wiederholen();
        EXPECT_EQ(gespeichertePlanzeilen(db()), nachher);
        erwarteSpeicherWieDatei();
        // Returns to the starting plan for the next case; Leeren then drops the step that could
        // still be redone.
        verlauf_.Rueckgaengig();
        verlauf_.Leeren();
    }
}

TEST_F(RueckgaengigTest, AFailingWriteLeavesFileAndStepsAsTheyWere) {
    // Makes the undo fail once at the plan rows and once at the student row. In both cases rows
    // and time stamp must stay together as they were.
    for (const char* tabelle : {"ABP_SchuelerFaecher", "ABP_Schueler"}) {
        SCOPED_TRACE(tabelle);
        ASSERT_TRUE(verlauf_.Aufzeichnen("Q2.2 Physik", [&] {
            bearbeite("PH", [](PlanModul& m) { m.SetzeKursart(Halbjahr::Q22, std::nullopt); });
        }));
        const auto nachher = gespeichertePlanzeilen(db());
        const auto stempel = schuelerFeld(db(), "Zeitstempel");
        // The trigger aborts updates of this table, which makes the undo throw in the middle of
        // its writing.
        db().execute(std::string("create trigger gesperrt before update on ") + tabelle +
                     " begin select raise(abort, 'gesperrt'); end");
        jetzt_ = "2027-02-01 09:00:00";
        EXPECT_THROW(verlauf_.Rueckgaengig(), sql::Error);
        EXPECT_EQ(gespeichertePlanzeilen(db()), nachher);
        EXPECT_EQ(schuelerFeld(db(), "Zeitstempel"), stempel);
        // The failed step is still the next to undo and has not moved to the redo side, so it can
        // be tried again once the trigger is gone.
        EXPECT_EQ(verlauf_.RueckgaengigText(), "Rückgängig: Q2.2 Physik");
        EXPECT_FALSE(verlauf_.KannWiederholen());

        db().execute("drop trigger gesperrt");
        verlauf_.Rueckgaengig();
        EXPECT_EQ(zeile("PH").Kursart_Q4, "M");
        verlauf_.Leeren();
    }
}

TEST_F(RueckgaengigTest, KeepsTheLastHundredSteps) {
    // One edit more than the limit, so the oldest step falls out. With a limit of 100, remarks 1
    // to 101 are written and 100 undos lead back to "1", the state after the lost first step, not
    // to the original remark.
    for (int i = 1; i <= static_cast<int>(Aenderungsverlauf::Grenze) + 1; ++i) {
        verlauf_.Aufzeichnen("Bemerkung", [&] {
            geheZu("D");
            modul().PlanBearbeiten();
            modul().SetzeFeld(&SchuelerFachZeile::Bemerkungen, std::to_string(i));
            modul().PlanSpeichern();
        });
    }
    std::size_t zurueck = 0;
    while (verlauf_.KannRueckgaengig()) {
        verlauf_.Rueckgaengig();
        ++zurueck;
    }
    EXPECT_EQ(zurueck, Aenderungsverlauf::Grenze);
    EXPECT_EQ(zeile("D").Bemerkungen, "1");
}

TEST_F(RueckgaengigTest, OnlyActionsThatChangeThePlanBecomeSteps) {
    EXPECT_FALSE(verlauf_.Aufzeichnen("Prüfung", [&] { ap_.PruefeLaufbahn(); }));
    const auto bricht = [&](bool nachDemSpeichern) {
        // The flag is captured by value because the parameter is gone when the returned action
        // runs; the rest outlives it in the test.
        return [&, nachDemSpeichern] {
            geheZu("M");
            modul().PlanBearbeiten();
            modul().SetzeKursart(Halbjahr::Q11, "LK");
            if (nachDemSpeichern) modul().PlanSpeichern();
            throw std::runtime_error("abgebrochen");
        };
    };
    EXPECT_THROW(verlauf_.Aufzeichnen("ungespeichert", bricht(false)), std::runtime_error);
    // The error left the row open for editing with an unsaved course type, which has to be
    // discarded before the next edit.
    modul().PlanVerwerfen();
    EXPECT_FALSE(verlauf_.KannRueckgaengig());
    // What an action saved before its error is a step like any other.
    EXPECT_THROW(verlauf_.Aufzeichnen("gespeichert", bricht(true)), std::runtime_error);
    EXPECT_EQ(verlauf_.RueckgaengigText(), "Rückgängig: gespeichert");
    verlauf_.Rueckgaengig();
    EXPECT_EQ(zeile("M").Kursart_Q1, "S");

    // An action recorded inside another one belongs to the outer step.
    ASSERT_TRUE(verlauf_.Aufzeichnen("Bemerkung", [&] {
        bearbeite("D", [](PlanModul& m) { m.SetzeFeld(&SchuelerFachZeile::Bemerkungen, "x"); });
    }));
    ASSERT_TRUE(verlauf_.Aufzeichnen("außen", [&] {
        bearbeite("M", [](PlanModul& m) { m.SetzeKursart(Halbjahr::Q11, "LK"); });
        EXPECT_FALSE(verlauf_.Aufzeichnen("innen", [&] {
            bearbeite("PH", [](PlanModul& m) { m.SetzeKursart(Halbjahr::Q22, std::nullopt); });
        }));
        // nor can an undo cut into the step being recorded
        EXPECT_FALSE(verlauf_.KannRueckgaengig());
        verlauf_.Rueckgaengig();
    }));
    // One undo reverts both the outer change to mathematics and the inner one to physics, and the
    // earlier remark is again the next step.
    verlauf_.Rueckgaengig();
    EXPECT_EQ(zeile("M").Kursart_Q4, "M");
    EXPECT_EQ(zeile("PH").Kursart_Q4, "M");
    EXPECT_EQ(verlauf_.RueckgaengigText(), "Rückgängig: Bemerkung");
}

TEST_F(RueckgaengigTest, AnotherStudentEmptiesTheSteps) {
    ASSERT_TRUE(verlauf_.Aufzeichnen("Q2.2 Physik", [&] {
        bearbeite("PH", [](PlanModul& m) { m.SetzeKursart(Halbjahr::Q22, std::nullopt); });
    }));
    ap_.WaehleSchueler(2);
    // Read after the switch, because choosing a student can itself add missing plan rows to the
    // file.
    const auto vorher = gespeichertePlanzeilen(db());
    EXPECT_FALSE(verlauf_.KannRueckgaengig());
    EXPECT_EQ(verlauf_.RueckgaengigText(), "Rückgängig");
    verlauf_.Rueckgaengig();
    // Coming back to the first student does not bring the steps back, and the calls in between
    // must have left the stored rows alone.
    ap_.WaehleSchueler(1);
    EXPECT_FALSE(verlauf_.KannRueckgaengig());
    EXPECT_EQ(gespeichertePlanzeilen(db()), vorher);
}
