/*
 * Checks a list of students in one run over a year group that is read once. PruefeJahrgang looks
 * up the requested students and passes them one after another to a Jahrgangslauf, which completes
 * the plan, carries the language sequence into it, settles regulation and phase and then runs the
 * check. The steps build on each other, so their order matters. With storing, each step also
 * writes to the database inside one command object, which is completed after the last student.
 */
#include "workstation/Jahrgangspruefung.h"

#include <algorithm>
#include <map>
#include <optional>

#include "database/Befehl.h"
#include "database/Planvorbereitung.h"
#include "database/Pruefdaten.h"

namespace wevo {

namespace {

class Jahrgangslauf {
  public:
    Jahrgangslauf(Arbeitsplatz& ap, bool speichern)
        : modul_(ap.Modul()),
          pruefung_(ap.Pruefung()),
          rahmen_(pruefung_.Rahmen()),
          speichern_(speichern),
          jahrgang_(LiesJahrgangZurPruefung(modul_.Verbindung)) {}

    // Takes the student's plan out of the year group by move, so one run can check a student once.
    // The work happens on this plan in memory, which is why the check sees the added rows even
    // when nothing is stored.
    Schuelerpruefung Pruefe(const SchuelerZeile& schueler, std::string_view phase) {
        const auto id = schueler.ID.value_or(0);
        auto plan = std::move(jahrgang_.Plaene[id]);
        const bool ergaenzt = ergaenzeFehlendeFaecher(id, plan);
        uebertrageSprachenfolge(id, plan, ergaenzt);
        Schuelerpruefung p{mitGueltigerPruefOrdnung(schueler), std::string(phase), {}};
        // "auto" is resolved after the plan is complete, and the last half-year below is derived
        // from the resolved phase.
        if (phase == "auto") p.phase = PruefPhaseDesPlans(plan, rahmen_.schulform == schulform::WB);
        p.pruefung = PruefePlan(pruefung_.Pruefer(), rahmen_, p.schueler, plan,
                                LetztesHalbjahr(rahmen_.schulform, p.phase));
        if (speichern_) SpeichereErgebnis(modul_, id, p.pruefung);
        return p;
    }

  private:
    // A row for every subject the plan lacks, in subject order; true when one was added.
    bool ergaenzeFehlendeFaecher(std::int64_t id, std::vector<SchuelerFachZeile>& plan) {
        auto& sprachen = modul_.Partner.Sprachenfolge;
        sprachen.StarteSchueler(id);
        bool ergaenzt = false;
        for (const Schulfach* fach : FehlendeFaecher(jahrgang_.Faecher, plan)) {
            const auto statistikKrz = fach->Spalten.StatistikKrz.value_or("");
            auto zeile = NeuePlanzeile(id, fach->ID, fach->FachKrz, statistikKrz, fach->Sortierung,
                                       jahrgang_.Gruppen);
            // The number is used up only when the row is accepted; after a failed insert the next
            // subject gets the same one.
            zeile.ID = jahrgang_.NaechstePlanzeile;
            // a row that cannot be saved is left out, as the window leaves it out
            if (speichern_ && !FuegePlanZeileEinFallsMoeglich(modul_.Verbindung, zeile)) continue;
            ++jahrgang_.NaechstePlanzeile;
            // Set before the key test below, so a subject without key counts as added and makes
            // the sequence check run even on an empty plan.
            ergaenzt = true;
            if (IstJa(fach->Spalten.IstFS))
                sprachen.SpracheHinzufuegen(zeile.FachKrz.value_or(""), statistikKrz);
            // a subject without key joins no plan row
            if (!fach->ID) continue;
            UebernimmFachspalten(zeile, fach->Spalten);
            plan.push_back(std::move(zeile));
        }
        // New rows were appended at the end, so the order must be restored.
        if (ergaenzt) OrdnePlan(plan);
        return ergaenzt;
    }

