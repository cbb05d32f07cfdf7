// Opening a planning file: the version check, the upgrade of older files, the repairs of every
// opening, and the refusal of files that cannot be used, which then stay byte for byte as they
// were.

#include <gtest/gtest.h>

#include "database/Aktualisierung.h"
#include "database/Planungsdatenbank.h"
#include "database/Schema.h"
#include "support/PlanningFiles.h"

namespace wevo {
namespace {

using test::checksum;
using test::TempDir;
using test::textOf;

// std::get throws std::bad_variant_access when the scalar is not an integer, so a query that
// yields text or NULL fails the test instead of comparing as some number. A count(*) query always
// yields exactly one integer.
std::int64_t countOf(sql::Connection& db, const std::string& sql) {
    return std::get<std::int64_t>(db.scalar(sql));
}

// Fixture of the opening tests. The order of the members matters: path is built from dir, so dir
// has to be declared first. Destruction runs the other way round, so datenbank goes before the
// directory that holds its file.
class Opening : public ::testing::Test {
  protected:
    TempDir dir;
    std::string path = dir.file("plan.wvo");
    Planungsdatenbank datenbank;
};

TEST_F(Opening, OldFileIsUpgradedToExactlyTheSchemaOfANewFile) {
    test::makeOldFile(path);
    {
        // The inner block ends this connection before OeffneDatenbank runs. The opening needs the
        // file to itself, as the case "gesperrt" further down shows for a second connection with
        // an open write transaction.
        sql::Connection db(path);
        db.execute(  // plan rows and a language row of a student who no longer exists
            "insert into ABP_SchuelerFaecher (ID, Schueler_ID, Fach_ID) values (9, 99, 1);"
            "insert into ABP_SchuelerSprachenfolge (Schueler_ID, FachKrz) values (99, 'E')");
    }

    const auto ergebnis = datenbank.OeffneDatenbank(path);
    // ASSERT rather than EXPECT, because everything below works through datenbank.Verbindung and
    // makes no sense after a refusal.
    ASSERT_TRUE(ergebnis.Verwendbar);
    EXPECT_TRUE(ergebnis.Aktualisiert);
    EXPECT_FALSE(ergebnis.Meldung);

    // The schema to compare with is built by ErzeugeSchema in memory, not listed here. A column
    // added there but forgotten in the upgrade therefore fails this test without any change to it.
    auto fresh = sql::Connection::inMemory();
    ErzeugeSchema(fresh);
    auto& db = *datenbank.Verbindung;
    EXPECT_EQ(test::schemaOf(db), test::schemaOf(fresh));

    // existing values survive, added flags get their values in every row
    EXPECT_EQ(textOf(db, "select Vorname from ABP_Schueler"), "Maximiliane");
    // In SQL a single NULL makes the whole || result NULL, so one comparison checks four values
    // and that each of them was filled: N, K, ? and N in the order of the columns.
    EXPECT_EQ(textOf(db,
                     "select Einsprachler_S1 || BLL_Art || Zulassung || FS2_SekI_manuell "
                     "from ABP_Schueler"),
              "NK?N");
    EXPECT_EQ(textOf(db,
                     "select FS_NurMitSF || Komprimieren || AutoPruefModus "
                     "from ABP_Schuldaten"),
              "NNJ");
    EXPECT_EQ(countOf(db, "select count(*) from ABP_Faecher where NurMuendlich='N'"), 2);
    // Two rows are expected, not three: the plan row with ID 9 inserted above belongs to student
    // 99 and must be gone, while each remaining row has received the value '?'.
    EXPECT_EQ(countOf(db,
                      "select count(*) from ABP_SchuelerFaecher "
                      "where MdlPflichtPruefung='?'"),
              2);
    // orphans gone, subject groups complete, stored Abitur subject 0 cleared
    EXPECT_EQ(countOf(db, "select count(*) from ABP_SchuelerFaecher where Schueler_ID=99"), 0);
    EXPECT_EQ(countOf(db, "select count(*) from ABP_SchuelerSprachenfolge"), 0);
    EXPECT_EQ(countOf(db,
                      "select count(*) from ABP_Fachgruppen where FachgruppeKrz='FS' "
                      "and Aufgabenfeld=2"),
              17);
    EXPECT_EQ(textOf(db,
                     "select Bezeichnung || '/' || FachgruppeKrz || '/' || Aufgabenfeld "
                     "from ABP_Fachgruppen where Fach='IR'"),
              "Islamische Religionslehre/RE/6");
    EXPECT_EQ(countOf(db, "select count(*) from ABP_SchuelerFaecher where AbiturFach=0"), 0);
    EXPECT_EQ(datenbank.Verbindungsoption("ExclusiveLock"), "true");

    // the created version table has no row: the version stays empty and the next opening
    // upgrades again, harmlessly
    EXPECT_EQ(countOf(db, "select count(*) from ABP_Version"), 0);
    datenbank.Trenne();  // the exclusive lock keeps every other connection out
    // A second object starts without any state of the first one, so its result depends only on
    // what is stored in the file.
    Planungsdatenbank again;
    const auto zweites = again.OeffneDatenbank(path);
    EXPECT_TRUE(zweites.Verwendbar);
    EXPECT_TRUE(zweites.Aktualisiert);
    EXPECT_EQ(test::schemaOf(*again.Verbindung), test::schemaOf(fresh));
    // The upgrade adds the subject group IR, and here it has run twice on the same file. A plain
    // insert without a check for an existing row would give 2.
    EXPECT_EQ(countOf(*again.Verbindung, "select count(*) from ABP_Fachgruppen where Fach='IR'"),
              1);
}

// One stored version and what the opening must make of it. An empty meldung means that no message
// may come at all, not that its kind does not matter.
struct VersionCase {
    const char* gespeichert;
    bool verwendbar;
    bool aktualisiert;
    std::optional<DatenbankMeldung::Art> meldung;
    const char* danach;  // the stored version afterwards
};

// GoogleTest finds this function by argument-dependent lookup and uses it to show the case in its
// output. An empty version is written as "leer" because it would otherwise be invisible there.
void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << (*c.gespeichert ? c.gespeichert : "leer");
}

// WithParamInterface only adds GetParam to the existing fixture. TestWithParam would bring in a
// second ::testing::Test base beside the one of Opening.
class VersionCheck : public Opening, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionCheck, DecidesByTextOrderAndChangesNothingItDoesNotUpgrade) {
    const auto& c = GetParam();
    test::makeCurrentFile(path);
    {
        sql::Connection db(path);
        // Bound as a parameter, the empty version arrives as empty text, which is a different case
        // from a version table without a row.
        db.execute("update ABP_Version set Version=:V", {{"V", std::string(c.gespeichert)}});
        db.execute("update ABP_SchuelerFaecher set AbiturFach=2");  // nothing left to clear
    }
    // Taken after the preparing connection has closed and before the opening, so that any
    // difference found later comes from the opening alone.
    const auto vorher = checksum(path);

