#pragma once
// The nearest valid plan: from the shown student's plan, the plan that leaves no message of the
// groups B (Belegung) and S (Klausuren) for the chosen phase and differs from the student's plan
// in as few cells as possible, the cells the rules change with a click counted too. Every cell
// takes only what the grid would let the student choose there (cell states, locked half-years,
// the school's offer, allowed course types, combination rules, school profile), and each step
// changes the plan exactly as the window's command for it does.
//
// The search runs on the plan in memory, through the commands' own rules and the checker; it
// writes nothing, and the shown plan is as it was when it returns. Of two proposals with as
// many changed cells the one the student will rather accept wins: Abitur subjects and advanced
// courses kept, courses added rather than removed, later half-years changed rather than
// earlier ones.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "workstation/Arbeitsplatz.h"
#include "workstation/Planbefehle.h"

namespace wevo {

// How far the search goes before it hands back the best plan found so far.
struct Suchgrenze {
    long long kandidaten = 200000;  // plans checked
    // time spent; what follows the search (the reasons of the messages left) fits in the rest
    // of a second
    std::chrono::milliseconds zeit{950};
};

// One step of the proposal: the text `wevo-cli edit` reads ("PH:Q1.2=S", "D:abi=3",
// "KU:Q2.1=-") and every cell it changes, the one chosen first, then those the rules change
// with it (for marking the cells and the list line "Physik Q1.2: M → S").
struct Vorschlagsschritt {
    std::string schritt;
    std::vector<Zellaenderung> geaendert;
};

// A message of group B or S the proposal does not clear, and why it cannot be cleared when
// that can be told (a half-year the student may not change, an offer the school lacks); empty
// when the search only ran out of its limit.
struct OffeneMeldung {
    std::string code;
    std::string text;
    std::string grund;
};

struct Vorschlag {
    // The steps in the order they are to be applied; none when the plan has no B/S message.
    std::vector<Vorschlagsschritt> schritte;
    // The plan after the steps, in the order of the plan rows.
    std::vector<SchuelerFachZeile> plan;
    // The phase the plan was checked for ("E1", "E2", "G").
    std::string phase;
    // The B/S messages of the proposed plan.
    std::vector<OffeneMeldung> offen;
    // The cells in which the proposed plan differs from the student's.
    int zellen = 0;
    long long versucht = 0;  // plans the search checked
    double ms = 0;           // time the search took
    bool AllesBehoben() const { return offen.empty(); }
};

// Searches the nearest valid plan of the shown student of `ap`. `phase` is "auto" (as far as
// the plan reaches, after the steps), "E1", "E2" (adult school only) or "G".
Vorschlag SucheVorschlag(Arbeitsplatz& ap, Planbefehle& befehle, std::string_view phase = "auto",
                         const Suchgrenze& grenze = {});

}  // namespace wevo
