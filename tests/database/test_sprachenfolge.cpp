/*
 * Checks how a student's language sequence entries are matched to the school's language subjects
 * and carried into the plan rows, with in-memory databases. Subjects are registered through
 * SpracheHinzufuegen, StarteSchueler begins a student, and entries then come from the table
 * through LeseFolgen or directly through FolgeHinzufuegen. Uebertrage runs the match and writes
 * the result: a matched entry fills two columns of its plan row and its table row is deleted,
 * while an unmatched one stays for a later run. Registered subjects outlast a run, so a later run
 * needs only new ones added.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "database/Pruefdaten.h"
#include "supplementary/SprachenfolgenPruefer.h"

using namespace wevo;

namespace {

// The student's delivered rows read as the preparation of a student reads them.
int LeseFolgen(SprachenfolgenPruefer& p, sql::Connection& db, std::int64_t schueler) {
    return p.LeseFolgen(LiesSprachenfolge(db, schueler));
}

// Matches the entries and carries the matched ones into the plan, as the preparation of a
// student does; the number carried over.
int Uebertrage(SprachenfolgenPruefer& p, sql::Connection& db, std::int64_t schueler) {
    // Pruefen is told whether the student has plan rows at all; without them it returns no
    // entries, so nothing is written or deleted.
    const auto eintraege = p.Pruefen(AnzahlPlanzeilen(db, schueler) > 0);
    UebertrageSprachenfolge(db, schueler, eintraege);
    return static_cast<int>(eintraege.size());
}

// The two tables the carry-over works on, with the columns of the planning database.
sql::Connection Planungsdatenbank(bool mitStatistikKrz = true) {
    auto db = sql::Connection::inMemory();
    db.execute(
        "CREATE TABLE ABP_SchuelerFaecher (ID INTEGER, Schueler_ID INTEGER, Fach_ID INTEGER, "
        "FachKrz VARCHAR(20), FS_BeginnJg VARCHAR(2), Sprachenfolge VARCHAR(1))");
    db.execute(std::string("CREATE TABLE ABP_SchuelerSprachenfolge (Schueler_ID INTEGER, "
                           "FachKrz VARCHAR(20), ") +
               (mitStatistikKrz ? "StatistikKrz VARCHAR(2), " : "") +
               "Reihenfolge VARCHAR(20), JahrgangVon INTEGER, AbschnittVon INTEGER)");
    return db;
}

// Leaves FS_BeginnJg and Sprachenfolge NULL, so another value found there later was written by the
// carry-over.
void Planzeile(sql::Connection& db, int id, int schueler, const std::string& fach) {
    db.execute("insert into ABP_SchuelerFaecher (ID, Schueler_ID, FachKrz) values (:I, :S, :F)",
               {{"I", id}, {"S", schueler}, {"F", fach}});
}

// The sql::Value parameters let a test pass nullptr for a NULL column. The insert names
// StatistikKrz, so it needs the table built with that column.
void Folgezeile(sql::Connection& db, int schueler, const std::string& fach, sql::Value statKrz,
                sql::Value reihenfolge, sql::Value jahrgang, int abschnitt = 1) {
    db.execute(
        "insert into ABP_SchuelerSprachenfolge (Schueler_ID, FachKrz, StatistikKrz, "
        "Reihenfolge, JahrgangVon, AbschnittVon) values (:S, :F, :K, :R, :J, :A)",
        {{"S", schueler},
         {"F", fach},
         {"K", statKrz},
         {"R", reihenfolge},
         {"J", jahrgang},
         {"A", abschnitt}});
}

// FS_BeginnJg and Sprachenfolge of a plan row, "NULL" for NULL.
std::pair<std::string, std::string> Sprachspalten(sql::Connection& db, int id) {
    auto q = db.query("select FS_BeginnJg, Sprachenfolge from ABP_SchuelerFaecher where ID=:I",
                      {{"I", id}});
    EXPECT_TRUE(q.next());
    return {q.textOr("FS_BeginnJg", "NULL"), q.textOr("Sprachenfolge", "NULL")};
}

std::vector<std::string> VerbliebeneFolgen(sql::Connection& db, int schueler) {
    std::vector<std::string> faecher;
    auto q = db.query(
        "select FachKrz from ABP_SchuelerSprachenfolge where Schueler_ID=:S order by FachKrz",
        {{"S", schueler}});
    while (q.next()) faecher.push_back(q.textOr("FachKrz"));
    return faecher;
}

using Faecher = std::vector<std::pair<const char*, const char*>>;  // (FachKrz, StatistikKrz)

}  // namespace

// One sequence entry against the school's language subjects; the subjects are added in the
// given order, the search runs over them sorted.
TEST(Sprachenfolge, SearchModesInOrderOverTheSortedLanguageList) {
    // An empty ziel means that no subject may match. A mode is tried on the whole list before the
    // next one: for entry F in grade 6 with FRA/F6 and FRB/F, FRB wins by its equal key although
    // F6 would fit letter plus grade. For entry S in grade 8, the subject key S0 means a start in
    // grade 10 and so is a later begin. A bare key has start grade 0 and counts as an earlier
    // begin.
    struct Fall {
        const char* was;
        Faecher faecher;
        const char *fach, *statKrz;
        int jahrgang;
        const char* ziel;
    } faelle[] = {
        {"same subject key first", {{"FR6", "F6"}, {"EN", "E"}}, "EN", "F6", 6, "EN"},
        {"same statistics key", {{"FRA", "F6"}, {"FRB", "F"}}, "X", "F", 6, "FRB"},
        {"subject letter plus grade", {{"FR", "F"}, {"LA", "L"}}, "X", "F6", 6, "FR"},
        {"entry letter plus grade before a later begin",
         {{"SPA", "S8"}, {"SPB", "S6"}},
         "X",
         "S",
         6,
         "SPB"},
        {"later begin, first in sorted order", {{"SP5", "S5"}, {"SP0", "S0"}}, "X", "S", 8, "SP0"},
        {"earlier begin", {{"FR", "F5"}}, "X", "F6", 6, "FR"},
        {"earlier begin, first in sorted order",
         {{"FRB", "F6"}, {"FRA", "F5"}},
         "X",
         "F",
         8,
         "FRA"},
        {"sorting ignores case", {{"B", "S5"}, {"a", "S5"}}, "X", "S", 8, "a"},
        {"bare letter sorts before letter and grade", {{"A", "F6"}, {"Z", "F"}}, "X", "Fx", 8, "Z"},
        {"other letters never match", {{"EN", "E"}, {"LA", "L5"}}, "X", "F6", 6, ""},
        {"entry without statistics key", {{"LEER", ""}, {"FR", "F5"}}, "X", "", 6, ""},
        {"subject without statistics key", {{"LEER", ""}, {"FR", "F5"}}, "X", "F6", 6, "FR"},
        {"empty keys match only by subject key", {{"LEER", ""}}, "LEER", "", 0, "LEER"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        // A fresh database per case, because the query below finds the target by its position '2'
        // alone.
        auto db = Planungsdatenbank();
        SprachenfolgenPruefer p;
        p.LeereSprachen();
        int id = 0;
        for (const auto& [fach, statKrz] : f.faecher) {
            p.SpracheHinzufuegen(fach, statKrz);
            Planzeile(db, ++id, 1, fach);
        }
        p.StarteSchueler(1);
        // This entry exists only in the checker, not in the sequence table, so the case observes
        // the plan row and not the deletion.
        p.FolgeHinzufuegen(f.fach, f.statKrz, f.jahrgang, "2");
        const bool gefunden = *f.ziel != '\0';
        EXPECT_EQ(Uebertrage(p, db, 1), gefunden ? 1 : 0);
        ASSERT_EQ(p.Folgen().size(), 1u);
        EXPECT_EQ(p.Folgen()[0].ZielFachKrz, f.ziel);
        auto q = db.query("select FachKrz from ABP_SchuelerFaecher where Sprachenfolge='2'");
        EXPECT_EQ(q.next() ? q.textOr("FachKrz") : std::string(), f.ziel);
    }
}

// Sprachen keeps the order of insertion and drops only exact repeats: the second S5|S is gone,
// while S5|s stays as a different text. Faecher holds the same subjects sorted, so SN with key S0
// moves ahead of both S5 entries.
TEST(Sprachenfolge, LanguageListKeepsEachTextOnceAndBuildsSubjectsSorted) {
    SprachenfolgenPruefer p;
    auto db = Planungsdatenbank();
    Planzeile(db, 1, 1, "S");
    p.SpracheHinzufuegen("S", "S5");
    p.SpracheHinzufuegen("SN", "S0");
    p.SpracheHinzufuegen("S", "S5");
    p.SpracheHinzufuegen("s", "S5");
    EXPECT_EQ(p.Sprachen(), (std::vector<std::string>{"S5|S", "S0|SN", "S5|s"}));
    p.StarteSchueler(1);
    p.FolgeHinzufuegen("X", "S", 8, "3");
    Uebertrage(p, db, 1);
    ASSERT_EQ(p.Faecher().size(), 3u);
    EXPECT_EQ(p.Faecher()[0].FachKrz, "SN");
    // The digit 0 stands for grade 10, yet it sorts as text before 5.
    EXPECT_EQ(p.Faecher()[0].BeginnJahrgang, 10);
    EXPECT_EQ(p.Faecher()[0].Buchstabe, "S");
    EXPECT_EQ(p.Faecher()[1].BeginnJahrgang, 5);
    p.LeereSprachen();
    EXPECT_TRUE(p.Sprachen().empty());
}

// The start grade comes from the second character of a key of exactly two characters. F5 gives 5,
// F0 gives 10 and F1 gives 11; F4, FX and the three characters of F10 give 0, which means no known
// start.
TEST(Sprachenfolge, BeginGradeReadFromTwoCharacterKeysOnly) {
    struct Fall {
        const char* statKrz;
        int beginn;
    } faelle[] = {{"F5", 5}, {"F9", 9}, {"F0", 10}, {"F1", 11}, {"F4", 0},
                  {"FX", 0}, {"F", 0},  {"F10", 0}, {"", 0}};
    auto db = Planungsdatenbank();
    Planzeile(db, 1, 1, "X");
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.statKrz);
        SprachenfolgenPruefer p;
        p.SpracheHinzufuegen("K", f.statKrz);
        p.StarteSchueler(1);
        p.FolgeHinzufuegen("NICHTS", "Q", 1, "1");
        Uebertrage(p, db, 1);
        ASSERT_EQ(p.Faecher().size(), 1u);
        EXPECT_EQ(p.Faecher()[0].BeginnJahrgang, f.beginn);
    }
}

TEST(Sprachenfolge, CarriesAcceptedRowsIntoThePlanAndDeletesThem) {
    auto db = Planungsdatenbank();
    Planzeile(db, 1, 1, "FR");
    Planzeile(db, 2, 1, "LA");
    Planzeile(db, 3, 1, "EN");
    Planzeile(db, 4, 1, "SP");
    Planzeile(db, 5, 2, "FR");  // another student
    Folgezeile(db, 1, "F", "F6", "2", 6);
    Folgezeile(db, 1, "L", "L", "N", nullptr);  // certificate without grade: accepted
    Folgezeile(db, 1, "E", "E5", nullptr, 5);   // no position: "?"
    Folgezeile(db, 1, "S", "S", "", nullptr);   // neither grade nor N/P: ignored
    Folgezeile(db, 1, "R", "R7", "3", 7);       // no Russian at this school
    Folgezeile(db, 2, "F", "F6", "1", 6);

    SprachenfolgenPruefer p;
    for (auto [fach, sk] : Faecher{{"FR", "F"}, {"LA", "L"}, {"EN", "E"}, {"SP", "S"}})
        p.SpracheHinzufuegen(fach, sk);
    p.StarteSchueler(1);
    EXPECT_EQ(LeseFolgen(p, db, 1), 4);
    // Entries are read in order of grade: L with 0, E with 5, F with 6, R with 7.
    ASSERT_EQ(p.Folgen().size(), 4u);
    EXPECT_EQ(p.Folgen()[0].FachKrz, "L");  // NULL grade sorts first
    EXPECT_EQ(p.Folgen()[0].JahrgangVon, 0);
    EXPECT_EQ(p.Folgen()[1].Reihenfolge, "?");

    // F matches because subject key F plus grade 6 gives F6, E likewise through E5, and L by its
    // equal key; R7 finds no subject.
    EXPECT_EQ(Uebertrage(p, db, 1), 3);
    EXPECT_EQ(Sprachspalten(db, 1), std::make_pair(std::string("6"), std::string("2")));
    // Grade 0 is not written: the start column stays NULL while the position N is set.
    EXPECT_EQ(Sprachspalten(db, 2), std::make_pair(std::string("NULL"), std::string("N")));
    EXPECT_EQ(Sprachspalten(db, 3), std::make_pair(std::string("5"), std::string("?")));
    EXPECT_EQ(Sprachspalten(db, 4), std::make_pair(std::string("NULL"), std::string("NULL")));
    EXPECT_EQ(Sprachspalten(db, 5), std::make_pair(std::string("NULL"), std::string("NULL")));
    // R was read but not matched and S was not accepted; both rows must survive, since only
    // matched entries are deleted.
    EXPECT_EQ(VerbliebeneFolgen(db, 1), (std::vector<std::string>{"R", "S"}));
    EXPECT_EQ(VerbliebeneFolgen(db, 2), (std::vector<std::string>{"F"}));

    // the next run finds only the rows that did not match, and still none of them fits
    p.StarteSchueler(1);
    // Starting the student again and rereading replaces the earlier entries; otherwise the three
    // already carried would match once more and the count below would not be 0.
    EXPECT_EQ(LeseFolgen(p, db, 1), 1);
    EXPECT_EQ(Uebertrage(p, db, 1), 0);
    EXPECT_EQ(VerbliebeneFolgen(db, 1), (std::vector<std::string>{"R", "S"}));

    // once the school offers the language, the waiting row is carried over
    p.SpracheHinzufuegen("RU", "R");
    Planzeile(db, 6, 1, "RU");
    p.StarteSchueler(1);
    LeseFolgen(p, db, 1);
    EXPECT_EQ(Uebertrage(p, db, 1), 1);
    EXPECT_EQ(Sprachspalten(db, 6), std::make_pair(std::string("7"), std::string("3")));
}

// Both entries match FR, since F plus 6 gives F6 and F plus 8 gives F8. They are written in order
// of grade, so 8 and 3 overwrite 6 and 2, and both count as carried.
TEST(Sprachenfolge, LaterEntryForTheSameSubjectWins) {
    auto db = Planungsdatenbank();
    Planzeile(db, 1, 1, "FR");
    Folgezeile(db, 1, "F", "F6", "2", 6);
    Folgezeile(db, 1, "F8", "F8", "3", 8);
    SprachenfolgenPruefer p;
    p.SpracheHinzufuegen("FR", "F");
    p.StarteSchueler(1);
    LeseFolgen(p, db, 1);
    EXPECT_EQ(Uebertrage(p, db, 1), 2);
    EXPECT_EQ(Sprachspalten(db, 1), std::make_pair(std::string("8"), std::string("3")));
}

// The only plan row belongs to student 2. The entry F6 would fit FR, but the plan count of 0 for
// student 1 stops the match, so the target stays empty and the sequence row waits.
TEST(Sprachenfolge, StudentWithoutPlanRowsChangesNothing) {
    auto db = Planungsdatenbank();
    Planzeile(db, 1, 2, "FR");
    Folgezeile(db, 1, "F", "F6", "1", 6);
    SprachenfolgenPruefer p;
    p.SpracheHinzufuegen("FR", "F");
    p.StarteSchueler(1);
    EXPECT_EQ(LeseFolgen(p, db, 1), 1);
    EXPECT_EQ(Uebertrage(p, db, 1), 0);
    EXPECT_TRUE(p.Folgen()[0].ZielFachKrz.empty());
    EXPECT_EQ(VerbliebeneFolgen(db, 1), (std::vector<std::string>{"F"}));
}

// F6_alt is cut to its first two characters, F6, and then matches the subject by an equal
// statistics key.
TEST(Sprachenfolge, WithoutStatisticsColumnTheSubjectKeyStandsIn) {
    auto db = Planungsdatenbank(false);
    Planzeile(db, 1, 1, "FR");
    db.execute(
        "insert into ABP_SchuelerSprachenfolge (Schueler_ID, FachKrz, Reihenfolge, JahrgangVon) "
        "values (1, 'F6_alt', '2', 6)");
    SprachenfolgenPruefer p;
    p.SpracheHinzufuegen("FR", "F6");
    p.StarteSchueler(1);
    EXPECT_EQ(LeseFolgen(p, db, 1), 1);
    EXPECT_EQ(p.Folgen()[0].StatistikKrz, "F6");
    EXPECT_EQ(Uebertrage(p, db, 1), 1);
    EXPECT_EQ(Sprachspalten(db, 1), std::make_pair(std::string("6"), std::string("2")));
}

// The carry-over for a student is one transaction. L in grade 5 comes before F in grade 6, so LA
// has already been updated when the update of FR fails, and that first update must be undone too.
TEST(Sprachenfolge, FailureHalfWayLeavesNothingCarried) {
    auto db = Planungsdatenbank();
    Planzeile(db, 1, 1, "FR");
    Planzeile(db, 2, 1, "LA");
    Folgezeile(db, 1, "F", "F6", "2", 6);
    Folgezeile(db, 1, "L", "L5", "1", 5, 0);
    db.execute(
        "CREATE TRIGGER Fehler BEFORE UPDATE ON ABP_SchuelerFaecher WHEN NEW.FachKrz = 'FR' "
        "BEGIN SELECT RAISE(ABORT, 'injected fault'); END");
    SprachenfolgenPruefer p;
    p.SpracheHinzufuegen("FR", "F");
    p.SpracheHinzufuegen("LA", "L");
    p.StarteSchueler(1);
    LeseFolgen(p, db, 1);
    ASSERT_EQ(p.Folgen()[0].FachKrz, "L");  // carried first, then the faulty update
    EXPECT_THROW(Uebertrage(p, db, 1), sql::Error);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(Sprachspalten(db, 2), std::make_pair(std::string("NULL"), std::string("NULL")));
    EXPECT_EQ(VerbliebeneFolgen(db, 1), (std::vector<std::string>{"F", "L"}));

    db.execute("DROP TRIGGER Fehler");
    // The entries are still in the checker, so the match can be repeated without reading them
    // again.
    EXPECT_EQ(Uebertrage(p, db, 1), 2);
    EXPECT_TRUE(VerbliebeneFolgen(db, 1).empty());
}
