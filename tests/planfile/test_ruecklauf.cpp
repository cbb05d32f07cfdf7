// Taking returned student files into the collective file: which student and rows are found,
// what is taken, what is refused, and that a refused file leaves no trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Jahrgangsdateien.h"
#include "database/Beschreibung.h"
#include "planfile/Archiv.h"
#include "planfile/Ruecklauf.h"
#include "sql/Connection.h"
#include "support/PlanningFiles.h"

using namespace wevo;
namespace fs = std::filesystem;

namespace {

using test::Abbild;
using test::asText;
using test::fileBytes;

// Builds a year group of two students. Each plan string holds six marks, one per half-year, with a
// dash for none. Student 7 has no KU entry here, yet her returned file is expected to deliver
// three plan rows, so subjects without an entry get a row too.
nlohmann::json Jahrgang() {
    return nlohmann::json::parse(R"({
      "school": {"Schulnr": "WeVO0", "SchulformKrz": "GY", "Bezeichnung1": "Gymnasium am See",
                 "Beratungshalbjahr": "EF.1"},
      "subjects": [{"FachKrz": "D", "Bezeichnung": "Deutsch", "StatistikKrz": "D"},
                   {"FachKrz": "M", "Bezeichnung": "Mathematik", "StatistikKrz": "M"},
                   {"FachKrz": "KU", "Bezeichnung": "Kunst", "StatistikKrz": "KU"}],
      "students": [
        {"ID": 7, "Name": "Ahmadi", "Vorname": "Yasmin", "Klasse": "EF a",
         "Geburtsdatum": "2010-01-30", "Kommentar": "Latinum angestrebt",
         "plan": {"D": {"k": "S S - - - -", "punkte": "10 11 - - - -"}, "M": "S S - - - -"}},
        {"ID": 9, "Name": "Becker", "Vorname": "Jonas", "Klasse": "EF a",
         "Geburtsdatum": "2010-06-11", "plan": {"D": "S S - - - -", "KU": "M M - - - -"}}
      ]})");
}

std::string Text(sql::Connection& db, const std::string& sql) {
    return asText(db.scalar(sql));
}

// Holds a freshly built collective file for each test, because googletest constructs a new fixture
// object per test; changes made through sammel do not reach the next one.
class Ruecklauf : public ::testing::Test {
  protected:
    Ruecklauf() : sammel(ErzeugeBeratungsdatenbank(Jahrgang())) {
        sammel.execute(
            "insert into ABP_SchuelerFehlermeldungen (Schueler_ID, Fehlercode, Fehlertext, "
            "Fehlergruppe, Sortierung) values (7, 'ALT', 'alte Meldung', 'B', 1)");
    }

    // The file the student got, as the reduction makes it.
    sql::Connection Schuelerdatei(std::int64_t id) {
        // The qualified name is needed: inside the class the bare name finds this one-argument
        // member, not the helper with two parameters.
        auto db = test::Schuelerdatei(sammel, id);
        // Blank points make the file differ from the collective file; copying them back would wipe
        // the 10 and 11 stored there for D.
        db.execute("update ABP_SchuelerFaecher set Punkte_E1=null, Punkte_E2=null");
        return db;
    }

    // What the student's window leaves after a change and a check run.
    static void Plane(sql::Connection& datei) {
        datei.execute(
            "update ABP_SchuelerFaecher set Kursart_E1='LK', Kursart_E2='LK', AbiturFach=1 "
            "where FachKrz='M'");
        datei.execute("update ABP_SchuelerFaecher set Kursart_E1='M' where FachKrz='KU'");
        // Only the first two columns are expected to come across. The counts, the phase and the
        // comment are filled so that a takeover copying the whole row would be caught.
        datei.execute(
            "update ABP_Schueler set DatumRuecklauf='2026-12-20', Zeitstempel='2026-12-20 "
            "10:00:00', AnzK_E1=11, AnzS_E1=34, AnzK_Summe='11', PruefPhase='E', "
            "Kommentar='vom Schüler'");
        datei.execute(
            "insert into ABP_SchuelerFehlermeldungen (Schueler_ID, Fehlercode, Fehlertext, "
            "Fehlergruppe, Sortierung) values (7, 'E1.2', 'Zu wenige Kurse', 'B', 3), "
            "(7, 'I1', 'Hinweis', 'I', 1)");
    }

    sql::Connection sammel;
};

