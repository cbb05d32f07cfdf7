// Loading plan rows, grouping them into subject lists, and the plan queries.

#include <gtest/gtest.h>

#include "PlanFixture.h"

namespace wevo::test {
using enum Halbjahr;
namespace {

// Fachname is copied from a.FachKrz because krz has already been moved from. Fields not set here,
// such as the Abitur number and the language of instruction, keep their defaults.
FachAngaben Zeile(std::string krz, std::string stat, std::string gruppe, std::string muster,
                  bool sprache = false) {
    FachAngaben a;
    a.FachKrz = std::move(krz);
    a.Fachname = a.FachKrz;
    a.StatistikKrz = std::move(stat);
    a.Fachgruppe = std::move(gruppe);
    a.IstSprache = sprache ? "J" : "N";
    SetzeGespeicherteKursarten(a, Kursmuster(muster));
    return a;
}

// The begin year comes before the language sequence, and both are strings, so swapped arguments
// would compile unnoticed.
FachAngaben Sprache(std::string krz, std::string stat, std::string jg, std::string folge = {},
                    std::string muster = "S S S S S S") {
    auto a = Zeile(std::move(krz), std::move(stat), "FS", std::move(muster), true);
    a.BeginnJg = std::move(jg);
    a.Sprachenfolge = std::move(folge);
    return a;
}

// katalog must stay declared before p: members are built in declaration order, and p's constructor
// is handed the catalogue. No catalogue is loaded into it, so tests built on this compare message
// codes or counts, not texts.
struct Checker {
    explicit Checker(std::string schulform) : p(schulform, katalog) { p.Zuruecksetzen("K"); }
    Meldungskatalog katalog;
    Belegpruefer p;
    // Returns the last row of the plan, so the given row must have at least one course. A row of
    // empty cells is not stored, and back() would then yield an earlier row or be undefined on an
    // empty plan.
    const PlanZeile& Hinzu(const FachAngaben& a) {
        p.FachHinzufuegen(a);
        return p.Plan().back();
    }
};

// ------------------------------------------------------------------------------ loading

struct LadeFall {
    // The four strings at the end are the expected key, group, base subject and begin year of the
    // stored row.
    std::string name;
    std::string schulform;
    FachAngaben fach;
    std::string statKrz, gruppe, basis, beginn;
};

void PrintTo(const LadeFall& fall, std::ostream* os) {
    *os << fall.name;
}

class Laden : public ::testing::TestWithParam<LadeFall> {};

TEST_P(Laden, LeitetSchluesselGruppeUndBeginnAb) {
    const auto& fall = GetParam();
    Checker c(fall.schulform);
    const auto& z = c.Hinzu(fall.fach);
    EXPECT_EQ(z.FachStatKrz, fall.statKrz);
    EXPECT_EQ(z.Fachgruppe, fall.gruppe);
    EXPECT_EQ(z.Basisfach, fall.basis);
    EXPECT_EQ(z.BeginnJahrgang, fall.beginn);
}

// A language key ending in 1 becomes 0 in GY, and 0 becomes 1 in BK; the base subject drops the
// digit, but a non-language such as F1 keeps it. Without a begin year the digit supplies it (F6
// gives 06), else the first year of the course, 10 or 11. One-character years are padded, even "x"
// to "0x", and 3 becomes 05. In WB the sequence overrides the year: 1 gives 05 and N gives 11,
// despite the 7. VTF in the Q-phase turns the row into VX, whereas V leaves the subject alone.
const LadeFall kLadeFaelle[] = {
    {"GYZiffer1WirdNull", "GY", Sprache("F1", "f1", ""), "F0", "FS", "F", "10"},
    {"BKZiffer0WirdEins", "BK", Sprache("F0", "F0", ""), "F1", "FS", "F", "11"},
    {"BeginnAusZiffer", "GY", Sprache("F6", "F6", ""), "F6", "FS", "F", "06"},
    {"OhneBeginnGY", "GY", Sprache("F", "F", ""), "F", "FS", "F", "10"},
    {"OhneBeginnWB", "WB", Sprache("F", "F", ""), "F", "FS", "F", "11"},
    {"Klasse3Wird5", "GY", Sprache("E", "E", "3"), "E", "FS", "E", "05"},
    {"EinstelligMitNull", "GY", Sprache("E", "E", "6"), "E", "FS", "E", "06"},
    {"WBErsteSprache", "WB", Sprache("E", "E", "7", "1"), "E", "FS", "E", "05"},
    {"WBNeueSprache", "WB", Sprache("E", "E", "7", "N"), "E", "FS", "E", "11"},
    {"WBBeginn1", "WB", Sprache("E", "E", "1", "3"), "E", "FS", "E", "05"},
    {"GYBeginn1BleibtEins", "GY", Sprache("E", "E", "1"), "E", "FS", "E", "01"},
    {"NichtNumerischerBeginn", "GY", Sprache("E", "E", "x"), "E", "FS", "E", "0x"},
    {"ReligionsgruppeGibtRE", "GY", Zeile("KR", "KR", "RE", "M - - - - -"), "RE", "RE", "RE", ""},
    {"SportgruppeGibtSP", "GY", Zeile("SPX", "XY", "SP", "M - - - - -"), "SP", "SP", "SP", ""},
    {"VTFInQPhaseWirdVertiefung", "GY", Zeile("BI", "BI", "NW", "S S VTF - - -"), "VX", "VX", "VX",
     ""},
    {"VInQPhaseBleibtFach", "GY", Zeile("BI", "BI", "NW", "S S V - - -"), "BI", "NW", "BI", ""},
    {"ProjektkursGruppe", "GY", Zeile("PB", "PX", "GW", "- - M M - -"), "PX", "PX", "PX", ""},
    {"KleinerSchluesselGross", "GY", Zeile("PH", "ph", "NW", "S - - - - -"), "PH", "NW", "PH", ""},
    {"NichtspracheBehaeltZiffer", "GY", Zeile("X1", "F1", "NW", "S - - - - -"), "F1", "NW", "F1",
     ""},
    {"UnbekannteGruppe", "GY", Zeile("ZZ", "ZZ", "QQ", "S - - - - -"), "ZZ", "QQ", "ZZ", ""},
};

INSTANTIATE_TEST_SUITE_P(Faelle, Laden, ::testing::ValuesIn(kLadeFaelle),
                         [](const auto& fall) { return fall.param.name; });

TEST(LadenZeile, NormalisiertKursartenUndLaesstUnbekannteStehen) {
    Checker c("GY");
    const auto& z = c.Hinzu(Zeile("D", "D", "D", "s m lk zk v xy"));
    EXPECT_EQ(z.KA, (Kursarten{{Kursart::GKS, Kursart::GKM, Kursart::LK, Kursart::ZK, Kursart::VTF,
                                Kursart::Andere}}));
    EXPECT_EQ(z.Unterrichtssprache, "D");
    EXPECT_EQ(z.LfdNr, 1);
    // z is used again after the run, so the test also relies on Pruefen leaving the stored row in
    // place.
    c.p.Pruefen();
    EXPECT_TRUE(c.p.IstBelegt(z, Q22, Q22));  // an unknown course type counts as taken
    EXPECT_EQ(c.p.Kurse(Q22), 1);
}

// The Abitur number 3 shows that an empty row is dropped before it can touch the chain or the
// course counters.
TEST(LadenZeile, LeereZeileAendertNichts) {
    Checker c("GY");
    auto leer = Zeile("D", "D", "D", "- - - - - -");
    leer.Abiturfach = 3;
    c.p.FachHinzufuegen(leer);
    EXPECT_TRUE(c.p.Plan().empty());
    EXPECT_EQ(c.p.AbiturfachKette(), "");
    EXPECT_EQ(c.p.AnzahlEPhasenFaecher(), 0);
    EXPECT_EQ(c.p.AnrechenbareKurse(), 0);
}

// The row consists of two ZK cells, in Q2.1 and Q2.2. It is kept out of the plan, yet both still
// add to the creditable courses.
TEST(LadenZeile, BKZusatzkursZaehltAberIstFuerRegelnUnsichtbar) {
    Checker c("SB");  // mapped to BK
    EXPECT_EQ(c.p.Schulform(), "BK");
    c.p.FachHinzufuegen(Zeile("GL", "GL", "GW", "- - - - ZK ZK"));
    EXPECT_TRUE(c.p.Plan().empty());
    EXPECT_EQ(c.p.AnrechenbareKurse(), 2);
}

TEST(LadenZeile, AbiturfachKetteSortiertUndWiederholt) {
    Checker c("GY");
    // The numbers arrive unsorted, and 0 and -1 stand for rows that must leave no digit, so five
    // rows give "124".
    for (int abi : {2, 1, 4, 0, -1}) {
        auto a = Zeile("F" + std::to_string(abi), "BI", "NW", "S S S S S S");
        a.Abiturfach = abi;
        c.p.FachHinzufuegen(a);
    }
    EXPECT_EQ(c.p.AbiturfachKette(), "124");
    // A second row with number 2 is kept as a repeat, which turns "124" into "1224" rather than
    // being merged.
    auto noch = Zeile("X", "CH", "NW", "S S S S S S");
    noch.Abiturfach = 2;
    c.p.FachHinzufuegen(noch);
    EXPECT_EQ(c.p.AbiturfachKette(), "1224");
    // Resetting clears the chain together with the rows; otherwise the next plan would inherit the
    // digits.
    c.p.Zuruecksetzen("K");
    EXPECT_EQ(c.p.AbiturfachKette(), "");
    EXPECT_TRUE(c.p.Plan().empty());
}

TEST(LadenZeile, BLLArtUndErsterJahrgang) {
    Checker gy("GY"), leer(""), wb("WB"), bk("BK");
    // The first letter decides, so "Eigen" gives E, and an empty or unknown value falls back to K.
    // The failing input is printed because all four pairs share one assertion.
    for (auto [art, erwartet] : std::vector<std::pair<std::string, std::string>>{
             {"P", "P"}, {"Eigen", "E"}, {"", "K"}, {"x", "K"}}) {
        gy.p.Zuruecksetzen(art);
        EXPECT_EQ(gy.p.BLLArt(), erwartet) << art;
    }
    EXPECT_EQ(gy.p.ErsterEPhasenJahrgang(), 10);
    EXPECT_EQ(leer.p.ErsterEPhasenJahrgang(), 10);
    EXPECT_EQ(wb.p.ErsterEPhasenJahrgang(), 11);
    EXPECT_EQ(bk.p.ErsterEPhasenJahrgang(), 11);
    // Default data and an explicitly empty Bilingual both read back as "-", so rules have one
    // value for "not bilingual".
    gy.p.SetzeSchuelerangaben({});
    EXPECT_EQ(gy.p.Schueler().Bilingual, "-");
    Schuelerangaben s;
    s.Bilingual = "";
    gy.p.SetzeSchuelerangaben(s);
    EXPECT_EQ(gy.p.Schueler().Bilingual, "-");
}

// ------------------------------------------------------------------------------ grouping

std::set<std::string> ListenVon(const Belegpruefer& p, const std::string& krz) {
    const auto& L = p.Listen();
    // The table pairs a readable name with a pointer to the list, so a mismatch prints names. A
    // list missing here would escape the grouping tests, so a new one in Listen() needs an entry
    // too.
    const std::pair<const char*, const FachListe*> alle[] = {
        {"Deutsch", &L.ListeDeutsch},
        {"FSFortgefuehrt", &L.ListeFSFortgefuehrt},
        {"FSNeu", &L.ListeFSNeu},
        {"KunstMusik", &L.ListeKunstMusik},
        {"MusikErgaenzung", &L.ListeMusikErgaenzung},
        {"Mathematik", &L.ListeMathematik},
        {"NW", &L.ListeNW},
        {"WN", &L.ListeWN},
        {"Religion", &L.ListeReligion},
        {"Sport", &L.ListeSport},
        {"Vertiefung", &L.ListeVertiefung},
        {"Projektkurse", &L.ListeProjektkurse},
        {"Geschichte", &L.ListeGeschichte},
        {"Sozialwiss", &L.ListeSozialwiss},
        {"WeitereGW", &L.ListeWeitereGW},
        {"Philosophie", &L.ListePhilosophie},
        {"Bilingual", &L.ListeBilingual},
        {"LK", &L.ListeLK},
        {"GK", &L.ListeGK},
        {"Zusatzkurse", &L.ListeZusatzkurse},
        {"Abiturfaecher", &L.ListeAbiturfaecher},
        {"AF1", &L.ListeAF1},
        {"AF2", &L.ListeAF2},
        {"AF3", &L.ListeAF3},
    };
    std::set<std::string> namen;
    const PlanZeile* f = p.Fach(krz);
    for (const auto& [name, liste] : alle) {
        // Lists hold pointers to plan rows, so membership is tested with the pointer that Fach
        // returned for this key.
        if (Enthaelt(*liste, f)) namen.insert(name);
    }
    return namen;
}

// listen is the complete set of expected lists: a row in one list too many fails just like a row
// missing from one.
struct GruppenFall {
    std::string name;
    std::string schulform;
    FachAngaben fach;
    std::set<std::string> listen;
};

void PrintTo(const GruppenFall& fall, std::ostream* os) {
    *os << fall.name;
}

class Gruppieren : public ::testing::TestWithParam<GruppenFall> {};

// Pruefen has to run between loading and reading, as in the other tests that look at the lists.
TEST_P(Gruppieren, OrdnetDasFachDenListenZu) {
    const auto& fall = GetParam();
    Checker c(fall.schulform);
    c.p.FachHinzufuegen(fall.fach);
    c.p.Pruefen();
    EXPECT_EQ(ListenVon(c.p, fall.fach.FachKrz), fall.listen);
}

// Takes the row by value and returns the changed copy, so calls can be nested inside the case
// table.
FachAngaben MitAbitur(FachAngaben a, int abi) {
    a.Abiturfach = abi;
    return a;
}
FachAngaben MitUnterrichtssprache(FachAngaben a, std::string us) {
    a.Unterrichtssprache = std::move(us);
    return a;
}

// Begin year 10 is the first course year in GY, so the language is new there, but it counts as
// continued in WB, which starts at 11. GK looks at the Q-phase: art taken in EF alone is not in
// it, literature in Q1 is. One row may be in several lists, as history with two ZK cells is in
// both GK and Zusatzkurse. A project course of group D goes to Projektkurse and not to Deutsch. A
// foreign language of instruction makes history bilingual, but not a language itself. EK in WB,
// and SW and PL in BK, end up in no list.
const GruppenFall kGruppenFaelle[] = {
    {"Deutsch",
     "GY",
     MitAbitur(Zeile("D", "D", "D", "S S LK LK LK LK"), 1),
     {"Deutsch", "AF1", "LK", "Abiturfaecher"}},
    {"FortgefuehrteSprache",
     "GY",
     Sprache("E", "E", "9", {}, "S S - - - -"),
     {"FSFortgefuehrt", "AF1"}},
    {"Beginn10IstNeuInGY", "GY", Sprache("E", "E", "10", {}, "S S - - - -"), {"FSNeu", "AF1"}},
    {"Beginn10IstFortgefuehrtInWB",
     "WB",
     Sprache("E", "E", "10", {}, "S S - - - -"),
     {"FSFortgefuehrt", "AF1"}},
    {"NeueSpracheOhneBeginn", "GY", Sprache("S0", "S0", "", {}, "S S - - - -"), {"FSNeu", "AF1"}},
    {"Kunst", "GY", Zeile("KU", "KU", "MS", "M M - - - -"), {"KunstMusik", "AF1"}},
    {"Literatur", "GY", Zeile("LI", "LI", "ME", "- - M M - -"), {"MusikErgaenzung", "AF1", "GK"}},
    {"Mathematik", "GY", Zeile("M", "M", "M", "S - - - - -"), {"Mathematik", "AF3"}},
    {"Informatik", "GY", Zeile("IF", "IF", "WN", "S - - - - -"), {"WN", "AF3"}},
    {"Religion", "GY", Zeile("ER", "ER", "RE", "M - - - - -"), {"Religion"}},
    {"Sport", "GY", Zeile("SP", "SP", "SP", "M - - - - -"), {"Sport"}},
    {"Vertiefung", "GY", Zeile("VD", "VX", "VX", "M - - - - -"), {"Vertiefung"}},
    {"ProjektkursVorGruppe", "GY", Zeile("PD", "PX", "D", "- - M M - -"), {"Projektkurse", "GK"}},
    {"Geschichte",
     "GY",
     Zeile("GE", "GE", "GW", "S S S S ZK ZK"),
     {"Geschichte", "AF2", "GK", "Zusatzkurse"}},
    {"Sozialwiss", "GY", Zeile("SW", "SW", "GW", "S - - - - -"), {"Sozialwiss", "AF2"}},
    {"Erdkunde", "GY", Zeile("EK", "EK", "GW", "S - - - - -"), {"WeitereGW", "AF2"}},
    {"Philosophie", "GY", Zeile("PL", "PL", "GW", "S - - - - -"), {"Philosophie", "AF2"}},
    {"BilingualeGeschichte",
     "GY",
     MitUnterrichtssprache(Zeile("GEE", "GE", "GW", "S - - - - -"), "E"),
     {"Geschichte", "Bilingual", "AF2"}},
    {"SpracheIstNichtBilingual",
     "GY",
     MitUnterrichtssprache(Sprache("E", "E", "5", {}, "S - - - - -"), "E"),
     {"FSFortgefuehrt", "AF1"}},
    {"WBGeschichte", "WB", Zeile("GW", "GW", "GW", "S - - - - -"), {"Geschichte", "AF2"}},
    {"WBGesellschaftsgruppe", "WB", Zeile("SL", "SL", "GS", "S - - - - -"), {"Sozialwiss", "AF2"}},
    {"WBErdkundeOhneListe", "WB", Zeile("EK", "EK", "GW", "S - - - - -"), {}},
    {"WBPhilosophie", "WB", Zeile("PL", "PL", "GW", "S - - - - -"), {"Philosophie", "AF2"}},
    {"BKGesellschaftslehre", "BK", Zeile("GL", "GL", "GW", "S - - - - -"), {"Geschichte", "AF2"}},
    {"BKSozialwissOhneListe", "BK", Zeile("SW", "SW", "GW", "S - - - - -"), {}},
    {"BKPhilosophieOhneListe", "BK", Zeile("PL", "PL", "GW", "S - - - - -"), {}},
};

INSTANTIATE_TEST_SUITE_P(Faelle, Gruppieren, ::testing::ValuesIn(kGruppenFaelle),
                         [](const auto& fall) { return fall.param.name; });

// BIE is in both ListeAF3 and ListeBilingual but appears once, at its first position, followed by
// D. GEE is loaded without a language of instruction, so despite its key it is not bilingual and
// stays out of the result.
TEST(GruppierenVerbinden, HaengtNurNeueMitgliederAn) {
    Checker c("GY");
    c.p.FachHinzufuegen(Zeile("D", "D", "D", "S - - - - -"));
    c.p.FachHinzufuegen(Zeile("GEE", "GE", "GW", "S - - - - -"));
    c.p.FachHinzufuegen(MitUnterrichtssprache(Zeile("BIE", "BI", "NW", "S - - - - -"), "E"));
    c.p.Pruefen();
    const auto& L = c.p.Listen();
    const auto v = Verbinde({L.ListeAF3, L.ListeBilingual, L.ListeDeutsch});
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]->FachInternKrz, "BIE");
    EXPECT_EQ(v[1]->FachInternKrz, "D");
}

