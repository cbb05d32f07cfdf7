// The counselling teacher's round trip with wevo-cli: split a collective file into student
// files, plan in one of them as the window does, collect the returned files, look at the class.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "Programmlauf.h"
#include "database/Beschreibung.h"
#include "database/PlanModul.h"
#include "database/Zellzustaende.h"
#include "planfile/Archiv.h"
#include "planfile/Dateiart.h"
#include "planfile/Einzeldatei.h"
#include "sql/Connection.h"
#include "supplementary/Kombinationsregeln.h"
#include "supplementary/SprachenfolgenPruefer.h"
#include "support/Beschreibungen.h"
#include "support/Planlesen.h"
#include "support/PlanningFiles.h"

namespace fs = std::filesystem;
using namespace wevo;

namespace {

using wevo::test::asText;
using wevo::test::Cli;
using wevo::test::fileBytes;
using wevo::test::Fuehre;
using wevo::test::Lauf;
using wevo::test::Q;

// Only text closed by a line break counts as a line: "a\nb\n" gives a and b, but "a\nb" gives a
// alone. An empty line in between is kept as an empty string.
std::vector<std::string> Zeilen(const std::string& text) {
    std::vector<std::string> zeilen;
    std::size_t anfang = 0;
    for (auto ende = text.find('\n'); ende != std::string::npos; ende = text.find('\n', anfang)) {
        zeilen.push_back(text.substr(anfang, ende - anfang));
        anfang = ende + 1;
    }
    return zeilen;
}

// Numbers come back as text too, which is why the tests compare counts with "0" or "1". An SQL
// null reads "<null>".
std::string Text(sql::Connection& db, const std::string& sql, const sql::ParamList& p = {}) {
    return asText(db.scalar(sql, p));
}

// Every row of the student tables except those of one student.
std::string AbbildOhne(const fs::path& datei, std::int64_t ausgenommen) {
    test::OffenePlanungsdatei plan(datei.string());
    auto& db = plan.db();
    std::string abbild;
    for (const std::string tabelle : {"ABP_Schueler", "ABP_SchuelerFaecher",
                                      "ABP_SchuelerFehlermeldungen", "ABP_SchuelerSprachenfolge"}) {
        // A student's own row is keyed by ID, the dependent tables by Schueler_ID.
        const std::string spalte = tabelle == "ABP_Schueler" ? "ID" : "Schueler_ID";
        // Table and column names cannot be bound as parameters, so they are joined into the text;
        // the ID is bound. The order by rowid makes two images of unchanged tables equal as
        // strings.
        auto q = db.query("select * from " + tabelle + " where " + spalte + "<>:ID order by rowid",
                          {{"ID", ausgenommen}});
        while (q.next()) {
            // The separator keeps the cells "ab", "c" apart from "a", "bc", which would otherwise
            // give the same image.
            for (int i = 0; i < q.columnCount(); ++i) abbild += asText(q.value(i)) + '|';
            abbild += '\n';
        }
    }
    return abbild;
}

// Fields of a CSV text with ";" and quoting.
std::vector<std::vector<std::string>> LiesCsv(const std::string& text) {
    // Starts with one empty row, because fields are appended to the last row. Every unquoted line
    // break opens another, so the text has to end with one: the row removed at the end would
    // otherwise hold data.
    std::vector<std::vector<std::string>> zeilen(1);
    std::string feld;
    bool inAnfuehrung = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inAnfuehrung) {
            // Inside quotes a doubled quote stands for one, so "a""b" in quotes reads a"b. This
            // must be tested before the single quote, which would end the quoted part too early.
            // Semicolons and line breaks fall through to the last branch as content.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                feld += '"';
                ++i;
            } else if (c == '"') {
                inAnfuehrung = false;
            } else {
                feld += c;
            }
        } else if (c == '"') {
            inAnfuehrung = true;
        } else if (c == ';') {
            zeilen.back().push_back(std::move(feld));
            // A moved-from string has no defined content, so it is cleared before the next field
            // is collected.
            feld.clear();
        } else if (c == '\n') {
            zeilen.back().push_back(std::move(feld));
            feld.clear();
            zeilen.emplace_back();
        } else {
            feld += c;
        }
    }
    zeilen.pop_back();  // after the last line break
    return zeilen;
}

