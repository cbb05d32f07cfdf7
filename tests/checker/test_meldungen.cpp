// How the checker reports: catalogue or fallback text, the messages of the last run in memory;
// and the school's offer it receives.

#include <gtest/gtest.h>

#include "PlanFixture.h"

namespace wevo::test {
using enum Halbjahr;
namespace {

// The parts of an entry are split at "|": code first, then the group, with the text fourth and the
// sort number last, so D_1 comes back as group S and number 77.
Meldungskatalog Testkatalog() {
    Meldungskatalog k;
    k.NeueMeldung("D_1|S|E|Katalogtext Deutsch|77");
    k.NeueMeldung("NICHTSCHR|I|E|Katalogtext ohne Fach|5");
    return k;
}

struct BerichtsFall {
    std::string name;
    std::string schulform;
    bool mitText;
    std::string code;
    Pruefmeldung erwartet;
};

// GoogleTest finds this through the parameter's namespace and shows the name instead of a byte
// dump when a case fails.
void PrintTo(const BerichtsFall& fall, std::ostream* os) {
    *os << fall.name;
}

class Berichten : public ::testing::TestWithParam<BerichtsFall> {};

// The size is asserted first because reading element 0 of an empty list would be undefined.
TEST_P(Berichten, TextGruppeUndSortierung) {
    const auto& fall = GetParam();
    const auto katalog = Testkatalog();
    Belegpruefer p(fall.schulform, katalog);
    if (fall.mitText) {
        p.MeldungMitTextEintragen(fall.code, "eigener Text");
    } else {
        p.MeldungEintragen(fall.code, "Ersatztext");
    }
    ASSERT_EQ(p.Meldungen().size(), 1u);
    EXPECT_EQ(p.Meldungen()[0], fall.erwartet);
}

const BerichtsFall kBerichtsFaelle[] = {
    {"GYAusKatalog", "GY", false, "D_1", {"D_1", "Katalogtext Deutsch", "S", 77}},
    {"GEAusKatalog", "GE", false, "D_1", {"D_1", "Katalogtext Deutsch", "S", 77}},
    {"WBAusKatalog", "WB", false, "D_1", {"D_1", "Katalogtext Deutsch", "S", 77}},
    {"SGIstGY", "SG", false, "D_1", {"D_1", "Katalogtext Deutsch", "S", 77}},
    {"BKErsatztext", "BK", false, "D_1", {"D_1", "Ersatztext", "B", 0}},
    {"LeereSchulformErsatztext", "", false, "D_1", {"D_1", "Ersatztext", "B", 0}},
    {"FehlenderCode", "GY", false, "X_9", {"X_9", "Fehlertext zu \"X_9\" nicht gefunden", "B", 0}},
    {"CodeGrossKleinGenau",
     "GY",
     false,
     "d_1",
     {"d_1", "Fehlertext zu \"d_1\" nicht gefunden", "B", 0}},
    {"MitTextGruppeAusKatalog", "GY", true, "NICHTSCHR", {"NICHTSCHR", "eigener Text", "I", 5}},
    {"MitTextFehlenderCode", "GY", true, "X_9", {"X_9", "eigener Text", "B", 0}},
    {"MitTextBK", "BK", true, "NICHTSCHR", {"NICHTSCHR", "eigener Text", "B", 0}},
};

INSTANTIATE_TEST_SUITE_P(Faelle, Berichten, ::testing::ValuesIn(kBerichtsFaelle),
                         [](const auto& fall) { return fall.param.name; });

// ------------------------------------------------------------------------------ storing

const std::vector<Belegung> kOhneDeutschUndSport = {
    {"E", "S - - - - -", "5"}, {"F", "S - - - - -", "6"}, {"KU", "M - - - - -"},
    {"GE", "S - - - - -"},     {"SW", "M - - - - -"},     {"KR", "M - - - - -"},
    {"M", "S - - - - -"},      {"BI", "S - - - - -"},     {"PH", "S - - - - -"},
    {"CH", "M - - - - -"},     {"EK", "M - - - - -"},
};

// Both language lists name E and F, matching the rows that begin in years 5 and 6.
Schuelerangaben Schueler(long long id) {
    Schuelerangaben s;
    s.SchuelerID = id;
    s.FrueheSprachen = {"E", "F"};
    s.SekISprachen = {"E", "F"};
    return s;
}

// The same checker runs twice, so leftovers of D_1 and SP_1 would show in the second result.
TEST(Melden, EinNeuerLaufErsetztDieMeldungenDesLetzten) {
    PlanFixture f;
    f.Pruefe(kOhneDeutschUndSport, EF1, Schueler(1));
    EXPECT_EQ(f.Codes(), (std::multiset<std::string>{"D_1", "SP_1"}));
    EXPECT_EQ(f.pruefer->Meldungen()[0].Fehlertext,
              "Deutsch muss in EF.1 schriftlich belegt werden");

    // Adding D and SP cures both messages; the empty patterns drop EK and CH, which keeps the plan
    // at eleven rows.
    f.Pruefe(Geaendert(kOhneDeutschUndSport,
                       {{"D", "S - - - - -"}, {"SP", "M - - - - -"}, {"EK", ""}, {"CH", ""}}),
             EF1, Schueler(1));
    EXPECT_TRUE(f.pruefer->Meldungen().empty());
}

// The plan is the one that gives just D_1 and SP_1 with an offer, so FS_2 and FS_NW_3 come from
// the missing offer alone.
TEST(Angebot, OhneAngebotLaufenAlleRegeln) {
    PlanFixture f("GY", SchuleGY(), false);
    f.Pruefe(kOhneDeutschUndSport, EF1, Schueler(1));
    // Without an offer no language or science counts as offered to the end of the course.
    EXPECT_EQ(f.Codes(), (std::multiset<std::string>{"D_1", "SP_1", "FS_2", "FS_NW_3"}));
    EXPECT_TRUE(f.pruefer->SprachenDurchgehend().empty());
    EXPECT_TRUE(f.pruefer->FaecherDurchgehend().empty());
}

TEST(Angebot, ListenAusDemFaecherverzeichnis) {
    PlanFixture f;
    const auto& p = *f.pruefer;
    const auto hat = [](const std::vector<std::string>& l, const std::string& k) {
        return std::find(l.begin(), l.end(), k) != l.end();
    };
    EXPECT_TRUE(hat(p.SprachenDurchgehend(), "E"));
    EXPECT_FALSE(hat(p.SprachenDurchgehend(), "R"));
    EXPECT_TRUE(hat(p.SprachenEPhase(), "R"));
    EXPECT_FALSE(hat(p.SprachenEPhase(), "I"));
    EXPECT_TRUE(hat(p.SprachenBisQ1(), "E"));
    EXPECT_FALSE(hat(p.SprachenBisQ1(), "R"));
    EXPECT_FALSE(hat(p.SprachenEPhase(), "D"));  // not a language
    EXPECT_TRUE(hat(p.FaecherDurchgehend(), "D"));
    EXPECT_FALSE(hat(p.FaecherDurchgehend(), "TC"));
    ASSERT_EQ(p.Projektkurse().size(), 2u);
    EXPECT_EQ(p.Projektkurse()[1].FachKrz, "PW");
    EXPECT_EQ(p.Projektkurse()[1].Angeboten.werte,
              (std::array<bool, 6>{false, false, true, true, true, false}));

    // The row has a course in Q2.2 but the offer "NNJJJN" ends with Q2.1, so the answer follows
    // the offer and not the plan.
    f.Pruefe({{"PW", "- - M M M M"}}, Q22);
    const auto& pw = *p.Fach("PW");
    EXPECT_TRUE(p.IstProjektkursAngeboten(pw, Q21));
    EXPECT_FALSE(p.IstProjektkursAngeboten(pw, Q22));
}

// E loses Q2.2 in the second offer; had the new lists been appended to the old ones, E would still
// be found.
TEST(Angebot, EinNeuesAngebotErsetztDasAlte) {
    PlanFixture f;
    auto faecher = SchuleGY();
    for (auto& fach : faecher) {
        if (fach.krz == "E") fach.angebot = "JJJJJN";
    }
    f.pruefer->SetzeAngebot(Angebot(faecher));
    const auto& l = f.pruefer->SprachenDurchgehend();
    EXPECT_EQ(std::find(l.begin(), l.end(), "E"), l.end());
}

}  // namespace
}  // namespace wevo::test
