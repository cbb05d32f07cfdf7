#pragma once
// The keys every layer shares: half-years, phases, course types, school forms, regulations,
// statistics keys, subject groups and task fields. Keys are compared exactly (case-sensitive,
// after trimming) unless a function says otherwise.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace wevo {

// ------------------------------------------------------------------------------ half-years

constexpr int AnzahlHalbjahre = 6;

enum class Phase { E, Q };

struct Halbjahr {
    int index;                     // 1 … 6
    std::string_view key;          // E1 … Q4 (column suffixes, lists)
    std::string_view displayName;  // EF.1 … Q2.2 (what users read)
    Phase phase;
};

const std::array<Halbjahr, AnzahlHalbjahre>& Halbjahre();
// The half-year of index 1 … 6; throws std::out_of_range otherwise.
const Halbjahr& HalbjahrNr(int index);
std::optional<int> HalbjahrIndexVonKey(std::string_view key);    // "Q1" → 3
std::optional<int> HalbjahrIndexVonName(std::string_view name);  // "Q1.1" → 3
inline bool IstQPhase(int index) {
    return index >= 3 && index <= 6;
}
inline bool IstEPhase(int index) {
    return index == 1 || index == 2;
}

// Phase marks of the catalogue and of ABP_Schueler.PruefPhase.
constexpr std::string_view PhaseMarkeEPhase = "E";
constexpr std::string_view PhaseMarkeGesamt = "G";

// First year of the E-phase: 10 under G8, 11 under G9 and for WB and BK.
constexpr int ErsterEPhasenJahrgangG8 = 10;
constexpr int ErsterEPhasenJahrgangG9 = 11;

// ---------------------------------------------------------------------------- course types

namespace kursart {
// stored codes
constexpr std::string_view S = "S";
constexpr std::string_view M = "M";
constexpr std::string_view LK = "LK";
constexpr std::string_view ZK = "ZK";
constexpr std::string_view V = "V";
constexpr std::string_view AT = "AT";
// normalized codes the checker works with
constexpr std::string_view GKS = "GKS";
constexpr std::string_view GKM = "GKM";
constexpr std::string_view VTF = "VTF";
}  // namespace kursart

// Upper-cases a stored course type and maps S → GKS, M → GKM, V → VTF; anything else stays.
std::string NormalisiereKursart(std::string_view stored);
// On normalized types: written = LK or GKS; oral = taken and not written; taken = non-empty.
bool KursartIstSchriftlich(std::string_view normalized);
bool KursartIstMuendlich(std::string_view normalized);
bool KursartIstBelegt(std::string_view normalized);
// GKS, GKM and ZK count as basic courses.
bool KursartIstGrundkurs(std::string_view normalized);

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
std::string Trim(std::string_view s);

}  // namespace wevo