// Every test gets a freshly built collective file and may change it at will. The helpers open that
// file anew on each call and close it again before they return, so they see what the last program
// run wrote and do not hold the file while the next one starts.
class Beratungslehrer : public ::testing::Test {
  protected:
    void SetUp() override {
        sammel_ = dir_ / "jahrgang.wvo";
        test::BaueJetDemodatei("gymnasium-sammeldatei", sammel_.string());
    }

    // The students of the collective file: ID → name of the student file.
    std::map<std::int64_t, std::string> Schuelerdateien() {
        test::OffenePlanungsdatei plan(sammel_.string());
        auto& db = plan.db();
        const auto halbjahr = Text(db, "select Beratungshalbjahr from ABP_Schuldaten");
        std::map<std::int64_t, std::string> namen;
        auto q = db.query("select ID, Name, Vorname, Klasse from ABP_Schueler");
        while (q.next()) {
            // The expected names come from the library's own function and the file's current
            // content. A test that changes names or classes therefore gets different file names
            // afterwards.
            namen[q.integerOr("ID", 0)] = Einzeldateiname(q.textOr("Name"), q.textOr("Vorname"),
                                                          q.textOr("Klasse"), halbjahr);
        }
        return namen;
    }

    std::int64_t IdVon(const std::string& name) {
        test::OffenePlanungsdatei plan(sammel_.string());
        auto& db = plan.db();
        // Reads a single value, so the family name should belong to one student only. std::stoll
        // throws if the result is not a number.
        return std::stoll(Text(db, "select ID from ABP_Schueler where Name=:N", {{"N", name}}));
    }

    // Good for one call per test: split refuses to write where the student files already exist.
    // The status is checked with EXPECT because the method returns a value.
    fs::path Teile(const std::string& optionen = "") {
        const auto aus = dir_ / "aus";
        const auto lauf = Cli("split " + Q(sammel_) + " --out " + Q(aus) + " " + optionen);
        EXPECT_EQ(lauf.status, 0) << lauf.fehler;
        return aus;
    }

    wevo::test::TempDir tmp_;
    // Depends on tmp_ being declared first. sammel_ is filled later, in SetUp, and so is not
    // const.
    const fs::path dir_ = tmp_.path();
    fs::path sammel_;
};

TEST_F(Beratungslehrer, SplitMakesEveryStudentsReducedFileAndOnlyReadsTheCollectiveFile) {
    fs::permissions(sammel_, fs::perms(0444));  // a write-protected file is only read
    const auto vorher = fileBytes(sammel_);
    const auto namen = Schuelerdateien();
    const auto aus = dir_ / "aus";
    const auto lauf = Cli("split " + Q(sammel_) + " --out " + Q(aus) +
                          " --teacher-mail neu@schule.example --first-half-year 3 "
                          "--language-mode 1");
    ASSERT_EQ(lauf.status, 0) << lauf.fehler;
    EXPECT_EQ(fileBytes(sammel_), vorher);
    // split prints one line for each file it made.
    EXPECT_EQ(Zeilen(lauf.aus).size(), namen.size());
    // Counts every directory entry, so a forgotten working file would show up as well as a missing
    // student.
    EXPECT_EQ(std::distance(fs::directory_iterator(aus), fs::directory_iterator{}),
              static_cast<long>(namen.size()));
    for (const auto& [id, name] : namen) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(aus / name));
        test::OffenePlanungsdatei plan((aus / name).string());
        auto& db = plan.db();
        // group_concat joins all IDs in the table, so the result equals this one ID only if no
        // other student is left in the file.
        EXPECT_EQ(Text(db, "select group_concat(ID) from ABP_Schueler"), std::to_string(id));
        EXPECT_EQ(Text(db, "select count(*) from ABP_SchuelerFaecher where Schueler_ID<>:ID",
                       {{"ID", id}}),
                  "0");
        // The first open half-year 3 is stored as the digits 3 to 6, and the mail address is the
        // one given on the command line.
        EXPECT_EQ(Text(db,
                       "select Schulnr || ' ' || AenderungenErlauben || ' ' || "
                       "BeratungslehrerEMail from ABP_Schuldaten"),
                  "WeVO1 3456 neu@schule.example");
        // A student file carries no points; the column for the first half-year stands for this
        // here.
        EXPECT_EQ(Text(db, "select count(*) from ABP_SchuelerFaecher where Punkte_E1 is not null"),
                  "0");
    }

    // the files are there already: nothing is written a second time, the collective file stays
    const auto nochmal = Cli("split " + Q(sammel_) + " --out " + Q(aus) + " --pack");
    EXPECT_EQ(nochmal.status, 2);
    EXPECT_NE(nochmal.fehler.find("gibt es schon"), std::string::npos) << nochmal.fehler;
    // The second run asked for packing. A file that is still plain Jet shows that the refusal came
    // before any existing file was touched.
    EXPECT_EQ(DateiartDer((aus / namen.begin()->second).string()), Dateiart::Jet4);
    EXPECT_EQ(fileBytes(sammel_), vorher);
}

