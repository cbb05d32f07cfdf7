// The rules of the Weiterbildungskolleg: a Kolleg and an Abendgymnasium plan that are valid for
// EF.1, EF.2 and the whole course, and changes of them that break one rule at a time.

#include <gtest/gtest.h>

#include <functional>

#include "PlanFixture.h"

namespace wevo::test {
using enum Halbjahr;
namespace {

// Runs small edits of two valid plans through the checker and compares the complete set of message
// codes with the expected one. Each table row names a base plan, a regulation, the last half-year
// to check, the rows to change and, where needed, an edit of the school or the student; Pruefe
// turns it into a checked PlanFixture. Both tables feed the same parameterised test, while the
// single tests at the end call Pruefe themselves to look at counts, texts and message order. The
// strings and base plans stand above the tables because these copy them or take their addresses
// during static initialisation, which runs from top to bottom.
const std::string KL = "APO-WBK10-KL";
const std::string AG = "APO-WBK10-AG";
// Matches neither regulation, which shows that a limit hangs on the regulation and not on the
// plan. With GW cut to 3 hours the Kolleg plan has 29 hours in each Q-phase half-year: under KL
// that brings AGF2_SUMME and GKS_11_KL, under this name nothing.
const std::string WederKLNochAG = "APO-WBK10-XX";
// The last half-year as check phase means that the whole course is looked at. A case with EF1 or
// EF2 instead can carry later cells that would break Q-phase rules without a message for them.
constexpr Halbjahr Gesamt = Q22;

// A WB school: GW is history/social sciences, SL and EK are social sciences of the group GS;
// Italian is offered in the E-phase only, SL in the Q-phase only.
std::vector<SchulFach> SchuleWB() {
    // The first number after the offer string is qWStd, followed by the hours for EF.1 and EF.2
    // and the lead subject. BI with 3, 3, 2 is the reason why the Kolleg plan falls from 31 hours
    // in EF.1 to 30 in EF.2. Expected codes in both tables are reckoned from these hours, so a
    // changed number here can push many cases over a limit. SP and SPS share one statistics code,
    // which the case with two sport subjects needs.
    return {
        {"D", "D", "D", false, "", "JJJJJJ", 3},
        {"E", "E", "FS", true, "", "JJJJJJ", 3},
        {"F", "F", "FS", true, "", "JJJJJJ", 3},
        {"S", "S", "FS", true, "", "JJJJJJ", 4},
        {"I", "I", "FS", true, "", "JJNNNN"},
        {"KU", "KU", "MS", false, "", "JJJJJJ", 3},
        {"GW", "GW", "GW", false, "", "JJJJJJ", 4},
        {"SL", "SL", "GS", false, "", "NNJJJJ", 3},
        {"EK", "EK", "GS", false, "", "JJJJJJ", 3},
        {"PA", "PA", "GS", false, "", "JJJJJJ", 3},
        {"PS", "PS", "GS", false, "", "NNJJJJ", 4},
        {"PL", "PL", "GW", false, "", "JJJJJJ", 2},
        {"M", "M", "M", false, "", "JJJJJJ", 3},
        {"BI", "BI", "NW", false, "", "JJJJJJ", 3, 3, 2},
        {"PH", "PH", "NW", false, "", "JJJJJJ", 3},
        {"CH", "CH", "NW", false, "", "JJJJJJ", 3},
        {"IF", "IF", "WN", false, "", "JJJJJJ", 3},
        {"KR", "KR", "RE", false, "", "JJJJJJ", 3},
        {"SP", "SP", "SP", false, "", "JJJJJJ", 2},
        {"SPS", "SP", "SP", false, "", "JJJJJJ", 2},
        {"VD", "VX", "VX"},
        {"VM", "VX", "VX"},
        {"VE", "VX", "VX"},
        {"PB", "PX", "PX", false, "", "NNJJJJ", 2, 0, 0, "BI"},
        {"PM", "PX", "PX", false, "", "NNJJJJ", 2, 0, 0, "M"},
        {"PE", "PX", "PX", false, "", "NNJJJJ", 2, 0, 0, "F"},
    };
}

// Kolleg: 10 courses and 31/30 hours in EF.1/EF.2, 8 courses and 30 hours in each Q-phase
// half-year, 32 credited courses.
const std::vector<Belegung> kKolleg = {
    {"D", "S S S S S S", "", 3},
    {"E", "S S LK LK LK LK", "5", 1, "1"},
    {"S", "S S M M M M", "", 0, "2"},
    {"GW", "M M S S S M", "", 4},
    {"EK", "M M - - - -"},
    {"KR", "M M M M M M"},
    {"M", "S S S S M M"},
    {"BI", "S S LK LK LK LK", "", 2},
    {"PH", "M M M M M M"},
    {"CH", "M M - - - -"},
};

// Abendgymnasium: 7 courses and 25 hours in EF.1, 6 courses and 24 hours in each Q-phase
// half-year, 24 credited courses.
const std::vector<Belegung> kAbendgymnasium = {
    {"D", "S S S S S S", "", 3},
    {"E", "S S LK LK LK LK", "5", 1, "1"},
    {"S", "S S M M M M", "", 0, "2"},
    {"GW", "M M S S S M", "", 4},
    {"M", "S S S S M M"},
    {"BI", "S S LK LK LK LK", "", 2},
    {"KR", "M M - - - -"},
};

using SchulAenderung = std::function<void(std::vector<SchulFach>&)>;
using SchuelerAenderung = std::function<void(Schuelerangaben&)>;

// Linear search that hands back a reference into the given vector, so the caller's assignment
// changes the school itself. The reference holds only until the vector grows or is destroyed.
SchulFach& FachIn(std::vector<SchulFach>& schule, const std::string& krz) {
    for (auto& f : schule) {
        if (f.krz == krz) return f;
    }
    // A mistyped subject must stop the test. If it were passed over, the case would run on the
    // unchanged school and could succeed without having tested its rule.
    throw std::invalid_argument("no such subject in the test school: " + krz);
}

// Returns a closure that is run later by Pruefe. It has to hold copies of both arguments: the
// tables are filled during static initialisation, long after which the parameters are gone. The
// value applies to the whole Q-phase, so one hour less for GW takes one hour from each of the four
// half-years in which it is a basic course.
SchulAenderung QStunden(std::string krz, int stunden) {
    return [=](std::vector<SchulFach>& s) { FachIn(s, krz).qWStd = stunden; };
}

// Sets EF.1 only; e2WStd keeps its value. The cases that use it therefore check EF1, and a case
// for EF2 would see no effect from it.
SchulAenderung EPhasenStunden(std::string krz, int stunden) {
    return [=](std::vector<SchulFach>& s) { FachIn(s, krz).e1WStd = stunden; };
}

// Joins two edits into one, since a case has room for a single school edit. They run in order, so
// b wins if both set the same field. Both must be callable: an empty std::function would throw
// when called. Example: S and GW cut from 4 to 2 hours bring the Abendgymnasium plan from 24 to 20
// hours per half-year, which passes; S at 1 hour gives 19 and GKS_11_AG.
SchulAenderung Beides(SchulAenderung a, SchulAenderung b) {
    return [=](std::vector<SchulFach>& s) {
        a(s);
        b(s);
    };
}

// One row of the tables, filled by position. A case that needs only a student edit must therefore
// write nullptr for the school edit in front of it.
struct Fall {
    std::string name;
    // Not owned. It points to one of the base plans at namespace scope, which live as long as the
    // tables do; a pointer to a local plan would dangle by the time the test runs.
    const std::vector<Belegung>* basis;
    std::string pruefOrdnung;
    Halbjahr phase;  // the last half-year checked
    // Rows laid over the base plan. The cases use three forms: a new pattern for a subject already
    // there, an empty pattern to take a subject out, and a subject the base plan lacks to add it.
    std::vector<Belegung> aenderungen;
    // A multiset, because the same code may be due more than once: kl_dritteZeileNurInEF2 expects
    // ABI_10 twice, for GW and for BI. The order of the messages plays no part here and has its
    // own test below.
    std::multiset<std::string> codes;
    // Null leaves the school as SchuleWB builds it. Pruefe tests for this before the call.
    SchulAenderung schule = nullptr;
    SchuelerAenderung schueler = nullptr;
};

// GoogleTest finds this overload through the namespace of Fall and uses it in failure output.
// Without it the parameter would be shown as raw bytes.
void PrintTo(const Fall& fall, std::ostream* os) {
    *os << fall.name;
}

// Runs the check of a case and keeps the fixture for further looks at the results.
std::unique_ptr<PlanFixture> Pruefe(const Fall& fall) {
    // A new school for each case, so that an edit cannot leak into the next one.
    auto schule = SchuleWB();
    // The edit has to come before the fixture is built, as the fixture is given the school in its
    // constructor.
    if (fall.schule) fall.schule(schule);
    Schuelerangaben schueler;
    schueler.SchuelerID = 1;
    if (fall.schueler) fall.schueler(schueler);
    auto f = std::make_unique<PlanFixture>("WB", schule);
    // The changed plan is a temporary made from a copy or a new vector; the base plan is reached
    // through a pointer to const, so cases can share it in any order.
    f->Pruefe(Geaendert(*fall.basis, fall.aenderungen), fall.phase, schueler, "K",
              fall.pruefOrdnung);
    // Ownership goes to the caller. References to the checker or its messages, as the single tests
    // take them, are valid only while the caller keeps this pointer.
    return f;
}

class WBRegelnFaelle : public ::testing::TestWithParam<Fall> {};

// Compares the whole set, so a message too many fails just like a missing one. That is why many
// cases adjust hours as well: the change under test must not trip a second rule unnoticed.
TEST_P(WBRegelnFaelle, MeldenGenauDieseCodes) {
    const auto f = Pruefe(GetParam());
    EXPECT_EQ(f->Codes(), GetParam().codes);
}

// The result becomes part of the test name. GoogleTest accepts only letters, digits and
// underscores there, and no empty or repeated name within one suite.
std::string FallName(const ::testing::TestParamInfo<Fall>& info) {
    return info.param.name;
}

// Used twice to show what the flag lifts. In EF.1 an oral second language brings FS_1 and FS_4,
// with the flag only FS_1; in the Q-phase FS_15 disappears for a second language with 9 hours.
const auto kMitPruefung = [](Schuelerangaben& s) { s.Feststellungspruefung = true; };
const auto kZweiteFSBestaetigt = [](Schuelerangaben& s) { s.ZweiteFSBestaetigt = true; };

// In EF.2 only D, E, S, GW, M and BI are taken: 6 courses, 22 hours.
const std::vector<Belegung> kSechsKurseInEF2 = {
    {"EK", "M - - - - -"}, {"KR", "M - M M M M"}, {"PH", "M - M M M M"}, {"CH", "M - - - - -"}};

// The limits can be read from neighbouring cases. Under KL, 30 hours pass, while dropping
// chemistry in EF.2 leaves 28 and brings ANZ_2_KL; 7 courses are enough, 6 bring ANZ_1_KL. Under
// AG, 5 courses and 20 hours pass, 4 courses or 19 hours do not. Some rows fill hours up again to
// isolate a rule: kl_ef1_nurPhysik loses 3 hours of BI and 2 of CH, and raising PH from 2 to 7
// restores 31, so that NW_2 stands alone.
const Fall kEPhase[] = {
    {"kl_ef1_gueltig", &kKolleg, KL, EF1, {}, {}},
    {"kl_ef2_gueltig_30Stunden", &kKolleg, KL, EF2, {}, {}},
    {"ag_ef1_gueltig", &kAbendgymnasium, AG, EF1, {}, {}},
    {"ag_ef2_gueltig", &kAbendgymnasium, AG, EF2, {}, {}},
    // the half-year of the check phase is the one looked at
    {"kl_ef2_chemieNurInEF1", &kKolleg, KL, EF2, {{"CH", "M - - - - -"}}, {"ANZ_2_KL"}},
    {"kl_ef1_chemieNurInEF1", &kKolleg, KL, EF1, {{"CH", "M - - - - -"}}, {}},
    {"kl_ef1_deutschMuendlich", &kKolleg, KL, EF1, {{"D", "M S S S S S", "", 3}}, {"D_1"}},
    {"kl_ef1_mathematikMuendlich", &kKolleg, KL, EF1, {{"M", "M M S S M M"}}, {"M_1"}},
    // languages
    {"kl_ef1_eineSprache", &kKolleg, KL, EF1, {{"S", ""}}, {"FS_4", "ANZ_2_KL"}},
    {"kl_ef1_spracheMuendlich",
     &kKolleg,
     KL,
     EF1,
     {{"S", "M M M M M M", "", 0, "2"}},
     {"FS_1", "FS_4"}},
    {"kl_ef1_spracheMuendlichMitPruefung",
     &kKolleg,
     KL,
     EF1,
     {{"S", "M M M M M M", "", 0, "2"}},
     {"FS_1"},
     nullptr,
     kMitPruefung},
    {"kl_ef1_keineSpracheDurchgehendAngeboten",
     &kKolleg,
     KL,
     EF1,
     {},
     {"FS_2"},
     [](std::vector<SchulFach>& s) {
         // The sixth letter belongs to Q2.2, so the language is offered in every half-year but the
         // last.
         FachIn(s, "E").angebot = "JJJJJN";
         // Both languages of the plan are changed. F is still offered throughout, but the plan
         // doesn't take it and FS_2 is expected all the same: an offer that the student does not
         // use does not help.
         FachIn(s, "S").angebot = "JJJJJN";
     }},
    {"kl_ef1_neueSpracheNurInEPhaseAngeboten",
     &kKolleg,
     KL,
     EF1,
     {{"S", ""}, {"I", "S S - - - -", "", 0, "2"}},
     {"FS_3"}},
    // social sciences, religion, sciences, deepening courses
    {"kl_ef1_ohneGW", &kKolleg, KL, EF1, {{"GW", "- M S S S M", "", 4}}, {"GW_1", "ANZ_2_KL"}},
    {"kl_ef1_philosophieStattErdkunde", &kKolleg, KL, EF1, {{"EK", ""}, {"PL", "M M - - - -"}}, {}},
    {"kl_ef1_ohneSozialwissenschaft", &kKolleg, KL, EF1, {{"EK", ""}}, {"GW_2", "ANZ_2_KL"}},
    {"kl_ef1_philosophieStattReligion", &kKolleg, KL, EF1, {{"KR", ""}, {"PL", "M M - - - -"}}, {}},
    {"kl_ef1_ohneReligion", &kKolleg, KL, EF1, {{"KR", ""}}, {"RE_1", "ANZ_2_KL"}},
    {"kl_ef1_nurPhysik",
     &kKolleg,
     KL,
     EF1,
     {{"BI", "- S LK LK LK LK", "", 2}, {"CH", "- M - - - -"}},
     {"NW_2"},
     [](std::vector<SchulFach>& s) { FachIn(s, "PH").e1WStd = 7; }},
    {"kl_ef1_physikUndInformatik",
     &kKolleg,
     KL,
     EF1,
     {{"BI", "- S LK LK LK LK", "", 2}, {"CH", "- M - - - -"}, {"IF", "M M - - - -"}},
     {},
     [](std::vector<SchulFach>& s) { FachIn(s, "PH").e1WStd = 7; }},
    {"ag_ef1_ohneNaturwissenschaft",
     &kAbendgymnasium,
     AG,
     EF1,
     {{"BI", "- S LK LK LK LK", "", 2}},
     {"NW_1"}},
    {"kl_ef1_zweiVertiefungskurse",
     &kKolleg,
     KL,
     EF1,
     {{"VD", "V V - - - -"}, {"VM", "V V - - - -"}},
     {}},
    {"kl_ef1_dreiVertiefungskurse",
     &kKolleg,
     KL,
     EF1,
     {{"VD", "V V - - - -"}, {"VM", "V V - - - -"}, {"VE", "V V - - - -"}},
     {"VF_1"}},
    // the limits of the two regulations; any other regulation gets neither
    {"kl_ef2_sechsKurse",
     &kKolleg,
     KL,
     EF2,
     kSechsKurseInEF2,
     {"GW_2", "RE_1", "NW_2", "ANZ_1_KL", "ANZ_2_KL"}},
    {"ag_ef2_sechsKurse", &kKolleg, AG, EF2, kSechsKurseInEF2, {"RE_1"}},
    {"ohneVariante_ef2_sechsKurse", &kKolleg, WederKLNochAG, EF2, kSechsKurseInEF2, {"RE_1"}},
    {"ag_ef1_19Stunden",
     &kAbendgymnasium,
     AG,
     EF1,
     {},
     {"ANZ_2_AG"},
     Beides(EPhasenStunden("S", 2), EPhasenStunden("BI", 1))},
    {"ag_ef1_20Stunden",
     &kAbendgymnasium,
     AG,
     EF1,
     {},
     {},
     Beides(EPhasenStunden("S", 2), EPhasenStunden("BI", 2))},
    {"ag_ef1_fuenfKurse",
     &kAbendgymnasium,
     AG,
     EF1,
     {{"KR", "- M - - - -"}, {"S", "- S M M M M", "", 0, "2"}},
     {"FS_4", "RE_1"},
     EPhasenStunden("GW", 5)},
    {"ag_ef1_vierKurse",
     &kAbendgymnasium,
     AG,
     EF1,
     {{"KR", "- M - - - -"}, {"S", "- S M M M M", "", 0, "2"}, {"BI", "- S LK LK LK LK", "", 2}},
     {"FS_4", "RE_1", "NW_1", "ANZ_1_AG", "ANZ_2_AG"},
     EPhasenStunden("GW", 5)},
    {"kl_ef1_abendgymnasiumPlan", &kAbendgymnasium, KL, EF1, {}, {"GW_2", "NW_2", "ANZ_2_KL"}},
};

// The prefix EPhase goes in front of the suite name, and FallName adds the case, so a single row
// can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(EPhase, WBRegelnFaelle, ::testing::ValuesIn(kEPhase), FallName);

// Only D and E are taken in the E-phase: a late entrant.
const std::vector<Belegung> kSpaeterEinstieg = {
    {"S", "- - M M M M", "", 0, "2"},
    {"GW", "- - S S S M", "", 4},
    {"EK", ""},
    {"KR", "- - M M M M"},
    {"M", "- - S S M M"},
    {"BI", "- - LK LK LK LK", "", 2},
    {"PH", "- - M M M M"},
    {"CH", ""},
};

// Appends b to a copy of a, which leaves the shared constant untouched. In kl_dritteZeileNurInEF2
// the subject S then occurs twice, and the case counts on the later row taking effect: D, E and S
// make three subjects with an E-phase, the leniency for late entrants ends, and GW and BI bring
// one ABI_10 each. With D and E alone the same plan passes.
std::vector<Belegung> Mit(std::vector<Belegung> a, const std::vector<Belegung>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Hours must be reckoned per half-year and over all four. KR at 1 hour with two deepening courses
// in Q1.1 and Q1.2 gives 32, 32, 28, 28 and passes under KL. The row with 31, 31, 27, 31 has the
// same sum of 120, yet it brings GKS_11_KL because of the 27. GW at 3 hours gives 29 throughout,
// above 28 each time, and fails as well, since the average is below 30.
const Fall kQPhase[] = {
    {"kl_gueltig", &kKolleg, KL, Gesamt, {}, {}},
    {"ag_gueltig", &kAbendgymnasium, AG, Gesamt, {}, {}},
    // German and mathematics by Abitur number
    {"kl_deutschAbi3NichtBisQ22Schriftlich",
     &kKolleg,
     KL,
     Gesamt,
     {{"D", "S S S M S S", "", 3}},
     {"D_11"}},
    {"kl_deutschAbi4NurBisQ12Schriftlich",
     &kKolleg,
     KL,
     Gesamt,
     {{"D", "S S S S M M", "", 4}, {"GW", "M M S S S S", "", 3}},
     {"D_12"}},
    {"kl_deutschOhneAbiNurQ11Schriftlich",
     &kKolleg,
     KL,
     Gesamt,
     {{"D", "S S S M M M"}, {"M", "S S S S S S", "", 3}},
     {"D_13"}},
    {"kl_mathematikNurInEPhase",
     &kKolleg,
     KL,
     Gesamt,
     {{"M", "S S - - - -"}},
     {"M_10", "M_13", "GKS_11_KL"}},
    {"kl_mathematikAbi3InQ22Muendlich",
     &kKolleg,
     KL,
     Gesamt,
     {{"D", "S S S S S S"}, {"M", "S S S S S M", "", 3}},
     {"M_11", "ABIF_14"}},
    {"kl_mathematikAbi4NurBisQ12Schriftlich",
     &kKolleg,
     KL,
     Gesamt,
     {{"D", "S S S S S S"}, {"M", "S S S S M M", "", 4}, {"GW", "M M S S S S", "", 3}},
     {"M_12"}},
    // foreign languages
    {"kl_keineSpracheBisQ22",
     &kKolleg,
     KL,
     Gesamt,
     {{"E", "S S LK LK LK -", "5", 1, "1"}, {"S", "S S M M M -", "", 0, "2"}},
     {"FS_10", "LK_10", "ANZ_AGF1_A", "GKS_11_KL"}},
    {"kl_neueSpracheAlsLeistungskurs",
     &kKolleg,
     KL,
     Gesamt,
     {{"E", "S S S S S S", "5", 0, "1"}, {"S", "S S LK LK LK LK", "", 1, "2"}},
     {"FS_11", "LK1_11"},
     QStunden("S", 6)},
    {"kl_spracheAbi3InQ22Muendlich",
     &kKolleg,
     KL,
     Gesamt,
     {{"D", "S S S S S S"}, {"S", "S S S S S M", "", 3, "2"}},
     {"FS_12", "ABIF_14", "ABIF_11"}},
    {"kl_spracheAbi4NurBisQ12Schriftlich",
     &kKolleg,
     KL,
     Gesamt,
     {{"D", "S S S S S S"}, {"S", "S S S S M M", "", 4, "2"}, {"GW", "M M S S S S", "", 3}},
     {"FS_13", "ABIF_11"}},
    {"kl_ersteSpracheInQ11Muendlich",
     &kKolleg,
     KL,
     Gesamt,
     {{"F", "S S M M - -", "5", 0, "1"}},
     {"FS_14"}},
    {"kl_ersteSpracheBisQ12Schriftlich",
     &kKolleg,
     KL,
     Gesamt,
     {{"F", "S S S S - -", "5", 0, "1"}},
     {}},
    // task field I: German and the languages taken through the Q-phase, none written to Q2.1
    {"kl_aufgabenfeld1OhneSchriftlichBisQ21",
     &kKolleg,
     KL,
     Gesamt,
     {{"D", "S S S S M M"},
      {"E", "S S S S M M", "5", 0, "1"},
      {"M", "S S LK LK LK LK", "", 2},
      {"BI", "S S LK LK LK LK", "", 1},
      {"KR", "M M S S S S", "", 3}},
     {"ANZ_AGF1_B", "ABIF_10", "ABIF_11"}},
    // the second language: more than 11 hours over an accepted stretch
    {"kl_zweiteSpracheAbQ12Mit9Stunden",
     &kKolleg,
     KL,
     Gesamt,
     {{"S", "- - - M M M", "", 0, "2"}},
     {"FS_15", "GKS_11_KL"},
     QStunden("S", 3)},
    {"kl_zweiteSpracheAbQ12Mit12Stunden",
     &kKolleg,
     KL,
     Gesamt,
     {{"S", "- - - M M M", "", 0, "2"}},
     {"GKS_11_KL"},
     QStunden("S", 4)},
    {"kl_zweiteSpracheBisQ11Mit11Stunden",
     &kKolleg,
     KL,
     Gesamt,
     {{"S", "M M M - - -", "", 0, "2"}},
     {"FS_15", "GKS_11_KL"},
     [](std::vector<SchulFach>& s) {
         // Must be a reference; a plain auto would copy the subject and the edit would be lost.
         auto& f = FachIn(s, "S");
         // Both E-phase values have to be set. Left at 0, a newly begun language counts 6 hours in
         // each, and these 12 alone would exceed the 11 that this case is built on.
         f.e1WStd = f.e2WStd = 4;
         // 4 + 4 + 3 = 11 hours from EF.1 to Q1.1, just too few, so FS_15 is expected.
         f.qWStd = 3;
     }},
    {"kl_zweiteSpracheBisQ11Mit12Stunden",
     &kKolleg,
     KL,
     Gesamt,
     {{"S", "M M M - - -", "", 0, "2"}},
     {"GKS_11_KL"},
     [](std::vector<SchulFach>& s) {
         auto& f = FachIn(s, "S");
         f.e1WStd = f.e2WStd = 4;
         // One hour more in Q1.1 makes 4 + 4 + 4 = 12 and FS_15 goes away. GKS_11_KL stays,
         // because S is missing from Q1.2 on and those half-years have only 26 hours.
         f.qWStd = 4;
     }},
    {"kl_zweiteSpracheMitLueckeInQ12",
     &kKolleg,
     KL,
     Gesamt,
     {{"S", "- - M - M M", "", 0, "2"}},
     {"FS_15", "GKS_11_KL"},
     QStunden("S", 6)},
    {"kl_zweiteSpracheBestaetigt",
     &kKolleg,
     KL,
     Gesamt,
     {{"S", "- - - M M M", "", 0, "2"}},
     {"GKS_11_KL"},
     QStunden("S", 3),
     kZweiteFSBestaetigt},
    {"kl_zweiteSpracheMitPruefung",
     &kKolleg,
     KL,
     Gesamt,
     {{"S", "- - - M M M", "", 0, "2"}},
     {"GKS_11_KL"},
     QStunden("S", 3),
     kMitPruefung},
    {"kl_spracheMitFeststellungspruefungsFolge",
     &kKolleg,
     KL,
     Gesamt,
     {{"S", "- - - M M M", "", 0, "N"}},
     {"GKS_11_KL"},
     QStunden("S", 3)},
    {"kl_zweiteSpracheSchriftlichInEPhaseMitLuecke",
     &kKolleg,
     KL,
     Gesamt,
     {{"S", "S S M - M -", "", 0, "2"}},
     {"GKS_11_KL"},
     [](std::vector<SchulFach>& s) {
         auto& f = FachIn(s, "S");
         // Kept low on purpose: up to Q1.1 there are just 2 + 2 + 4 = 8 hours, and Q1.2 is a gap.
         // That FS_15 is still not expected rests on the written E-phase, not on the hours.
         f.e1WStd = f.e2WStd = 2;
         f.qWStd = 4;
     }},
    {"kl_zweiteSpracheMuendlichInEPhaseMitLuecke",
     &kKolleg,
     KL,
     Gesamt,
     {{"S", "M M M - M -", "", 0, "2"}},
     {"FS_15", "GKS_11_KL"},
     [](std::vector<SchulFach>& s) {
         auto& f = FachIn(s, "S");
         // The same hours and the same gap as in the case before. Only the E-phase is oral instead
         // of written, and this alone brings FS_15 back.
         f.e1WStd = f.e2WStd = 2;
         f.qWStd = 4;
     }},
    // Abitur subjects not taken in the E-phase
    {"kl_deutschAbiturfachOhneEPhase",
     &kKolleg,
     KL,
     Gesamt,
     {{"D", "- - S S S S", "", 3}},
     {"ABI_10"}},
    {"kl_abiturfachOhneEPhase", &kKolleg, KL, Gesamt, {{"GW", "- - S S S M", "", 4}}, {"ABI_10"}},
    {"kl_sozialwissenschaftMitGegenstueckInEPhase",
     &kKolleg,
     KL,
     Gesamt,
     {{"GW", "M M - - - -"}, {"SL", "- - S S S M", "", 4}},
     {},
     QStunden("SL", 4)},
    {"kl_sozialwissenschaftOhneGegenstueck",
     &kKolleg,
     KL,
     Gesamt,
     {{"GW", ""}, {"SL", "- - S S S M", "", 4}},
     {"ABI_10"},
     QStunden("SL", 4)},
    {"kl_psychologieMitPaedagogikInEPhase",
     &kKolleg,
     KL,
     Gesamt,
     {{"GW", "M M - - - -"}, {"PA", "M M - - - -"}, {"PS", "- - S S S M", "", 4}},
     {}},
    {"kl_psychologieNurMitGeschichteInEPhase",
     &kKolleg,
     KL,
     Gesamt,
     {{"GW", "M M - - - -"}, {"PS", "- - S S S M", "", 4}},
     {"ABI_10"}},
    {"kl_spaeterEinstieg", &kKolleg, KL, Gesamt, kSpaeterEinstieg, {}},
    {"kl_dritteZeileNurInEF2",
     &kKolleg,
     KL,
     Gesamt,
     Mit(kSpaeterEinstieg, {{"S", "- M M M M M", "", 0, "2"}}),
     {"ABI_10", "ABI_10"}},
    // social sciences and religion
    {"kl_gesellschaftInQ1ReligionInQ2",
     &kKolleg,
     KL,
     Gesamt,
     {{"GW", "M M S S - -", "", 4}, {"KR", "M M - - M M"}},
     {"SW_RE_11", "SW_RE_12", "GKS_11_KL", "AGF2_SUMME"}},
    {"kl_gesellschaftNurMuendlich",
     &kKolleg,
     KL,
     Gesamt,
     {{"GW", "M M M M M M", "", 4}},
     {"SW_RE_11", "SW_RE_12"}},
    {"kl_gesellschaftSchriftlichInAnderemFach",
     &kKolleg,
     KL,
     Gesamt,
     {{"GW", "M M M M M M", "", 4}, {"PL", "- - S S S -"}},
     {"SW_RE_12", "ANZ_KL_2"}},
    // advanced and basic courses, hours
    {"kl_dritterLeistungskurs", &kKolleg, KL, Gesamt, {{"CH", "M M LK - - -"}}, {"LK_11"}},
    {"kl_leistungskursNurBisQ12",
     &kKolleg,
     KL,
     Gesamt,
     {{"BI", "S S LK LK S S", "", 2}},
     {"LK_10"},
     QStunden("BI", 5)},
    {"kl_zweiErsteAbiturfaecher",
     &kKolleg,
     KL,
     Gesamt,
     {{"BI", "S S LK LK LK LK", "", 1}},
     {"LK1_10", "ABIF_10"}},
    {"kl_stunden32_32_28_28",
     &kKolleg,
     KL,
     Gesamt,
     {{"VD", "- - V V - -"}, {"VM", "- - V V - -"}},
     {},
     QStunden("KR", 1)},
    {"kl_dreiVertiefungskurseInQ11UndQ12",
     &kKolleg,
     KL,
     Gesamt,
     {{"VD", "- - V V - -"}, {"VM", "- - V V - -"}, {"VE", "- - V V - -"}},
     {"VF_10"},
     QStunden("KR", 1)},
    {"kl_stunden31_31_27_31",
     &kKolleg,
     KL,
     Gesamt,
     {{"PL", "- - M M - M"}, {"KR", "M M M M - M"}},
     {"GKS_11_KL"},
     QStunden("PL", 1)},
    {"kl_vierGrundkurseInQ22",
     &kKolleg,
     KL,
     Gesamt,
     {{"PH", "M M - - - -"}, {"KR", "M M M M M -"}, {"VD", "- - V V V V"}, {"VM", "- - V V V V"}},
     {"ANZ_KL_1", "GKS_10_KL"}},
    {"kl_aufgabenfeld2MitZuWenigStunden",
     &kKolleg,
     KL,
     Gesamt,
     {},
     {"AGF2_SUMME", "GKS_11_KL"},
     QStunden("GW", 3)},
    {"ohneVariante_ohneStundengrenzen", &kKolleg, WederKLNochAG, Gesamt, {}, {}, QStunden("GW", 3)},
    {"ag_25Kurse", &kAbendgymnasium, AG, Gesamt, {{"KR", "M M M - - -"}}, {"ANZ_AG_2"}},
    // an exempted half-year is taken, but no basic course and no hours
    {"ag_dreiGrundkurseInQ22",
     &kAbendgymnasium,
     AG,
     Gesamt,
     {{"S", "S S M M M AT", "", 0, "2"}},
     {}},
    {"ag_zweiGrundkurseInQ22",
     &kAbendgymnasium,
     AG,
     Gesamt,
     {{"S", "S S M M M AT", "", 0, "2"}, {"M", "S S S S M AT"}},
     {"GKS_10_AG", "GKS_11_AG"}},
    {"ag_stundenschnitt20",
     &kAbendgymnasium,
     AG,
     Gesamt,
     {},
     {},
     Beides(QStunden("S", 2), QStunden("GW", 2))},
    {"ag_stundenschnitt19",
     &kAbendgymnasium,
     AG,
     Gesamt,
     {},
     {"GKS_11_AG"},
     Beides(QStunden("S", 1), QStunden("GW", 2))},
    {"kl_abendgymnasiumPlan",
     &kAbendgymnasium,
     KL,
     Gesamt,
     {},
     {"GKS_10_KL", "GKS_11_KL", "ANZ_KL_1"}},
    // project courses
    {"kl_projektkurs", &kKolleg, KL, Gesamt, {{"PB", "- - M M - -"}}, {}},
    {"kl_projektkursOhneLeitfach",
     &kKolleg,
     KL,
     Gesamt,
     {{"PB", "- - M M - -"}},
     {"PF_LEITFACH", "PF_13"},
     [](std::vector<SchulFach>& s) { FachIn(s, "PB").leitfach.clear(); }},
    {"kl_projektkursEinHalbjahr", &kKolleg, KL, Gesamt, {{"PB", "- - M - - -"}}, {"PF_14"}},
    {"kl_projektkursInEPhase", &kKolleg, KL, Gesamt, {{"PB", "M - M M - -"}}, {"PF_10"}},
    {"kl_projektkursMitLeitfachInQ2",
     &kKolleg,
     KL,
     Gesamt,
     {{"PH", "M M M M - -"}, {"IF", "- - - - M M"}, {"PB", "- - - - M M"}},
     {},
     [](std::vector<SchulFach>& s) { FachIn(s, "PB").leitfach = "IF"; }},
    {"kl_projektkursVorDemLeitfach",
     &kKolleg,
     KL,
     Gesamt,
     {{"PH", "M M M M - -"}, {"IF", "- - - - M M"}, {"PB", "- - - M M -"}},
     {"PF_13"},
     [](std::vector<SchulFach>& s) { FachIn(s, "PB").leitfach = "IF"; }},
    // a language as lead subject is found by its letter, whatever its begin digit
    {"kl_projektkursMitSpracheAlsLeitfach",
     &kKolleg,
     KL,
     Gesamt,
     {{"F", "S S M M - -", "6", 0, "3"},
      {"PE", "- - M M - -"},
      {"PH", "M M M M - -"},
      {"VD", "- - - - V V"}},
     {},
     [](std::vector<SchulFach>& s) { FachIn(s, "F").stat = "F6"; }},
    {"kl_zweiProjektkurse",
     &kKolleg,
     KL,
     Gesamt,
     {{"PB", "- - M M - -"}, {"PM", "- - - - M M"}},
     {"PF_11"}},
    {"kl_zweiProjektkurseJeEinHalbjahr",
     &kKolleg,
     KL,
     Gesamt,
     {{"PB", "- - M - - -"}, {"PM", "- - - M - -"}},
     {"PF_14"}},
    // Abitur subjects
    {"kl_ohneDrittesAbiturfach",
     &kKolleg,
     KL,
     Gesamt,
     {{"D", "S S S S S S"}},
     {"ABIF_10", "ABIF_11"}},
    {"kl_drittesAbiturfachInQ22Muendlich",
     &kKolleg,
     KL,
     Gesamt,
     {{"D", "S S S S S M", "", 3}},
     {"D_11", "ABIF_14"}},
    {"kl_zweiDritteAbiturfaecher", &kKolleg, KL, Gesamt, {{"M", "S S S S S M", "", 3}}, {"M_11"}},
    {"kl_religionUndSportAlsAbiturfach",
     &kKolleg,
     KL,
     Gesamt,
     {{"GW", "M M S S S M"}, {"KR", "M M M M M M", "", 4}, {"SP", "M M - - - -", "", 4}},
     {"ABIF_12", "ABIF_13"}},
    {"kl_sportAlsViertesAbiturfach",
     &kKolleg,
     KL,
     Gesamt,
     {{"SP", "M M - - - -", "", 4}},
     {"ABIF_13"}},
    {"kl_zweiSportfaecherAlsAbiturfach",
     &kKolleg,
     KL,
     Gesamt,
     {{"SP", "M M - - - -", "", 4}, {"SPS", "M M - - - -", "", 3}},
     {"ABIF_13"}},
    {"kl_sportAlsZweitesAbiturfach", &kKolleg, KL, Gesamt, {{"SP", "M M - - - -", "", 2}}, {}},
};

// The second suite on the same test body. Its own prefix keeps the names apart from those of the
// E-phase table, so a name has to be unique only within its table.
INSTANTIATE_TEST_SUITE_P(QPhase, WBRegelnFaelle, ::testing::ValuesIn(kQPhase), FallName);

TEST(WBRegelnZaehlung, KollegPlanFuelltGrundkurseJeHalbjahr) {
    // The name may stay empty here, as this case is not registered with GoogleTest.
    const auto f = Pruefe({"", &kKolleg, KL, Gesamt, {}, {}});
    const auto& p = *f->pruefer;
    // The drop from 10 to 8 comes from EK and CH, which end with EF.2.
    const int kurse[] = {10, 10, 8, 8, 8, 8};
    const double stunden[] = {31, 30, 30, 30, 30, 30};
    const int gks[] = {0, 0, 3, 3, 2, 1};  // D, GW and M written, then fewer
    for (Halbjahr hj : AlleHalbjahre) {
        // Adds the half-year to a failure message; without it a failed line in the loop would not
        // tell which of the six it was.
        SCOPED_TRACE(Anzeigename(hj));
        EXPECT_EQ(p.Kurse(hj), kurse[Position(hj)]);
        EXPECT_EQ(p.Stunden(hj), stunden[Position(hj)]);
        EXPECT_EQ(p.GKSKurse(hj), gks[Position(hj)]);
        // Eight courses less the advanced courses E and BI leave six. The E-phase has none, though
        // its courses are counted in kurse.
        EXPECT_EQ(p.GKKurse(hj), IstQPhase(hj) ? 6 : 0);
    }
    // Four half-years with 8 courses. The Q-phase table shows how much room there is under KL: 28
    // courses (no M) and 34 (F added in Q1.1 and Q1.2) pass, 27 bring ANZ_KL_1 and 35 bring
    // ANZ_KL_2.
    EXPECT_EQ(p.AnrechenbareKurse(), 32);
    // Half the sum of the six half-years: (31 + 30) / 2 = 30.5 for the E-phase and 120 / 2 = 60
    // for the Q-phase.
    EXPECT_DOUBLE_EQ(p.Jahresstundensumme(), 90.5);
}

TEST(WBRegelnTexte, AbiturfachOhneEPhaseNenntDasFach) {
    // The expected codes are left empty because Pruefe does not compare them; only the
    // parameterised test does.
    const auto f = Pruefe({"", &kKolleg, KL, Gesamt, {{"GW", "- - S S S M", "", 4}}, {}});
    const auto& m = f->pruefer->Meldungen();
    // ASSERT and not EXPECT, as the next line reads m[0] and must not run on an empty list.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0], (Pruefmeldung{"ABI_10",
                                  "Das Fach \"GW\" kann nicht Abiturfach sein, da es nicht in "
                                  "der E-Phase belegt wurde.",
                                  "B", 400}));
}

