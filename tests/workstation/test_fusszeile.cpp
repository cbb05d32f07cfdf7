/*
 * Checks the colours and texts that BerechneFusszeile derives from course and hour counts, the
 * school form and the regulation, and how they reach the database. The tests fill a KursZahlen by
 * hand, with values on or next to the limits, so that a shifted limit changes an expected colour.
 * In its arrays, indexes 0 and 1 are the two half-years of the E-phase and 2 to 5 those of the
 * Q-phase. The last test takes the result on through KurszahltexteVon and SpeichereKurszahlen into
 * a table in memory and reads it back.
 */
#include <gtest/gtest.h>

#include "workstation/Fusszeile.h"

using namespace wevo;

namespace {

// Sets the first half-year only; the tests that use it look at index 0 alone.
KursZahlen ef1(int kurse, double stunden) {
    KursZahlen z;
    z.kurse[0] = kurse;
    z.stunden[0] = stunden;
    return z;
}

}  // namespace

TEST(Fusszeilenfarben, EPhaseLimitsDependOnTheRegulation) {
    // Under the G8 regulation 9 courses are red, 10 yellow and 11 light green, and 32 hours are
    // yellow where G9 already gives light green. The 31.9 shows that hours are not rounded up to
    // the limit of 32 before they are compared.
    struct Case {
        const char* ordnung;
        int kurse;
        double stunden;
        Farbe kursFarbe, stundenFarbe;
    } cases[] = {
        {"APO-GOSt(B)10/G8", 10, 32, Farbe::Gelb, Farbe::Gelb},
        {"APO-GOSt(B)10/G8", 10, 33, Farbe::Gelb, Farbe::Hellgruen},
        {"APO-GOSt(B)10/G8", 11, 37, Farbe::Hellgruen, Farbe::Gruen},
        {"APO-GOSt(B)10/G8", 9, 31.9, Farbe::Rot, Farbe::Rot},
        {"APO-GOSt(C)10/G9", 10, 32, Farbe::Hellgruen, Farbe::Hellgruen},
        {"APO-GOSt(C)10/G9", 10, 35, Farbe::Hellgruen, Farbe::Dunkelgruen},
        {"APO-GOSt(C)10", 9, 29, Farbe::Rot, Farbe::Rot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ordnung) + " " + std::to_string(c.stunden));
        const auto f = BerechneFusszeile(ef1(c.kurse, c.stunden), "GY", c.ordnung);
        EXPECT_EQ(f.kurse[0].farbe, c.kursFarbe);
        EXPECT_EQ(f.stunden[0].farbe, c.stundenFarbe);
    }
}

TEST(Fusszeilenfarben, QPhaseAndTotals) {
    KursZahlen z;
    // Index 2 with 9 courses and index 3 with 8 lie on both sides of the G8 limit between yellow
    // and red. The hours 32, 33 and 37 step through yellow, light green and green.
    z.kurse = {10, 10, 9, 8, 12, 12};
    z.stunden = {34, 34, 31, 32, 33, 37};
    z.anrechenbareKurse = 38;
    z.jahresstundensumme = 100.5;
    auto g8 = BerechneFusszeile(z, "GY", "APO-GOSt(B)10/G8");
    EXPECT_EQ(g8.kurse[2].farbe, Farbe::Gelb);
    EXPECT_EQ(g8.kurse[3].farbe, Farbe::Rot);
    EXPECT_EQ(g8.stunden[2].farbe, Farbe::Gelb);
    EXPECT_EQ(g8.stunden[3].farbe, Farbe::Gelb);
    EXPECT_EQ(g8.stunden[4].farbe, Farbe::Hellgruen);
    EXPECT_EQ(g8.stunden[5].farbe, Farbe::Gruen);
    EXPECT_EQ(g8.anrechenbareKurse.farbe, Farbe::Hellgruen);
    EXPECT_EQ(g8.jahresstunden.farbe, Farbe::Gelb);  // 100,5 counts as 100
    EXPECT_EQ(g8.jahresstunden.text, "100,5");
    // The same counts under another regulation: 8 courses turn from red to light green, and the
    // annual sum gets a plain surface colour instead of yellow.
    auto g9 = BerechneFusszeile(z, "GE", "APO-GOSt(C)10");
    EXPECT_EQ(g9.kurse[3].farbe, Farbe::Hellgruen);
    EXPECT_EQ(g9.stunden[5].farbe, Farbe::Dunkelgruen);
    EXPECT_EQ(g9.anrechenbareKurse.farbe, Farbe::Dunkelgruen);
    EXPECT_EQ(g9.jahresstunden.farbe, Farbe::Knopfflaeche);
    EXPECT_EQ(g9.durchschnittE.farbe, Farbe::Fensterflaeche);
}