TEST_F(Beratungslehrer, APlanMadeInAStudentFileComesBackIntoTheCollectiveFile) {
    const auto aus = Teile("--pack");
    const auto id = IdVon("Schulz");
    const auto datei = aus / Schuelerdateien().at(id);
    ASSERT_EQ(fileBytes(datei).substr(0, 2), "PK");  // wrapped for sending
    // The data module works on the database itself, so the wrapping has to come off first.
    ASSERT_TRUE(EntpackeFallsGepackt(datei.string(), StandardArchivKennwort).oeffenbar());
    {
        // the student plans EF.2 in the window: one edit of a plan row through the data module
        test::OffenePlanungsdatei plan(datei.string());
        SprachenfolgenPruefer sprachen;
        Kombinationsregeln kombi{Regelart::Verboten};
        Kombinationsregeln profil{Regelart::Profil};
        Zellzustaende zellen;
        {
            // The inner block ends the module's life before the plan is written back. The rule
            // objects and cell states it is given are declared outside and so outlive it.
            PlanModul modul(plan.db(), {sprachen, kombi, profil, zellen});
            ASSERT_TRUE(modul.LiesDateiEinstellungen());
            modul.OeffneSchueler();
            modul.SchuelerVorbereiten(id, false);
            auto& zeilen = modul.Planzeilen.Zeilen;
            // The row of a subject is searched by its code, since its place in the list is not
            // fixed. Position selects the row that Plan() and the edit below work on.
            for (std::size_t i = 0; i < zeilen.size(); ++i) {
                if (zeilen[i].FachKrz == "D") modul.Planzeilen.Position = static_cast<int>(i);
            }
            // If D were not found, Position would still point to some other subject, and the edit
            // would change that one unnoticed.
            ASSERT_EQ(modul.Plan().FachKrz, "D");
            // SetzeKursart has to stand between starting the edit and saving it.
            modul.PlanBearbeiten();
            modul.SetzeKursart(Halbjahr::EF2, "S");
            modul.PlanSpeichern();
        }
        // Must happen before the check run below opens the same file.
        plan.Zurueckschreiben();
    }
    // the window's check run stores messages and counts; then the file goes back wrapped
    ASSERT_LE(Cli("check " + Q(datei) + " --write").status, 1);
    PackeFuerVersand(datei.string(), StandardArchivKennwort);
    // Taken after packing, so the comparison at the end covers the file exactly as it is handed to
    // collect.
    const auto zurueck = fileBytes(datei);
    std::string meldungen, zahlen;
    {
        // The look inside uses a copy, because unpacking changes the file and collect is meant to
        // get the wrapped one.
        const auto kopie = dir_ / "blick.wvo";
        fs::copy_file(datei, kopie);
        ASSERT_TRUE(EntpackeFallsGepackt(kopie.string(), StandardArchivKennwort).oeffenbar());
        test::OffenePlanungsdatei plan(kopie.string());
        auto& db = plan.db();
        // group_concat has no order of its own here, so the rows are sorted in an inner select. No
        // student filter is needed, as the file holds one student.
        meldungen = Text(db,
                         "select group_concat(Fehlercode || Fehlergruppe, ',') from (select * "
                         "from ABP_SchuelerFehlermeldungen order by Fehlergruppe, Sortierung)");
        zahlen = Text(db,
                      "select AnzK_E2 || '/' || AnzK_Summe || '/' || PruefPhase from "
                      "ABP_Schueler");
    }
    // With no message stored, both sides of the later comparison would be null and it would say
    // nothing.
    ASSERT_NE(meldungen, "<null>");
    // The reference for all other students, taken before collect writes to the collective file.
    const auto andere = AbbildOhne(sammel_, id);

    const auto lauf = Cli("collect " + Q(sammel_) + " " + Q(datei));
    ASSERT_EQ(lauf.status, 0) << lauf.aus << lauf.fehler;
    EXPECT_NE(lauf.aus.find("Übernommen: " + datei.string()), std::string::npos) << lauf.aus;

    test::OffenePlanungsdatei plan(sammel_.string());
    auto& db = plan.db();
    const sql::ParamList p = {{"ID", id}};
    // The second S is the edit made for EF.2 above; the first is EF.1, which this test did not
    // set.
    EXPECT_EQ(Text(db,
                   "select Kursart_E1 || Kursart_E2 from ABP_SchuelerFaecher where "
                   "Schueler_ID=:ID and FachKrz='D'",
                   p),
              "SS");
    // The same list as read from the student file, now limited to the student because the
    // collective file holds the whole year.
    EXPECT_EQ(Text(db,
                   "select group_concat(Fehlercode || Fehlergruppe, ',') from (select * from "
                   "ABP_SchuelerFehlermeldungen where Schueler_ID=:ID order by Fehlergruppe, "
                   "Sortierung)",
                   p),
              meldungen);
    EXPECT_EQ(Text(db,
                   "select AnzK_E2 || '/' || AnzK_Summe || '/' || PruefPhase from ABP_Schueler "
                   "where ID=:ID",
                   p),
              zahlen);
    // Taking one student back must not alter a single cell of the others.
    EXPECT_EQ(AbbildOhne(sammel_, id), andere);
    EXPECT_EQ(fileBytes(datei), zurueck);  // the returned file is only read
}

