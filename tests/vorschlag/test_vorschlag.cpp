// The nearest valid plan: small broken plans of the Gymnasium demo whose nearest repair is
// known, each proposal applied through the window's commands step by step, which must give
// exactly the proposed plan and leave no B/S message.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "database/Beschreibung.h"
#include "planfile/Archiv.h"
#include "settings/Settings.h"
#include "support/Beschreibungen.h"
#include "support/Files.h"
#include "vorschlag/Vorschlag.h"
#include "workstation/Bearbeitungsschritte.h"

using namespace wevo;

namespace {

// Plenty for every case here; no case may depend on the machine's speed.
const Suchgrenze Grenze{.kandidaten = 20000, .zeit = std::chrono::minutes(10)};

bool istBelegungsfehler(const Pruefmeldung& m) {
    return m.Fehlergruppe == meldungsgruppe::Belegung || m.Fehlergruppe == meldungsgruppe::Klausur;
}

std::vector<std::string> belegungsfehler(const PruefErgebnis& p) {
    std::vector<std::string> codes;
    for (const auto& m : p.meldungen) {
        if (istBelegungsfehler(m)) codes.push_back(m.Fehlercode);
    }
    return codes;
}

// The cells a step may change, per row: "S S LK LK LK LK 1".
std::vector<std::string> zellen(const std::vector<SchuelerFachZeile>& plan) {
    std::vector<std::string> z;
    for (const auto& r : plan)
        z.push_back(Getrimmt(r.FachKrz) + ' ' + r.Kursartmuster('-') + ' ' +
                    (r.AbiturFach ? std::to_string(*r.AbiturFach) : "-"));
    return z;
}

std::vector<Zellaenderung> sortiert(std::vector<Zellaenderung> a) {
    std::sort(a.begin(), a.end(), [](const auto& x, const auto& y) {
        return std::tie(x.fachKrz, x.spalte) < std::tie(y.fachKrz, y.spalte);
    });
    return a;
}

class VorschlagTest : public ::testing::Test {
  protected:
    void Oeffne(const nlohmann::json& beschreibung) {
        BaueBeratungsdatei(beschreibung, datei_);
        ap_.OeffneBeratungsdatei(datei_);
        befehle_.DateiGeoeffnet();
        ap_.WaehleSchueler(1);
        ap_.SetzePruefPhase(ap_.Modul().AktuellePruefPhase);
        vorher_ = befehle_.Pruefe();
        plan_ = ap_.Modul().Planzeilen.Zeilen;
    }

    Vorschlag Suche() {
        auto v = SucheVorschlag(ap_, befehle_, "auto", Grenze);
        // the search leaves the shown plan as it was
        EXPECT_EQ(zellen(ap_.Modul().Planzeilen.Zeilen), zellen(plan_));
        EXPECT_EQ(zellen(ap_.Modul().Pruefplan), zellen(plan_));
        return v;
    }

    // Applies the steps as wevo-cli edit does; each must change exactly the cells it names. A
    // cell is chosen twice only by two steps in a row of which the second takes back part of
    // the first one's follow-ups: the two change fewer cells than the first alone.
    void WendeAn(const Vorschlag& v) {
        std::set<std::pair<std::string, std::string>> gewaehlt;
        std::vector<std::vector<SchuelerFachZeile>> vorDemSchritt;
        for (const auto& s : v.schritte) {
            ASSERT_FALSE(s.geaendert.empty()) << s.schritt;
            vorDemSchritt.push_back(ap_.Modul().Planzeilen.Zeilen);
            const auto e = FuehreSchrittAus(befehle_, ap_, LiesBearbeitungsschritt(s.schritt));
            ASSERT_EQ(e.abgelehnt, "") << s.schritt;
            EXPECT_EQ(sortiert(e.geaendert), sortiert(s.geaendert)) << s.schritt;
            const auto zelle = std::pair(s.geaendert[0].fachKrz, s.geaendert[0].spalte);
            if (gewaehlt.insert(zelle).second) continue;
            const auto n = vorDemSchritt.size() - 1;
            ASSERT_GE(n, 1u) << s.schritt;
            const auto& erster = v.schritte[n - 1];
            EXPECT_EQ(std::pair(erster.geaendert[0].fachKrz, erster.geaendert[0].spalte), zelle)
                << s.schritt;
            EXPECT_LT(GeaenderteZellen(vorDemSchritt[n - 1], ap_.Modul().Planzeilen.Zeilen).size(),
                      erster.geaendert.size())
                << erster.schritt << " " << s.schritt;
        }
        EXPECT_EQ(zellen(ap_.Modul().Planzeilen.Zeilen), zellen(v.plan));
    }

    test::TempDir ordner_;
    std::string datei_ = ordner_.file("plan.wvo");
    Arbeitsplatz ap_{std::string(StandardArchivKennwort), std::string(DatenbankKennwort.Default)};
    Planbefehle befehle_{ap_};
    PruefErgebnis vorher_;
    std::vector<SchuelerFachZeile> plan_;
};

struct Fall {
    const char* name;
    nlohmann::json plan;  // the entries of the demo plan the case breaks
    int schaden;          // cells broken: the repair needs no more
};

class KaputterPlan : public VorschlagTest, public ::testing::WithParamInterface<Fall> {};

}  // namespace

