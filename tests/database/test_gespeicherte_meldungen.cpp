// The stored messages of a student: written, read back by group and sort key, and replaced by
// those of a new check run in one transaction.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "database/GespeicherteMeldungen.h"
#include "sql/Connection.h"

using namespace wevo;

namespace {

// The table has neither a key nor a unique index, so the database itself would accept the same
// finding twice. Keeping one set per student is up to the replacing function.
constexpr const char* kMeldungstabelle =
    "CREATE TABLE ABP_SchuelerFehlermeldungen (Schueler_ID INTEGER, Fehlercode VARCHAR(20), "
    "Fehlertext TEXT, Fehlergruppe VARCHAR(2), Sortierung INTEGER);";

class GespeicherteMeldungen : public ::testing::Test {
  protected:
    void SetUp() override { db.execute(kMeldungstabelle); }
    sql::Connection db = sql::Connection::inMemory();
};

}  // namespace

TEST_F(GespeicherteMeldungen, TextsOfOneGroupComeBackOrderedBySortKey) {
    // The rows are deliberately out of order. The one with code F goes to student 8 in the same
    // group and with the smallest sort key, so a read that forgot the student would return it
    // first.
    const Pruefmeldungen gespeichert = {
        {"C", "dritter", "B", 900}, {"A", "erster", "B", 100},
        {"H", "Hinweis", "I", 50},  {"K", "Klausur 'mit' \"Zitat\"", "S", 10},
        {"B", "zweiter", "B", 500}, {"F", "anderer Schüler", "B", 1},
    };
    for (const auto& r : gespeichert) SpeichereMeldung(db, r.Fehlercode == "F" ? 8 : 7, r);

    struct Case {
        const char* gruppe;
        std::vector<std::string> texte;
    } cases[] = {
        {"B", {"erster", "zweiter", "dritter"}},
        {"S", {"Klausur 'mit' \"Zitat\""}},
        {"I", {"Hinweis"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gruppe);
        EXPECT_EQ(LeseMeldungstexte(db, 7, c.gruppe), c.texte);
    }

    const auto alle = LeseMeldungen(db, 7);
    ASSERT_EQ(alle.size(), 5u);
    EXPECT_EQ(alle[0], (Pruefmeldung{"A", "erster", "B", 100}));
    EXPECT_EQ(alle[3], (Pruefmeldung{"H", "Hinweis", "I", 50}));
    EXPECT_EQ(alle[4], (Pruefmeldung{"K", "Klausur 'mit' \"Zitat\"", "S", 10}));
}

TEST_F(GespeicherteMeldungen, DeletingTouchesOnlyTheOneStudent) {
    SpeichereMeldung(db, 7, {"A", "a", "B", 1});
    SpeichereMeldung(db, 8, {"B", "b", "B", 1});
    LoescheMeldungen(db, 7);
    EXPECT_TRUE(LeseMeldungen(db, 7).empty());
    EXPECT_EQ(LeseMeldungstexte(db, 8, "B"), std::vector<std::string>{"b"});
}

TEST_F(GespeicherteMeldungen, ReplacingTouchesOnlyTheOneStudentAndKeepsTheReportOrder) {
    SpeichereMeldung(db, 1, {"ALT", "alter Text", "B", 1});
    SpeichereMeldung(db, 2, {"FREMD", "anderer Schüler", "B", 1});
    const Pruefmeldungen neu = {{"SP_1", "Sport", "B", 20}, {"D_1", "Deutsch", "B", 10}};
    ErsetzeMeldungen(db, 1, neu);
    std::vector<std::string> codes;
    // There is no ORDER BY on purpose: SQLite scans this table in rowid order, so the codes appear
    // as they were inserted. SP_1 stays ahead of D_1 although its sort key is larger.
    auto q = db.query("select Fehlercode from ABP_SchuelerFehlermeldungen where Schueler_ID=1");
    while (q.next()) codes.push_back(q.textOr("Fehlercode"));
    EXPECT_EQ(codes, (std::vector<std::string>{"SP_1", "D_1"}));
    EXPECT_EQ(LeseMeldungstexte(db, 2, "B"), std::vector<std::string>{"anderer Schüler"});

    // An empty list is a valid result of a check and clears the student's rows.
    ErsetzeMeldungen(db, 1, {});
    EXPECT_TRUE(LeseMeldungen(db, 1).empty());
}

TEST_F(GespeicherteMeldungen, FailedReplacementLeavesTheOldRows) {
    ErsetzeMeldungen(db, 1, {{"D_1", "Deutsch", "B", 10}, {"SP_1", "Sport", "B", 20}});
    const auto vorher = LeseMeldungen(db, 1);
    // The trigger lets M_1 through and stops at SP_1, so the failure comes in the middle of the
    // replacement. Only a rollback of the whole unit can bring back the old rows.
    db.execute(
        "create trigger kein_sport before insert on ABP_SchuelerFehlermeldungen "
        "when new.Fehlercode = 'SP_1' begin select raise(abort, 'gesperrt'); end");
    EXPECT_THROW(
        ErsetzeMeldungen(db, 1, {{"M_1", "Mathematik", "B", 5}, {"SP_1", "Sport", "B", 20}}),
        sql::Error);
    EXPECT_EQ(LeseMeldungen(db, 1), vorher);
    // The exception must not leave the transaction open, or the next unit of work on this
    // connection could not begin.
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(GespeicherteMeldungen, TheSameFindingsAgainWriteNothingAndAnyDifferenceIsWritten) {
    const Pruefmeldungen befund = {{"SP_1", "Sport", "B", 20}, {"D_1", "Deutsch", "B", 10}};
    // total_changes() counts the rows inserted, updated or deleted since the connection was
    // opened, and reading does not move it. An equal count before and after proves that nothing
    // was written, which comparing the contents could not show.
    auto aenderungen = [&] { return std::get<std::int64_t>(db.scalar("select total_changes()")); };
    struct Case {
        const char* name;
        Pruefmeldungen gespeichert;
        bool geschrieben;
    } cases[] = {
        {"gleich", befund, false},
        {"andere Reihenfolge", {befund[1], befund[0]}, true},
        {"eine weniger", {befund[0]}, true},
        {"anderer Text", {befund[0], {"D_1", "Deutsch!", "B", 10}}, true},
    };
    // The comparison goes by the stored order, not by the sorted view: D_1 before SP_1 reads back
    // the same through LeseMeldungen, yet it counts as a difference and is written again. In each
    // case the final read gives D_1 (10) before SP_1 (20).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ErsetzeMeldungen(db, 1, c.gespeichert);
        const auto vorher = aenderungen();
        ErsetzeMeldungen(db, 1, befund);
        EXPECT_EQ(aenderungen() != vorher, c.geschrieben);
        EXPECT_EQ(LeseMeldungen(db, 1), (Pruefmeldungen{befund[1], befund[0]}));
    }

    // A row with an empty field is not what a check run writes: it is replaced.
    db.execute("update ABP_SchuelerFehlermeldungen set Fehlercode = null where Fehlercode = 'D_1'");
    ErsetzeMeldungen(db, 1, befund);
    EXPECT_EQ(LeseMeldungen(db, 1), (Pruefmeldungen{befund[1], befund[0]}));
}