TEST_F(Beratungslehrer, AWrappedCollectiveFileStaysWrappedUnderItsOwnEntryName) {
    const auto aus = Teile();
    const auto zurueck = aus / Schuelerdateien().at(IdVon("Becker"));
    // Gives the student file a change of its own to bring back.
    test::runSqlOnPlan(zurueck.string(), "update ABP_Schueler set DatumRuecklauf='2026-12-21'");
    // Packed only now, because splitting, the file names and the ID lookup above read the
    // collective file while it is plain.
    PackeFuerVersand(sammel_.string(), StandardArchivKennwort);

    const auto lauf = Cli("collect " + Q(sammel_) + " " + Q(zurueck));
    ASSERT_EQ(lauf.status, 0) << lauf.fehler;
    // Python's zipfile reads the names from the archive's directory, and zip encryption does not
    // cover these, so no password is needed.
    const auto eintraege = Fuehre(
        "python3 -c 'import sys, zipfile; "
        "print(*zipfile.ZipFile(sys.argv[1]).namelist())' " +
        Q(sammel_));
    // Comparing the whole output demands exactly one entry, and it must carry the collective
    // file's name rather than that of some working copy.
    EXPECT_EQ(eintraege.aus, sammel_.filename().string() + "\n") << eintraege.fehler;
}

