// The cell states of the planning grid: the combination rules and the school profile learn the
// student's plan, and every subject row gets its locked, conflict, profile and points states;
// the same pass decides how far the plan reaches (AktuellePruefPhase).

#include "database/PlanModul.h"
#include "database/Pruefdaten.h"
#include "database/Zellzustaende.h"
#include "regulations/Vokabular.h"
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

// May the subject be an Abitur subject with what it holds in Q2.2?
bool abiturfachMoeglich(const SchuelerFachZeile& row) {
    const bool lk = row.AF12_Moegl.IstJa();
    const bool ab = row.AF14_Moegl.IstJa();
    const auto q22 = Getrimmt(KursartIm(row, Halbjahr::Q22));
    if (lk && ab) return !q22.empty();
    if (lk) return q22 == "LK";
    if (ab) return q22 == "S" || q22 == "M";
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
    Partner.Kombinationen.SetzeBelegung(fachKrz, muster, row.AF12_Moegl.IstJa(),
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
                kombi.SetzeBelegung(fachKrz, muster, row.AF12_Moegl.IstJa(),
                                    row.FS_BeginnJg.value_or(""));
            if (profil.HatRegeln()) profil.SetzeBelegung(fachKrz, muster);
        }
    }
    for (const auto& row : Pruefplan) BerechneFachzustand(row);
    AktuellePruefPhase = PruefPhaseDesPlans(Pruefplan, schulformKrz() == schulform::WB);
}

ProHalbjahr<bool> PlanModul::gesperrteHalbjahre(const SchuelerFachZeile& row) const {
    const auto sk = row.StatistikKrz.value_or("");
    auto sperren = Partner.Kombinationen.Sperren(row.FachKrz.value_or(""), sk);
    // History and social sciences can always be continued as additional courses in Q2.
    if (sk == "GE" || sk == "SW") {
        for (auto h : {Halbjahr::Q21, Halbjahr::Q22}) sperren[h] = false;
    }
    ProHalbjahr<bool> gesperrt;
    for (auto h : AlleHalbjahre) {
        gesperrt[h] = AenderungenErlaubt.find(char('0' + Nummer(h))) == std::string::npos ||
                      (row.*AngebotFelder[Position(h)]).IstNein() || sperren[h];
    }
    return gesperrt;
}

void PlanModul::BerechneFachzustand(const SchuelerFachZeile& row) {
    const bool startUnbekannt = !HatBekanntenSprachbeginn(row);
    const auto fachKrz = row.FachKrz.value_or("");
    const auto sperren = gesperrteHalbjahre(row);
    const auto profil = Partner.Profil.Sperren(fachKrz);

    const bool sprache = IstJa(row.IstFS);
    const bool sprachspaltenGesperrt = !sprache || Sprachfolgemodus == 1;
    Partner.Zellen.ZeileHinzufuegen(fachKrz, sprache,
                                    static_cast<int>(row.Aufgabenfeld.value_or(0)),
                                    sprachspaltenGesperrt, sprachspaltenGesperrt);

    for (auto h : AlleHalbjahre) {
        const auto i = Position(h);
        Zellzustand zelle;
        zelle.Gesperrt = startUnbekannt || sperren[h];
        zelle.ImProfil = profil[h];
        zelle.Konflikt = row.*KonfliktFelder[i] != "N" || (IstQPhase(h) && row.Konflikt_AF != "N");
        if (IstEPhase(h)) {
            zelle.HatPunkte = !IstLeer(row.*PunkteFelder[i]);
            zelle.PunkteGesperrt = true;
        } else {
            const int status = Aenderungsstatus(row.*AendernFelder[i]);
            zelle.HatPunkte = status != 2;
            zelle.PunkteGesperrt = status == 0;
        }
        Partner.Zellen.SetzeZelle(fachKrz, h, zelle);
    }
    Zellzustand abitur;
    abitur.Konflikt = row.Konflikt_AF == "K";
    abitur.Gesperrt = startUnbekannt || !abiturfachMoeglich(row);
    Partner.Zellen.SetzeAbiturzelle(fachKrz, abitur);
}

bool PlanModul::zelleGesperrt(const std::string& fachKrz, Halbjahr h) const {
    const int index = Partner.Zellen.SucheZeile(fachKrz);
    return index >= 0 && Partner.Zellen.Zeilen()[index].Zelle(h).Gesperrt;
}

}  // namespace wevo
