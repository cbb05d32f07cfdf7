#pragma once
// The keys every layer shares: half-years, phases, course types, school forms, regulations,
// statistics keys, subject groups and task fields. Keys are compared exactly (case-sensitive,
// after trimming) unless a function says otherwise.

#include <string>
#include <string_view>

#include "regulations/Halbjahr.h"
#include "regulations/JaNein.h"
#include "regulations/Kursart.h"

namespace wevo {

// Phase marks of the catalogue and of ABP_Schueler.PruefPhase.
constexpr std::string_view PhaseMarkeEPhase = "E";
constexpr std::string_view PhaseMarkeGesamt = "G";

// First year of the E-phase: 10 under G8, 11 under G9 and for WB and BK.
constexpr int ErsterEPhasenJahrgangG8 = 10;
constexpr int ErsterEPhasenJahrgangG9 = 11;

// ---------------------------------------------------------------------------- school forms

namespace schulform {
constexpr std::string_view GY = "GY";
constexpr std::string_view GE = "GE";
constexpr std::string_view WB = "WB";
constexpr std::string_view BK = "BK";
}  // namespace schulform

// The school form the checker works with: "SB" → "BK", "SG" → "GY", others unchanged.
std::string PrueferSchulform(std::string_view schulformKrz);

// ----------------------------------------------------------------------------- regulations

namespace pruefordnung {
constexpr std::string_view GOSt_G8 = "APO-GOSt(B)10/G8";
constexpr std::string_view GOSt_G9 = "APO-GOSt(C)10/G9";
constexpr std::string_view GOSt_GE = "APO-GOSt(C)10";
constexpr std::string_view WBK_KL = "APO-WBK10-KL";
constexpr std::string_view WBK_AG = "APO-WBK10-AG";
}  // namespace pruefordnung

// "G8", "G9", "KL", "AG", or "?" for any other value.
std::string PruefOrdnungVariante(std::string_view pruefOrdnung);
// Whether a school form accepts the regulation for its students: GY (and an empty form) the two
// GOSt regulations G8 and G9, GE G8 and its own; every other form any regulation.
bool IstZulaessigePruefOrdnung(std::string_view schulformKrz, std::string_view pruefOrdnung);

// ------------------------------------------------------------------------- statistics keys

// Two languages are the same language when the first letters of their keys are equal.
bool IstGleicheSprache(std::string_view statKrzA, std::string_view statKrzB);
// KR, ER, HR, IR, AR, YR and RE.
bool IstReligionsStatistikKrz(std::string_view statKrz);

// ---------------------------------------------------------------- subject groups and fields

// Task field (Aufgabenfeld) 1, 2 or 3 of a subject group; 0 for RE, SP and unknown groups.
int AufgabenfeldDerFachgruppe(std::string_view fachgruppe);
// Task field II by statistics key: GE SW EK PA RK PS PL for GY/GE, GW and PL for WB (plus the
// group GS), GL for BK.
bool GehoertZuAufgabenfeld2(std::string_view statKrz, std::string_view fachgruppe,
                            std::string_view prueferSchulform);

// Trims blanks and control characters at both ends.
std::string OhneRandzeichen(std::string_view s);

}  // namespace wevo
