/*
 * Builds a planning database in memory with a school row, fifteen subjects, one student and an
 * English language entry, and sets a PlanModul on top of it. A test first calls oeffne, may write
 * a starting plan straight into the tables with setzeKursarten or spalte, then calls neuLaden so
 * that the module reads it, and puts a row into edit with bearbeite. Edits stay in the module's
 * own rows until PlanSpeichern, while gespeichert reads the tables. The fixture and the module
 * work on the same connection and cell states, so direct SQL and module calls meet there.
 */
#pragma once
// A small Gymnasium planning file in memory with one student, and the data module's plan part
// over it: the base for the tests of the editing rules, cell states and write-up.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "database/PlanModul.h"
#include "database/Schema.h"
#include "database/Zellzustaende.h"
#include "regulations/Vokabular.h"
#include "sql/Connection.h"
#include "supplementary/Kombinationsregeln.h"
#include "supplementary/SprachenfolgenPruefer.h"

namespace wevo::testing {

struct FachDef {
    int id;
    const char* krz;
    const char* sk;
    const char* gruppe;  // nullptr: no row in ABP_Fachgruppen
    int aufgabenfeld;
    bool sprache = false;
    // One character for each half-year; fach cuts it at positions 0 to 5, so give six. "JJJJJN"
    // leaves only the last half-year without an offer.
    const char* angebot = "JJJJJJ";  // E1 … Q4
    const char* lk = "J";
    const char* abi = "J";
    const char* neueFS = "N";
    const char* usprache = "D";
};

inline const std::vector<FachDef>& Standardfaecher() {
    static const std::vector<FachDef> faecher = {
        {1, "D", "D", "D", 1},
        {2, "E", "E", "FS", 2, true},
        {3, "F", "F6", "FS", 2, true},
        {4, "F0", "F0", "FS", 2, true},
        {5, "S", "S", "FS", 2, true},
        {6, "M", "M", "M", 5},
        {7, "BI", "BI", "NW", 5},
        {8, "KU", "KU", "MS", 3},
        {9, "GE", "GE", "GW", 4},
        {10, "SW", "SW", "GW", 4},
        {11, "KR", "KR", "RE", 6},
        {12, "PX", "PX", "PX", 8},
        {13, "VX", "VX", "VX", 8},
        {14, "SP", "SP", "SP", 7},
        {15, "IF", "IF", nullptr, 5, false, "JJJJJN"},
    };
    return faecher;
}

// "S,S,LK,,," ↔ the six course types E1 … Q4 (an empty entry is NULL).
inline std::string Kursartenmuster(const SchuelerFachZeile& r) {
    std::string s;
    for (int i = 0; i < 6; ++i) s += (i ? "," : "") + (r.*KursartFelder[i]).value_or("");
    return s;
}

// getline yields nothing after a final comma: "S,S,,,," gives five entries, and the padding adds
// the sixth as NULL. An empty pattern gives six NULLs.
inline std::vector<Text> Teile(const std::string& muster) {
    std::vector<Text> werte;
    std::stringstream in(muster);
    std::string teil;
    while (std::getline(in, teil, ',')) werte.push_back(teil.empty() ? Text() : Text(teil));
    while (werte.size() < 6) werte.push_back(std::nullopt);
    return werte;
}

class PlanFixture : public ::testing::Test {
  protected:
    PlanFixture() : db(sql::Connection::inMemory()), modul(db, {sprachen, kombi, profil, zellen}) {
        ErzeugeSchema(db);
        db.execute(
            "insert into ABP_Schuldaten (Schulnr, SchulformKrz, PruefOrdnung, ZK_Beginn_GE, "
            "ZK_Beginn_SW) values ('WeVO0', 'GY', 'APO-GOSt(B)10/G8', 'Q3', 'Q3')");
        for (const auto& f : Standardfaecher()) fach(f);
        db.execute(
            "insert into ABP_Schueler (ID, Name, Vorname, PruefOrdnung, Zulassung) values "
            "(1, 'Muster', 'Max', 'APO-GOSt(B)10/G8', 'J')");
        db.execute(
            "insert into ABP_SchuelerSprachenfolge (Schueler_ID, FachKrz, StatistikKrz, "
            "Reihenfolge, JahrgangVon, AbschnittVon) values (1, 'E', 'E', '1', 5, 1)");
        // A set date lets tests compare the dates that a save writes.
        modul.Heute = [] { return std::string("2026-12-21"); };
    }