    const auto ergebnis = datenbank.OeffneDatenbank(path);
    EXPECT_EQ(ergebnis.Verwendbar, c.verwendbar);
    EXPECT_EQ(ergebnis.Aktualisiert, c.aktualisiert);
    // Has to stop the test on a mismatch, because the next lines dereference the message as soon
    // as the case expects one.
    ASSERT_EQ(ergebnis.Meldung.has_value(), c.meldung.has_value());
    if (c.meldung) {
        EXPECT_EQ(ergebnis.Meldung->Typ, *c.meldung);
    }
    // Read through the connection of datenbank, which stays usable after a refusal too: for "V2"
    // the result is not Verwendbar, yet the stored version can still be queried.
    EXPECT_EQ(textOf(*datenbank.Verbindung, "select Version from ABP_Version"), c.danach);
    // The connection has to be given up before the checksum reads the file from outside.
    datenbank.Trenne();
    if (!c.aktualisiert) {
        EXPECT_EQ(checksum(path), vorher);
    }
}

// "2018" sorts before "20190324" because '8' is less than '9' at the fourth character, and the
// empty text sorts before everything, so both are upgraded. "20240101" sorts after it and only
// warns. "2019-03-24" would sort before it as well, since '-' precedes '0', but is refused like
// "V2" and keeps its stored text.
INSTANTIATE_TEST_SUITE_P(
    Versions, VersionCheck,
    ::testing::Values(
        VersionCase{"20190324", true, false, std::nullopt, "20190324"},
        VersionCase{"20240101", true, false, DatenbankMeldung::Art::Warnung, "20240101"},
        VersionCase{"2018", true, true, std::nullopt, "20190324"},
        VersionCase{"", true, true, std::nullopt, "20190324"},
        VersionCase{"2019-03-24", false, false, DatenbankMeldung::Art::Fehler, "2019-03-24"},
        VersionCase{"V2", false, false, DatenbankMeldung::Art::Fehler, "V2"}));

