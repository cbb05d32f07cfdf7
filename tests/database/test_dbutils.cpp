// The routine library: dialects, date literals, column types and schema changes, keys and
// opening documents.

#include <gtest/gtest.h>

#include <stdexcept>

#include "database/DBUtils.h"
#include "database/Shell.h"
#include "support/PlanningFiles.h"

namespace wevo {
namespace {

using namespace std::chrono;
using test::TempDir;

// Matching is exact, including case: "sqlite" is not recognised and gets the Access rules without
// an error, so a caller with a name in the wrong case notices it only by the SQL produced.
TEST(Dialects, NamesMapToKindsAndUnknownNamesCountAsAccess) {
    EXPECT_EQ(DialectKind("MSACCESS"), Dialect::MSACCESS);
    EXPECT_EQ(DialectKind("SQLITE"), Dialect::SQLITE);
    EXPECT_EQ(DialectKind("POSTGRESQL"), Dialect::POSTGRESQL);
    EXPECT_EQ(DialectKind("ACCESS"), Dialect::MSACCESS);
    EXPECT_EQ(DialectKind("sqlite"), Dialect::MSACCESS);
}

TEST(Dialects, DateLiteralsOfEveryDialect) {
    // `day` is midnight. A midnight value loses its time part in the literal, whereas 13:05 keeps
    // it as 13:05:00, with two exceptions below: FIREBIRD drops the time in both cases, and
    // NEXUSDB writes 00:00:00 even for midnight.
    const DateTimeValue day = sys_days{2019y / March / 24};
    const DateTimeValue withTime = day + 13h + 5min;
    struct Case {
        const char* dialect;
        std::string ohneZeit, mitZeit;
    };
    for (const auto& c : {
             Case{"MSACCESS", "{date '2019-03-24'}", "{date '2019-03-24 13:05:00'}"},
             Case{"SQLITE", "'2019-03-24'", "'2019-03-24 13:05:00'"},
             Case{"MSSQL", "'20190324'", "'20190324 13:05:00'"},
             Case{"FIREBIRD", "'2019-03-24'", "'2019-03-24'"},
             Case{"ORACLE", "'2019-03-24'", "'2019-03-24 13:05:00'"},
             Case{"MYSQL", "'2019-03-24'", "'2019-03-24 13:05:00'"},
             Case{"NEXUSDB", "timestamp '2019-03-24 00:00:00'", "timestamp '2019-03-24 13:05:00'"},
         }) {
        EXPECT_EQ(DateLiteral(c.dialect, day), c.ohneZeit) << c.dialect;
        EXPECT_EQ(DateLiteral(c.dialect, withTime), c.mitZeit) << c.dialect;
    }
}

// The type is looked up without regard to case, and a length in brackets is carried over where the
// new type takes one: char(1) becomes VARCHAR(1). Where it does not, the brackets go too, as with
// numeric(10,2), which becomes FLOAT. A dialect without rules of its own only gets the text in
// upper case.
TEST(Dialects, TranslateType) {
    struct Case {
        const char *dialect, *type, *expected;
    };
    for (const auto& c : {
             Case{"MSACCESS", "char(1)", "VARCHAR(1)"},
             Case{"MSACCESS", "STRING(20)", "STRING(20)"},
             Case{"MSACCESS", "MEMO", "MEMO"},
             Case{"MSACCESS", "autoinc", "AUTOINCREMENT"},
             Case{"MSSQL", "numeric(10,2)", "FLOAT"},
             Case{"MSSQL", "date", "SMALLDATETIME"},
             Case{"MSSQLCE", "CHAR(5)", "NVARCHAR(5)"},
             Case{"ORACLE", "NUMERIC(5)", "NUMERIC(5)"},  // no NUMERIC rule, not tested further
             Case{"ORACLE", "INTEGER", "NUMERIC(10,0)"},
             Case{"FIREBIRD", "MEMO", "BLOB SUB_TYPE 1 SEGMENT SIZE 80"},
             Case{"POSTGRESQL", "AUTOINC", "SERIAL"},
             Case{"SQLITE", "DATE", "DATETIME"},
             Case{"SQLITE", "CHAR(2)", "VARCHAR(2)"},
             // texts keep text affinity in SQLite
             Case{"SQLITE", "STRING(255)", "VARCHAR(255)"},
             Case{"SQLITE", "MEMO", "TEXT"},
             Case{"SQLITE", "integer", "INTEGER"},
             Case{"UNBEKANNT", "char(3)", "CHAR(3)"},
         }) {
        EXPECT_EQ(TranslateType(c.dialect, c.type), c.expected) << c.dialect << " " << c.type;
    }
}

class SchemaChanges : public ::testing::Test {
  protected:
    void SetUp() override {
        // The '05' matters for the rebuild test: if the column came out with numeric affinity,
        // SQLite would store the number 5 and the leading zero would be lost.
        db.execute(
            "create table ABP_Schueler (ID INTEGER, Name VARCHAR(50) NOT NULL, "
            "Vorname VARCHAR(30) NOT NULL DEFAULT 'x');"
            "create index ixName on ABP_Schueler (Name);"
            "insert into ABP_Schueler values (1, 'Muster', 'Maximiliane'), (2, 'B', '05')");
    }
    // Reads one property of a column from SQLite's own table description, so the tests see what
    // was really declared and not what was asked for. `field` goes into the statement unquoted,
    // which is why notnull, an SQLite keyword, has to be passed with its quotes. A NULL comes back
    // as the text "<null>".
    std::string column(const std::string& name, const std::string& field) {
        return test::textOf(db, "select " + field +
                                    " from pragma_table_info('ABP_Schueler') where name='" + name +
                                    "'");
    }
    // GoogleTest builds a new fixture object for each test, so each starts with a fresh in-memory
    // database and the changes of one test do not reach the next.
    sql::Connection db = sql::Connection::inMemory();
};

TEST_F(SchemaChanges, AddColumnPerDialect) {
    // The dialect argument alone decides which SQL is built; the connection is SQLite throughout.
    // That is how the Access form can be run here and its effect read back.
    EXPECT_TRUE(AddColumnWithDefault(db, "MSACCESS", "ABP_Schueler", "BLL_Art", "CHAR(1)", "'K'"));
    EXPECT_EQ(column("BLL_Art", "type"), "VARCHAR(1)");
    EXPECT_EQ(column("BLL_Art", "dflt_value"), "<null>");  // Access: no default clause

    EXPECT_TRUE(AddColumnWithDefault(db, "SQLITE", "ABP_Schueler", "Zulassung", "CHAR(1)", "'?'"));
    EXPECT_EQ(column("Zulassung", "dflt_value"), "'?'");
    // The row existed before the column did, so this shows that the default also reaches old rows.
    EXPECT_EQ(test::textOf(db, "select Zulassung from ABP_Schueler where ID=1"), "?");

    EXPECT_TRUE(AddColumn(db, "SQLITE", "ABP_Schueler", "MEMO", "Kommentar"));
    EXPECT_EQ(column("Kommentar", "type"), "TEXT");
    // An existing column and a missing table are both answered with false, not with an exception.
    EXPECT_FALSE(AddColumn(db, "SQLITE", "ABP_Schueler", "MEMO", "Kommentar"));  // exists
    EXPECT_FALSE(AddColumn(db, "SQLITE", "ABP_Fehlt", "INTEGER", "X"));

    // For this dialect true does not mean that the column exists: the call succeeds even though
    // the table is missing, and it does not create the table either.
    EXPECT_TRUE(AddColumn(db, "POSTGRESQL", "ABP_Fehlt", "INTEGER", "X"));  // nothing executed
    EXPECT_FALSE(db.tableExists("ABP_Fehlt"));
}

TEST_F(SchemaChanges, ChangeColumnTypeRebuildsTheSqliteTableKeepingRowsAndIndexes) {
    // SQLite cannot alter the type of a column in place, so the table is built anew. What the old
    // definition held must be carried across by hand: NOT NULL, the default, the rows, the column
    // order and the index, each checked below.
    ASSERT_TRUE(ChangeColumnType(db, "SQLITE", "ABP_Schueler", "CHAR(50)", "Vorname"));
    EXPECT_EQ(column("Vorname", "type"), "VARCHAR(50)");
    EXPECT_EQ(column("Vorname", "\"notnull\""), "1");
    EXPECT_EQ(column("Vorname", "dflt_value"), "'x'");
    EXPECT_EQ(test::textOf(db, "select group_concat(Vorname, '|') from ABP_Schueler"),
              "Maximiliane|05");
    EXPECT_EQ(test::textOf(db, "select count(*) from sqlite_master where name='ixName'"), "1");
    EXPECT_EQ((db.columnNames("ABP_Schueler")),
              (std::vector<std::string>{"ID", "Name", "Vorname"}));

    EXPECT_FALSE(ChangeColumnType(db, "SQLITE", "ABP_Schueler", "CHAR(50)", "Fehlt"));
    // As with POSTGRESQL above, NEXUSDB reports success without touching the table: the type is
    // still the VARCHAR(50) of the first change and not VARCHAR(9).
    EXPECT_TRUE(ChangeColumnType(db, "NEXUSDB", "ABP_Schueler", "CHAR(9)", "Vorname"));
    EXPECT_EQ(column("Vorname", "type"), "VARCHAR(50)");
}

// The key is worked out from the rows present, not from a stored counter. With IDs 1 and 2 the
// next is 3, and once the rows are deleted it starts again at 1, so keys of deleted rows can
// return. A missing table must throw, since returning 1 would make it look like an empty one.
TEST_F(SchemaChanges, NextKeyIsLargestPlusOne) {
    EXPECT_EQ(NextKey(db, "ABP_Schueler", "ID"), 3);
    db.execute("delete from ABP_Schueler");
    EXPECT_EQ(NextKey(db, "ABP_Schueler", "ID"), 1);
    EXPECT_THROW(NextKey(db, "ABP_Fehlt", "ID"), sql::Error);
}

// Stands in for the system's opener, so that no program is started and the test can see which
// paths were handed over.
class RecordingOpener : public ShellOpener {
  public:
    bool open(const std::string& path) override {
        opened.push_back(path);
        return true;
    }
    std::vector<std::string> opened;
};

TEST(Shell, OpensExistingDocumentsAndNamesMissingOnes) {
    TempDir dir;
    RecordingOpener opener;
    EXPECT_EQ(OpenDocument(opener, dir.file("fehlt.pdf")),
              "Die Datei \"" + dir.file("fehlt.pdf") + "\" wurde nicht gefunden");
    test::writeFile(dir.file("da.pdf"), "%PDF");
    EXPECT_EQ(OpenDocument(opener, dir.file("da.pdf")), std::nullopt);
    // Only the second path is recorded: the missing document was refused before the opener was
    // asked. An empty optional means success, a text is the message for the user.
    EXPECT_EQ(opener.opened, std::vector<std::string>{dir.file("da.pdf")});
}

}  // namespace
}  // namespace wevo