// Empty parts are skipped wherever they occur, so ";E;;F;" gives two keys and an empty string
// gives an empty list, not a list with one empty key.
TEST(Schluesselliste, TeiltAmSemikolon) {
    using V = std::vector<std::string>;
    EXPECT_EQ(TeileSchluesselliste("E;F;L"), (V{"E", "F", "L"}));
    EXPECT_EQ(TeileSchluesselliste(";E;;F;"), (V{"E", "F"}));
    EXPECT_EQ(TeileSchluesselliste(""), V{});
}

// ------------------------------------------------------------------------------ queries

class Abfragen : public ::testing::Test {
  protected:
    // History taught in German and bilingually, a language and a row with additional courses.
    void Lade(const std::string& schulform) {
        // A fresh checker replaces the old one, so a second Lade in a test starts from an empty
        // plan. References into the former checker or its rows dangle from then on.
        c = std::make_unique<Checker>(schulform);
        c->p.FachHinzufuegen(Zeile("GE", "GE", "GW", "S S M - - -"));
        // This row shares the statistics key GE with the row before it. The two overlap in Q1.1,
        // oral there and written here, and only together do they fill all six half-years.
        c->p.FachHinzufuegen(MitUnterrichtssprache(Zeile("GEE", "GE", "GW", "- - S S S S"), "E"));
        c->p.FachHinzufuegen(Zeile("SW", "SW", "GW", "S S ZK ZK - -"));
        c->p.FachHinzufuegen(Sprache("E", "E", "5", {}, "S S - - S -"));
        c->p.FachHinzufuegen(MitUnterrichtssprache(Sprache("FX", "F", "5"), "X"));
        c->p.Pruefen();
    }
    // The pointer is dereferenced unchecked, so krz must be one of the keys loaded by Lade.
    const PlanZeile& F(const std::string& krz) { return *c->p.Fach(krz); }
    std::unique_ptr<Checker> c;
};