    void uebertrageSprachenfolge(std::int64_t id, std::vector<SchuelerFachZeile>& plan,
                                 bool ergaenzt) {
        auto& sprachen = modul_.Partner.Sprachenfolge;
        sprachen.StarteSchueler(id);
        if (const auto folgen = jahrgang_.Sprachenfolgen.find(id);
            folgen != jahrgang_.Sprachenfolgen.end())
            sprachen.LeseFolgen(folgen->second);
        const auto eintraege = sprachen.Pruefen(ergaenzt || !plan.empty());
        // The same entries go into the plan in memory and, with storing, into the database, so
        // both agree.
        UebertrageSprachenfolge(plan, eintraege);
        if (speichern_) UebertrageSprachenfolge(modul_.Verbindung, id, eintraege);
        // Must follow the transfer, which can bring the "10" into the plan.
        if (rahmen_.schulform == schulform::WB) schreibeBeginnEinsStattZehn(plan, eintraege);
    }

    // The adult school records a language begun in the first year as "1", not "10"; only a
    // carried sequence brings a "10" after the opening.
    void schreibeBeginnEinsStattZehn(std::vector<SchuelerFachZeile>& plan,
                                     const std::vector<SprachenfolgeEintrag>& eintraege) {
        const bool zehn = std::any_of(eintraege.begin(), eintraege.end(),
                                      [](const auto& e) { return e.JahrgangVon == 10; });
        if (!zehn) return;
        for (auto& zeile : plan) {
            if (zeile.FS_BeginnJg == "10") zeile.FS_BeginnJg = "1";
        }
        if (speichern_) modul_.SchulformJahrgaengeSetzen(schulform::WB);
    }

    // Works on a copy, so the row in the open file's list stays as it was. The points are tested
    // only when the regulation has to be replaced: missing points or 0 to 15 pass, 16 throws
    // before anything is written.
    SchuelerZeile mitGueltigerPruefOrdnung(SchuelerZeile schueler) {
        if (IstZulaessigePruefOrdnung(rahmen_.schulform, Getrimmt(schueler.PruefOrdnung)))
            return schueler;
        if (schueler.BLL_Punkte && (*schueler.BLL_Punkte < 0 || *schueler.BLL_Punkte > 15))
            throw EingabeFehler("Falsche Punktzahl: " + std::to_string(*schueler.BLL_Punkte));
        schueler.PruefOrdnung = modul_.Schuldaten.PruefOrdnung;
        if (speichern_) SchreibeSchuelerZeile(modul_.Verbindung, schueler, schueler.ID.value_or(0));
        return schueler;
    }

    // The order of these members matters: rahmen_ is initialised through pruefung_ and jahrgang_
    // through modul_.
    PlanModul& modul_;
    Laufbahnpruefung& pruefung_;
    Pruefrahmen rahmen_;
    bool speichern_;
    Jahrgang jahrgang_;
};

}  // namespace

void PruefeJahrgang(Arbeitsplatz& ap, const std::vector<std::int64_t>& ids, std::string_view phase,
                    bool speichern, const std::function<void(const Schuelerpruefung&)>& geprueft) {
    std::map<std::int64_t, const SchuelerZeile*> schueler;
    // The map points into the list of the open file, so `geprueft` must not change that list
    // during the run. Of several rows with the same ID the first is kept.
    for (const auto& s : ap.Modul().Schuelerzeilen.Zeilen) schueler.emplace(s.ID.value_or(0), &s);
    if (ids.empty()) return;
    // With storing, the whole year group is one unit.
    std::optional<EinBefehl> befehl;
    // Opened before the run is constructed, so the year group is read within the same unit.
    if (speichern) befehl.emplace(ap.Modul().Verbindung);
    Jahrgangslauf lauf(ap, speichern);
    for (const auto id : ids) {
        const auto s = schueler.find(id);
        // Students before the unknown ID have already been handed to `geprueft`; the command is
        // not completed.
        if (s == schueler.end())
            throw std::invalid_argument("no student with id " + std::to_string(id));
        geprueft(lauf.Pruefe(*s->second, phase));
    }
    if (befehl) befehl->Abschliessen();
}

std::vector<Schuelerpruefung> PruefeJahrgang(Arbeitsplatz& ap, const std::vector<std::int64_t>& ids,
                                             std::string_view phase, bool speichern) {
    std::vector<Schuelerpruefung> ergebnisse;
    PruefeJahrgang(ap, ids, phase, speichern,
                   [&](const Schuelerpruefung& p) { ergebnisse.push_back(p); });
    return ergebnisse;
}

}  // namespace wevo
