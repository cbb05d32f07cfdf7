// The routine library: dialects, date literals, column types and schema changes, keys, file
// names, fields, counting, rounding, settings, opening documents and the window scale.

#include <gtest/gtest.h>

#include <stdexcept>

#include "PlanningFiles.h"
#include "database/DBUtils.h"
#include "database/FileRoutines.h"
#include "database/Settings.h"
#include "database/Shell.h"
#include "database/TextAndNumbers.h"

namespace wevo {
namespace {

using namespace std::chrono;
using test::TempDir;

TEST(Dialects, NamesMapToKindsAndUnknownNamesCountAsAccess) {
    EXPECT_EQ(DialectKind("MSACCESS"), Dialect::MSACCESS);
    EXPECT_EQ(DialectKind("SQLITE"), Dialect::SQLITE);
    EXPECT_EQ(DialectKind("POSTGRESQL"), Dialect::POSTGRESQL);
    EXPECT_EQ(DialectKind("ACCESS"), Dialect::MSACCESS);
    EXPECT_EQ(DialectKind("sqlite"), Dialect::MSACCESS);
}

TEST(Dialects, DateLiteralsOfEveryDialect) {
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
        db.execute(
            "create table ABP_Schueler (ID INTEGER, Name VARCHAR(50) NOT NULL, "
            "Vorname VARCHAR(30) NOT NULL DEFAULT 'x');"
            "create index ixName on ABP_Schueler (Name);"
            "insert into ABP_Schueler values (1, 'Muster', 'Maximiliane'), (2, 'B', '05')");
    }
    std::string column(const std::string& name, const std::string& field) {
        return test::textOf(db, "select " + field +
                                    " from pragma_table_info('ABP_Schueler') where name='" + name +
                                    "'");
    }
    sql::Connection db = sql::Connection::inMemory();
};

TEST_F(SchemaChanges, AddColumnPerDialect) {
    EXPECT_TRUE(AddColumnWithDefault(db, "MSACCESS", "ABP_Schueler", "BLL_Art", "CHAR(1)", "'K'"));
    EXPECT_EQ(column("BLL_Art", "type"), "VARCHAR(1)");
    EXPECT_EQ(column("BLL_Art", "dflt_value"), "<null>");  // Access: no default clause

    EXPECT_TRUE(AddColumnWithDefault(db, "SQLITE", "ABP_Schueler", "Zulassung", "CHAR(1)", "'?'"));
    EXPECT_EQ(column("Zulassung", "dflt_value"), "'?'");
    EXPECT_EQ(test::textOf(db, "select Zulassung from ABP_Schueler where ID=1"), "?");

    EXPECT_TRUE(AddColumn(db, "SQLITE", "ABP_Schueler", "MEMO", "Kommentar"));
    EXPECT_EQ(column("Kommentar", "type"), "TEXT");
    EXPECT_FALSE(AddColumn(db, "SQLITE", "ABP_Schueler", "MEMO", "Kommentar"));  // exists
    EXPECT_FALSE(AddColumn(db, "SQLITE", "ABP_Fehlt", "INTEGER", "X"));

    EXPECT_TRUE(AddColumn(db, "POSTGRESQL", "ABP_Fehlt", "INTEGER", "X"));  // nothing executed
    EXPECT_FALSE(db.tableExists("ABP_Fehlt"));
}

TEST_F(SchemaChanges, ChangeColumnTypeRebuildsTheSqliteTableKeepingRowsAndIndexes) {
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
    EXPECT_TRUE(ChangeColumnType(db, "NEXUSDB", "ABP_Schueler", "CHAR(9)", "Vorname"));
    EXPECT_EQ(column("Vorname", "type"), "VARCHAR(50)");
}

TEST_F(SchemaChanges, NextKeyIsLargestPlusOne) {
    EXPECT_EQ(NextKey(db, "ABP_Schueler", "ID"), 3);
    db.execute("delete from ABP_Schueler");
    EXPECT_EQ(NextKey(db, "ABP_Schueler", "ID"), 1);
    EXPECT_THROW(NextKey(db, "ABP_Fehlt", "ID"), sql::Error);
}

// ------------------------------------------------------------------------------ file routines

TEST(FileNames, DelimitersParentsAndSafeNames) {
    EXPECT_EQ(ExcludeTrailingDelimiter("C:\\Daten\\"), "C:\\Daten");
    EXPECT_EQ(ExcludeTrailingDelimiter("/home/a//"), "/home/a/");
    EXPECT_EQ(ParentFolder("C:\\Daten\\Plan.wvo"), "C:\\Daten");
    EXPECT_EQ(ParentFolder("/home/a/b/"), "/home/a");
    EXPECT_EQ(ParentFolder("C:Plan.wvo"), "C");
    EXPECT_EQ(ParentFolder("Plan.wvo"), "");
    EXPECT_EQ(SafeFileName("a\\b/c:d*e?f\"g<h>i|j"), "a_b_c_d_e_f_g_h_i_j");
}

TEST(FileNames, UniqueNumberedFileNameTakesTheFirstFreeNumber) {
    TempDir dir;
    const std::string prefix = dir.file("TMP");
    EXPECT_EQ(UniqueNumberedFileName(prefix, ".mdb", false), prefix + ".mdb");
    EXPECT_EQ(UniqueNumberedFileName(prefix, ".mdb", true), prefix + "1.mdb");
    test::writeFile(prefix + "1.mdb", "x");
    test::writeFile(prefix + ".mdb", "x");
    EXPECT_EQ(UniqueNumberedFileName(prefix, ".mdb", true), prefix + "2.mdb");
    EXPECT_EQ(UniqueNumberedFileName(prefix, ".mdb", false), prefix + "2.mdb");
}

TEST(FileNames, CopyCreatesTheFolderAndReplacesTheTarget) {
    TempDir dir;
    EXPECT_FALSE(CopyFileEnsuringFolder(dir.file("fehlt"), dir.file("ziel")));
    EXPECT_EQ(FileSizeOf(dir.file("fehlt")), 0);

    test::writeFile(dir.file("quelle"), "neuer Inhalt");
    test::writeFile(dir.file("ziel"), "alter, längerer Inhalt der Datei");
    EXPECT_TRUE(CopyFileEnsuringFolder(dir.file("quelle"), dir.file("ziel")));
    EXPECT_EQ(test::fileBytes(dir.file("ziel")), "neuer Inhalt");
    EXPECT_TRUE(CopyFileEnsuringFolder(dir.file("quelle"), dir.file("a/b/ziel")));
    EXPECT_EQ(FileSizeOf(dir.file("a/b/ziel")), 12);
    EXPECT_EQ(std::distance(test::fs::directory_iterator(dir.path()), {}), 3);  // no leftovers
    EXPECT_TRUE(ForceDirectories(dir.file("x/y/z")));
    EXPECT_FALSE(ForceDirectories(dir.file("quelle/unter")));
}

TEST(FileNames, CopiesOfAWriteProtectedFileCanBeWrittenByTheirOwner) {
    TempDir dir;
    test::writeFile(dir.file("quelle"), "Inhalt");
    test::fs::permissions(dir.file("quelle"), test::fs::perms(0440));
    CopyAsOwnFile(dir.file("quelle"), dir.file("kopie"));
    CopyFileEnsuringFolder(dir.file("quelle"), dir.file("sicherung"));
    for (const char* kopie : {"kopie", "sicherung"}) {
        SCOPED_TRACE(kopie);
        EXPECT_EQ(test::fileBytes(dir.file(kopie)), "Inhalt");
        EXPECT_EQ(test::fs::status(dir.file(kopie)).permissions(), test::fs::perms(0640));
    }
}

// ------------------------------------------------------------------------- texts and numbers

TEST(Texts, Field) {
    EXPECT_EQ(Field("1;1. Fremdsprache", ";", 2), "1. Fremdsprache");
    EXPECT_EQ(Field("1;1. Fremdsprache", ";", 1), "1");
    EXPECT_EQ(Field("a;b", ";", 3), "");
    EXPECT_EQ(Field("ohne", ";", 1), "ohne");
    EXPECT_EQ(Field("a;;c", ";", 2), "");
    EXPECT_EQ(Field("a;;c", ";", 3), "c");
    EXPECT_EQ(Field("a::b::c", "::", 2), "b");
    EXPECT_EQ(Field("a;b", ";", 0), "");
}

TEST(Texts, CountOccurrencesCountsSearches) {
    struct Case {
        const char *text, *pattern;
        int expected;
    };
    for (const auto& c :
         {Case{"", "a", 0}, Case{"abc", "x", 1}, Case{"a;b;c", ";", 3}, Case{"aaa", "aa", 3},
          Case{"##", "#", 3}, Case{"#a#a", "#a", 3}, Case{"aa#", "a#", 2}}) {
        EXPECT_EQ(CountOccurrences(c.text, c.pattern), c.expected) << c.text << " " << c.pattern;
    }
}

TEST(Numbers, RangesTruncationAndRounding) {
    EXPECT_TRUE(InRange(5, 5, 6));
    EXPECT_FALSE(InRange(7, 5, 6));
    EXPECT_TRUE(InRangeFloat(5.5, 5, 6));
    EXPECT_FALSE(InRangeFloat(4.99, 5, 6));
    struct Case {
        int digits;
        double value, trunc, round;
    };
    for (const auto& c : {Case{1, 2.35, 2.3, 2.4}, Case{1, 2.34, 2.3, 2.3}, Case{2, 0.3, 0.3, 0.3},
                          Case{0, 2.5, 2, 3}, Case{0, 2.49, 2, 2}, Case{2, 1.005, 1.0, 1.0},
                          Case{1, 2.29999, 2.3, 2.3}}) {
        EXPECT_DOUBLE_EQ(TruncTo(c.digits, c.value), c.trunc) << c.value;
        EXPECT_DOUBLE_EQ(RoundHalfUpTo(c.digits, c.value), c.round) << c.value;
    }
}

TEST(Version, ComesFromTheBuild) {
    EXPECT_EQ(ProgramVersion(false), WEVO_VERSION);
    EXPECT_EQ(ProgramVersion(true), std::string(WEVO_VERSION) + ".0");
}

// ---------------------------------------------------------------------------------- settings

class FailingStore : public MemorySettingsStore {
  public:
    std::optional<std::string> readText(std::string_view, std::string_view) override {
        throw std::runtime_error("kein Zugriff");
    }
    std::optional<std::int64_t> readInteger(std::string_view, std::string_view) override {
        throw std::runtime_error("kein Zugriff");
    }
};

TEST(Settings, RegistryValuesKeysAndDefaults) {
    MemorySettingsStore store;
    EXPECT_EQ(ReadRegistryString(store, "Software\\WeVO", "FormScaleFactor"), "");
    EXPECT_FALSE(ReadRegistryBool(store, "Software\\WeVO", "AbiBeratungsDatumAuto"));
    WriteRegistryBool(store, "\\Software\\WeVO", "AbiBeratungsDatumAuto", true);
    EXPECT_TRUE(ReadRegistryBool(store, "Software\\WeVO", "AbiBeratungsDatumAuto"));
    EXPECT_TRUE(AbiBeratungsDatumAuto.Read(store));
    WriteRegistryString(store, "Software/WeVO/", "FormScaleFactor", "abc");
    EXPECT_EQ(LiesFormScaleFactor(store), 100);
    FormScaleFactor.Write(store, "125");
    EXPECT_EQ(LiesFormScaleFactor(store), 125);
    FormScaleFactor.Write(store, "");
    EXPECT_EQ(LiesFormScaleFactor(store), 100);
    EXPECT_EQ(DatenbankKennwort.Read(store), "WKTdmE*R");

    FailingStore failing;
    EXPECT_EQ(ReadRegistryString(failing, "Software\\WeVO", "FormScaleFactor"), "");
    EXPECT_FALSE(ReadRegistryBool(failing, "Software\\WeVO", "AbiBeratungsDatumAuto"));
    EXPECT_EQ(DatenbankKennwort.Read(failing), "WKTdmE*R");
}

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
    EXPECT_EQ(opener.opened, std::vector<std::string>{dir.file("da.pdf")});
}

}  // namespace
}  // namespace wevo