// Opened only to be read, a current file is checked as always but neither probed for writing
// nor repaired: it stays byte for byte as it was, Abitur subject numbers 0 included, which the
// opening to work on the file clears.
TEST_F(Opening, ToReadLeavesACurrentFileAsItIsAndToWorkClearsAbiturSubjectsZero) {
    test::makeCurrentFile(path);
    {
        sql::Connection db(path);
        db.execute("update ABP_SchuelerFaecher set AbiturFach=0");
    }
    const auto vorher = checksum(path);
    // The count that follows must be above 0, which proves that the zeros were really in the file.
    // Without it the equal checksum could also come from a file that had nothing to repair.
    const auto gelesen = datenbank.OeffneDatenbank(path, Planungsdatenbank::Zweck::Lesen);
    ASSERT_TRUE(gelesen.Verwendbar);
    EXPECT_GT(countOf(*datenbank.Verbindung,
                      "select count(*) from ABP_SchuelerFaecher where AbiturFach=0"),
              0);
    datenbank.Trenne();
    EXPECT_EQ(checksum(path), vorher);

    // The same object opens the file again after Trenne. Without a second argument the purpose is
    // to work on the file, so the zeros are cleared now.
    ASSERT_TRUE(datenbank.OeffneDatenbank(path).Verwendbar);
    EXPECT_EQ(countOf(*datenbank.Verbindung,
                      "select count(*) from ABP_SchuelerFaecher where AbiturFach=0"),
              0);
}

TEST_F(Opening, NewerVersionWarnsWithTheGivenText) {
    test::makeCurrentFile(path);
    // The temporary connection is destroyed at the end of this statement, so the file is free
    // again before the opening. The same form is used in the tests below.
    sql::Connection(path).execute("update ABP_Version set Version='20991231'");
    const auto ergebnis = datenbank.OeffneDatenbank(path);
    ASSERT_TRUE(ergebnis.Meldung);
    EXPECT_EQ(ergebnis.Meldung->Text,
              "Die ausgewählte Datei wurde mit einer neueren Programmversion erstellt als die "
              "derzeit verwendete. \n\rEs dringend empfohlen, ein Update auf die aktuelle "
              "Programmversion durchzuführen.");
}

TEST_F(Opening, ExistingSavedCopyTableKeepsItsColumnsButGetsTheChangeColumns) {
    test::makeOldFile(path);
    // The table is made by hand with two columns only. The upgrade has to accept it as it is: it
    // adds columns such as Aendern_Q4 but does not fill in the absent FachKrz.
    sql::Connection(path).execute(
        "create table ABP_SchuelerFaecherSicherung (ID integer, Schueler_ID integer)");
    ASSERT_TRUE(datenbank.OeffneDatenbank(path).Verwendbar);
    auto& db = *datenbank.Verbindung;
    EXPECT_FALSE(db.columnExists("ABP_SchuelerFaecherSicherung", "FachKrz"));
    EXPECT_TRUE(db.columnExists("ABP_SchuelerFaecherSicherung", "Aendern_Q4"));
    EXPECT_TRUE(db.columnExists("ABP_SchuelerFaecherBasisSicherung", "Aufgabenfeld"));
}

