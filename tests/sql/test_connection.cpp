#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "sql/Connection.h"
#include "support/Files.h"

using namespace wevo::sql;

namespace {

Connection schuelerDb() {
    auto db = Connection::inMemory();
    db.execute("create table ABP_Schueler (ID integer, Name varchar(50), Vorname varchar(50))");
    return db;
}

}  // namespace

TEST(Connection, NamedParametersCarryQuotesAndNullSafely) {
    auto db = schuelerDb();
    db.execute("insert into ABP_Schueler values (:ID, :N, :V)",
               {{"ID", 1}, {"N", "O'Brien'); drop table ABP_Schueler;--"}, {"V", nullptr}});
    auto q = db.query("select Name, Vorname from ABP_Schueler where ID=:ID", {{"ID", 1}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.textOr("name"), "O'Brien'); drop table ABP_Schueler;--");  // case-insensitive
    EXPECT_TRUE(q.isNull("Vorname"));
    EXPECT_FALSE(q.text("Vorname").has_value());
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(db.tableExists("ABP_Schueler"));
}

TEST(Connection, TypedAccessReadsNumbersStoredAsText) {
    auto db = Connection::inMemory();
    db.execute("create table t (a varchar(5), b integer)");
    db.execute("insert into t values ('12', 'x')");
    db.execute("insert into t values ('7', 1e300)");
    db.execute("insert into t values ('8', -2.75)");
    auto q = db.query("select a, b from t");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer("a"), 12);
    EXPECT_FALSE(q.integer("b").has_value());
    EXPECT_EQ(q.integerOr("b", -1), -1);
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.integer("b").has_value()) << "a real beyond every whole number";
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer("b"), -2);
}

TEST(Connection, ErrorsCarryMessageAndStatement) {
    auto db = schuelerDb();
    try {
        db.execute("select * from ABP_Nichtda", {});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(e.cause().find("no such table"), std::string::npos);
        EXPECT_EQ(e.statement(), "select * from ABP_Nichtda");
    }
    EXPECT_THROW(db.execute("insert into ABP_Schueler values (:ID, :N, :V)", {{"X", 1}}), Error);
    EXPECT_THROW(db.query("select Name from ABP_Schueler").textOr("Nope"), Error);
}

TEST(Connection, PreparedStatementIsReusedAndNestedUseGetsItsOwn) {
    auto db = schuelerDb();
    for (int i = 1; i <= 3; ++i) {
        db.execute("insert into ABP_Schueler values (:ID, 'N', 'V')", {{"ID", i}});
    }
    int pairs = 0;
    auto outer = db.query("select ID from ABP_Schueler order by ID");
    while (outer.next()) {
        auto inner = db.query("select ID from ABP_Schueler order by ID");
        while (inner.next()) ++pairs;
    }
    EXPECT_EQ(pairs, 9);
    EXPECT_EQ(std::get<std::int64_t>(db.scalar("select count(*) from ABP_Schueler")), 3);
}

TEST(Transaction, RollsBackUnlessCommittedAndNestsAsSavepoints) {
    auto db = schuelerDb();
    {
        Transaction tx(db);
        db.execute("insert into ABP_Schueler values (1, 'A', 'B')");
        EXPECT_TRUE(db.inTransaction());
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(std::get<std::int64_t>(db.scalar("select count(*) from ABP_Schueler")), 0);
    {
        Transaction outer(db);
        db.execute("insert into ABP_Schueler values (1, 'A', 'B')");
        {
            Transaction inner(db);
            db.execute("insert into ABP_Schueler values (2, 'C', 'D')");
        }  // inner rolled back alone
        outer.commit();
    }
    EXPECT_EQ(std::get<std::int64_t>(db.scalar("select count(*) from ABP_Schueler")), 1);
}

TEST(Connection, OpenFailsClearlyForMissingFileAndCopiesDatabases) {
    EXPECT_THROW(Connection("/nonexistent/dir/x.wvo"), Error);
    auto db = schuelerDb();
    db.execute("insert into ABP_Schueler values (7, 'A', 'B')");
    auto copy = Connection::inMemory();
    db.copyTo(copy);
    EXPECT_EQ(std::get<std::int64_t>(copy.scalar("select ID from ABP_Schueler")), 7);
}

TEST(QuoteLiteral, DoublesEmbeddedQuotes) {
    EXPECT_EQ(quoteLiteral("O'Neil"), "'O''Neil'");
    EXPECT_EQ(quoteLiteral(""), "''");
}

TEST(Transaction, ARolledBackTransactionLeavesTheFileByteForByte) {
    const wevo::test::TempDir ordner;
    const auto pfad = ordner.path() / "transaktion.db";
    {
        Connection db(pfad.string(), OpenMode::Create);
        db.execute("create table t (a integer)");
        db.execute("insert into t values (1)");
    }
    auto inhalt = [&] {
        std::ifstream f(pfad, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    const auto vorher = inhalt();
    {
        Connection db(pfad.string());
        Transaction tx(db);
        db.execute("insert into t values (2)");
        Transaction inner(db);
        db.execute("update t set a=3");
    }
    EXPECT_EQ(inhalt(), vorher);
}

TEST(Transaction, InsideATransactionBegunElsewhereItIsASavepoint) {
    auto db = Connection::inMemory();
    db.execute("create table t (a integer)");
    db.execute("BEGIN");
    {
        Transaction tx(db);
        db.execute("insert into t values (1)");
    }
    db.execute("insert into t values (2)");
    db.execute("COMMIT");
    EXPECT_EQ(std::get<std::int64_t>(db.scalar("select sum(a) from t")), 2);
}