TEST_F(Abfragen, GleicheFaecherZaehlenZusammenAusserInWB) {
    Lade("GY");
    const auto& p = c->p;
    EXPECT_TRUE(F("GE").Multi);
    EXPECT_TRUE(F("GEE").Multi);
    EXPECT_FALSE(F("SW").Multi);
    // GE has no course after Q1.1 and GEE none before it, so both answers depend on the rows being
    // counted together.
    EXPECT_TRUE(p.IstBelegt(F("GE"), EF1, Q22));
    EXPECT_TRUE(p.IstBelegt(F("GEE"), EF1, Q22));
    // Q1.1 is oral in GE, but the written course of GEE in the same half-year makes up for it.
    EXPECT_TRUE(p.IstSchriftlich(F("GE"), EF1, Q22));
    // Here GEE does not fill the gap: IstDurchgehend stays false where IstBelegt was true for the
    // same row and range.
    EXPECT_FALSE(p.IstDurchgehend(F("GE"), EF1, Q22));
    // The Einzeln variant looks at the row's own cells, so the oral Q1.1 of GE decides.
    EXPECT_FALSE(p.IstSchriftlichEinzeln(F("GE"), EF1, Q11));
    EXPECT_TRUE(p.IstMuendlich(F("GE"), Q11, Q11));
    EXPECT_FALSE(p.IstMuendlich(F("GE"), EF2, Q11));
    // From here on c->p is used directly, since p still refers to the GY checker that this call
    // destroys.
    Lade("WB");
    EXPECT_FALSE(F("GE").Multi);
    EXPECT_FALSE(c->p.IstBelegt(F("GE"), EF1, Q22));
    EXPECT_TRUE(c->p.IstSchriftlich(F("GEE"), Q11, Q22));
}

