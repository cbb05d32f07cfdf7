// The cell states of the planning grid: the combination rules and the school profile learn the
// student's plan, and every subject row gets its locked, conflict, profile and points states;
// the same pass decides how far the plan reaches (AktuellePruefPhase).

#include <array>

#include "database/PlanModul.h"
#include "database/Pruefdaten.h"
#include "database/Zellzustaende.h"
#include "regulations/Vocabulary.h"
#include "supplementary/Kombinationsregeln.h"

namespace wevo {

namespace {

// A plan row as the language pairs see it.
struct Sprachpartner {
    std::string FachKrz;
    std::string StatistikKrz;
    bool IstSprache = false;
    std::string Muster;  // course types with "-" for an empty cell
};

// The student's stored plan rows, read as every plan row is read: joined with their subject by
// its ID.
std::vector<Sprachpartner> liesSprachpartner(sql::Connection& db, std::int64_t schuelerId) {
    std::vector<Sprachpartner> partner;
    for (const auto& kurs : LiesPlan(db, schuelerId)) {
        partner.push_back({kurs.FachKrz.value_or(""), kurs.StatistikKrz.value_or(""),
                           IstJa(kurs.IstFS), kurs.Kursartmuster('-')});
    }
    return partner;
}

constexpr std::array<std::string_view, 6> halbjahrKeys = {"E1", "E2", "Q1", "Q2", "Q3", "Q4"};

// May the subject be an Abitur subject with what it holds in Q2.2?
bool abiturfachMoeglich(const SchuelerFachZeile& row) {
    const bool lk = IstJa(row.AF12_Moegl);
    const bool ab = IstJa(row.AF14_Moegl);
    const auto q4 = Getrimmt(row.Kursart_Q4);
    if (lk && ab) return !q4.empty();
    if (lk) return q4 == "LK";
    if (ab) return q4 == "S" || q4 == "M";
    return false;
}

}  // namespace

void PlanModul::KombinationsregelnLaden() {
    Partner.Kombinationen.Lade(LeseKombiZeilen(Verbindung, Regelart::Verboten));
    meldeSprachpaare();
    Partner.Profil.Lade(LeseKombiZeilen(Verbindung, Regelart::Profil));
    BerechneZellzustaende();
}

// Two languages of the student that are the same language (same first letter of the key)
// exclude each other.
void PlanModul::meldeSprachpaare() {
    if (Pruefplan.empty()) return;
    const auto partner = liesSprachpartner(Verbindung, Pruefplan.front().Schueler_ID.value_or(0));
    for (const auto& r : Pruefplan) {
        const auto sk = r.StatistikKrz.value_or("");
        if (sk.empty() || !IstJa(r.IstFS)) continue;
        const auto fachKrz = r.FachKrz.value_or("");
        for (const auto& t : partner) {
            if (t.FachKrz == fachKrz || !t.IstSprache || t.StatistikKrz.empty() ||
                t.StatistikKrz[0] != sk[0])
                continue;
            Partner.Kombinationen.PaarHinzufuegen(fachKrz, r.Kursartmuster('-'), t.Muster,
                                                  t.FachKrz);
        }
    }
}

void PlanModul::meldeBelegung(const SchuelerFachZeile& row) {
    const auto fachKrz = row.FachKrz.value_or("");
    const auto muster = row.Kursartmuster();
    Partner.Kombinationen.SetzeBelegung(fachKrz, muster, IstJa(row.AF12_Moegl),
                                        row.FS_BeginnJg.value_or(""));
    Partner.Profil.SetzeBelegung(fachKrz, muster);
}

void PlanModul::BerechneZellzustaende() {
    Partner.Zellen.Leeren();
    auto& kombi = Partner.Kombinationen;
    auto& profil = Partner.Profil;
    if (kombi.HatRegeln() || profil.HatRegeln()) {
        for (const auto& row : Pruefplan) {
            const auto fachKrz = row.FachKrz.value_or("");
            const auto muster = row.Kursartmuster();
            if (kombi.HatRegeln())
                kombi.SetzeBelegung(fachKrz, muster, IstJa(row.AF12_Moegl),
                                    row.FS_BeginnJg.value_or(""));
            if (profil.HatRegeln()) profil.SetzeBelegung(fachKrz, muster);
        }
    }
    for (const auto& row : Pruefplan) BerechneFachzustand(row);
    AktuellePruefPhase = PruefPhaseDesPlans(Pruefplan, schulformKrz() == schulform::WB);
}

namespace {

bool plus(const std::string& maske, int i) {
    return static_cast<std::size_t>(i) < maske.size() && maske[i] == '+';
}

}  // namespace

std::array<bool, AnzahlHalbjahre> PlanModul::gesperrteHalbjahre(
    const SchuelerFachZeile& row) const {
    const auto sk = row.StatistikKrz.value_or("");
    auto sperre = Partner.Kombinationen.Sperrmaske(row.FachKrz.value_or(""), sk);
    // History and social sciences can always be continued as additional courses in Q2.
    if (sk == "GE" || sk == "SW") {
        for (std::size_t i : {4u, 5u}) {
            if (i < sperre.size() && sperre[i] == '+') sperre[i] = '-';
        }
    }
    std::array<bool, AnzahlHalbjahre> gesperrt{};
    for (int i = 0; i < AnzahlHalbjahre; ++i) {
        gesperrt[i] = AenderungenErlaubt.find(char('1' + i)) == std::string::npos ||
                      row.*AngebotFelder[i] == "N" || plus(sperre, i);
    }
    return gesperrt;
}

void PlanModul::BerechneFachzustand(const SchuelerFachZeile& row) {
    const bool startUnbekannt = !HatBekanntenSprachbeginn(row);
    const auto fachKrz = row.FachKrz.value_or("");
    const auto sperren = gesperrteHalbjahre(row);
    const auto profilMaske = Partner.Profil.Sperrmaske(fachKrz);

    const bool sprache = IstJa(row.IstFS);
    const bool sprachspaltenGesperrt = !sprache || Sprachfolgemodus == 1;
    Partner.Zellen.ZeileHinzufuegen(fachKrz, sprache,
                                    static_cast<int>(row.Aufgabenfeld.value_or(0)),
                                    sprachspaltenGesperrt, sprachspaltenGesperrt);

    for (int i = 0; i < AnzahlHalbjahre; ++i) {
        const bool gesperrt = startUnbekannt || sperren[i];
        const bool ePhase = i < 2;
        bool konflikt = row.*KonfliktFelder[i] != "N";
        if (!ePhase) konflikt = konflikt || row.Konflikt_AF != "N";
        const int status = ePhase ? 2 : Aenderungsstatus(row.*AendernFelder[i]);
        const bool hatPunkte = ePhase ? !IstLeer(row.*PunkteFelder[i]) : status != 2;
        const bool punkteGesperrt = ePhase ? true : status == 0;
        Partner.Zellen.SetzeZelle(fachKrz, halbjahrKeys[i], punkteGesperrt, hatPunkte,
                                  plus(profilMaske, i), konflikt, gesperrt);
    }
    Partner.Zellen.SetzeZelle(fachKrz, "AF", false, false, false, row.Konflikt_AF == "K",
                              startUnbekannt || !abiturfachMoeglich(row));
}

bool PlanModul::zelleGesperrt(const std::string& fachKrz, Halbjahr h) const {
    const int index = Partner.Zellen.SucheZeile(fachKrz);
    if (index < 0) return false;
    return Partner.Zellen.Zeilen()[index].Zellen[Position(h)].Gesperrt;
}

}  // namespace wevo