TEST_F(Beratungslehrer, CollectRefusesWhatItCannotMatchAndTakesTheRest) {
    const auto aus = Teile();
    const auto namen = Schuelerdateien();
    const auto gut = aus / namen.at(IdVon("Becker"));
    const auto vorlage = aus / namen.at(IdVon("Klein"));
    // A returned file that must be refused: its name, how it is made, and a piece of the reason
    // that collect has to print for it.
    struct Fall {
        const char* datei;
        const char* sql;  // made from a student file; empty: random bytes
        const char* grund;
    };
    // The first names a student the collective file does not have, the second comes from another
    // school, whose name the refusal must show, and the third is no database at all.
    const std::vector<Fall> faelle = {
        {"unbekannt.wvo", "update ABP_Schueler set Name='Unbekannt'", "nicht"},
        {"andere-schule.wvo", "update ABP_Schuldaten set Bezeichnung1='Gymnasium am Hafen'",
         "Gymnasium am Hafen"},
        {"kaputt.wvo", "", "keine Datenbank"},
    };
    std::string schlechte;
    for (const auto& f : faelle) {
        const auto pfad = dir_ / f.datei;
        if (*f.sql) {
            fs::copy_file(vorlage, pfad);
            test::runSqlOnPlan(pfad.string(), f.sql);
        } else {
            // 4096 times the same byte: a file of some size, but without a database header.
            std::ofstream(pfad, std::ios::binary) << std::string(4096, '\x5a');
        }
        schlechte += " " + Q(pfad);
    }

    const auto vorher = fileBytes(sammel_);
    const auto nurSchlechte = Cli("collect " + Q(sammel_) + schlechte);
    EXPECT_EQ(nurSchlechte.status, 1);
    // With nothing to take over, the collective file must not even be rewritten.
    EXPECT_EQ(fileBytes(sammel_), vorher);
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.datei);
        const auto zeile = "Abgelehnt: " + (dir_ / f.datei).string() + ": ";
        const auto stelle = nurSchlechte.aus.find(zeile);
        ASSERT_NE(stelle, std::string::npos) << nurSchlechte.aus;
        // The reason is searched only within the line of its own file; otherwise the text printed
        // for another file could satisfy the test. Should the line be the last without a break,
        // substr simply takes the rest.
        const auto ende = nurSchlechte.aus.find('\n', stelle);
        EXPECT_NE(nurSchlechte.aus.substr(stelle, ende - stelle).find(f.grund), std::string::npos)
            << nurSchlechte.aus;
    }

    test::runSqlOnPlan(gut.string(), "update ABP_Schueler set DatumRuecklauf='2026-12-21'");
    const auto gemischt = Cli("collect " + Q(sammel_) + " " + Q(gut) + schlechte);
    // One refused file is enough for status 1, although the good one was taken.
    EXPECT_EQ(gemischt.status, 1);
    EXPECT_NE(gemischt.aus.find("1 übernommen, 3 abgelehnt."), std::string::npos) << gemischt.aus;
    test::OffenePlanungsdatei plan(sammel_.string());
    auto& db = plan.db();
    // date() cuts off a time of day, so only the day is compared.
    EXPECT_EQ(Text(db, "select date(DatumRuecklauf) from ABP_Schueler where Name='Becker'"),
              "2026-12-21");
}

// The stored messages of a student, in a fixed order.
std::string Meldungen(sql::Connection& db, std::int64_t id) {
    // The code is the last sort key, so messages with equal group and Sortierung also come in a
    // fixed order. Without it, two equal sets stored in different order would look different.
    return Text(db,
                "select group_concat(Fehlercode || Fehlergruppe, ',') from (select * from "
                "ABP_SchuelerFehlermeldungen where Schueler_ID=:ID order by Fehlergruppe, "
                "Sortierung, Fehlercode)",
                {{"ID", id}});
}