TEST_F(Abfragen, EinzelneZellen) {
    Lade("GY");
    const auto& p = c->p;
    const auto& sw = F("SW");
    EXPECT_TRUE(p.IstBelegt(sw, EF1, Q12));
    // The extra argument names a course type that does not count: without its ZK cells SW has
    // nothing in Q1.1 and Q1.2. The same exclusion lowers the count below from 4 to 2.
    EXPECT_FALSE(p.IstBelegt(sw, EF1, Q12, Kursart::ZK));
    EXPECT_TRUE(p.IstBelegt(sw, EF1, EF2, Kursart::ZK));
    EXPECT_EQ(p.AnzahlBelegt(sw, EF1, Q22), 4);
    EXPECT_EQ(p.AnzahlBelegt(sw, EF1, Q22, Kursart::ZK), 2);
    EXPECT_EQ(p.ErsterZK(sw), Q11);
    EXPECT_EQ(p.ErsterZK(F("GE")), std::nullopt);
    EXPECT_TRUE(p.IstZK(sw, Q11, Q12));
    // The whole range has to be ZK, and EF.2 is a written basic course.
    EXPECT_FALSE(p.IstZK(sw, EF2, Q11));
    // ZK passes as a basic course here, but not as a written one, which is why IstGKS fails once
    // Q1.1 is included.
    EXPECT_TRUE(p.IstGK(sw, EF1, Q12));
    EXPECT_TRUE(p.IstGKS(sw, EF1, EF2));
    EXPECT_FALSE(p.IstGKS(sw, EF1, Q11));
    EXPECT_FALSE(p.IstLK(sw, EF1, EF1));
    EXPECT_TRUE(p.HatFolgehalbjahre(F("GEE"), Q11, Q22));
    // E has courses in EF.1, EF.2 and Q2.1. Starting at EF.2 no two taken half-years are adjacent;
    // starting at EF.1 the pair EF.1 and EF.2 is.
    EXPECT_FALSE(p.HatFolgehalbjahre(F("E"), EF2, Q22));
    EXPECT_TRUE(p.HatFolgehalbjahre(F("E"), EF1, Q22));
    EXPECT_TRUE(p.IstBelegt(sw, Q12, Q11));  // an empty range holds
}

