// Preparing a student for the planning grid: missing plan rows, a valid regulation, the
// language sequence carried into the plan; and the classification rules of plan rows.

#include <algorithm>

#include "database/PlanModul.h"
#include "database/Planvorbereitung.h"
#include "database/Pruefdaten.h"
#include "database/Upgrade.h"
#include "regulations/Vocabulary.h"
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

void PlanModul::PrepareStudent(std::int64_t studentId, bool subjectsOnly) {
    // One transaction spans the new plan rows, the carried sequence and the corrected regulation:
    // an exception before t.commit() skips that commit and leaves the method.
    sql::Transaction t(Verbindung);
    const int added = AddMissingSubjects(studentId);
    if (added > 0 && !subjectsOnly) {
        OeffneSchueler();
        Schuelerzeilen.GeheZuId(studentId);
    }
    // With subjectsOnly the work ends here: this method neither moves the student rows, checks the
    // regulation nor opens the plan.
    if (subjectsOnly) {
        t.commit();
        return;
    }
    // The correction works on the current student row, so it runs only when GeheZuId has found the
    // student.
    if (Schuelerzeilen.GeheZuId(studentId)) korrigierePruefOrdnung();
    t.commit();

    // These follow the commit, so the plan is opened with the added rows and the carried begin
    // grades already stored.
    OeffnePruefPlan(studentId);
    LoadCombinationRules();
    OeffnePlan(studentId);
}

// Works on whichever student row is current, so the caller positions it first. A regulation the
// school form admits stays untouched; otherwise the school's own regulation replaces it between
// SchuelerBearbeiten and SchuelerSpeichern.
void PlanModul::korrigierePruefOrdnung() {
    if (IstZulaessigePruefOrdnung(schulformKrz(), Getrimmt(Schueler().PruefOrdnung))) return;
    SchuelerBearbeiten();
    Schuelerzeilen.Puffer.PruefOrdnung = Schuldaten.PruefOrdnung;
    SchuelerSpeichern();
}

// Returns how many rows were really saved. With subjects 1 to 5 and plan rows for 1, 2 and 4, it
// tries 3 and 5; if 5 cannot be saved the result is 1. ID 0 returns before any database access.
int PlanModul::AddMissingSubjects(std::int64_t studentId) {
    if (studentId == 0) return 0;
    auto& pruefer = Partner.Sprachenfolge;
    pruefer.StarteSchueler(studentId);

    // Opening the subject groups restores the row of Islamic religion, as the upgrade does.
    EnsureIslamicReligionGroup(Verbindung);
    // Read after the religion group is restored, so that NeuePlanzeile gets a list which includes
    // it.
    const auto gruppen = LiesFachgruppen(Verbindung);
    int added = 0;
    auto q = Verbindung.query(
        "select * from ABP_Faecher F where not exists (select 1 from ABP_SchuelerFaecher SF "
        "where SF.Schueler_ID=:ID and SF.Fach_ID=F.ID) order by F.ID",
        {{"ID", studentId}});
    while (q.next()) {
        const auto sk = q.textOr("StatistikKrz");
        auto row = NeuePlanzeile(studentId, q.integer("ID"), q.text("FachKrz"), sk,
                                 q.integer("Sortierung"), gruppen);
        try {
            sql::Transaction zeile(Verbindung);
            // The ID is drawn just before its insert, so it takes account of the rows saved in
            // earlier rounds.
            row.ID = NaechsteId(Verbindung, "ABP_SchuelerFaecher");
            FuegePlanZeileEin(Verbindung, row);
            zeile.commit();
        } catch (const sql::Error&) {
            continue;  // a row that cannot be saved is left out; the next subject follows
        }
        ++added;
        if (q.textOr("IstSprache") == "J") pruefer.SpracheHinzufuegen(row.FachKrz.value_or(""), sk);
    }
    // Runs even when no row was added, so sequence rows delivered later still reach an existing
    // plan. It has to follow the inserts, because the carrying updates plan rows and creates none.
    LoadLanguageSequence(studentId);
    // The sequence carried into the plan may bring a begin year 10, which the adult school
    // records as 1.
    if (schulformKrz() == schulform::WB) SetSchoolFormGrades(schulform::WB);
    return added;
}