TEST_F(Beratungslehrer, ATamperedReturnedFileCannotChangeLockedHalfYearsOrTheCheckResult) {
    // From half-year 2 on, changes are allowed, so EF.1 is locked and EF.2 is the first open one.
    const auto aus = Teile("--first-half-year 2");
    const auto id = IdVon("Schulz");
    const auto datei = aus / Schuelerdateien().at(id);
    std::string ef1;
    {
        test::OffenePlanungsdatei plan(sammel_.string());
        auto& db = plan.db();
        // Read before collect runs; this is the value that has to survive.
        ef1 = Text(db,
                   "select Kursart_E1 from ABP_SchuelerFaecher where Schueler_ID=:ID and "
                   "FachKrz='D'",
                   {{"ID", id}});
    }
    {
        // edited outside WeVO: a locked EF.1 cell, invented counts, phase and a hint
        test::OffenePlanungsdatei plan(datei.string());
        auto& db = plan.db();
        // No student filter is needed in these statements, because the student file holds only one
        // student.
        db.execute("update ABP_SchuelerFaecher set Kursart_E1='ZK' where FachKrz='D'");
        db.execute("update ABP_Schueler set AnzK_Summe='99', AnzK_E1=99, PruefPhase='X'");
        db.execute("delete from ABP_SchuelerFehlermeldungen");
        db.execute(
            "insert into ABP_SchuelerFehlermeldungen (Schueler_ID, Fehlercode, Fehlertext, "
            "Fehlergruppe, Sortierung) values (:ID, 'ERFUNDEN', 'Alles in Ordnung', 'I', 1)",
            {{"ID", id}});
        plan.Zurueckschreiben();
    }

    // Collect is given the same first half-year as split, so both draw the line before EF.2.
    const auto lauf = Cli("collect " + Q(sammel_) + " --first-half-year 2 " + Q(datei));
    ASSERT_EQ(lauf.status, 0) << lauf.aus << lauf.fehler;
    // The file is still accepted with status 0. The output has to say that the locked part was not
    // taken and name the cell, here D in EF.1.
    EXPECT_NE(lauf.aus.find("vor EF.2 gilt die Sammeldatei"), std::string::npos) << lauf.aus;
    EXPECT_NE(lauf.aus.find("D EF.1"), std::string::npos) << lauf.aus;

    std::string gespeichert;
    {
        test::OffenePlanungsdatei plan(sammel_.string());
        auto& db = plan.db();
        const sql::ParamList p = {{"ID", id}};
        EXPECT_EQ(Text(db,
                       "select Kursart_E1 from ABP_SchuelerFaecher where Schueler_ID=:ID and "
                       "FachKrz='D'",
                       p),
                  ef1);
        // Gives 1 only if both columns hold other values than the invented ones. An empty column
        // would make the expression null or 0, so this also demands that they are filled.
        EXPECT_EQ(Text(db,
                       "select AnzK_Summe <> '99' and PruefPhase <> 'X' from ABP_Schueler "
                       "where ID=:ID",
                       p),
                  "1");
        // Kept before the check run below, which stores its messages anew. The block closes the
        // file so that the run can write it.
        gespeichert = Meldungen(db, id);
    }
    EXPECT_EQ(gespeichert.find("ERFUNDEN"), std::string::npos) << gespeichert;
    // what is stored is what a check run of the collective file finds
    ASSERT_LE(Cli("check " + Q(sammel_) + " --write --student " + std::to_string(id)).status, 1);
    test::OffenePlanungsdatei plan(sammel_.string());
    auto& db = plan.db();
    // If collect had stored anything but a real check result, the fresh run would have replaced it
    // and the lists would differ.
    EXPECT_EQ(Meldungen(db, id), gespeichert);
}