TEST_F(Abfragen, UnterrichtsspracheUndAbiturfach) {
    Lade("GY");
    // A language without its own entry is taught in itself, an explicit X on FX takes precedence
    // over F, and other subjects fall back to D.
    EXPECT_EQ(c->p.Unterrichtssprache(F("E")), "E");
    EXPECT_EQ(c->p.Unterrichtssprache(F("FX")), "X");
    EXPECT_EQ(c->p.Unterrichtssprache(F("GEE")), "E");
    EXPECT_EQ(c->p.Unterrichtssprache(F("GE")), "D");
    EXPECT_FALSE(c->p.HatAbiturfach(F("GE"), {1, 2, 3, 4}));
    // A row without an Abitur number holds 0, so asking for 0 finds rows that are no Abitur
    // subject.
    EXPECT_TRUE(c->p.HatAbiturfach(F("GE"), {0}));
}

// KR covers EF and ER covers Q1 and Q2, so the group is taken in each half-year although no single
// row spans the range. That is the difference between JedesHalbjahrBelegt and EinerBelegt.
TEST(Listenabfragen, QuantorenUeberListen) {
    Checker c("GY");
    c.p.FachHinzufuegen(Zeile("KR", "KR", "RE", "M M - - - -"));
    c.p.FachHinzufuegen(Zeile("ER", "ER", "RE", "- - M M ZK ZK"));
    c.p.FachHinzufuegen(Zeile("D", "D", "D", "S S S S S S"));
    c.p.Pruefen();
    const auto& L = c.p.Listen();
    const FachListe leer;
    EXPECT_TRUE(c.p.JedesHalbjahrBelegt(L.ListeReligion, EF1, Q22));
    EXPECT_FALSE(c.p.EinerBelegt(L.ListeReligion, EF1, Q22));
    // An empty list fails these checks and AlleSchriftlich below, although "all of none" would
    // logically hold. Callers therefore need no separate test for a missing subject.
    EXPECT_FALSE(c.p.JedesHalbjahrBelegt(leer, EF1, Q22));
    EXPECT_FALSE(c.p.EinerBelegt(leer, EF1, EF1));
    EXPECT_TRUE(c.p.EinerBelegt(L.ListeReligion, Q11, Q22));
    // With ZK excluded, ER is left with Q1.1 and Q1.2, so it no longer covers the range up to
    // Q2.2.
    EXPECT_FALSE(c.p.EinerBelegt(L.ListeReligion, Q11, Q22, Kursart::ZK));
    EXPECT_TRUE(c.p.EinerZK(L.ListeReligion, Q21, Q22));
    EXPECT_FALSE(c.p.EinerZK(L.ListeReligion, Q12, Q21));
    EXPECT_TRUE(c.p.AlleSchriftlich(L.ListeDeutsch, EF1, Q22));
    EXPECT_FALSE(c.p.AlleSchriftlich(leer, EF1, Q22));
    EXPECT_FALSE(c.p.EinerSchriftlich(L.ListeReligion, EF1, EF1));
    // German is written in EF.1, but KR is oral there, and one such member is enough to fail the
    // joined list.
    EXPECT_FALSE(c.p.AlleSchriftlich(Verbinde({L.ListeDeutsch, L.ListeReligion}), EF1, EF1));
}