// Reads the delivered rows, lets the checker match them and carries the result into the plan. The
// carried sequence rows are deleted, so a second call reads just those left over.
void PlanModul::LoadLanguageSequence(std::int64_t studentId) {
    auto& pruefer = Partner.Sprachenfolge;
    pruefer.StarteSchueler(studentId);
    pruefer.LeseFolgen(LiesSprachenfolge(Verbindung, studentId));
    const bool hatPlanzeilen = AnzahlPlanzeilen(Verbindung, studentId) > 0;
    UebertrageSprachenfolge(Verbindung, studentId, pruefer.Pruefen(hatPlanzeilen));
}

// ------------------------------------------------------------------ classification rules

std::string PlanModul::GetRegulationShortKey(std::string_view regulation) const {
    // "?" marks a regulation that does not belong to the school form, an empty result a school
    // form without short keys. For GE, "G9" comes from GOSt_GE, not from GOSt_G9.
    const auto sf = schulformKrz();
    if (sf == schulform::GY) {
        if (regulation == pruefordnung::GOSt_G8) return "G8";
        if (regulation == pruefordnung::GOSt_G9) return "G9";
        return "?";
    }
    if (sf == schulform::GE) {
        if (regulation == pruefordnung::GOSt_G8) return "G8";
        if (regulation == pruefordnung::GOSt_GE) return "G9";
        return "?";
    }
    if (sf == schulform::WB) {
        if (regulation == pruefordnung::WBK_KL) return "KL";
        if (regulation == pruefordnung::WBK_AG) return "AG";
        return "?";
    }
    return {};
}

bool PlanModul::IsReligionKey(std::string_view sk) {
    return IstEinerVon(sk, {"ER", "KR", "HR", "IR", "AR", "YR"});
}

bool PlanModul::IsSekIGrade(std::string_view jg) const {
    return enthaelt(SekIJahrgaenge, jg);
}

bool PlanModul::IsLateGrade(std::string_view jg) const {
    return enthaelt(SpaetbeginnJahrgaenge, jg);
}

// In WB every language whose position is not "1" is late, an empty position included. Elsewhere
// the begin grade decides, and a language without any counts as late.
bool PlanModul::IsLateBeginningLanguage(const SchuelerFachZeile& row) const {
    if (!IstJa(row.IstFS)) return false;
    if (schulformKrz() == schulform::WB) return Getrimmt(row.Sprachenfolge) != "1";
    auto beginn = Getrimmt(row.FS_BeginnJg);
    const auto sk = Getrimmt(row.StatistikKrz);
    // A missing begin grade is taken from the statistics key: "F7" gives "7", then "07", which is
    // not late. "S0" gives nothing and is late.
    if (beginn.empty() && sk.size() == 2 && istZifferZwischen(sk[1], '5', '9'))
        beginn = std::string(1, sk[1]);
    // The comparison is one of text: without the leading zero "5" would sort after "09" and count
    // as late.
    if (beginn.size() == 1) beginn = "0" + beginn;
    return beginn.empty() || beginn > "09";
}

// True for a row that is no language, as nothing is missing there. Digits 0 and 1 in the
// statistics key are accepted here although IsLateBeginningLanguage derives no grade from them:
// "S0" is known and late.
bool PlanModul::HasKnownLanguageStart(const SchuelerFachZeile& row) const {
    if (!IstJa(row.IstFS)) return true;
    const auto beginn = Getrimmt(row.FS_BeginnJg);
    if (IsSekIGrade(beginn) || IsLateGrade(beginn)) return true;
    if (IstJa(row.AlsNeueFSInSII)) return true;
    if (schulformKrz() == schulform::WB) return !IstLeer(row.Sprachenfolge);
    const auto sk = Getrimmt(row.StatistikKrz);
    return sk.size() == 2 && (sk[1] == '0' || sk[1] == '1' || istZifferZwischen(sk[1], '5', '9'));
}

bool PlanModul::QualifiesForFirstAbiturSubject(const SchuelerFachZeile& row) const {
    if (IstEinerVon(Getrimmt(row.Fachgruppe), {"D", "M", "NW"})) return true;
    return IstJa(row.IstFS) && !IsLateBeginningLanguage(row);
}

// The first character decides for 0, the whole text for 1: "N" and "01" give 0, "1" gives 1, while
// "10", "J" and an empty field give 2.
int PlanModul::ChangeStatus(const Text& aendern) {
    const auto s = Getrimmt(aendern);
    if (s.empty()) return 2;
    if (s[0] == '0' || s[0] == 'N') return 0;
    return s == "1" ? 1 : 2;
}

}  // namespace wevo