    void fach(const FachDef& f) {
        const std::string a = f.angebot;
        db.execute(
            "insert into ABP_Faecher (ID, FachKrz, Bezeichnung, StatistikKrz, Sortierung, "
            "IstSprache, Unterichtssprache, LK_Moegl, Abi_Moegl, E1, E2, Q1, Q2, Q3, Q4, "
            "AlsNeueFSInSII, Leitfach, E1_WStd, E2_WStd, Q_WStd) values (:ID, :K, :B, :SK, "
            ":SO, :FS, :US, :LK, :AB, :E1, :E2, :Q1, :Q2, :Q3, :Q4, :NF, :LF, 3, 3, 3)",
            {{"ID", f.id},
             {"K", f.krz},
             {"B", std::string("Fach ") + f.krz},
             {"SK", f.sk},
             {"SO", f.id * 10},
             {"FS", f.sprache ? "J" : "N"},
             {"US", f.usprache},
             {"LK", f.lk},
             {"AB", f.abi},
             {"E1", a.substr(0, 1)},
             {"E2", a.substr(1, 1)},
             {"Q1", a.substr(2, 1)},
             {"Q2", a.substr(3, 1)},
             {"Q3", a.substr(4, 1)},
             {"Q4", a.substr(5, 1)},
             {"NF", f.neueFS},
             {"LF", std::string(f.sk) == "PX" ? Text("BI") : Text()}});
        // Computer science (IF) takes this way out and so has no group row.
        if (f.gruppe) {
            db.execute(
                "insert into ABP_Fachgruppen (Fach, Bezeichnung, FachgruppeKrz, Aufgabenfeld) "
                "values (:F, :F, :G, :A)",
                {{"F", f.sk}, {"G", f.gruppe}, {"A", f.aufgabenfeld}});
        }
    }

    // Opens the file as the window does and prepares student 1.
    void oeffne() {
        // A failed ASSERT only leaves this helper; called from SetUp, it also keeps the test body
        // from running.
        ASSERT_TRUE(modul.LiesDateiEinstellungen());
        modul.OeffneSchueler();
        modul.SchuelerVorbereiten(1, false);
    }

    // Writes course types straight into the file and shows the student again.
    void setzeKursarten(const std::string& fachKrz, const std::string& muster) {
        // Updates only rows that exist, so oeffne must have run. The module's loaded rows keep
        // their old values until neuLaden.
        const auto werte = Teile(muster);
        for (int i = 0; i < 6; ++i) {
            db.execute("update ABP_SchuelerFaecher set " +
                           Spaltenname("Kursart_", AlleHalbjahre[static_cast<std::size_t>(i)]) +
                           "=:V where FachKrz=:K",
                       {{"V", werte[i]}, {"K", fachKrz}});
        }
    }
    // The column name becomes part of the SQL text, since only values can be bound; nullptr writes
    // NULL.
    void spalte(const std::string& fachKrz, const std::string& spalte, sql::Value wert) {
        db.execute("update ABP_SchuelerFaecher set " + spalte + "=:V where FachKrz=:K",
                   {{"V", wert}, {"K", fachKrz}});
    }
    // Set AenderungenErlaubt before this call, so that the cell states computed here take the
    // locks into account.
    void neuLaden() {
        modul.OeffneSchueler();
        modul.Schuelerzeilen.GeheZuId(1);
        modul.OeffnePruefPlan(1);
        modul.BerechneZellzustaende();
        modul.OeffnePlan(1);
    }

    // Puts the subject's plan row into edit.
    void bearbeite(const std::string& fachKrz) {
        auto& zeilen = modul.Planzeilen.Zeilen;
        for (std::size_t i = 0; i < zeilen.size(); ++i) {
            // Without a match the position stays where it was, which the ASSERT below reports
            // before any edit starts.
            if (zeilen[i].FachKrz == fachKrz) modul.Planzeilen.Position = int(i);
        }
        ASSERT_EQ(modul.Plan().FachKrz, fachKrz);
        modul.PlanBearbeiten();
    }

    // The subject's plan row as the file holds it.
    SchuelerFachZeile gespeichert(const std::string& fachKrz) {
        for (auto& r : LiesPlan(db, 1)) {
            if (r.FachKrz == fachKrz) return r;
        }
        // Records the failure and returns an empty row, so the caller's comparisons still run.
        ADD_FAILURE() << "no plan row " << fachKrz;
        return {};
    }

    const Zellzeile& zellenVon(const std::string& fachKrz) {
        const int i = zellen.SucheZeile(fachKrz);
        EXPECT_GE(i, 0) << fachKrz;
        // After a failed search the first row stands in, so the test goes on with the failure
        // recorded.
        return zellen.Zeilen().at(std::max(i, 0));
    }

    // Members are built in this order: modul receives the ones above it and must stay last.
    sql::Connection db;
    SprachenfolgenPruefer sprachen;
    Kombinationsregeln kombi{Regelart::Verboten};
    Kombinationsregeln profil{Regelart::Profil};
    Zellzustaende zellen;
    PlanModul modul;
};

}  // namespace wevo::testing