// S0 starts in EF.2, so it separates ranges that need EF.1 from those that do not. EK begins with
// the same letter as English to show that non-languages are passed over.
TEST(Listenabfragen, SpracheBelegt) {
    Checker c("GY");
    c.p.FachHinzufuegen(Sprache("F", "F", "8", {}, "S S - - - -"));
    c.p.FachHinzufuegen(Sprache("S0", "S0", "", {}, "- S - - - -"));
    c.p.FachHinzufuegen(Zeile("EK", "EK", "GW", "S S - - - -"));
    c.p.Pruefen();
    using V = std::vector<std::string>;
    EXPECT_TRUE(c.p.SpracheBelegt(V{"F"}, EF1, EF2));
    EXPECT_FALSE(c.p.SpracheBelegt(V{"F", "X"}, EF1, EF2));  // a letter without a row ends it
    EXPECT_TRUE(c.p.SpracheBelegt(V{"s"}, EF2, EF2));        // first language row beginning with it
    EXPECT_FALSE(c.p.SpracheBelegt(V{"s"}, EF1, EF2));
    EXPECT_FALSE(c.p.SpracheBelegt(V{"e"}, EF1, EF2));  // EK is no language
    // F carries both half-years, so the gap of S0 in EF.1 does no harm even though S0 is named
    // first.
    EXPECT_TRUE(c.p.SpracheBelegt(V{"S", "F"}, EF1, EF2));
    EXPECT_FALSE(c.p.SpracheBelegt(V{}, EF1, EF2));
}

