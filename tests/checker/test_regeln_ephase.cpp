// The EF.1 rules of GY/GE/BK plans, case by case against a valid base plan.

#include <gtest/gtest.h>

#include "PlanFixture.h"

namespace wevo::test {
using enum Halbjahr;
namespace {

// Only EF.1 planned: 12 courses, 36 hours, every EF.1 obligation met.
const std::vector<Belegung> kBasis = {
    {"D", "S - - - - -"},  {"E", "S - - - - -", "5"}, {"F", "S - - - - -", "6"},
    {"KU", "M - - - - -"}, {"GE", "S - - - - -"},     {"SW", "M - - - - -"},
    {"KR", "M - - - - -"}, {"M", "S - - - - -"},      {"BI", "S - - - - -"},
    {"PH", "S - - - - -"}, {"CH", "M - - - - -"},     {"SP", "M - - - - -"},
};

// Student matching kBasis: E and F are both early and lower-secondary languages. Returned by
// value, so a case can change its own copy without affecting the next one. Fields not set here
// keep the defaults of Schuelerangaben.
Schuelerangaben Basisschueler() {
    Schuelerangaben s;
    s.SchuelerID = 1;
    s.FrueheSprachen = {"E", "F"};
    s.SekISprachen = {"E", "F"};
    return s;
}

// One row of kFaelle: what differs from the valid base, and the exact result expected. Rows are
// brace-initialised by position, so the field order is part of the table format.
struct Fall {
    // Also serves as the gtest parameter name, so it must be unique in the table and consist of
    // ASCII letters, digits and underscores.
    std::string name;
    std::vector<Belegung> aenderungen;
    // nullptr when the student stays as Basisschueler returns it; the test body checks for that
    // before calling.
    std::function<void(Schuelerangaben&)> schueler;
    // A multiset, so the order of messages does not matter but their number does:
    // ergaenzungUndVertiefungSchriftlich writes both LI and VD and expects NICHTSCHR twice.
    std::multiset<std::string> codes;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Fall.
// Without it a failing case would be shown as raw bytes instead of its name.
void PrintTo(const Fall& fall, std::ostream* os) {
    *os << fall.name;
}

// Leaves E as the only early language and sets the flag that silences the complaint about a
// missing second one. Dropping F gives FS_6 and FS_NW_2 in keineZweiteFremdsprache, but just
// FS_NW_2 in zweiteFremdspracheBestaetigt. SekISprachen keeps F, so a bilingual subject in F still
// raises no BIL_3.
const auto kOhneZweiteFS = [](Schuelerangaben& s) {
    s.FrueheSprachen = {"E"};
    s.ZweiteFSBestaetigt = true;
};

// Holds no state: the test body builds its own PlanFixture and student, so cases share nothing
// through the fixture class.
class EPhasenRegeln : public ::testing::TestWithParam<Fall> {};

// Compares the complete set of codes, so a rule that reports too much fails a case just as one
// that stays silent does.
TEST_P(EPhasenRegeln, MeldenGenauDieseCodes) {
    const Fall& fall = GetParam();
    auto schueler = Basisschueler();
    // Calling an empty std::function throws std::bad_function_call, and many rows pass nullptr.
    if (fall.schueler) fall.schueler(schueler);
    PlanFixture f;
    // EF1 is the half-year under check. A course planned only later adds nothing to the counts:
    // GEE from EF.2 in geschichteBilingualErstSpaeter leaves the result empty.
    f.Pruefe(Geaendert(kBasis, fall.aenderungen), EF1, schueler);
    EXPECT_EQ(f.Codes(), fall.codes);
}

// The hour rows mark both ends of the accepted range. zehnKurse32Stunden drops CH and SW and adds
// VD: 36 - 3 - 3 + 2 = 32, no ANZ_2. zehnKurse31Stunden drops CH, SW and F for S0: 36 - 9 + 4 =
// 31, reported, as is 37Stunden with 36 - 3 + 4. Ten courses avoid ANZ_1, the nine of
// zuWenigeKurse do not. A row that adds a course therefore often drops CH, or ANZ_2 joins its
// codes.
const Fall kFaelle[] = {
    {"gueltig", {}, nullptr, {}},
    // duplicate languages: whatever the half-years
    {"neueUndFortgefuehrteGleicheSprache",
     {{"F0", "S - - - - -"}},
     nullptr,
     {"MEHRFACH", "IGF_1", "ANZ_2"}},
    {"gleicheSpracheInAnderenHalbjahren", {{"F0", "- - S S S S"}}, nullptr, {"MEHRFACH"}},
    // duplicate subjects: only when they share a half-year
    {"geschichteZweimal", {{"GEE", "S - - - - -"}}, nullptr, {"MEHRFACH", "IGF_1", "ANZ_2"}},
    {"geschichteBilingualErstSpaeter", {{"GEE", "- S - - - -"}}, nullptr, {}},
    {"physikZweimalZaehltEinmal",
     {{"BI", ""}, {"CH", ""}, {"PH2", "M - - - - -"}},
     nullptr,
     {"MEHRFACH", "IGF_1", "FS_NW_1"}},
    {"deutschMuendlich", {{"D", "M - - - - -"}}, nullptr, {"D_1"}},
    {"ohneKunstMusik", {{"KU", ""}}, nullptr, {"KU_MU_1"}},
    // first foreign language and the school offer
    {"fortgefuehrteNurInEPhaseAngeboten",
     {{"E", ""}, {"F", ""}, {"R", "S - - - - -", "6"}},
     kOhneZweiteFS,
     {"FS_1", "FS_NW_2"}},
    {"dazuNeueDurchgehendeSprache",
     {{"E", ""}, {"F", ""}, {"CH", ""}, {"R", "S - - - - -", "6"}, {"S0", "S - - - - -"}},
     kOhneZweiteFS,
     {"FS_NW_2"}},
    {"fortgefuehrteNichtImEPhasenAngebot",
     {{"E", ""}, {"F", ""}, {"I", "S - - - - -", "6"}},
     kOhneZweiteFS,
     {"FS_2", "FS_NW_2"}},
    {"feststellungspruefungMitNeuerSprache",
     {{"E", ""}, {"F", ""}, {"S0", "S - - - - -"}},
     [](Schuelerangaben& s) {
         kOhneZweiteFS(s);
         // With this flag a plan whose only language is the new S0 gives FS_3; without S0, as in
         // the next case, it gives FS_4.
         s.Feststellungspruefung = true;
     },
     {"FS_3", "FS_NW_2"}},
    {"feststellungspruefungOhneSprache",
     {{"E", ""}, {"F", ""}},
     [](Schuelerangaben& s) {
         kOhneZweiteFS(s);
         // ANZ_2 in this row is a side effect of dropping both languages: 36 - 3 - 3 = 30 hours.
         s.Feststellungspruefung = true;
     },
     {"FS_4", "FS_NW_2", "ANZ_2"}},
    {"feststellungspruefungMitFortgefuehrterSprache",
     {},
     [](Schuelerangaben& s) { s.Feststellungspruefung = true; },
     {}},
    // second foreign language
    {"keineZweiteFremdsprache",
     {{"F", ""}},
     [](Schuelerangaben& s) { s.FrueheSprachen = {"E"}; },
     {"FS_6", "FS_NW_2"}},
    {"neueZweiteFremdsprache",
     {{"F", ""}, {"CH", ""}, {"S0", "S - - - - -"}},
     [](Schuelerangaben& s) { s.FrueheSprachen = {"E"}; },
     {}},
    {"zweiteFremdspracheBestaetigt", {{"F", ""}}, kOhneZweiteFS, {"FS_NW_2"}},
    {"spaeteZweiteFremdspracheMuendlich",
     {{"F", "M - - - - -", "8"}},
     [](Schuelerangaben& s) {
         // The student data is set by hand here and must agree with the plan row: F starts in year
         // 8, so it moves from the early to the late languages.
         s.FrueheSprachen = {"E"};
         s.SpaeteSprachen = {"F"};
         // Holds subject abbreviations, while the list above holds language letters; for F the two
         // look the same.
         s.SpaeteSprachFaecher = {"F"};
     },
     {"FS_5", "FS_7", "FS_NW_2"}},
    {"spaeteZweiteFremdspracheSchriftlich",
     {{"F", "S - - - - -", "8"}},
     [](Schuelerangaben& s) {
         // Same student as in the oral case before; only the written F differs, and it clears
         // FS_5, FS_7 and FS_NW_2.
         s.FrueheSprachen = {"E"};
         s.SpaeteSprachen = {"F"};
         s.SpaeteSprachFaecher = {"F"};
     },
     {}},
    {"spaeteZweiteFremdspracheDurchNeueErsetzt",
     {{"F", "M - - - - -", "8"}, {"S0", "S - - - - -"}},
     [](Schuelerangaben& s) {
         // F stays oral, but the new S0 takes over as second language, so FS_5 disappears and FS_7
         // remains. ANZ_2 comes from the added hours: 36 + 4 = 40.
         s.FrueheSprachen = {"E"};
         s.SpaeteSprachen = {"F"};
         s.SpaeteSprachFaecher = {"F"};
     },
     {"FS_7", "ANZ_2"}},
    // Latinum: taken is enough
    {"lateinMuendlich",
     {{"F", ""}, {"L", "M - - - - -", "6"}},
     [](Schuelerangaben& s) {
         s.LateinBeginn = "06";
         // L replaces F among the early languages just as its row replaces F in the plan. Being
         // oral it still costs FS_7 and FS_NW_2, but L_1 stays away.
         s.FrueheSprachen = {"E", "L"};
     },
     {"FS_7", "FS_NW_2"}},
    {"lateinNichtBelegt", {}, [](Schuelerangaben& s) { s.LateinBeginn = "06"; }, {"L_1"}},
    {"spracheMuendlich", {{"F", "M - - - - -", "6"}}, nullptr, {"FS_7", "FS_NW_2"}},
    // social sciences and religion
    {"keineGesellschaftswissenschaftSchriftlich", {{"GE", "M - - - - -"}}, nullptr, {"GW_1"}},
    {"ohneGeschichte", {{"GE", ""}}, nullptr, {"GE_1", "GW_1"}},
    {"ohneSozialwissenschaften", {{"SW", ""}}, nullptr, {"SW_1"}},
    {"philosophieMitGeschichte", {{"KR", ""}, {"PL", "M - - - - -"}}, nullptr, {}},
    {"philosophieMitErdkunde",
     {{"KR", ""}, {"GE", ""}, {"SW", ""}, {"EK", "S - - - - -"}, {"PL", "M - - - - -"}},
     nullptr,
     {"GE_1", "SW_1"}},
    {"philosophieAllein",
     {{"KR", ""}, {"GE", ""}, {"SW", ""}, {"PL", "M - - - - -"}},
     nullptr,
     {"RE_1", "GE_1", "SW_1", "GW_1", "ANZ_2"}},
    {"ohneReligion", {{"KR", ""}}, nullptr, {"RE_1"}},
    {"mathematikMuendlich", {{"M", "M - - - - -"}}, nullptr, {"M_1"}},
    {"keineNaturwissenschaftSchriftlich",
     {{"BI", "M - - - - -"}, {"PH", "M - - - - -"}},
     nullptr,
     {"NW_1", "FS_NW_1"}},
    {"ohneSport", {{"SP", ""}}, nullptr, {"SP_1"}},
    // languages or sciences
    {"physikSchriftlichChemieMuendlich", {{"BI", ""}}, nullptr, {}},
    {"zuWenigeKurse",
     {{"CH", ""}, {"PH", ""}, {"SW", ""}},
     nullptr,
     {"SW_1", "FS_NW_1", "ANZ_1", "ANZ_2"}},
    {"naturwissenschaftNurInEPhaseAngeboten",
     {{"PH", ""}, {"CH", ""}, {"TC", "M - - - - -"}},
     nullptr,
     {"FS_NW_1"}},
    {"informatikZaehltAlsNaturwissenschaft",
     {{"PH", ""}, {"CH", ""}, {"IF", "M - - - - -"}},
     nullptr,
     {}},
    {"bilingualesSachfachAlsZweiteSprache",
     {{"F", ""}, {"PH", ""}, {"CH", ""}, {"EKF", "S - - - - -"}},
     kOhneZweiteFS,
     {"FS_NW_1", "ANZ_2"}},
    // without a continued language, bilingual subjects do not make up the two languages
    {"zweiBilingualeOhneSprache",
     {{"E", ""}, {"F", ""}, {"GE", ""}, {"GEE", "S - - - - -"}, {"EKF", "S - - - - -"}},
     kOhneZweiteFS,
     {"FS_2", "FS_NW_2"}},
    {"eineSpracheEineNaturwissenschaft",
     {{"F", ""}, {"PH", ""}, {"CH", ""}},
     kOhneZweiteFS,
     {"FS_NW_3", "ANZ_1", "ANZ_2"}},
    // the bilingual subject adds no second letter, and biology is a second science
    {"bilingualeBiologieInDerEinenSprache",
     {{"F", ""}, {"BI", ""}, {"CH", ""}, {"BIE", "S - - - - -"}},
     kOhneZweiteFS,
     {"FS_NW_2", "ANZ_2"}},
    // bilingual track
    {"bilingualOhneSachfach",
     {},
     [](Schuelerangaben& s) { s.Bilingual = "E"; },
     {"BIL_2", "BIL_5"}},
    {"bilingualEinSachfach",
     {{"GE", ""}, {"GEE", "S - - - - -"}},
     [](Schuelerangaben& s) { s.Bilingual = "E"; },
     {"BIL_5"}},
    {"bilingualZweiSachfaecher",
     {{"GE", ""}, {"BI", ""}, {"GEE", "S - - - - -"}, {"BIE", "S - - - - -"}},
     [](Schuelerangaben& s) { s.Bilingual = "E"; },
     {}},
    {"bilingualeSpracheMuendlich",
     {{"E", "M - - - - -", "5"}},
     [](Schuelerangaben& s) { s.Bilingual = "E"; },
     {"FS_7", "FS_NW_2", "BIL_1", "BIL_2", "BIL_5"}},
    {"bilingualesSachfachUnbekannteSprache",
     {{"F", ""}, {"EKF", "S - - - - -"}},
     [](Schuelerangaben& s) {
         s.ZweiteFSBestaetigt = true;
         // Without F among the lower-secondary languages, EKF is taught in a language the student
         // has not learned, hence BIL_3. In bilingualesSachfachAlsZweiteSprache the list keeps F
         // and the code is absent.
         s.SekISprachen = {"E"};
     },
     {"BIL_3"}},
    {"bilingualesSachfachUndSpracheMuendlich",
     {{"F", "M - - - - -", "6"}, {"CH", ""}, {"EKF", "M - - - - -"}},
     nullptr,
     {"FS_7", "FS_NW_2", "BIL_4"}},
    {"bilingualesSachfachMuendlichSpracheSchriftlich",
     {{"CH", ""}, {"EKF", "M - - - - -"}},
     nullptr,
     {}},
    // subjects that may not be written, project courses, counts
    {"ergaenzungUndVertiefungSchriftlich",
     {{"CH", ""}, {"LI", "S - - - - -"}, {"VD", "S - - - - -"}},
     nullptr,
     {"NICHTSCHR", "NICHTSCHR", "ANZ_2"}},
    {"projektkursInEF1", {{"PB", "M - - - - -"}}, nullptr, {"PF_1", "ANZ_2"}},
    {"zweiVertiefungskurseSindNichtInhaltsgleich",
     {{"VD", "M - - - - -"}, {"VM", "M - - - - -"}},
     nullptr,
     {"ANZ_2"}},
    {"zehnKurse32Stunden", {{"CH", ""}, {"SW", ""}, {"VD", "M - - - - -"}}, nullptr, {"SW_1"}},
    {"zehnKurse31Stunden",
     {{"CH", ""}, {"SW", ""}, {"F", ""}, {"S0", "S - - - - -"}},
     [](Schuelerangaben& s) { s.FrueheSprachen = {"E"}; },
     {"SW_1", "ANZ_2"}},
    {"37Stunden", {{"CH", ""}, {"S0", "S - - - - -"}}, nullptr, {"ANZ_2"}},
    {"befreitZaehltAlsBelegt", {{"SP", "AT - - - - -"}}, nullptr, {}},
};

// Tests get names such as Faelle/EPhasenRegeln.MeldenGenauDieseCodes/gueltig, so a single row can
// be chosen with a gtest filter.
INSTANTIATE_TEST_SUITE_P(Faelle, EPhasenRegeln, ::testing::ValuesIn(kFaelle),
                         [](const auto& fall) { return fall.param.name; });

// Pins the totals on which the ANZ_1 and ANZ_2 expectations in kFaelle rest; if the base plan
// changes, those rows have to be recalculated.
TEST(EPhasenRegelnZaehlung, GueltigerPlanHat12Kurse36Stunden) {
    PlanFixture f;
    f.Pruefe(kBasis, EF1, Basisschueler());
    EXPECT_EQ(f.pruefer->Kurse(EF1), 12);
    EXPECT_EQ(f.pruefer->Stunden(EF1), 36);
    // A half-year counts half towards the yearly sum: 36 / 2 = 18.
    EXPECT_EQ(f.pruefer->Jahresstundensumme(), 18);
    // Courses are credited from the Q phase on, and kBasis ends after EF.1.
    EXPECT_EQ(f.pruefer->AnrechenbareKurse(), 0);
}

TEST(EPhasenRegelnTexte, NichtSchriftlichNenntDasFach) {
    PlanFixture f;
    // CH goes so that LI fits into the 36 hours; with both, ANZ_2 would be reported as well.
    f.Pruefe(Geaendert(kBasis, {{"CH", ""}, {"LI", "S - - - - -"}}), EF1, Basisschueler());
    // ASSERT, not EXPECT: front() on an empty list is undefined behaviour.
    ASSERT_EQ(f.Codes().count("NICHTSCHR"), 1u);
    const auto& m = f.pruefer->Meldungen().front();
    EXPECT_EQ(m.Fehlertext, "Das Fach \"Fach LI\" darf nicht schriftlich belegt werden");
    EXPECT_EQ(m.Fehlergruppe, "B");
    // A sort key other than 0 tells this message apart from the replacement messages of the BK
    // tests below.
    EXPECT_EQ(m.Sortierung, 9000);
}

TEST(EPhasenRegelnTexte, MehrfachNenntBeideFaecherInListenreihenfolge) {
    PlanFixture f;
    f.Pruefe(Geaendert(kBasis, {{"F0", "- - S S S S"}}), EF1, Basisschueler());
    // Must stop the test on failure, because element 0 is read next.
    ASSERT_EQ(f.pruefer->Meldungen().size(), 1u);
    EXPECT_EQ(f.pruefer->Meldungen()[0].Fehlertext,
              "Die Fächer \"Fach F\" und \"Fach F0\" können nicht gemeinsam belegt werden");
}

// Rules run in their fixed order; messages keep it.
TEST(EPhasenRegelnReihenfolge, MeldungenInRegelreihenfolge) {
    PlanFixture f;
    // SP is listed before M here, yet M_1 is expected before SP_1, so the order comes from the
    // rules and not from the rows. ANZ_2 follows from 36 - 3 - 3 = 30 hours; GEE lies in EF.2 and
    // adds none.
    f.Pruefe(
        Geaendert(kBasis, {{"D", ""}, {"SP", ""}, {"M", "M - - - - -"}, {"GEE", "- S - - - -"}}),
        EF1, Basisschueler());
    // Collected into a vector because the multiset used by the table tests would lose the order.
    std::vector<std::string> codes;
    for (const auto& m : f.pruefer->Meldungen()) codes.push_back(m.Fehlercode);
    EXPECT_EQ(codes, (std::vector<std::string>{"D_1", "M_1", "SP_1", "ANZ_2"}));
}

}  // namespace
}  // namespace wevo::test

namespace wevo::test {
namespace {

// The twelve subjects of kBKBasis plus GL and PL, which the cases add. No SW exists here, so SW_1
// appears in every row of kBKFaelle. The fourth value marks E and F as languages.
std::vector<SchulFach> SchuleBK() {
    return {{"D", "D", "D"},    {"E", "E", "FS", true}, {"F", "F", "FS", true}, {"KU", "KU", "MS"},
            {"MU", "MU", "MS"}, {"GL", "GL", "GW"},     {"M", "M", "M"},        {"BI", "BI", "NW"},
            {"PH", "PH", "NW"}, {"CH", "CH", "NW"},     {"IF", "IF", "WN"},     {"KR", "KR", "RE"},
            {"SP", "SP", "SP"}, {"PL", "PL", "GW"}};
}

// Reports errors even unchanged: the oral D gives D_1, the absent GL gives GW_1 and GE_1. Its
// twelve courses leave no room in the hours, so adding GL brings ANZ_2.
const std::vector<Belegung> kBKBasis = {
    {"D", "M - - - - -"},  {"E", "S - - - - -", "5"}, {"F", "S - - - - -", "6"},
    {"KU", "M - - - - -"}, {"M", "S - - - - -"},      {"BI", "S - - - - -"},
    {"PH", "S - - - - -"}, {"CH", "M - - - - -"},     {"SP", "M - - - - -"},
    {"KR", "M - - - - -"}, {"IF", "M - - - - -"},     {"MU", "M - - - - -"},
};

// Has no student callback, since one fixed student serves the whole table.
struct BKFall {
    std::string name;
    std::vector<Belegung> aenderungen;
    std::multiset<std::string> codes;
};

void PrintTo(const BKFall& fall, std::ostream* os) {
    *os << fall.name;
}

// A suite of its own, because a TestWithParam class is bound to one parameter type.
class BKEPhase : public ::testing::TestWithParam<BKFall> {};

// A BK school has no catalogue: every message carries the checker's own wording, group "B"
// and sort key 0. Social sciences and philosophy have no list there.
TEST_P(BKEPhase, MeldetMitErsatztexten) {
    const auto& fall = GetParam();
    PlanFixture f("BK", SchuleBK());
    Schuelerangaben s;
    s.FrueheSprachen = {"E", "F"};
    s.SekISprachen = {"E", "F"};
    f.Pruefe(Geaendert(kBKBasis, fall.aenderungen), EF1, s, "K", "APO-BK");
    EXPECT_EQ(f.Codes(), fall.codes);
    // The streamed code names the message that deviates.
    for (const auto& m : f.pruefer->Meldungen()) {
        EXPECT_EQ(m.Fehlergruppe, "B") << m.Fehlercode;
        EXPECT_EQ(m.Sortierung, 0) << m.Fehlercode;
    }
}

// A written GL clears GW_1 and GE_1. With ZK in the same row the result equals that of the first
// case, as if GL were not planned at all. In the last row PL leaves RE_1 standing, whereas
// philosophieMitGeschichte in the GY table passes without religion.
const BKFall kBKFaelle[] = {
    {"ohneGesellschaftslehre", {}, {"D_1", "GW_1", "GE_1", "SW_1"}},
    {"gesellschaftslehreSchriftlich", {{"GL", "S - - - - -"}}, {"D_1", "SW_1", "ANZ_2"}},
    {"zusatzkursZeileIstUnsichtbar", {{"GL", "S - - - ZK ZK"}}, {"D_1", "GW_1", "GE_1", "SW_1"}},
    {"philosophieErsetztKeineReligion",
     {{"KR", ""}, {"GL", "S - - - - -"}, {"PL", "M - - - - -"}},
     {"D_1", "SW_1", "RE_1", "ANZ_2"}},
};

// The prefix Faelle may be used again because the suite name differs.
INSTANTIATE_TEST_SUITE_P(Faelle, BKEPhase, ::testing::ValuesIn(kBKFaelle),
                         [](const auto& fall) { return fall.param.name; });

TEST(BKEPhaseTexte, DeutschMitErsatztext) {
    PlanFixture f("BK", SchuleBK());
    f.Pruefe(kBKBasis);
    // Guards the access to element 0 below.
    ASSERT_FALSE(f.pruefer->Meldungen().empty());
    EXPECT_EQ(f.pruefer->Meldungen()[0].Fehlertext, "Deutsch muss schriftlich belegt sein");
}

// The GY base plan with an oral D yields a single message, so its other subjects are recognised as
// for GY, while wording, group and sort key match the BK messages.
TEST(LeereSchulform, GruppiertWieGYMeldetMitErsatztexten) {
    PlanFixture f("");
    Schuelerangaben s;
    s.FrueheSprachen = {"E", "F"};
    s.SekISprachen = {"E", "F"};
    f.Pruefe(Geaendert(kBasis, {{"D", "M - - - - -"}}), EF1, s);
    ASSERT_EQ(f.pruefer->Meldungen().size(), 1u);
    // Compares code, text, group and sort key in one step.
    EXPECT_EQ(f.pruefer->Meldungen()[0],
              (Pruefmeldung{"D_1", "Deutsch muss schriftlich belegt sein", "B", 0}));
    EXPECT_EQ(f.pruefer->ErsterEPhasenJahrgang(), 10);
}

}  // namespace
}  // namespace wevo::test
