// The whole-course rules of GY/GE/BK plans: valid plans of every school form and regulation, and
// single changes of a valid Gymnasium plan that each break one rule (or show that a rule holds).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PlanFixture.h"

namespace wevo::test {
using enum Halbjahr;
namespace {

// Valid: courses 12,12,10,10,10,10; hours 36,36,34,34,34,34; 40 credited courses; 104 hours.
const std::vector<Belegung> kGY = {
    {"D", "S S S S S S", "", 3},  {"E", "S S LK LK LK LK", "5", 1},
    {"F", "S S S S S M", "6"},    {"KU", "M M M M - -"},
    {"GE", "S S S S S M", "", 4}, {"SW", "- - - - ZK ZK"},
    {"M", "S S S S S M"},         {"BI", "S S LK LK LK LK", "", 2},
    {"PH", "M M M M M M"},        {"CH", "M M - - - -"},
    {"IF", "M M - - - -"},        {"KR", "M M M M M M"},
    {"SP", "M M M M M M"},
};

// A Gesamtschule plan with a new language from EF.1 and history only as additional course.
const std::vector<Belegung> kGE = {
    {"D", "S S LK LK LK LK", "", 2}, {"M", "S S LK LK LK LK", "", 1}, {"E", "S S S S S S", "5", 3},
    {"S0", "S S S S S M", "10"},     {"KU", "M M M M - -"},           {"SW", "S S S S S M", "", 4},
    {"GE", "- - - - ZK ZK"},         {"ER", "M M M M M M"},           {"BI", "S S S S S M"},
    {"PH", "M M M M M M"},           {"CH", "M M - - - -"},           {"SP", "M M M M M M"},
};

// A Berufskolleg plan: GL is its history subject; it has no social-science subject.
const std::vector<Belegung> kBK = {
    {"D", "S S S S S S", "", 3},
    {"E", "S S LK LK LK LK", "5", 1},
    {"F", "S S S S S M", "6"},
    {"KU", "M M M M M M"},
    {"GL", "S S S S S M", "", 4},
    {"M", "S S S S S M"},
    {"BI", "S S LK LK LK LK", "", 2},
    {"PH", "M M M M M M"},
    {"CH", "M M - - - -"},
    {"IF", "M M - - - -"},
    {"KR", "M M M M M M"},
    {"SP", "M M M M M M"},
};

// Adds to the GY subjects what the plans here need: GL for kBK, VE for a fifth course in
// fuenfVertiefungskurseInEF, and E6 with the project course PE. PE names E6 in its last field:
// with E6 planned projektkursSprachleitfach expects no message, without it PF_13.
std::vector<SchulFach> Schule() {
    // Works on its own copy, so the additions do not reach other users of SchuleGY.
    auto s = SchuleGY();
    s.push_back({"GL", "GL", "GW"});
    s.push_back({"VE", "VX", "VX", false, "", "JJJJNN"});
    s.push_back({"E6", "E6", "FS", true});
    s.push_back({"PE", "PX", "PX", false, "", "NNJJJJ", 0, 0, 0, "E6"});
    return s;
}

// The language data the workstation derives from the language rows (also from rows without any
// course): lower-secondary, early and late languages and the Latin begin year.
Schuelerangaben Sprachangaben(const PlanFixture& f, const std::vector<Belegung>& plan,
                              bool gyOderGe) {
    // For kGY, E from year 5 and F from year 6 both end up in the lower-secondary and the early
    // list. In kGE, S0 starts in year 10 and enters neither. The half-years of a row are not
    // looked at, which is how a dashed row with a start year still shapes the student.
    Schuelerangaben s;
    s.SchuelerID = 1;
    for (const auto& b : plan) {
        const auto& fach = f.Fach(b.krz);
        // The test for an empty year has to come before std::stoi, which throws
        // std::invalid_argument when there is no number to read.
        if (!fach.sprache || b.jg.empty()) continue;
        const int jahr = std::stoi(b.jg);
        // Years 5 to 9 count as lower secondary; a language begun in year 10 is a new one. For
        // this reason latinumUnbekannterBeginn sets its LateinBeginn of "10" through the callback.
        if (jahr < 5 || jahr > 9) continue;
        // The first letter stands for the language, so E6 from year 5 makes the student a learner
        // of E.
        const std::string buchstabe = fach.stat.substr(0, 1);
        s.SekISprachen.push_back(buchstabe);
        // After the range check the year has one digit, so the prefix gives "06" or "08". Without
        // a Latin course the first leads to L_10 and the second to L_11.
        if (buchstabe == "L") s.LateinBeginn = "0" + b.jg;
        // For GY and GE, years 5 and 6 are early and 8 is late, while 7 and 9 stay in SekISprachen
        // only. For BK, years 5 to 7 are early and 8 and 9 late. Example: F from year 8 in a GY
        // plan is late, so spaeteZweiteFremdspracheFehlt expects FS_13 and not FS_14.
        if (jahr <= (gyOderGe ? 6 : 7)) {
            s.FrueheSprachen.push_back(buchstabe);
        } else if (gyOderGe ? jahr == 8 : jahr <= 9) {
            s.SpaeteSprachen.push_back(buchstabe);
            // Appended together with the letter above, so both late lists have the same length and
            // order.
            s.SpaeteSprachFaecher.push_back(fach.krz);
        }
    }
    return s;
}

// Runs a complete check while being constructed, so a test only has to create it and read the
// results. It keeps the fixture as a member because the checker belonging to it is queried
// afterwards.
struct Lauf {
    PlanFixture f;
    // The defaults matter to the tables: GesamtlaufbahnRegeln passes no regulation and thus runs
    // under the one given here.
    Lauf(const std::string& schulform, const std::vector<Belegung>& plan,
         const std::function<void(Schuelerangaben&)>& schueler = nullptr,
         const std::string& bll = "K", const std::string& ordnung = "APO-GOSt(B)10/G8")
        : f(schulform, Schule()) {
        // Only BK gets the other year limits. The student is derived from the very plan being
        // checked, so changing a start year in a table row changes the student too.
        auto s = Sprachangaben(f, plan, schulform != "BK");
        // Applied to the derived data, so the callback has the last word: zweiteFremdspracheFehlt
        // cuts the early languages back to E although the plan has F from year 6, and gets FS_14.
        if (schueler) schueler(s);
        // Q22 is the last half-year, which brings in the rules for the whole course; the EF.1
        // tests pass EF1 instead.
        f.Pruefe(plan, Q22, s, bll, ordnung);
    }
    // The result refers to an object held through f, so it must not be used after the Lauf is
    // gone.
    const Belegpruefer& p() const { return *f.pruefer; }
};

// ------------------------------------------------------------------------ valid plans

struct GueltigFall {
    // The name becomes part of the gtest name, so it is limited to letters, digits and
    // underscores; the regulation with its brackets and slash could not serve as one.
    std::string name, schulform, ordnung;
    // Points to one of the constant plans above instead of copying it, so the plan has to outlive
    // the test run. GY and GE each check one plan under two regulations.
    const std::vector<Belegung>* plan;
    // Empty for the GY and GE rows; the BK row expects SW_10.
    std::multiset<std::string> codes;
};

// Prints the name, where gtest would otherwise dump the bytes of the struct, pointer included.
void PrintTo(const GueltigFall& fall, std::ostream* os) {
    *os << fall.name;
}

class GueltigePlaene : public ::testing::TestWithParam<GueltigFall> {};

TEST_P(GueltigePlaene, MeldenKeinenFehler) {
    const auto& fall = GetParam();
    // nullptr and "K" equal the constructor defaults; they are written out only because the
    // regulation comes after them.
    Lauf l(fall.schulform, *fall.plan, nullptr, "K", fall.ordnung);
    EXPECT_EQ(l.f.Codes(), fall.codes);
}

// A Berufskolleg has no social-science list, so the social-science obligation always reports.
INSTANTIATE_TEST_SUITE_P(Gesamtlaufbahn, GueltigePlaene,
                         ::testing::Values(GueltigFall{"GY_G8", "GY", "APO-GOSt(B)10/G8", &kGY, {}},
                                           GueltigFall{"GY_G9", "GY", "APO-GOSt(C)10/G9", &kGY, {}},
                                           GueltigFall{"GE_G9", "GE", "APO-GOSt(C)10", &kGE, {}},
                                           GueltigFall{"GE_G8", "GE", "APO-GOSt(B)10/G8", &kGE, {}},
                                           GueltigFall{"BK", "BK", "APO-BK", &kBK, {"SW_10"}}),
                         [](const auto& fall) { return fall.param.name; });

// Derives the expected figures from kGY, so a change to that plan means recounting them here.
TEST(GesamtlaufbahnZaehlung, FuelltGrundkurseDerQPhaseUndJahresstunden) {
    Lauf l("GY", kGY);
    const auto& p = l.p();
    // Q2.2: only German is written; history and social sciences (ZK) are basic courses.
    const int gk[] = {8, 8, 8, 8};
    // Each Q half-year has 10 courses, 2 of them advanced (E and BI), which leaves 8 basic ones.
    // Of these D, F, GE and M are written up to Q2.1; in Q2.2 the last three turn oral and one
    // remains.
    const int gks[] = {4, 4, 4, 1};
    for (Halbjahr j : QPhase) {
        // Turns the half-year into an index from 0 to 3, as the arrays start at Q1.1.
        const auto i = Position(j) - Position(Q11);
        EXPECT_EQ(p.GKKurse(j), gk[i]) << Anzeigename(j);
        EXPECT_EQ(p.GKSKurse(j), gks[i]) << Anzeigename(j);
    }
    // Half the sum of the half-year hours: (36 + 36 + 4 * 34) / 2 = 104.
    EXPECT_DOUBLE_EQ(p.Jahresstundensumme(), 104);
    // Four Q half-years with 10 courses each; the 24 courses of the EF phase are not credited.
    EXPECT_EQ(p.AnrechenbareKurse(), 40);
}

TEST(GesamtlaufbahnMeldungen, BerufskollegBekommtEigenenTextInGruppeB) {
    // D keeps its written courses but loses its place as third Abitur subject. It is then written
    // in Q2.2 without being one, which is what ABI_16 reports. SW_10 does not come from this
    // change: the unchanged plan reports it too.
    Lauf l("BK", Geaendert(kBK, {{"D", "S S S S S S", "", 0}}));
    // Fixing the number first matters, because the loop below would pass without checking anything
    // if the list were empty.
    ASSERT_EQ(l.p().Meldungen().size(), 4u);  // SW_10, LK1_13, ABI_16, ABI_10
    for (const auto& m : l.p().Meldungen()) {
        EXPECT_EQ(m.Fehlergruppe, "B") << m.Fehlercode;
        // Only this message has its wording compared; group B is required of all four.
        if (m.Fehlercode == "ABI_16") {
            EXPECT_EQ(m.Fehlertext,
                      "Fächer, die keine Abiturfächer sind, müssen in Q2.2 mündlich belegt "
                      "werden.");
        }
    }
}

// ------------------------------------------------------------------ single changes

struct Fall {
    // Must be unique within kFaelle and usable as a gtest name.
    std::string name;
    // Rows that replace or extend those of kGY. A replacing row states start year and Abitur
    // number again where they matter, as in deutschInEF1Muendlich, which repeats the 3 for German.
    std::vector<Belegung> aenderungen;
    // Compared as a whole, so side effects of a change belong in the row too: a dropped subject
    // often brings ANZ_11, WST_21 or STD_10 along with the rule it is meant for.
    std::multiset<std::string> codes;
    // Placed after the codes and given a default, so most rows can end there.
    std::function<void(Schuelerangaben&)> schueler = nullptr;
    // Passed on to Pruefe. The two besondereLernleistung rows set "P" and need an explicit nullptr
    // before it: without a project course they expect PF_15, with one PF_16.
    std::string bll = "K";
};

void PrintTo(const Fall& fall, std::ostream* os) {
    *os << fall.name;
}

// Carries no state; each case creates its own Lauf.
class GesamtlaufbahnRegeln : public ::testing::TestWithParam<Fall> {};

TEST_P(GesamtlaufbahnRegeln, MeldenGenauDieseCodes) {
    const auto& fall = GetParam();
    // The change is applied before Lauf derives the student, so language data and plan agree
    // unless the callback makes them differ.
    Lauf l("GY", Geaendert(kGY, fall.aenderungen), fall.schueler, fall.bll);
    EXPECT_EQ(l.f.Codes(), fall.codes);
}

// Takes a subject out of all six half-years. No start year is given, so for a language the student
// data loses it as well: projektkursSprachleitfach removes E this way and brings the language back
// through E6. A row such as F with dashes and year 8 behaves differently, because there the
// student still counts as having learned F.
Belegung Ohne(const std::string& krz) {
    return {krz, "- - - - - -"};
}

// Many side codes follow from sums. A basic course adds 3 hours per half-year, so
// kunstEndetNachQ11 has (208 - 3) / 2 = 102.5 yearly hours and no STD code, kunstEndetNachEF 101
// and STD_11, eineSprache (208 - 12) / 2 = 98 and STD_10. Credited courses start at 40:
// kunstEndetNachEF keeps 38 without ANZ_12, zuWenigeGrundkurse has 37 and gets it. A valid PW
// lifts that to 39, but split over Q1.2 and Q2.2 it is not counted and ANZ_12 returns.
const Fall kFaelle[] = {
    // German, art and music, literature and practical music
    {"deutschInEF1Muendlich", {{"D", "M S S S S S", "", 3}}, {"D_11"}},
    {"kunstEndetNachQ11", {{"KU", "M M M - - -"}}, {"KU_MU_10", "ANZ_11", "WST_21"}},
    {"literaturStattKunst", {{"KU", "M M - - - -"}, {"LI", "- - M M - -"}}, {}},
    {"kunstEndetNachEF", {{"KU", "M M - - - -"}}, {"KU_MU_10", "ANZ_11", "WST_21", "STD_11"}},
    {"literaturNichtAufeinanderfolgend",
     {{"KU", "M M - - - -"}, {"LI", "- - M - M -"}},
     {"KU_MU_10", "LI_IV_10", "ANZ_11"}},
    {"literaturDreiHalbjahre",
     {{"KU", "M M - - - -"}, {"LI", "- - M M M -"}},
     {"LI_IV_10", "ANZ_11"}},
    {"literaturUndInstrumental",
     {{"LI", "- - M M - -"}, {"IV", "- - - - M M"}},
     {"LI_IV_11", "ANZ_11"}},
    // additional courses, history and social sciences
    {"zusatzkursNachBelegung", {{"SW", "S S S S ZK ZK"}}, {"ZK_10", "ANZ_11"}},
    {"sozialwissEinHalbjahrZusatzkurs",
     {{"SW", "- - - - ZK -"}},
     {"SW_10", "E1BEL_10", "ANZ_11", "WST_21"}},
    {"sozialwissDreiZusatzkurse", {{"SW", "- - ZK ZK ZK -"}}, {"LI_IV_10", "ANZ_11"}},
    {"geschichteInEF1Muendlich", {{"GE", "M S S S S M", "", 4}}, {"GW_11"}},
    // foreign languages
    {"fortgefuehrteSpracheBisEFNeueDurchgehend",
     {{"F", "S S - - - -", "6"}, {"E", "S S LK LK LK LK", "10", 1}},
     {"FS_17", "LK1_11", "NW_FS_13", "ANZ_11", "ANZ_12", "STD_10", "WST_21"}},
    {"nurNeueSprachen",
     {{"E", "S S LK LK LK LK", "10", 1}, {"F", "S S S S S M", "10"}},
     {"FS_10", "FS_16", "FS_17", "LK1_11", "ANZ_11"}},
    {"nurNeueSprachenMitFeststellungspruefung",
     {{"E", "S S LK LK LK LK", "10", 1}, {"F", "S S S S S M", "10"}},
     {"FS_19", "FS_17", "LK1_11", "ANZ_11"},
     [](Schuelerangaben& s) { s.Feststellungspruefung = true; }},
    {"keineSpracheSchriftlich",
     {{"E", "M M M M M M", "5", 0}, {"F", "M M M M M M", "6"}},
     {"FS_11", "FS_12", "NW_FS_13", "LK_10", "LK1_10", "LK1_13", "ABI_10", "WST_21", "STD_11"}},
    {"keineSpracheDurchgehendMitFeststellungspruefung",
     {{"F", "S S - - - -", "6"}, {"E", "S S LK LK LK -", "5", 1}},
     {"FS_18", "LK_10", "NW_FS_13", "ANZ_11", "WST_21", "ANZ_12", "STD_10"},
     [](Schuelerangaben& s) { s.Feststellungspruefung = true; }},
    {"neueSpracheMuendlich", {{"S0", "M M M M M M", "10"}}, {"FS_15", "ANZ_11"}},
    {"fortgefuehrteSpracheInEF1Muendlich", {{"F", "M S S S S M", "6"}}, {"FS_12", "NW_FS_13"}},
    {"fortgefuehrteSpracheInEF2Muendlich", {{"F", "S M S S S M", "6"}}, {"FS_12", "NW_FS_13"}},
    {"spaeteZweiteFremdspracheFehlt",
     {{"F", "- - - - - -", "8"}},
     {"FS_13", "NW_FS_13", "ANZ_11", "WST_20", "WST_21", "ANZ_12", "STD_10"}},
    {"zweiteFremdspracheSpaetInEF", {{"F", "S S S S S M", "8"}}, {}},
    {"zweiteFremdspracheFehlt",
     {},
     {"FS_14"},
     [](Schuelerangaben& s) { s.FrueheSprachen = {"E"}; }},
    // Latin
    {"latinumBeginn6OhneLatein", {{"L", "- - - - - -", "6"}}, {"L_10"}},
    {"latinumBeginn6MitLateinInEF", {{"L", "S S - - - -", "6"}}, {"ANZ_11"}},
    {"latinumBeginn8OhneLatein", {{"L", "- - - - - -", "8"}}, {"L_11"}},
    {"latinumUnbekannterBeginn", {}, {"L_12"}, [](Schuelerangaben& s) { s.LateinBeginn = "10"; }},
    // religion and philosophy
    {"philosophieErsetztReligionAbQ1", {{"KR", "M M - - - -"}, {"PL", "- - M M M M"}}, {}},
    {"philosophieNebenReligionHinzu", {{"PL", "- - M M M M"}}, {"E1BEL_10", "ANZ_11"}},
    {"philosophieStattReligion", {Ohne("KR"), {"PL", "M M M M M M"}}, {}},
    {"religionFehltInEF1", {{"KR", "- M M M M M"}}, {"RE_10"}},
    {"philosophieInEF2OhneWeitereGesellschaftswissenschaft",
     {Ohne("KR"), {"PL", "M M M M M M"}, {"GE", "S - S S S M", "", 4}},
     {"RE_10", "GW_11", "E1BEL_10", "GE_10"}},
    {"philosophieStattReligionGeschichteNurZusatzkurs",
     {{"KR", "M M - - - -"}, {"PL", "- - M M M M"}, {"GE", "S S S S ZK ZK", "", 4}},
     {"RE_10", "ZK_10", "GW_10", "GW_12"}},
    {"philosophieStattReligionNebenErdkundeBisQ12",
     {{"KR", "M M - - - -"},
      {"PL", "- - M M M M"},
      {"GE", "S S S S ZK ZK", "", 4},
      {"EK", "M M M M - -"}},
     {"ZK_10", "GW_10", "GW_12", "ANZ_11"}},
    {"philosophieAbQ1OhneReligion",
     {Ohne("KR"), {"PL", "- - M M M M"}},
     {"RE_10", "E1BEL_10", "WST_20", "STD_11"}},
    {"philosophieNurInEFOhneWeitereGesellschaftswissenschaft",
     {{"KR", "- - M M M M"}, {"PL", "M M - - - -"}, {"GE", "- - S S S M", "", 4}},
     {"GE_10", "GW_10", "GW_11", "GW_12", "E1BEL_10", "WST_20", "STD_11"}},
    {"philosophieInQ11GeschichteDreiQHalbjahre",
     {{"KR", "M M - M - -"}, {"PL", "- - M M M M"}, {"GE", "S S S - ZK ZK", "", 4}},
     {"E1BEL_10", "GW_10", "GW_12"}},
    {"religionEndetOhneErsatz",
     {{"KR", "M M - - - -"}},
     {"RE_10", "ANZ_11", "ANZ_12", "STD_10", "WST_21"}},
    {"chemieErstAbEF2", {{"CH", "- M - - - -"}}, {"E1BEL_10"}},
    // mathematics, sciences, sport
    {"mathematikInQ21Muendlich", {{"M", "S S S S M M"}}, {"M_11"}},
    {"mathematikEndetNachQ21", {{"M", "S S S S S -"}}, {"M_10", "ANZ_11", "WST_21"}},
    {"naturwissenschaftInEF1Muendlich", {{"BI", "M S LK LK LK LK", "", 2}}, {"NW_11"}},
    {"sportFehltInEF2",
     {{"CH", "M - - - - -"}, {"IF", "M - - - - -"}, {"SP", "M - M M M M"}},
     {"ANZ_10", "ANZ_11", "SP_10", "WST_20", "STD_10"}},
    // languages or sciences
    {"zweiSprachenEineNaturwissenschaft", {Ohne("PH"), {"PA", "M M M M M M"}}, {"NW_FS_12"}},
    {"informatikZaehltAlsNaturwissenschaft", {{"PH", "M M - - - -"}, {"IF", "M M M M M M"}}, {}},
    {"eineSprache",
     {{"F", "S S - - - -", "6"}},
     {"ANZ_11", "ANZ_12", "NW_FS_13", "STD_10", "WST_21"}},
    {"eineSpracheUndBilingualesSachfach",
     {{"F", "S S - - - -", "6"}, {"EKF", "S S S S S M"}},
     {"ANZ_11"}},
    {"eineSpracheBilingualesSachfachErstAbQ1Schriftlich",
     {{"F", "S S - - - -", "6"}, {"EKF", "M M S S S M"}},
     {"ANZ_11", "NW_FS_13"}},
    // bilingual track
    {"bilingualOhneSachfach",
     {},
     {"BIL_15", "BIL_12", "BIL_13"},
     [](Schuelerangaben& s) { s.Bilingual = "E"; }},
    {"bilingualeSpracheNichtLeistungskurs",
     {},
     {"BIL_10", "BIL_15", "BIL_12", "BIL_13"},
     [](Schuelerangaben& s) { s.Bilingual = "F"; }},
    {"bilingualEinSachfach",
     {{"D", "S S S S S M", "", 4}, Ohne("GE"), {"GEE", "S S S S S S", "", 3}},
     {"BIL_11"},
     [](Schuelerangaben& s) { s.Bilingual = "E"; }},
    {"bilingualesSachfachFremderSprache",
     {{"EKF", "M M M M M M"}},
     {"BIL_14", "ANZ_11"},
     [](Schuelerangaben& s) {
         // Replaces the E and F derived from the plan. SekISprachen is left alone and still holds
         // F.
         s.FrueheSprachen = {"E"};
         // Suppresses FS_14, which a student with E as the only early language gets in
         // zweiteFremdspracheFehlt.
         s.ZweiteFSBestaetigt = true;
     }},
    // counts and advanced courses
    {"efHoechstens98Stunden", {Ohne("IF"), Ohne("CH")}, {"STD_10", "WST_20", "ANZ_11"}},
    {"efStunden102", {{"IF", "M - - - - -"}}, {}},
    {"leistungskursWechseltFach",
     {{"BI", "S S LK LK S M", "", 2}, {"PH", "M M M M LK LK"}},
     {"LK_10", "ABI_16"}},
    {"dreiLeistungskurseInQ11", {{"PH", "M M LK M M M"}}, {"LK_11"}},
    {"zuWenigeGrundkurse",
     {{"KR", "M M M M - -"}, {"F", "S S S S S -", "6"}},
     {"GKS_10", "NW_FS_13", "ANZ_11", "WST_21", "ANZ_12", "STD_10"}},
    {"projektkursZaehltAlsGrundkurs",
     {{"KR", "M M M M - -"}, {"F", "S S S S S -", "6"}, {"PW", "- - - - M M"}},
     {"NW_FS_13", "ANZ_11", "WST_21", "STD_11"}},
    {"projektkursNichtAufeinanderfolgendZaehltNicht",
     {{"KR", "M M M M - -"}, {"F", "S S S S S -", "6"}, {"PW", "- - - M - M"}},
     {"GKS_10", "NW_FS_13", "ANZ_11", "WST_21", "ANZ_12", "STD_11", "PF_14"}},
    {"fuenfVertiefungskurseInEF",
     {{"VD", "V V - - - -"}, {"VM", "V V - - - -"}, {"VE", "V - - - - -"}},
     {"VF_10", "ANZ_11"}},
    {"dreiVertiefungskurseInQ",
     {{"VD", "- - V V - -"}, {"VM", "- - V - - -"}},
     {"VF_11", "ANZ_11"}},
    // project courses
    {"projektkursQ2", {{"PW", "- - - - M M"}}, {}},
    {"projektkursInEF", {{"PB", "M M M M - -"}}, {"PF_10", "ANZ_11"}},
    {"projektkursLeitfachErstAbQ2", {{"PW", "- - M M - -"}}, {"PF_13"}},
    {"projektkursNurQ22", {{"PB", "- - - - - M"}}, {"PF_14", "ANZ_11"}},
    {"projektkursAbgewaehlt", {{"PB", "- - - - M -"}}, {"PF_17", "ANZ_11"}},
    {"projektkursEinHalbjahrNichtAngeboten", {{"PW", "- - - - M -"}}, {"PF_14"}},
    {"projektkursAbgewaehltNebenGueltigem",
     {{"PB", "- - - - M -"}, {"PW", "- - M M - -"}},
     {"PF_17", "PF_14", "ANZ_11"}},
    {"projektkursNichtAngebotenNebenGueltigem",
     {{"PW", "- - - - M -"}, {"PB", "- - M M - -"}},
     {"PF_14", "ANZ_11"}},
    {"zweiGueltigeProjektkurse",
     {{"PB", "- - M M - -"}, {"PW", "- - - - M M"}},
     {"PF_14", "ANZ_11"}},
    {"projektkursZweiGetrennteHalbjahreBisQ22", {{"PB", "- - M - - M"}}, {"PF_14", "ANZ_11"}},
    {"projektkursZweiGetrennteHalbjahreOhneQ22", {{"PB", "- - M - M -"}}, {"ANZ_11"}},
    {"projektkursQ11UndQ2", {{"PB", "- - M - M M"}}, {"ANZ_11"}},
    {"projektkursQ12BisQ22", {{"PB", "- - - M M M"}}, {"PF_14", "ANZ_11"}},
    {"projektkursDreiHalbjahreBisQ21", {{"PB", "- - M M M -"}}, {"PF_14", "ANZ_11"}},
    {"projektkursVierHalbjahre", {{"PB", "- - M M M M"}}, {"PF_14", "ANZ_11"}},
    {"projektkursSprachleitfach",
     {Ohne("E"), {"E6", "S S LK LK LK LK", "5", 1}, {"PE", "- - M M - -"}},
     {}},
    {"projektkursSprachleitfachNichtImPlan", {{"PE", "- - M M - -"}}, {"PF_13"}},
    {"besondereLernleistungOhneProjektkurs", {}, {"PF_15"}, nullptr, "P"},
    {"besondereLernleistungMitProjektkurs", {{"PW", "- - - - M M"}}, {"PF_16"}, nullptr, "P"},
    // Abitur subjects
    {"ohneErstesAbiturfach",
     {{"E", "S S LK LK LK LK", "5", 0}},
     {"LK1_10", "LK1_13", "ABI_10", "ABI_16"}},
    {"sportAlsDrittesAbiturfach",
     {{"D", "S S S S S M", "", 0}, {"SP", "M M M M M M", "", 3}},
     {"ABI_15", "ABI_12", "ABI_10"}},
    {"viertesAbiturfachInQ22Schriftlich", {{"GE", "S S S S S S", "", 4}}, {"ABI_13"}},
    {"religionUndSportAbiturfaecher",
     {{"D", "S S S S S M", "", 0},
      {"GE", "S S S S S M", "", 0},
      {"KR", "M M M M M S", "", 3},
      {"SP", "M M M M M M", "", 4}},
     {"ABI_11", "ABI_10"}},
    {"keinAbiturfachInQ22Schriftlich", {{"M", "S S S S S S"}}, {"ABI_16"}},
    {"inhaltsgleicheFaecher", {{"BIE", "M M M M M M"}}, {"MEHRFACH", "IGF_10", "ANZ_11"}},
};

// ValuesIn copies the rows, and the generator appends the row name, giving
// Gymnasium/GesamtlaufbahnRegeln.MeldenGenauDieseCodes/deutschInEF1Muendlich for the first one.
INSTANTIATE_TEST_SUITE_P(Gymnasium, GesamtlaufbahnRegeln, ::testing::ValuesIn(kFaelle),
                         [](const auto& fall) { return fall.param.name; });

}  // namespace
}  // namespace wevo::test