// PH and PH2 share the statistics key PH, so the row loaded second is dropped while the remaining
// order is kept.
TEST(Listenabfragen, OhneDoppelteStatistikBehaeltDasErste) {
    Checker c("GY");
    c.p.FachHinzufuegen(Zeile("PH", "PH", "NW", "S - - - - -"));
    c.p.FachHinzufuegen(Zeile("PH2", "PH", "NW", "S - - - - -"));
    c.p.FachHinzufuegen(Zeile("BI", "BI", "NW", "S - - - - -"));
    c.p.Pruefen();
    const auto r = c.p.OhneDoppelteStatistik(c.p.Listen().ListeNW);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]->FachInternKrz, "PH");
    EXPECT_EQ(r[1]->FachInternKrz, "BI");
}

// nurSprache compares languages without their digit; ohneHalbjahr reports a pair even if the rows
// share no half-year. meldungen is the expected number of pairs.
struct MehrfachFall {
    std::string name;
    std::vector<FachAngaben> zeilen;
    bool nurSprache, ohneHalbjahr;
    std::size_t meldungen;
};

void PrintTo(const MehrfachFall& fall, std::ostream* os) {
    *os << fall.name;
}

class Mehrfachbelegung : public ::testing::TestWithParam<MehrfachFall> {};

