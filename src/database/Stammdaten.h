#pragma once
// The master data besides the student's plan: the subject table, the combination and profile
// rules and the school row (Schuldaten), with the rules that fill defaults and keep copies in other
// tables in step when a subject's key, statistics key or order changes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sql/Connection.h"

namespace wevo {

class SprachenfolgenPruefer;

using Feldtext = std::optional<std::string>;
using Feldzahl = std::optional<std::int64_t>;

// A row of ABP_Faecher, every column.
struct FachZeile {
    Feldzahl ID;
    Feldtext FachKrz, Bezeichnung, StatistikKrz;
    Feldzahl Sortierung;
    Feldtext IstSprache, Unterichtssprache, LK_Moegl, Abi_Moegl;
    Feldtext E1, E2, Q1, Q2, Q3, Q4;
    Feldtext AlsNeueFSInSII, Leitfach, Leitfach2;
    Feldzahl E1_WStd, E2_WStd, Q_WStd;
    Feldtext E1_S_M, E2_S_M, E_ExportKursart, NurMuendlich;

    bool operator==(const FachZeile&) const = default;
};

// A new subject row with its defaults (offered in every half-year, no language, German).
FachZeile NeuesFach();
// Every subject, ordered by Sortierung.
std::vector<FachZeile> LiesFaecher(sql::Connection& db);
// After the subject table was opened: the language-sequence checker learns every language of
// the school.
void MeldeSprachen(const std::vector<FachZeile>& faecher, SprachenfolgenPruefer& pruefer);
// The statistics keys offered in choice lists.
std::vector<std::string> LiesStatistikKuerzel(sql::Connection& db);

// True when saving `neu` over `alt` changes the subject's key, statistics key or order: the
// copies in plan rows, saved plan rows and rules then follow.
bool FachSchluesselGeaendert(const FachZeile& alt, const FachZeile& neu);
// Saves a subject row in one transaction: a new row (`alt` empty) gets the next key; a blank
// language of instruction becomes "D"; a changed key is carried into the plan rows, the saved
// plan rows and the rules. Returns whether the key fields changed.
bool SpeichereFach(sql::Connection& db, FachZeile& zeile, const std::optional<FachZeile>& alt);

// A row of ABP_NichtMoeglAbiFachKombi; `Zeile` is SQLite's row number (0 for a new rule).
struct RegelZeile {
    std::int64_t Zeile = 0;
    Feldtext Fach1_Krz, Fach2_Krz;
    Feldzahl Fach1_ID, Fach2_ID;
    Feldtext Kursart1, Kursart2, Phase, PK, Typ;
};

// A new rule: Typ "-" (forbidden combination) or "+" (profile requirement), Phase "E1Q4".
RegelZeile NeueRegel(std::string_view typ);
// The rules of one Typ, ordered by Fach1_Krz.
std::vector<RegelZeile> LiesRegeln(sql::Connection& db, std::string_view typ);
// The rule key: smaller id, its course type, larger id, its course type, then the Typ
// ("3-M-7-LK-"); with equal ids the first subject comes first.
std::string RegelSchluessel(std::int64_t id1, std::string_view kursart1, std::int64_t id2,
                            std::string_view kursart2, std::string_view typ);
// Before a rule is saved: the subject ids from the keys (ignoring case), the course types
// cleared for the whole course ("E1Q4"), the rule key. Throws std::invalid_argument when a key
// names no subject.
void BereiteRegelVor(sql::Connection& db, RegelZeile& regel);
// Saves the rule (inserted when new) after BereiteRegelVor, in one transaction.
void SpeichereRegel(sql::Connection& db, RegelZeile& regel);

// After the school row was opened: an empty ABP_Schuldaten gets its one row (school form "GY",
// counselling half-year "EF.1", "Komprimieren" "N", "FS_NurMitSF" "J"). True when it was added.
bool StelleSchuldatenSicher(sql::Connection& db);

}  // namespace wevo