TEST(Fusszeilenfarben, WeiterbildungskollegUsesItsOwnMinimums) {
    KursZahlen z;
    z.kurse = {5, 4, 3, 3, 3, 3};
    z.stunden = {20, 19, 20, 21, 22, 23};
    // 16 is enough under the AG regulation but red under KL, so one set of counts tells the two
    // minimums apart.
    z.anrechenbareKurse = 16;
    const auto ag = BerechneFusszeile(z, "WB", "APO-WBK10-AG");
    EXPECT_EQ(ag.stunden[2].farbe, Farbe::Gelb);
    // Three courses get no rating colour here, while the E-phase courses at indexes 0 and 1 are
    // rated.
    EXPECT_EQ(ag.kurse[2].farbe, Farbe::Knopfflaeche);
    EXPECT_EQ(ag.kurse[0].farbe, Farbe::Hellgruen);
    EXPECT_EQ(ag.kurse[1].farbe, Farbe::Rot);
    EXPECT_EQ(ag.stunden[1].farbe, Farbe::Rot);
    EXPECT_EQ(ag.anrechenbareKurse.farbe, Farbe::Hellgruen);
    EXPECT_EQ(ag.durchschnittE.farbe, Farbe::Rot);  // 19,5 is below 20
    const auto kl = BerechneFusszeile(z, "WB", "APO-WBK10-KL");
    EXPECT_EQ(kl.anrechenbareKurse.farbe, Farbe::Rot);
    const auto fremd = BerechneFusszeile(z, "WB", "APO-WBK10-XY");
    EXPECT_EQ(fremd.stunden[0].farbe, Farbe::Hellgruen);  // no minimum at all
}

TEST(Fusszeilenformate, AveragesShowOnlyTheDecimalsThatMatter) {
    // With q set, quarters keep their decimals (33.75 gives "33,75"); without it just halves do,
    // so 33.75 becomes "33". A value between these steps, such as 33.33, loses its decimals
    // altogether.
    struct Case {
        double wert;
        bool q;
        const char* text;
    } cases[] = {
        {33.5, true, "33,5"},  {33.75, true, "33,75"}, {34, true, "34"},     {33.25, true, "33,25"},
        {33.5, false, "33,5"}, {33, false, "33"},      {33.75, false, "33"}, {33.33, true, "33"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wert);
        EXPECT_EQ(FormatDurchschnitt(c.wert, c.q), c.text);
    }
    KursZahlen z;
    // E-phase: (33 + 34) / 2 = 33.5. Q-phase: (33 + 33 + 34 + 34) / 4 = 33.5.
    z.stunden = {33, 34, 33, 33, 34, 34};
    const auto f = BerechneFusszeile(z, "GY", "APO-GOSt(B)10/G8");
    EXPECT_EQ(f.durchschnittE.text, "E-Phase: 33,5");
    EXPECT_EQ(f.durchschnittQ.text, "Q-Phase: 33,5");
}

TEST(Fusszeilenformate, HoursAndAnnualSum) {
    EXPECT_EQ(FormatHalbjahresstunden(0), "0");
    EXPECT_EQ(FormatHalbjahresstunden(34), "34");
    EXPECT_EQ(FormatJahresstunden(102), "102");
    EXPECT_EQ(FormatJahresstunden(51.5), "51,5");
    EXPECT_EQ(FormatJahresstunden(18), "18");
    EXPECT_EQ(FormatJahresstunden(4.5), "4,5");
}

TEST(FusszeileSpeichern, WritesTheTwelveCountsTotalsAndPhase) {
    auto db = sql::Connection::inMemory();
    // The two totals are text columns, because the annual sum is stored as displayed, with a
    // decimal comma.
    db.execute(
        "create table ABP_Schueler (ID integer, AnzK_E1 integer, AnzK_E2 integer, AnzK_Q1 integer,"
        " AnzK_Q2 integer, AnzK_Q3 integer, AnzK_Q4 integer, AnzS_E1 integer, AnzS_E2 integer,"
        " AnzS_Q1 integer, AnzS_Q2 integer, AnzS_Q3 integer, AnzS_Q4 integer,"
        " AnzK_Summe varchar(5), AnzS_Summe varchar(5), PruefPhase varchar(1))");
    db.execute("insert into ABP_Schueler (ID) values (4)");
    KursZahlen z;
    z.kurse = {12, 11, 10, 10, 9, 9};
    z.stunden = {36, 34, 33, 33, 32, 31};
    z.jahresstundensumme = 99.5;
    z.anrechenbareKurse = 38;
    SpeichereKurszahlen(db, 4,
                        KurszahltexteVon(BerechneFusszeile(z, "GY", "APO-GOSt(B)10/G8"), "G"));
    auto q = db.query("select * from ABP_Schueler where ID=4");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer("AnzK_E1"), 12);
    EXPECT_EQ(q.integer("AnzS_Q4"), 31);
    EXPECT_EQ(q.integer("AnzK_Q3"), 9);
    EXPECT_EQ(q.textOr("AnzS_Summe"), "99,5");
    EXPECT_EQ(q.textOr("AnzK_Summe"), "38");
    EXPECT_EQ(q.textOr("PruefPhase"), "G");

    // The same counts again leave the row as it is; one changed count is written.
    auto aenderungen = [&] { return std::get<std::int64_t>(db.scalar("select total_changes()")); };
    const auto vorher = aenderungen();
    SpeichereKurszahlen(db, 4,
                        KurszahltexteVon(BerechneFusszeile(z, "GY", "APO-GOSt(B)10/G8"), "G"));
    EXPECT_EQ(aenderungen(), vorher);
    // Index 5 is the last half-year, column AnzK_Q4. Going from 9 to 8 must write the student's
    // row exactly once.
    z.kurse[5] = 8;
    SpeichereKurszahlen(db, 4,
                        KurszahltexteVon(BerechneFusszeile(z, "GY", "APO-GOSt(B)10/G8"), "G"));
    EXPECT_EQ(aenderungen(), vorher + 1);
    EXPECT_EQ(std::get<std::int64_t>(db.scalar("select AnzK_Q4 from ABP_Schueler where ID=4")), 8);
}