TEST_P(Mehrfachbelegung, MeldetJedesPaar) {
    const auto& fall = GetParam();
    Checker c("GY");
    // All rows are added before addresses are taken in the next loop, because adding to the plan
    // could move rows and leave the pointers dangling. Pruefen is not called, so the messages
    // counted stem from PruefeMehrfachbelegung alone.
    for (const auto& z : fall.zeilen) c.p.FachHinzufuegen(z);
    FachListe alle;
    for (const auto& z : c.p.Plan()) alle.push_back(&z);
    c.p.PruefeMehrfachbelegung(alle, fall.nurSprache, fall.ohneHalbjahr);
    EXPECT_EQ(c.p.Meldungen().size(), fall.meldungen);
    for (const auto& m : c.p.Meldungen()) EXPECT_EQ(m.Fehlercode, "MEHRFACH");
}

// F and F6 are the same language and count although one ends in EF.1 and the other starts in Q1.1.
// With nurSprache off, their full keys differ and nothing is reported, even in a shared half-year.
// For GE, a common EF.2 makes the difference between 0 and 1. Three equal rows give the pairs AB,
// AC and BC, hence 3 messages.
const MehrfachFall kMehrfachFaelle[] = {
    {"gleicheSpracheImmer",
     {Sprache("F", "F", "", {}, "S - - - - -"), Sprache("F6", "F6", "", {}, "- - S S S S")},
     true,
     true,
     1},
    {"gleicherSchluesselGetrennteHalbjahre",
     {Zeile("GE", "GE", "GW", "S S - - - -"), Zeile("GE2", "GE", "GW", "- - S - - -")},
     false,
     false,
     0},
    {"gleicherSchluesselGemeinsamesHalbjahr",
     {Zeile("GE", "GE", "GW", "S S - - - -"), Zeile("GE2", "GE", "GW", "- S S - - -")},
     false,
     false,
     1},
    {"dreiGleicheSindDreiPaare",
     {Zeile("A", "BI", "NW", "S - - - - -"), Zeile("B", "BI", "NW", "S - - - - -"),
      Zeile("C", "BI", "NW", "S - - - - -")},
     false,
     false,
     3},
    {"verschiedeneSchluessel",
     {Zeile("A", "BI", "NW", "S - - - - -"), Zeile("B", "CH", "NW", "S - - - - -")},
     false,
     true,
     0},
    {"ohneSprachvergleichZaehltDerGanzeSchluessel",
     {Sprache("F", "F", "", {}, "S - - - - -"), Sprache("F6", "F6", "", {}, "S - - - - -")},
     false,
     true,
     0},
};

INSTANTIATE_TEST_SUITE_P(Faelle, Mehrfachbelegung, ::testing::ValuesIn(kMehrfachFaelle),
                         [](const auto& fall) { return fall.param.name; });

}  // namespace
}  // namespace wevo::test

namespace wevo::test {
namespace {

// Unknown keys, groups and course types, an empty key, a begin year that is no number and an
// Abitur number outside 1 … 4 are taken as they are; every rule group still runs.
TEST(UnsinnigeEingaben, WerdenUnveraendertGeprueft) {
    // The empty form and "XY" join the known ones, and each is run for three end points, so the
    // rules are exercised for early and complete plans alike.
    for (const std::string schulform : {"GY", "GE", "BK", "WB", "", "XY"}) {
        for (Halbjahr bis : {EF1, EF2, Q22}) {
            Meldungskatalog katalog;
            katalog.LadeKatalog(schulform);
            Belegpruefer p(schulform, katalog);
            p.Zuruecksetzen("");
            auto a = Zeile("", "", "", "?? x - LK zk at");
            a.Abiturfach = 9;
            p.FachHinzufuegen(a);
            // "abc" is longer than one character, so it is not padded and is stored as given. The
            // Abitur number -2 leaves no digit in the chain, while the 9 of the other row does.
            auto s = Sprache("Q", "Q9", "abc", "Z", "S - S - - -");
            s.Abiturfach = -2;
            p.FachHinzufuegen(s);
            p.SetzeLetztesHalbjahr(bis);
            // School form and end point are printed on failure, since the loops would otherwise
            // hide which combination threw.
            EXPECT_NO_THROW(p.Pruefen()) << schulform << " " << Anzeigename(bis);
            ASSERT_EQ(p.Plan().size(), 2u);
            EXPECT_EQ(p.Plan()[0].KA[EF1], Kursart::Andere);
            EXPECT_EQ(p.Plan()[1].BeginnJahrgang, "abc");
            EXPECT_EQ(p.AbiturfachKette(), "9");
            EXPECT_EQ(p.Kurse(EF1), 2) << schulform;
        }
    }
}

}  // namespace
}  // namespace wevo::test
