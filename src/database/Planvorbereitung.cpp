/*
 * Reads the subject groups or a whole year group from the database into plain values, and works
 * out in memory which plan rows a student lacks. FehlendeFaecher finds the subjects without a row,
 * and NeuePlanzeile fills one for a subject, looking up its statistics key in the map from
 * LiesFachgruppen. The new row is only returned, not stored.
 */
#include "database/Planvorbereitung.h"

#include <algorithm>
#include <set>

#include "database/Pruefdaten.h"

namespace wevo {

Fachgruppen LiesFachgruppen(sql::Connection& db) {
    Fachgruppen gruppen;
    auto q = db.query("select Fach, FachgruppeKrz, Aufgabenfeld from ABP_Fachgruppen");
    // emplace leaves an existing key untouched, so a later row with the same Fach is ignored.
    while (q.next())
        gruppen.emplace(q.textOr("Fach"),
                        Fachgruppe{q.text("FachgruppeKrz"), q.integer("Aufgabenfeld")});
    return gruppen;
}

SchuelerFachZeile NeuePlanzeile(std::int64_t schuelerId, Zahl fachId, const Text& fachKrz,
                                const std::string& statistikKrz, Zahl sortierung,
                                const Fachgruppen& gruppen) {
    SchuelerFachZeile row;
    row.Schueler_ID = schuelerId;
    row.FachKrz = fachKrz;
    row.Fach_ID = fachId;
    if (const auto g = gruppen.find(statistikKrz); g != gruppen.end()) {
        row.Fachgruppe = g->second.FachgruppeKrz;
        row.Aufgabenfeld = g->second.Aufgabenfeld;
        row.Sortierung = sortierung;
    }
    if (statistikKrz == "D" || statistikKrz == "M") KursartIm(row, Halbjahr::EF1) = "S";
    for (auto feld : KonfliktFelder) row.*feld = "N";
    row.Konflikt_AF = "N";
    // Starts at 2, so the first two entries, ahead of Q1.1, keep the value of a fresh row.
    for (int i = 2; i < static_cast<int>(AendernFelder.size()); ++i) row.*AendernFelder[i] = "2";
    return row;
}

std::vector<const Schulfach*> FehlendeFaecher(const std::vector<Schulfach>& faecher,
                                              const std::vector<SchuelerFachZeile>& plan) {
    // Plan rows without Fach_ID cover no subject: with subjects 1 and 2 and plan rows 2 and null,
    // subject 1 is missing.
    std::set<std::int64_t> belegt;
    for (const auto& zeile : plan) {
        if (zeile.Fach_ID) belegt.insert(*zeile.Fach_ID);
    }
    std::vector<const Schulfach*> fehlend;
    // The result points into faecher, which must outlive it unchanged.
    for (const auto& fach : faecher) {
        if (!fach.ID || !belegt.count(*fach.ID)) fehlend.push_back(&fach);
    }
    return fehlend;
}

Jahrgang LiesJahrgang(sql::Connection& db) {
    Jahrgang j;
    // Must come before the plans, which are read with these subjects.
    j.Faecher = LiesSchulfaecher(db);
    j.Gruppen = LiesFachgruppen(db);
    j.Plaene = LiesAllePlaene(db, j.Faecher);
    j.Sprachenfolgen = LiesAlleSprachenfolgen(db);
    j.NaechstePlanzeile = NaechsteId(db, "ABP_SchuelerFaecher");
    return j;
}

}  // namespace wevo