TEST_F(Ruecklauf, TakesPlanAndDatesAndLeavesPointsCountsMessagesAndOtherStudents) {
    auto datei = Schuelerdatei(7);
    Plane(datei);
    // The file was drawn before this row goes, so it holds a KU row that the collective file lacks
    // and the takeover has to insert.
    sammel.execute("delete from ABP_SchuelerFaecher where Schueler_ID=7 and FachKrz='KU'");
    const auto becker = Abbild(sammel, 9);

    // Without a third argument EF.1 and EF.2 are open to change: both changed cells of M come
    // across and Behalten stays empty.
    const auto u = UebernimmRuecklauf(sammel, datei);

    EXPECT_EQ(u.SchuelerID, 7);
    EXPECT_EQ(u.Schueler, "Yasmin Ahmadi, Klasse EF a");
    EXPECT_EQ(u.Planzeilen, 3);
    EXPECT_TRUE(u.Behalten.empty());
    // Reads an SQL expression from one plan row of student 7. In SQL || yields null as soon as one
    // operand is null, so a concatenated result also proves that each cell in it is filled.
    const auto plan = [&](const char* krz, const char* spalte) {
        return Text(sammel, std::string("select ") + spalte +
                                " from ABP_SchuelerFaecher where Schueler_ID=7 and FachKrz='" +
                                krz + "'");
    };
    EXPECT_EQ(plan("M", "Kursart_E1 || Kursart_E2 || AbiturFach"), "LKLK1");
    EXPECT_EQ(plan("D", "Punkte_E1 || Punkte_E2"), "1011");  // the teacher's points stay
    // a row the collective file lacked comes in under its own subject and a new key
    EXPECT_EQ(plan("KU", "Kursart_E1"), "M");
    EXPECT_EQ(plan("KU", "Fach_ID"), Text(sammel, "select ID from ABP_Faecher where FachKrz='KU'"));
    // count(distinct ID) leaves out duplicates and nulls while count(*) counts all rows, so the
    // comparison gives 1 only when each row has a key of its own.
    EXPECT_EQ(Text(sammel, "select count(distinct ID) = count(*) from ABP_SchuelerFaecher"), "1");

    // dates and time stamp come back; counts, phase and messages are the check run's, which
    // the file may have invented
    EXPECT_EQ(Text(sammel,
                   "select DatumRuecklauf || '/' || Zeitstempel || '/' || ifnull(AnzK_E1, '-') || "
                   "'/' || ifnull(AnzK_Summe, '-') || '/' || ifnull(PruefPhase, '-') from "
                   "ABP_Schueler where ID=7"),
              "2026-12-20/2026-12-20 10:00:00/-/-/-");
    // the school's own fields of the student row are not the student's to change
    EXPECT_EQ(Text(sammel, "select Kommentar from ABP_Schueler where ID=7"), "Latinum angestrebt");
    // The file brought E1.2 and I1; finding ALT alone shows that they were neither added nor put
    // in place of the old message.
    EXPECT_EQ(Text(sammel,
                   "select group_concat(Fehlercode, ',') from ABP_SchuelerFehlermeldungen where "
                   "Schueler_ID=7"),
              "ALT");
    EXPECT_EQ(Abbild(sammel, 9), becker);
}

TEST_F(Ruecklauf, KeepsTheCollectiveFilesCellsBeforeTheFirstHalfYearTheStudentMayChange) {
    // Set before the file is drawn, so both sides start with S in all three half-years and each
    // later difference comes from the file.
    sammel.execute(
        "update ABP_SchuelerFaecher set Kursart_E1='S', Kursart_E2='S', Kursart_Q1='S' where "
        "Schueler_ID=7 and FachKrz='M'");
    auto datei = Schuelerdatei(7);
    sammel.execute("delete from ABP_SchuelerFaecher where Schueler_ID=7 and FachKrz='KU'");
    // changed outside WeVO in the locked EF.1 and EF.2, and honestly in Q1.1
    datei.execute(
        "update ABP_SchuelerFaecher set Kursart_E1='LK', Kursart_E2='LK', Kursart_Q1='LK' where "
        "FachKrz='M'");
    datei.execute("update ABP_SchuelerFaecher set Kursart_E2='M' where FachKrz='KU'");

    // The 3 is the position of the first open half-year: EF.1 and EF.2 are 1 and 2 and stay
    // locked, Q1.1 is open.
    auto behalten = UebernimmRuecklauf(sammel, datei, 3).Behalten;

    std::sort(behalten.begin(), behalten.end());
    // For M both locked cells differ, S against LK, and are reported; Q1.1 is taken and not
    // listed, which gives SSLK below. KU EF.2 is reported because the file has M where the
    // collective file has no row.
    EXPECT_EQ(behalten, (std::vector<std::string>{"KU EF.2", "M EF.1", "M EF.2"}));
    EXPECT_EQ(Text(sammel,
                   "select Kursart_E1 || Kursart_E2 || Kursart_Q1 from ABP_SchuelerFaecher "
                   "where Schueler_ID=7 and FachKrz='M'"),
              "SSLK");
    // a row new to the collective file gets nothing in the locked half-years
    EXPECT_EQ(Text(sammel,
                   "select ifnull(Kursart_E2, '-') from ABP_SchuelerFaecher where Schueler_ID=7 "
                   "and FachKrz='KU'"),
              "-");
}

