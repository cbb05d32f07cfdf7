// Preparing a student for the planning grid: missing plan rows, a valid pruefOrdnung, the
// language sequence carried into the plan; and the classification rules of plan rows.

#include <algorithm>

#include "database/Aktualisierung.h"
#include "database/PlanModul.h"
#include "database/Planvorbereitung.h"
#include "database/Pruefdaten.h"
#include "regulations/Vokabular.h"
#include "supplementary/SprachenfolgenPruefer.h"

namespace wevo {

namespace {

bool enthaelt(const std::vector<std::string>& liste, std::string_view wert) {
    return std::find(liste.begin(), liste.end(), wert) != liste.end();
}

bool istZifferZwischen(char c, char von, char bis) {
    return c >= von && c <= bis;
}

}  // namespace

// ----------------------------------------------------------------------- preparing a student

void PlanModul::SchuelerVorbereiten(std::int64_t schuelerId, bool nurFaecher) {
    // Held until the plan rows, the language sequence and the pruefOrdnung are all written.
    // Leaving by an exception skips the commit, so the preparation is not stored by halves.
    sql::Transaction t(Verbindung);
    const int ergaenzt = FehlendeFaecherErgaenzen(schuelerId);
    // When rows were added, the students are opened anew and the position is set back to this
    // student. A call with nurFaecher leaves this out.
    if (ergaenzt > 0 && !nurFaecher) {
        OeffneSchueler();
        Schuelerzeilen.GeheZuId(schuelerId);
    }
    if (nurFaecher) {
        t.commit();
        return;
    }
    // korrigierePruefOrdnung takes no ID and reads the current row; without a successful GeheZuId
    // it would judge another student.
    if (Schuelerzeilen.GeheZuId(schuelerId)) korrigierePruefOrdnung();
    t.commit();

    // Opened last, after the commit, so that the plan shows what was just added and carried.
    OeffnePruefPlan(schuelerId);
    KombinationsregelnLaden();
    OeffnePlan(schuelerId);
}

// Leaves a valid pruefOrdnung alone, so the row is not written needlessly. Otherwise the value
// from Schuldaten goes into the edit buffer, which SchuelerBearbeiten has to open before and
// SchuelerSpeichern stores after.
void PlanModul::korrigierePruefOrdnung() {
    if (IstZulaessigePruefOrdnung(schulformKrz(), Getrimmt(Schueler().PruefOrdnung))) return;
    SchuelerBearbeiten();
    Schuelerzeilen.Puffer.PruefOrdnung = Schuldaten.PruefOrdnung;
    SchuelerSpeichern();
}

// Finds the subjects without a plan row for this student and inserts one for each. A second call
// therefore adds just what is still missing, and the count returned leaves out rows that failed to
// save.
int PlanModul::FehlendeFaecherErgaenzen(std::int64_t schuelerId) {
    if (schuelerId == 0) return 0;
    auto& pruefer = Partner.Sprachenfolge;
    pruefer.StarteSchueler(schuelerId);

    // Opening the subject groups restores the row of Islamic religion, as the upgrade does.
    ErgaenzeIslamischeReligion(Verbindung);
    const auto gruppen = LiesFachgruppen(Verbindung);
    int ergaenzt = 0;
    // Each insert concerns the subject just read, so it takes no later subject out of this result.
    // The order by F.ID also settles the order in which new row IDs are given.
    auto q = Verbindung.query(
        "select * from ABP_Faecher F where not exists (select 1 from ABP_SchuelerFaecher SF "
        "where SF.Schueler_ID=:ID and SF.Fach_ID=F.ID) order by F.ID",
        {{"ID", schuelerId}});
    while (q.next()) {
        const auto sk = q.textOr("StatistikKrz");
        auto row = NeuePlanzeile(schuelerId, q.integer("ID"), q.text("FachKrz"), sk,
                                 q.integer("Sortierung"), gruppen);
        try {
            // Each row has a transaction of its own inside the caller's, so that one refused row
            // can be skipped while the loop goes on.
            sql::Transaction zeile(Verbindung);
            row.ID = NaechsteId(Verbindung, "ABP_SchuelerFaecher");
            FuegePlanZeileEin(Verbindung, row);
            zeile.commit();
        } catch (const sql::Error&) {
            continue;  // a row that cannot be saved is left out; the next subject follows
        }
        ++ergaenzt;
        // Reached after a successful insert only: a language whose row was refused is not reported
        // to the checker.
        if (q.textOr("IstSprache") == "J") pruefer.SpracheHinzufuegen(row.FachKrz.value_or(""), sk);
    }
    // Placed after the loop because UebertrageSprachenfolge updates existing plan rows by subject
    // key; run earlier, it would miss the new ones.
    SprachenfolgeLaden(schuelerId);
    // The sequence carried into the plan may bring a begin year 10, which the adult school
    // records as 1.
    if (schulformKrz() == schulform::WB) SchulformJahrgaengeSetzen(schulform::WB);
    return ergaenzt;
}

void PlanModul::SprachenfolgeLaden(std::int64_t schuelerId) {
    auto& pruefer = Partner.Sprachenfolge;
    pruefer.StarteSchueler(schuelerId);
    pruefer.LeseFolgen(LiesSprachenfolge(Verbindung, schuelerId));
    // Counted after the inserts, so the checker learns whether the student has a plan by now.
    const bool hatPlanzeilen = AnzahlPlanzeilen(Verbindung, schuelerId) > 0;
    UebertrageSprachenfolge(Verbindung, schuelerId, pruefer.Pruefen(hatPlanzeilen));
}

// ------------------------------------------------------------------ classification rules

std::string PlanModul::PruefOrdnungKurzform(std::string_view pruefOrdnung) const {
    // The same regulation can be valid in one school form and "?" in another: GOSt_GE is "G9" for
    // GE but not among the regulations tested for GY.
    const auto sf = schulformKrz();
    if (sf == schulform::GY) {
        if (pruefOrdnung == pruefordnung::GOSt_G8) return "G8";
        if (pruefOrdnung == pruefordnung::GOSt_G9) return "G9";
        return "?";
    }
    if (sf == schulform::GE) {
        if (pruefOrdnung == pruefordnung::GOSt_G8) return "G8";
        if (pruefOrdnung == pruefordnung::GOSt_GE) return "G9";
        return "?";
    }
    if (sf == schulform::WB) {
        if (pruefOrdnung == pruefordnung::WBK_KL) return "KL";
        if (pruefOrdnung == pruefordnung::WBK_AG) return "AG";
        return "?";
    }
    return {};
}

bool PlanModul::IstReligion(std::string_view sk) {
    return IstEinerVon(sk, {"ER", "KR", "HR", "IR", "AR", "YR"});
}

bool PlanModul::IstSekIJahrgang(std::string_view jg) const {
    return enthaelt(SekIJahrgaenge, jg);
}

bool PlanModul::IstSpaetbeginnJahrgang(std::string_view jg) const {
    return enthaelt(SpaetbeginnJahrgaenge, jg);
}

// Decides by position in WB and by begin grade elsewhere. A stored grade takes precedence over the
// statistics key: with "10" stored and the key "F7", the language is late.
bool PlanModul::IstSpaetbeginnendeSprache(const SchuelerFachZeile& row) const {
    if (!IstJa(row.IstFS)) return false;
    if (schulformKrz() == schulform::WB) return Getrimmt(row.Sprachenfolge) != "1";
    auto beginn = Getrimmt(row.FS_BeginnJg);
    const auto sk = Getrimmt(row.StatistikKrz);
    // Only digits 5 to 9 stand for a begin grade here. A key ending in 0 or 1 leaves beginn empty,
    // which the last line counts as late.
    if (beginn.empty() && sk.size() == 2 && istZifferZwischen(sk[1], '5', '9'))
        beginn = std::string(1, sk[1]);
    if (beginn.size() == 1) beginn = "0" + beginn;
    return beginn.empty() || beginn > "09";
}

// Tries the stored grade, then the flag for a new language, then the position (WB) or the second
// character of the statistics key. In WB the key is not consulted, so an empty position there
// means unknown.
bool PlanModul::HatBekanntenSprachbeginn(const SchuelerFachZeile& row) const {
    if (!IstJa(row.IstFS)) return true;
    const auto beginn = Getrimmt(row.FS_BeginnJg);
    if (IstSekIJahrgang(beginn) || IstSpaetbeginnJahrgang(beginn)) return true;
    if (row.AlsNeueFSInSII.IstJa()) return true;
    if (schulformKrz() == schulform::WB) return !IstLeer(row.Sprachenfolge);
    const auto sk = Getrimmt(row.StatistikKrz);
    return sk.size() == 2 && (sk[1] == '0' || sk[1] == '1' || istZifferZwischen(sk[1], '5', '9'));
}

// A language whose begin cannot be determined counts as late and so does not qualify, unless its
// Fachgruppe already did.
bool PlanModul::KannErstesAbiturfachSein(const SchuelerFachZeile& row) const {
    if (IstEinerVon(Getrimmt(row.Fachgruppe), {"D", "M", "NW"})) return true;
    return IstJa(row.IstFS) && !IstSpaetbeginnendeSprache(row);
}

// Yields 0, 1 or 2, with 2 for whatever is neither a plain "1" nor starts with "0" or "N". The
// order matters: the empty text is handled before s[0] is read.
int PlanModul::Aenderungsstatus(const Text& aendern) {
    const auto s = Getrimmt(aendern);
    if (s.empty()) return 2;
    if (s[0] == '0' || s[0] == 'N') return 0;
    return s == "1" ? 1 : 2;
}

}  // namespace wevo
