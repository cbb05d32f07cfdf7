#pragma once
// What preparing a student for planning needs, as values: the subject groups, the plan row of a
// subject missing from the plan, and the whole year group read at once for a check of all its
// students (wevo-cli check).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "database/Planzeilen.h"
#include "sql/Connection.h"
#include "supplementary/SprachenfolgenPruefer.h"

namespace wevo {

// The group of a statistics key (ABP_Fachgruppen).
struct Fachgruppe {
    Text FachgruppeKrz;
    Zahl Aufgabenfeld;
};
// By statistics key; of two rows of one key the first counts.
using Fachgruppen = std::map<std::string, Fachgruppe>;
Fachgruppen LiesFachgruppen(sql::Connection& db);

// The stored columns of the plan row a student gets for a subject missing from the plan, still
// without its key: subject key and ID, group, task field and sort number of the group of its
// statistics key (none without a group), German and mathematics written in EF.1, no conflicts,
// Q1.1 … Q2.2 changeable.
SchuelerFachZeile NeuePlanzeile(std::int64_t schuelerId, Zahl fachId, const Text& fachKrz,
                                const std::string& statistikKrz, Zahl sortierung,
                                const Fachgruppen& gruppen);

// The subjects of the school (ordered by ID) the plan holds no row of; a subject without ID
// is always missing.
std::vector<const Schulfach*> FehlendeFaecher(const std::vector<Schulfach>& faecher,
                                              const std::vector<SchuelerFachZeile>& plan);

// A year group read at once: the school's subjects and groups, every student's plan rows and
// delivered language sequence, and the key the next new plan row gets.
struct Jahrgang {
    std::vector<Schulfach> Faecher;
    Fachgruppen Gruppen;
    std::map<std::int64_t, std::vector<SchuelerFachZeile>> Plaene;
    std::map<std::int64_t, std::vector<GelieferteFolge>> Sprachenfolgen;
    std::int64_t NaechstePlanzeile = 1;
};
Jahrgang LiesJahrgang(sql::Connection& db);

}  // namespace wevo