TEST_F(Ruecklauf, FindsTheStudentByGlobalIdentifierElseByNameAndBirthDate) {
    struct Fall {
        const char* name;
        const char* sammelSql;  // run on the collective file
        const char* dateiSql;   // run on student 7's returned file
        std::int64_t erwartet;  // 0: refused
    };
    // A matching identifier wins over the name: in the third case the file still names Yasmin but
    // carries G-9 and goes to student 9. An identifier matching nobody falls back to name and
    // birth date, provided the student found that way has none; G-7 stored against G-X in the file
    // is refused. Two matches by name are refused as well.
    const std::vector<Fall> faelle = {
        {"name, first name and birth date", "", "", 7},
        {"identifier under a changed name", "update ABP_Schueler set GU_ID='G-7' where ID=7",
         "update ABP_Schueler set GU_ID='G-7', Name='Ahmadi-Berg'", 7},
        {"identifier before name", "update ABP_Schueler set GU_ID='G-9' where ID=9",
         "update ABP_Schueler set GU_ID='G-9'", 9},
        {"unknown identifier, name of a student without one", "",
         "update ABP_Schueler set GU_ID='G-neu'", 7},
        {"same name, other identifier", "update ABP_Schueler set GU_ID='G-7' where ID=7",
         "update ABP_Schueler set GU_ID='G-X'", 0},
        {"other birth date", "", "update ABP_Schueler set Geburtsdatum='2010-01-31'", 0},
        {"two students of that name",
         "update ABP_Schueler set Name='Ahmadi', Vorname='Yasmin', Geburtsdatum='2010-01-30' "
         "where ID=9",
         "", 0},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        sammel = ErzeugeBeratungsdatenbank(Jahrgang());
        // The collective file is changed before the student's file is drawn from it; dateiSql then
        // sets what the file alone shall claim.
        if (*f.sammelSql) sammel.execute(f.sammelSql);
        auto datei = Schuelerdatei(7);
        if (*f.dateiSql) datei.execute(f.dateiSql);
        Plane(datei);
        const auto vorher = Abbild(sammel);
        if (f.erwartet == 0) {
            EXPECT_THROW(UebernimmRuecklauf(sammel, datei), RuecklaufFehler);
            EXPECT_EQ(Abbild(sammel), vorher);
        } else {
            EXPECT_EQ(UebernimmRuecklauf(sammel, datei).SchuelerID, f.erwartet);
            // Plane put this return date into the file, so the row carrying it in the collective
            // file is the one that was written.
            EXPECT_EQ(Text(sammel, "select ID from ABP_Schueler where DatumRuecklauf='2026-12-20'"),
                      std::to_string(f.erwartet));
        }
    }
}

TEST_F(Ruecklauf, RefusesWhatItCannotMatchAndTakesNothingOfIt) {
    struct Fall {
        const char* name;
        const char* dateiSql;
        const char* grund;  // part of the reason
    };
    // In the last case char(27) is the byte 0x1B, and the message has to show it as the visible
    // text \x1B, so that no raw control character reaches the reader.
    const std::vector<Fall> faelle = {
        {"no student file", "update ABP_Schuldaten set Schulnr='123456'", "keine Schülerdatei"},
        {"another school", "update ABP_Schuldaten set Bezeichnung1='Anderes Gymnasium'",
         "\"Anderes Gymnasium\""},
        {"another school form", "update ABP_Schuldaten set SchulformKrz='GE'", "(GE)"},
        {"unknown subject",
         "update ABP_Faecher set FachKrz='XY' where FachKrz='KU'; update ABP_SchuelerFaecher set "
         "FachKrz='XY' where FachKrz='KU'",
         "XY"},
        {"two students", "insert into ABP_Schueler (ID, Name, Vorname) values (20, 'Neu', 'Nina')",
         "2 Schüler"},
        {"no student", "delete from ABP_Schueler", "0 Schüler"},
        {"no course type", "update ABP_SchuelerFaecher set Kursart_Q1='XYZ' where FachKrz='M'",
         "keine Kursart sind: M Q1.1 \"XYZ\""},
        {"a control character in a course type",
         "update ABP_SchuelerFaecher set Kursart_E1='S' || char(27) || '[2J' where FachKrz='D'",
         "D EF.1 \"S\\x1B[2J\""},
    };
    // Taken once for the whole loop: as no case may leave a trace, all of them can share one
    // collective file and are compared with the same state.
    const auto vorher = Abbild(sammel);
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        auto datei = Schuelerdatei(7);
        Plane(datei);
        datei.execute(f.dateiSql);
        try {
            UebernimmRuecklauf(sammel, datei);
            ADD_FAILURE() << "taken";
        } catch (const RuecklaufFehler& e) {
            EXPECT_NE(std::string(e.what()).find(f.grund), std::string::npos) << e.what();
        }
        EXPECT_EQ(Abbild(sammel), vorher);
    }
}