TEST_F(Opening, BlankCourseTypesBecomeNull) {
    test::makeCurrentFile(path);
    // Row 1 gets single blanks and row 2 gets two blanks, to tell the value that is converted from
    // one that only looks similar.
    sql::Connection(path).execute(
        "update ABP_SchuelerFaecher set Kursart_E1=' ', Kursart_Q4=' ' where ID=1;"
        "update ABP_SchuelerFaecher set Kursart_Q2='  ' where ID=2");
    ASSERT_TRUE(datenbank.OeffneDatenbank(path).Verwendbar);
    // The conversion is a call of its own that works on the open connection, so it has to come
    // after a successful opening.
    datenbank.LeereBlankeKursarten();
    auto& db = *datenbank.Verbindung;
    EXPECT_EQ(countOf(db,
                      "select count(*) from ABP_SchuelerFaecher where Kursart_E1 is null "
                      "and Kursart_Q4 is null and ID=1"),
              1);
    // Two blanks are not the single blank that is converted, so Kursart_Q2 stays as it is. Had it
    // become NULL, the whole || result would be NULL and the comparison would fail.
    EXPECT_EQ(textOf(db,
                     "select Kursart_E1 || '|' || Kursart_Q2 from ABP_SchuelerFaecher "
                     "where ID=2"),
              "M|  ");
}

// Option names are compared without regard to case. The third call finds the line
// "ExclusiveLock=false" and replaces it where it stands, taking over the new spelling, so the list
// still has two lines and "Other=1" stays second. The password given to the constructor does not
// appear among the options.
TEST_F(Opening, ConnectionOptionsReplaceTheirLine) {
    Planungsdatenbank mitKennwort("geheim");
    mitKennwort.SetzeVerbindungsoption("ExclusiveLock", "false");
    mitKennwort.SetzeVerbindungsoption("Other", "1");
    mitKennwort.SetzeVerbindungsoption("exclusivelock", "true");
    EXPECT_EQ(mitKennwort.Verbindungsoptionen(),
              (std::vector<std::string>{"exclusivelock=true", "Other=1"}));
}

// ------------------------------------------------------------------ files that cannot be used

enum class Erwartung { OeffnenFehler, Abgelehnt };

// The name does more than label the case: prepare compares it to choose what to build, so a
// renamed case has to be renamed there too. OeffnenFehler means that the opening throws, Abgelehnt
// that it returns a result which is not Verwendbar and carries an error message.
struct BadFile {
    const char* name;
    Erwartung erwartung;
    const char* text;  // the message (OeffnenFehler: its cause), or its beginning
};

void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class BadInput : public Opening, public ::testing::WithParamInterface<BadFile> {
  protected:
    // Prepares the file of the case; false when this machine cannot build it.
    bool prepare(const std::string& name) {
        // A name without a branch builds nothing. The case "fehlt" relies on this: its path points
        // to no file.
        if (name == "kein SQLite") {
            test::writeFile(path, "Dies ist ein Brief, keine Datenbank.\n");
        } else if (name == "ohne Planungstabellen") {
            sql::Connection(path, sql::OpenMode::Create).execute("create table Notizen (x)");
        } else if (name == "Versionstabelle ohne Spalte") {
            test::makeOldFile(path);
            // The table exists but has no column Version, so the query for the version itself
            // fails. This is reported as a refusal with the SQLite text, not thrown.
            sql::Connection(path).execute("create table ABP_Version (Stand varchar(8))");
        } else if (name == "alt und schreibgeschuetzt") {
            test::makeOldFile(path);
            // Protection comes after the file is made, because making it needs write access. Old
            // and current files differ here: the old one is refused with a result, the current one
            // throws.
            protect = std::make_unique<test::ReadOnly>(path);
        } else if (name == "aktuell und schreibgeschuetzt") {
            test::makeCurrentFile(path);
            protect = std::make_unique<test::ReadOnly>(path);
        } else if (name == "Ordner schreibgeschuetzt") {
            test::makeOldFile(path);
            // SQLite puts its journal beside the database, so a writable file in a protected
            // folder cannot be changed either.
            protect = std::make_unique<test::ReadOnly>(dir.path().string());
        } else if (name == "aktuell, Ordner schreibgeschuetzt") {
            test::makeCurrentFile(path);
            protect = std::make_unique<test::ReadOnly>(dir.path().string());
        } else if (name == "gesperrt") {
            test::makeOldFile(path);
            other.emplace(path);
            // BEGIN IMMEDIATE takes the write lock at once but still lets others read. The
            // connection is a member so that the transaction stays open until the test ends it.
            other->execute("BEGIN IMMEDIATE");
        }
        return !protect || protect->ok();
    }

    // Members of the derived fixture are destroyed before those of Opening, so both objects are
    // gone before the directory is, even when an ASSERT leaves the test early.
    std::unique_ptr<test::ReadOnly> protect;
    std::optional<sql::Connection> other;
};

