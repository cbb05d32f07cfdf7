// What the checks read besides the plan rows: the school's offer for the checker and the
// delivered language sequences of a whole year group.
#include <gtest/gtest.h>

#include "database/Pruefdaten.h"

using namespace wevo;

namespace {

sql::Connection Schule() {
    auto db = sql::Connection::inMemory();
    db.execute(
        "CREATE TABLE ABP_Faecher (ID INTEGER, FachKrz VARCHAR(20), StatistikKrz VARCHAR(2), "
        "IstSprache VARCHAR(1), E1 VARCHAR(1), E2 VARCHAR(1), Q1 VARCHAR(1), Q2 VARCHAR(1), "
        "Q3 VARCHAR(1), Q4 VARCHAR(1));"
        "INSERT INTO ABP_Faecher VALUES (3, 'PW', 'PX', 'N', 'N', 'N', 'J', 'J', 'J', 'N'), "
        "(1, 'E', 'E', 'J', 'J', 'J', 'J', 'J', 'J', 'J'), "
        "(2, 'R', 'R', '+', 'J', 'J', NULL, 'j', 'J', 'J');"
        "CREATE TABLE ABP_SchuelerSprachenfolge (Schueler_ID INTEGER, FachKrz VARCHAR(20), "
        "StatistikKrz VARCHAR(2), Reihenfolge VARCHAR(20), JahrgangVon INTEGER, AbschnittVon "
        "INTEGER);"
        "INSERT INTO ABP_SchuelerSprachenfolge VALUES (7, 'F', 'F6', '2', 6, 1), "
        "(5, 'L', 'L', 'N', NULL, 1), (7, 'E', 'E5', '1', 5, 1), (NULL, 'X', 'X', '1', 5, 1)");
    return db;
}

}  // namespace

TEST(Pruefdaten, TheOfferKeepsTableOrderAndReadsOnlyJAsYes) {
    auto db = Schule();
    const auto angebot = LiesFachangebot(db);
    ASSERT_EQ(angebot.size(), 3u);
    EXPECT_EQ(angebot[0].FachKrz, "PW");
    EXPECT_EQ(angebot[0].StatistikKrz, "PX");
    EXPECT_FALSE(angebot[0].IstSprache);
    EXPECT_EQ(angebot[0].Angeboten.werte,
              (std::array<bool, 6>{false, false, true, true, true, false}));
    EXPECT_TRUE(angebot[1].IstSprache);
    // "+" is no language flag of the offer, NULL and "j" offer nothing
    EXPECT_FALSE(angebot[2].IstSprache);
    EXPECT_EQ(angebot[2].Angeboten.werte,
              (std::array<bool, 6>{true, true, false, false, true, true}));
}

TEST(Pruefdaten, LanguageSequencesOfTheYearGroupByStudentInGradeOrder) {
    auto db = Schule();
    const auto alle = LiesAlleSprachenfolgen(db);
    ASSERT_EQ(alle.size(), 2u);  // a row without student belongs to none
    ASSERT_EQ(alle.at(7).size(), 2u);
    EXPECT_EQ(alle.at(7)[0].FachKrz, "E");
    EXPECT_EQ(alle.at(7)[1].StatistikKrz, "F6");
    EXPECT_EQ(alle.at(5)[0].JahrgangVon, std::nullopt);
    // one student's rows as the window reads them are the same
    const auto einer = LiesSprachenfolge(db, 7);
    ASSERT_EQ(einer.size(), 2u);
    EXPECT_EQ(einer[0].FachKrz, "E");
    EXPECT_EQ(einer[1].Reihenfolge, "2");
}