TEST(WBRegelnTexte, ProjektkursOhneLeitfachNenntDenKurs) {
    const auto f = Pruefe(
        {"", &kKolleg, KL, Gesamt, {{"PB", "- - M M - -"}}, {}, [](std::vector<SchulFach>& s) {
             FachIn(s, "PB").leitfach.clear();
         }});
    const auto& m = f->pruefer->Meldungen();
    ASSERT_FALSE(m.empty());
    // The table shows that a project course without lead subject brings PF_LEITFACH and PF_13.
    // This test therefore asks only for a non-empty list and relies on PF_LEITFACH being the first
    // message.
    EXPECT_EQ(m[0], (Pruefmeldung{"PF_LEITFACH", "Der Projetkurs \"PB\" hat kein 1. Leitfach", "B",
                                  1320}));
}

// The messages of one run come in the order of the rules, whatever their sort keys.
TEST(WBRegelnReihenfolge, EPhasenMeldungenInRegelreihenfolge) {
    const auto f = Pruefe({"", &kKolleg, KL, EF2, kSechsKurseInEF2, {}});
    // A vector filled from Meldungen, since the multiset used by the tables would sort the codes
    // and hide their order.
    std::vector<std::string> codes;
    for (const auto& m : f->pruefer->Meldungen()) codes.push_back(m.Fehlercode);
    EXPECT_EQ(codes, (std::vector<std::string>{"GW_2", "RE_1", "NW_2", "ANZ_1_KL", "ANZ_2_KL"}));
}

}  // namespace
}  // namespace wevo::test