TEST_P(BadInput, GetsItsMessageAndLeavesTheFileUnchanged) {
    const auto& c = GetParam();
    if (!prepare(c.name)) GTEST_SKIP() << "cannot write-protect files here";
    const auto vorher = checksum(path);

    if (c.erwartung == Erwartung::OeffnenFehler) {
        try {
            datenbank.OeffneDatenbank(path);
            // Reached only when nothing was thrown. It records the failure and goes on, so the
            // clean-up and the checksum below still run.
            ADD_FAILURE() << "opened";
        } catch (const OeffnenFehler& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Fehler beim Öffnen der Datei \"" + path + "\": " + c.text);
        }
    } else {
        const auto ergebnis = datenbank.OeffneDatenbank(path);
        EXPECT_FALSE(ergebnis.Verwendbar);
        ASSERT_TRUE(ergebnis.Meldung);
        EXPECT_EQ(ergebnis.Meldung->Typ, DatenbankMeldung::Art::Fehler);
        // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
        // What follows the given text may vary, and it is printed on failure.
        EXPECT_EQ(ergebnis.Meldung->Text.rfind(c.text, 0), 0u) << ergebnis.Meldung->Text;
    }
    // Own connection, foreign lock and write protection are all released before the file is read
    // again, whichever way the opening ended.
    datenbank.Trenne();
    other.reset();
    if (protect) protect->undo();
    EXPECT_EQ(checksum(path), vorher);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadInput,
    ::testing::Values(
        BadFile{"fehlt", Erwartung::OeffnenFehler, "Die Datei wurde nicht gefunden."},
        BadFile{"kein SQLite", Erwartung::OeffnenFehler, "Die Datei ist keine Datenbank."},
        BadFile{"ohne Planungstabellen", Erwartung::OeffnenFehler,
                "Die Datei ist keine Beratungsdatei, ihr fehlt die Tabelle ABP_Schuldaten."},
        BadFile{"Versionstabelle ohne Spalte", Erwartung::Abgelehnt,
                "Fehler beim Aktualisieren der Datenbankstruktur: no such column: Version"},
        BadFile{"alt und schreibgeschuetzt", Erwartung::Abgelehnt,
                "Datenbank konnte nicht im Exklusivmodus geöffnet werden"},
        BadFile{"aktuell und schreibgeschuetzt", Erwartung::OeffnenFehler,
                "Die Datei ist schreibgeschützt."},
        BadFile{"Ordner schreibgeschuetzt", Erwartung::Abgelehnt,
                "Datenbank konnte nicht im Exklusivmodus geöffnet werden"},
        BadFile{"aktuell, Ordner schreibgeschuetzt", Erwartung::OeffnenFehler,
                "Im Ordner der Datei kann nicht geschrieben werden."},
        BadFile{"gesperrt", Erwartung::Abgelehnt,
                "Datenbank konnte nicht im Exklusivmodus geöffnet werden"}),
    [](const auto& fall) {
        // GoogleTest accepts only letters, digits and underscores in the names of cases, so
        // "aktuell, Ordner schreibgeschuetzt" becomes "aktuell__Ordner_schreibgeschuetzt". Two
        // names must not become equal this way.
        std::string n;
        for (char ch : std::string(fall.param.name)) n += std::isalnum(ch) ? ch : '_';
        return n;
    });

}  // namespace
}  // namespace wevo