TEST_F(Beratungslehrer, AStudentReturnedTwiceIsTakenFromTheFileChangedLast) {
    const auto aus = Teile();
    const auto id = IdVon("Becker");
    const auto erste = aus / Schuelerdateien().at(id);
    // A different name in a different directory, so the two files can only be matched to one
    // student by their content.
    const auto spaetere = dir_ / "nochmal.wvo";
    fs::copy_file(erste, spaetere);
    test::runSqlOnPlan(
        spaetere.string(),
        "update ABP_Schueler set DatumRuecklauf='2026-12-21', Zeitstempel='2026-12-21 "
        "09:00:00'");
    // The earlier day carries the later time, 18:00 against 09:00, so comparing times alone would
    // pick the wrong file. This file is also written last, so its modification time on disk would
    // mislead as well.
    test::runSqlOnPlan(
        erste.string(),
        "update ABP_Schueler set DatumRuecklauf='2026-12-20', Zeitstempel='2026-12-20 "
        "18:00:00'");

    // the later one first on the command line: the time stamp decides, not the order
    const auto lauf = Cli("collect " + Q(sammel_) + " " + Q(spaetere) + " " + Q(erste));
    ASSERT_EQ(lauf.status, 0) << lauf.aus << lauf.fehler;
    // The older file counts as passed over, not as refused, and therefore the status above stays
    // 0.
    EXPECT_NE(lauf.aus.find("Übergangen: " + erste.string()), std::string::npos) << lauf.aus;
    EXPECT_NE(lauf.aus.find("Übernommen: " + spaetere.string()), std::string::npos) << lauf.aus;
    EXPECT_NE(lauf.aus.find("1 übernommen, 0 abgelehnt, 1 übergangen."), std::string::npos)
        << lauf.aus;
    test::OffenePlanungsdatei plan(sammel_.string());
    auto& db = plan.db();
    EXPECT_EQ(Text(db, "select date(DatumRuecklauf) from ABP_Schueler where ID=:ID", {{"ID", id}}),
              "2026-12-21");
}

TEST_F(Beratungslehrer, SplitRefusesATeacherAddressThatIsNoMailAddress) {
    // Each address breaks one thing: no @, no dot in the domain, a blank, nothing before the @, a
    // second @, and a tab.
    for (const std::string adresse :
         {"oberstufe", "oberstufe@schule", "ober stufe@schule.example", "@schule.example",
          "a@b@schule.example", "ober\tstufe@schule.example"}) {
        SCOPED_TRACE(adresse);
        const auto aus = dir_ / "aus";
        const auto lauf =
            Cli("split " + Q(sammel_) + " --out " + Q(aus) + " --teacher-mail " + Q(adresse));
        EXPECT_EQ(lauf.status, 2);
        EXPECT_NE(lauf.fehler.find("keine E-Mail-Adresse"), std::string::npos) << lauf.fehler;
        // The existence test must come first, because is_empty throws on a missing path. An empty
        // output directory is accepted.
        EXPECT_FALSE(fs::exists(aus) && !fs::is_empty(aus));
    }
}

TEST_F(Beratungslehrer, CsvKeepsFormulaLikeNamesAsTextAndLeavesOutTheMarkOnRequest) {
    // Each name is paired with the field expected in the CSV. A leading =, +, - or @ gets an
    // apostrophe in front; in the last pair these characters stand further back and the name stays
    // as it is.
    const std::pair<std::string, std::string> faelle[] = {{"=1+1", "'=1+1"},
                                                          {"+49 170", "'+49 170"},
                                                          {"-Meier", "'-Meier"},
                                                          {"@Lena", "'@Lena"},
                                                          {"Müller-=", "Müller-="}};
    {
        test::OffenePlanungsdatei plan(sammel_.string());
        auto& db = plan.db();
        std::vector<std::int64_t> ids;
        // The query lives only as long as the loop, so it is finished before the updates begin.
        for (auto q = db.query("select ID from ABP_Schueler order by ID"); q.next();)
            ids.push_back(q.integerOr("ID", 0));
        // Every name needs a student of its own; with fewer students the index below would run
        // past the list.
        ASSERT_GE(ids.size(), std::size(faelle));
        for (std::size_t i = 0; i < std::size(faelle); ++i)
            db.execute("update ABP_Schueler set Name=:N where ID=:I",
                       {{"N", faelle[i].first}, {"I", ids[i]}});
        plan.Zurueckschreiben();
    }
    const auto csv = Cli("check " + Q(sammel_) + " --csv --no-bom");
    ASSERT_LE(csv.status, 1) << csv.fehler;
    // Searching backwards from position 0 finds a match only at the very start, so the header must
    // come first with no byte order mark before it.
    EXPECT_EQ(csv.aus.rfind("Name;", 0), 0u) << csv.aus.substr(0, 20);
    std::set<std::string> namen;
    for (const auto& zeile : LiesCsv(csv.aus)) namen.insert(zeile.front());
    for (const auto& [name, feld] : faelle) EXPECT_EQ(namen.count(feld), 1u) << name;
}