TEST_F(Ruecklauf, AFailureWhileWritingTakesBackTheRowsAlreadyWritten) {
    auto datei = Schuelerdatei(7);
    Plane(datei);
    // the student row is written after the plan rows
    sammel.execute(
        "create trigger gesperrt before update on ABP_Schueler begin select raise(abort, "
        "'gesperrt'); end");
    const auto vorher = Abbild(sammel);
    // SQLite's raise(abort) undoes just the statement that fired the trigger and leaves the
    // transaction open with its earlier writes, so the takeover has to roll back the plan rows
    // itself and turn the database error into its own type.
    EXPECT_THROW(UebernimmRuecklauf(sammel, datei), RuecklaufFehler);
    EXPECT_EQ(Abbild(sammel), vorher);
    EXPECT_FALSE(sammel.inTransaction());
}

// The returned file on disk: opened on a copy, so it stays exactly as it came, wrapped or not.
class Ruecklaufdateien : public Ruecklauf {
  protected:
    void SetUp() override {
        ordner_ = fs::path(testing::TempDir()) / ("wevo-ruecklauf-" + std::to_string(::getpid()));
        fs::remove_all(ordner_);
        fs::create_directories(ordner_);
    }
    void TearDown() override { fs::remove_all(ordner_); }

    // Counts entries of the system's temporary folder that carry the working-copy prefix and this
    // process id, so those of other processes are left out. The prefix must stay equal to the one
    // the copies are made with, or the result is 0 whatever remains.
    static int KopienImTemp() {
        const auto praefix = "wevo-arbeit-" + std::to_string(::getpid()) + "-";
        int n = 0;
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path())) {
            n += e.path().filename().string().starts_with(praefix) ? 1 : 0;
        }
        return n;
    }

    fs::path ordner_;
};

TEST_F(Ruecklaufdateien, AWrappedFileIsReadOnItsCopyAndStaysAsItCame) {
    const auto pfad = ordner_ / "Ahmadi_Yasmin_EF a_EF.1.wvo";
    {
        // The inner scope closes both connections before the file is wrapped, so the archive gets
        // a finished database.
        auto datei = Schuelerdatei(7);
        Plane(datei);
        sql::Connection ziel(pfad.string(), sql::OpenMode::Create);
        datei.copyTo(ziel);
    }
    PackeFuerVersand(pfad.string(), StandardArchivKennwort);
    const auto vorher = fileBytes(pfad);
    {
        // The object's lifetime ends with this block, before the temporary folder is checked for
        // leftovers.
        Ruecklaufdatei ruecklauf(pfad.string(), StandardArchivKennwort);
        EXPECT_EQ(UebernimmRuecklauf(sammel, ruecklauf.Verbindung()).SchuelerID, 7);
    }
    EXPECT_EQ(fileBytes(pfad), vorher);
    EXPECT_EQ(std::distance(fs::directory_iterator(ordner_), fs::directory_iterator{}), 1);
    EXPECT_EQ(KopienImTemp(), 0);
}

TEST_F(Ruecklaufdateien, AFileThatCannotBeOpenedIsRefusedUnchanged) {
    struct Fall {
        const char* name;
        std::string inhalt;  // empty: no file
        const char* grund;
    };
    // Plain text is no database, while the four bytes of a ZIP entry header followed by filler are
    // treated as an archive and fail there.
    const std::vector<Fall> faelle = {
        {"missing", "", "gibt es nicht"},
        {"no database", std::string(3000, 'x'), "keine Datenbank"},
        {"damaged archive", std::string("PK\x03\x04", 4) + std::string(200, '\x01'), "ZIP"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto pfad = ordner_ / "kaputt.wvo";
        fs::remove(pfad);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is opened below.
        if (!f.inhalt.empty()) std::ofstream(pfad, std::ios::binary) << f.inhalt;
        try {
            Ruecklaufdatei ruecklauf(pfad.string(), StandardArchivKennwort);
            ADD_FAILURE() << "opened";
        } catch (const RuecklaufFehler& e) {
            EXPECT_NE(std::string(e.what()).find(f.grund), std::string::npos) << e.what();
        }
        if (!f.inhalt.empty()) {
            EXPECT_EQ(fileBytes(pfad), f.inhalt);
        }
        // The constructor threw, so no destructor ran for the object; a count of 0 shows that no
        // working copy stays behind all the same.
        EXPECT_EQ(KopienImTemp(), 0);
    }
}

}  // namespace
