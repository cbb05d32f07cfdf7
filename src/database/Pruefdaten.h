#pragma once
// What the checks read from and store into the planning database besides the plan rows: the
// school's offer for the enrollment checker, the rule rows of forbidden combinations and of the
// school profile, the language sequences the school delivered and their carrying into the plan.

#include <cstdint>
#include <map>
#include <vector>

#include "checker/Belegpruefer.h"
#include "database/Planzeilen.h"
#include "sql/Connection.h"
#include "supplementary/Kombinationsregeln.h"
#include "supplementary/SprachenfolgenPruefer.h"

namespace wevo {

// Every subject of ABP_Faecher in table order: key, statistics key, language flag ("J") and the
// half-years offered ("J").
std::vector<Fachangebot> LiesFachangebot(sql::Connection& db);

// The rule rows of one kind ordered by Fach1_Krz, with IstFS1 / IstFS2 the IstSprache of the
// subjects named by Fach1_ID / Fach2_ID.
std::vector<KombiZeile> LeseKombiZeilen(sql::Connection& db, Regelart art);

// The student's rows of ABP_SchuelerSprachenfolge, ordered by JahrgangVon, then AbschnittVon.
std::vector<GelieferteFolge> LiesSprachenfolge(sql::Connection& db, std::int64_t schuelerId);
// The same for every student, by student.
std::map<std::int64_t, std::vector<GelieferteFolge>> LiesAlleSprachenfolgen(sql::Connection& db);

// The number of the student's plan rows.
std::int64_t AnzahlPlanzeilen(sql::Connection& db, std::int64_t schuelerId);

// Carries matched entries into the student's plan rows (begin grade and position, by subject
// key) and deletes their sequence rows, in one transaction: every entry or, when the database
// fails, none.
void UebertrageSprachenfolge(sql::Connection& db, std::int64_t schuelerId,
                             const std::vector<SprachenfolgeEintrag>& eintraege);
// The same carried into plan rows in memory.
void UebertrageSprachenfolge(std::vector<SchuelerFachZeile>& plan,
                             const std::vector<SprachenfolgeEintrag>& eintraege);

}  // namespace wevo