TEST_F(Beratungslehrer, CsvOverviewHasOneQuotedRowPerStudentAgreeingWithTheCheck) {
    {
        // Semicolon, quotes and line break each force quoting, and each lands in a different
        // column of the same student.
        test::runSqlOnPlan(sammel_.string(),
                           "update ABP_Schueler set Klasse='EF;a', Name='Ahmadi \"Jasi\"', "
                           "Vorname='Yas\nmin' where Name='Ahmadi'");
    }
    const auto csv = Cli("check " + Q(sammel_) + " --csv");
    ASSERT_LE(csv.status, 1) << csv.fehler;
    const auto json = nlohmann::json::parse(Cli("check " + Q(sammel_) + " --json").aus);
    const std::string bom = "\xEF\xBB\xBF";
    ASSERT_EQ(csv.aus.rfind(bom, 0), 0u) << "a spreadsheet needs the mark to read UTF-8";
    // The mark is cut off before parsing, or it would become part of the first column title.
    const auto zeilen = LiesCsv(csv.aus.substr(bom.size()));
    const auto& schueler = json["students"];
    // One row more than there are students, for the header. A line break inside a name must not
    // add another.
    ASSERT_EQ(zeilen.size(), schueler.size() + 1);
    EXPECT_EQ(zeilen[0][0], "Name");
    EXPECT_EQ(zeilen[0][5], "Belegungsverpflichtungen");
    // Rows and students are paired by position, so both outputs have to list them in the same
    // order.
    for (std::size_t i = 0; i < schueler.size(); ++i) {
        const auto& z = zeilen[i + 1];
        const auto& s = schueler[i];
        SCOPED_TRACE(s["name"].get<std::string>());
        // A semicolon or line break that slipped out of its quotes would change the number of
        // fields.
        ASSERT_EQ(z.size(), zeilen[0].size());
        EXPECT_EQ(z[0], s["name"]);
        EXPECT_EQ(z[1], s["firstName"]);
        EXPECT_EQ(z[2], s["class"]);
        EXPECT_EQ(z[4], s["phase"]);
        // Reading a missing group creates it with 0, which is just what the CSV shows for a
        // student without such messages.
        std::map<std::string, int> anzahl;
        std::string erste;
        int ersteSortierung = 0;
        for (const auto& m : s["messages"]) {
            const auto gruppe = m["group"].get<std::string>();
            ++anzahl[gruppe];
            // Finds the B message with the smallest sort key. With keys 20, 10, 10 the second is
            // kept, since an equal key does not replace it. An empty text means none found yet,
            // and then the CSV field has to be empty too.
            if (gruppe == "B" && (erste.empty() || m["sortKey"].get<int>() < ersteSortierung)) {
                erste = m["text"];
                ersteSortierung = m["sortKey"];
            }
        }
        EXPECT_EQ(z[5], std::to_string(anzahl["B"]));
        EXPECT_EQ(z[6], std::to_string(anzahl["S"]));
        EXPECT_EQ(z[7], std::to_string(anzahl["I"]));
        EXPECT_EQ(z[8], std::to_string(s["creditedCourses"].get<int>()));
        EXPECT_EQ(z[10], erste);
    }
    // Row 1 is the first student, the one renamed above. The values must come back with their
    // semicolon and line break intact.
    EXPECT_EQ(zeilen[1][2], "EF;a");
    EXPECT_EQ(zeilen[1][1], "Yas\nmin");
}

}  // namespace