TEST_P(KaputterPlan, TheProposalClearsEveryMessageWithNoMoreCellsThanWereBroken) {
    Oeffne(test::DemobeschreibungMitPlan("gymnasium", GetParam().plan));
    ASSERT_FALSE(belegungsfehler(vorher_).empty());

    const auto v = Suche();
    EXPECT_TRUE(v.AllesBehoben());
    EXPECT_EQ(v.phase, "G");
    EXPECT_GE(v.zellen, 1);
    EXPECT_LE(v.zellen, GetParam().schaden);
    EXPECT_EQ(v.zellen, static_cast<int>(GeaenderteZellen(plan_, v.plan).size()));
    EXPECT_GT(v.versucht, 0);

    WendeAn(v);
    EXPECT_EQ(belegungsfehler(befehle_.Pruefe()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Gymnasium, KaputterPlan,
    ::testing::Values(
        Fall{"SportInQ21Fehlt", {{"SP", "M M M M - M"}}, 1},
        Fall{"MathematikEndetNachQ12", {{"M", "S S S S - -"}}, 2},
        Fall{"DeutschOhneAbitur", {{"D", {{"k", "S S S S S S"}}}}, 1},
        Fall{"DreiFehler",
             {{"SP", "M M M M - M"}, {"D", {{"k", "S S S S S S"}}}, {"CH", "M - - - - -"}},
             3},
        // the way back is a move of two steps on one row: another course type in Q1.1, then the
        // advanced course again, which carries it on into Q2.1 and brings the Abitur number
        Fall{"LeistungskursInQ21Gebrochen",
             {{"E", {{"k", "S S LK LK M LK"}, {"jg", "5"}, {"folge", "1"}}}},
             2},
        // a written course in Q2.1 first, then the Abitur number it opens
        Fall{"DeutschInQ21MuendlichOhneAbitur", {{"D", "S S S S M S"}}, 2},
        // three subjects taken up again after EF.2: the one message goes only with all three
        Fall{"DreiFaecherNachDerEPhaseWiederBelegt",
             {{"CH", "M M - - M -"}, {"IF", "M M - - - M"}, {"KU", "M M M M - M"}},
             3}),
    [](const ::testing::TestParamInfo<Fall>& fall) { return std::string(fall.param.name); });

TEST_F(VorschlagTest, AValidPlanNeedsNoStep) {
    Oeffne(test::Demobeschreibung("gymnasium"));
    ASSERT_EQ(belegungsfehler(vorher_), std::vector<std::string>{});
    const auto v = Suche();
    EXPECT_TRUE(v.AllesBehoben());
    EXPECT_TRUE(v.schritte.empty());
    EXPECT_EQ(v.zellen, 0);
    EXPECT_EQ(zellen(v.plan), zellen(plan_));
}

// English dropped after the E-phase: choosing the advanced course in Q1.1 carries it up to Q2.2
// and brings the Abitur number, one step with five cells, each counted.
TEST_F(VorschlagTest, TheCellsTheRulesChangeWithAStepCount) {
    Oeffne(test::DemobeschreibungMitPlan(
        "gymnasium", {{"E", {{"k", "S S - - - -"}, {"jg", "5"}, {"folge", "1"}}}}));
    const auto v = Suche();
    ASSERT_TRUE(v.AllesBehoben());
    ASSERT_EQ(v.schritte.size(), 1u);
    EXPECT_EQ(v.schritte[0].schritt, "E:Q1.1=LK");
    const auto& geaendert = v.schritte[0].geaendert;
    ASSERT_EQ(geaendert.size(), 5u);
    // the cell chosen first, then those the rules changed with it
    EXPECT_EQ(geaendert[0].spalte, "Q1.1");
    EXPECT_EQ(geaendert[0].fachBez, "Englisch");
    EXPECT_EQ(geaendert[0].zu, Text("LK"));
    EXPECT_EQ(geaendert[4].spalte, "Abitur");
    EXPECT_EQ(v.zellen, 5);
    WendeAn(v);
}

// The student may change only the Q-phase; sport missing in EF.1 cannot be cleared there.
TEST_F(VorschlagTest, ALockedHalfYearIsNotTouchedAndItsMessageNamesIt) {
    auto beschreibung = test::DemobeschreibungMitPlan("gymnasium", {{"SP", "- M M M M M"}});
    beschreibung["school"]["AenderungenErlauben"] = "3456";
    Oeffne(beschreibung);
    ASSERT_FALSE(belegungsfehler(vorher_).empty());

    const auto v = Suche();
    EXPECT_FALSE(v.AllesBehoben());
    for (const auto& s : v.schritte) {
        for (const auto& a : s.geaendert) {
            EXPECT_NE(a.spalte, "EF.1") << s.schritt;
            EXPECT_NE(a.spalte, "EF.2") << s.schritt;
        }
    }
    ASSERT_EQ(v.offen.size(), 1u);
    EXPECT_EQ(v.offen[0].code, belegungsfehler(vorher_).at(0));
    EXPECT_NE(v.offen[0].grund.find("EF.1"), std::string::npos) << v.offen[0].grund;
    EXPECT_NE(v.offen[0].grund.find("Sport"), std::string::npos) << v.offen[0].grund;
    WendeAn(v);
    EXPECT_EQ(belegungsfehler(befehle_.Pruefe()), std::vector<std::string>{v.offen[0].code});
}

// A search cut short hands back the best plan it has: fewer messages than before, never more.
TEST_F(VorschlagTest, TheLimitGivesTheBestPlanFoundSoFar) {
    Oeffne(test::DemobeschreibungMitPlan("gymnasium",
                                         {{"SP", "M M M M - M"}, {"D", {{"k", "S S S S S S"}}}}));
    const auto v = SucheVorschlag(ap_, befehle_, "auto", {.kandidaten = 1, .zeit = Grenze.zeit});
    EXPECT_EQ(v.versucht, 1);
    EXPECT_FALSE(v.AllesBehoben());
    EXPECT_TRUE(v.schritte.empty());
    EXPECT_EQ(v.offen.size(), belegungsfehler(vorher_).size());
}
