/*
 * Checks how a collective planning file of several students is reduced to the file of one student,
 * and how that file gets its name. The fixture builds a fresh two-student database on disk for
 * each test and seeds rows that the reduction has to remove or keep. The tests then pass an open
 * connection and an order to ErzeugeEinzeldatei and inspect both the folder and the resulting
 * database. The failure test swaps in faulty compaction functions or spoils the database
 * beforehand, and compares bytes and directory entries before and after.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "database/Beschreibung.h"
#include "planfile/Einzeldatei.h"
#include "sql/Connection.h"
#include "support/Files.h"
#include "support/Planlesen.h"

using namespace wevo;
namespace fs = std::filesystem;

namespace {

using wevo::test::fileBytes;

// A collective file of two students, with everything a student file must not carry.
nlohmann::json Sammeldatei() {
    // The plan gives student 7 two subjects and student 9 one, which is where the later row counts
    // come from. Only D of student 7 carries points, so the check that points are removed has
    // something to find.
    return nlohmann::json::parse(R"({
      "school": {"Schulnr": "WeVO1", "SchulformKrz": "GY", "Beratungshalbjahr": "Q1.1",
                 "BeratungslehrerEMail": "alt@schule.example", "SMTP_Server": "smtp.example",
                 "SMTP_User": "lehrer", "SMTP_Password": "geheim", "AenderungenErlauben": "3456"},
      "subjects": [{"FachKrz": "D", "Bezeichnung": "Deutsch", "StatistikKrz": "D"},
                   {"FachKrz": "E", "Bezeichnung": "Englisch", "StatistikKrz": "E",
                    "IstSprache": "J"}],
      "teachers": [{"Name": "Frau Berg", "EMail": "berg@schule.example"}],
      "students": [
        {"ID": 7, "Name": "Ahmadi", "Vorname": "Yasmin", "Klasse": "EF/a",
         "languages": [{"FachKrz": "E", "Reihenfolge": "1", "JahrgangVon": 5}],
         "plan": {"D": {"k": "S S S S S S", "punkte": "10 11 - - - -"}, "E": "S S - - - -"}},
        {"ID": 9, "Name": "Becker", "Vorname": "Jonas", "Klasse": "EF b",
         "languages": [{"FachKrz": "E", "Reihenfolge": "1", "JahrgangVon": 5}],
         "plan": {"D": "S S S S S S"}}
      ]})");
}

// std::get throws if the result is not an integer, so a NULL or a text ends the test with an
// exception instead of passing as 0.
std::int64_t Zahl(sql::Connection& db, const std::string& sql) {
    return std::get<std::int64_t>(db.scalar(sql));
}

// Whatever is not a text, a number included, comes back as "<null>", so this suits text columns
// only.
std::string Text(sql::Connection& db, const std::string& sql) {
    const auto v = db.scalar(sql);
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "<null>";
}

class Einzeldatei : public ::testing::Test {
  protected:
    // Deletes and rebuilds the folder, so it can be called repeatedly; the failure test does so
    // for each of its cases. The process id in the name keeps test processes running side by side
    // out of each other's folder. The connection opened here closes on return, before a test opens
    // its own.
    void SetUp() override {
        ordner_ = fs::path(testing::TempDir()) / ("wevo-einzel-" + std::to_string(::getpid()));
        fs::remove_all(ordner_);
        fs::create_directories(ordner_);
        sammel_ = ordner_ / "Jahrgang.wvo";
        BaueBeratungsdatei(Sammeldatei(), sammel_.string());
        sql::Connection db(sammel_.string());
        for (const char* tabelle :
             {"ABP_SchuelerFaecherSicherung", "ABP_SchuelerFaecherBasisSicherung"}) {
            // Without a row in each backup table, the later check that they are empty would hold
            // even if the reduction never touched them.
            db.execute(std::string("insert into ") + tabelle +
                       " (ID, Schueler_ID, FachKrz) values (1, 7, 'D')");
        }
        // the stored check results of the chosen student and of a classmate
        for (const char* id : {"7", "9"}) {
            // One row for each student lets the test tell a filter by student from a table that
            // was simply emptied.
            db.execute(std::string("insert into ABP_SchuelerFehlermeldungen (Schueler_ID, "
                                   "Fehlercode, Fehlertext, Fehlergruppe) values (") +
                       id + ", 'D.1', 'Deutsch fehlt', 'B')");
        }
    }
    void TearDown() override { fs::remove_all(ordner_); }

    fs::path ordner_, sammel_;
};

}  // namespace

TEST(Einzeldateiname, JoinsNameClassAndHalfYearWithoutForbiddenCharacters) {
    EXPECT_EQ(Einzeldateiname("Ahmadi", "Yasmin", "EF/a", "Q1.1"), "Ahmadi_Yasmin_EF_a_Q1.1.wvo");
    // Each forbidden character becomes one underscore, without merging: the final "|" and the
    // separator after it give the two underscores in "g__EF.1".
    EXPECT_EQ(Einzeldateiname("Mü:ller", "Zoë", "a\\b*c?d\"e<f>g|", "EF.1"),
              "Mü_ller_Zoë_a_b_c_d_e_f_g__EF.1.wvo");
    // letters the Western code page lacks cannot stand in the teacher's file names: other
    // scripts are written in Latin letters, Latin letters lose the diacritic the page lacks
    EXPECT_EQ(Einzeldateiname("Łukasz", "Ŝ", "", ""), "Lukasz_S__.wvo");
    // Transliteration keeps accents the Western code page has: "ё" becomes "ë", not "e".
    EXPECT_EQ(Einzeldateiname("Иванов", "Пётр", "EF a", "EF.1"), "Ivanov_Pëtr_EF a_EF.1.wvo");
    EXPECT_EQ(Einzeldateiname("Παπαδόπουλος", "Νίκος", "", ""), "Papadópoulos_Níkos__.wvo");
    // control characters, a NUL among them, never stand in a file name
    EXPECT_EQ(Einzeldateiname("Yas\nmin", std::string("A\0b", 3), "EF\x1B[2Ja\t", "EF.1"),
              "Yas_min_A_b_EF_[2Ja__EF.1.wvo");
    // U+0085 is a control character that takes two bytes in UTF-8 but yields a single underscore,
    // so replacement goes by character, not by byte. Empty parts keep their separators, hence the
    // three underscores at the end.
    EXPECT_EQ(Einzeldateiname("M\u0085ller", "", "", ""), "M_ller___.wvo");
    // The argument is the first half-year that may be changed; the result lists the digits from it
    // to 6, so 4 gives "456".
    EXPECT_EQ(AenderbareHalbjahre(1), "123456");
    EXPECT_EQ(AenderbareHalbjahre(4), "456");
    EXPECT_EQ(AenderbareHalbjahre(6), "6");
}

TEST(Einzeldateiname, ALongNameIsCutToTheFileSystemsLimitBetweenCharacters) {
    // Each name is 150 bytes long, so the uncut file name would take 315 bytes: 150 + 1 + 150 + 1
    // + 4 + 1 + 4, and 4 for the extension.
    std::string lang;
    for (int i = 0; i < 50; ++i) lang += "€";  // three bytes each
    const auto name = Einzeldateiname(lang, lang, "EF a", "EF.1");
    EXPECT_LE(name.size(), kLaengsterDateiname);
    EXPECT_TRUE(name.ends_with(".wvo")) << name;
    const auto stamm = name.substr(0, name.size() - 4);
    // The first 151 bytes are the whole surname and its separator, so the cut must fall later.
    // What follows is made of three-byte characters, and a length not divisible by 3 would mean
    // that one was split.
    EXPECT_EQ(stamm.substr(0, 151), lang + "_");
    EXPECT_EQ((stamm.size() - 151) % 3, 0u) << "cut inside a character";
}

TEST_F(Einzeldatei, KeepsOnlyTheChosenStudentUnderHisNameWithoutTeachersBackupsPointsOrMail) {
    // the half-written copy a killed reduction of this student left goes with the next one
    test::writeFile((ordner_ / ".Temp7.wev.Xk3q9Z").string(), "halb geschrieben");
    std::string neu;
    {
        // The caller's connection to the collective file is still open during the reduction; the
        // block closes it before the folder and the new file are examined.
        sql::Connection offen(sammel_.string());
        EinzeldateiAuftrag a;
        a.SchuelerID = 7;
        a.Sprachfolgemodus = 2;
        a.ErstesAenderbaresHalbjahr = 1;
        neu = ErzeugeEinzeldatei(offen, a);
    }
    EXPECT_EQ(fs::path(neu), fs::absolute(ordner_ / "Ahmadi_Yasmin_EF_a_Q1.1.wvo"));
    EXPECT_FALSE(fs::exists(sammel_));
    // A single entry proves that the collective file, the leftover temporary copy and any new
    // temporary file are all gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(ordner_), fs::directory_iterator{}), 1);

    test::OffenePlanungsdatei datei(neu);
    auto& db = datei.db();
    EXPECT_EQ(Zahl(db, "select count(*) from ABP_Schueler where ID<>7"), 0);
    EXPECT_EQ(Zahl(db, "select count(*) from ABP_Schueler"), 1);
    // Equal counts with and without the student condition show that both of his subjects stayed
    // and that no row of another student is left.
    EXPECT_EQ(Zahl(db, "select count(*) from ABP_SchuelerFaecher where Schueler_ID=7"), 2);
    EXPECT_EQ(Zahl(db, "select count(*) from ABP_SchuelerFaecher"), 2);
    EXPECT_EQ(Zahl(db, "select count(*) from ABP_SchuelerSprachenfolge"), 1);
    // a classmate's plan state never travels in another student's file
    EXPECT_EQ(Zahl(db, "select count(*) from ABP_SchuelerFehlermeldungen where Schueler_ID<>7"), 0);
    EXPECT_EQ(Zahl(db, "select count(*) from ABP_SchuelerFehlermeldungen where Schueler_ID=7"), 1);
    for (const char* tabelle :
         {"ABP_Lehrer", "ABP_SchuelerFaecherSicherung", "ABP_SchuelerFaecherBasisSicherung"}) {
        EXPECT_EQ(Zahl(db, std::string("select count(*) from ") + tabelle), 0) << tabelle;
    }
    // coalesce yields the first value that is not NULL, so a row counts as soon as one of the six
    // half-years still has points.
    EXPECT_EQ(Zahl(db,
                   "select count(*) from ABP_SchuelerFaecher where coalesce(Punkte_E1, "
                   "Punkte_E2, Punkte_Q1, Punkte_Q2, Punkte_Q3, Punkte_Q4) is not null"),
              0);
    EXPECT_EQ(Text(db, "select Kursart_Q4 from ABP_SchuelerFaecher where FachKrz='D'"), "S");
    // The last digit follows Sprachfolgemodus: the source holds WeVO1, and mode 2 turns it into
    // WeVO2.
    EXPECT_EQ(Text(db, "select Schulnr from ABP_Schuldaten"), "WeVO2");
    EXPECT_EQ(Text(db, "select AenderungenErlauben from ABP_Schuldaten"), "123456");
    EXPECT_EQ(Text(db,
                   "select coalesce(SMTP_Server, SMTP_User, SMTP_Password) from "
                   "ABP_Schuldaten"),
              "<null>");
    // The order sets no LehrerEMail, so the address already in the file must survive.
    EXPECT_EQ(Text(db, "select BeratungslehrerEMail from ABP_Schuldaten"), "alt@schule.example");
    // compacted: the other student's name is nowhere in the file any more
    EXPECT_EQ(fileBytes(neu).find("Becker"), std::string::npos);
}

TEST_F(Einzeldatei, WithoutRenamingReducesInPlaceAndSetsAddressAndChangeableHalfYears) {
    std::string neu;
    {
        sql::Connection offen(sammel_.string());
        EinzeldateiAuftrag a;
        a.SchuelerID = 9;
        a.Umbenennen = false;
        a.Sprachfolgemodus = 0;
        a.LehrerEMail = "neu@schule.example";
        a.ErstesAenderbaresHalbjahr = 3;
        neu = ErzeugeEinzeldatei(offen, a);
    }
    // The returned path is the name a renaming would have used, although no file stands there.
    // With Umbenennen off, the reduced data must be read from the collective file's own path.
    EXPECT_EQ(fs::path(neu).filename(), "Becker_Jonas_EF b_Q1.1.wvo");
    EXPECT_FALSE(fs::exists(neu));
    test::OffenePlanungsdatei datei(sammel_.string());
    auto& db = datei.db();
    EXPECT_EQ(Zahl(db, "select count(*) from ABP_Schueler where ID=9"), 1);
    EXPECT_EQ(Zahl(db, "select count(*) from ABP_Schueler"), 1);
    EXPECT_EQ(Text(db, "select Schulnr from ABP_Schuldaten"), "WeVO0");
    EXPECT_EQ(Text(db, "select AenderungenErlauben from ABP_Schuldaten"), "3456");
    EXPECT_EQ(Text(db, "select BeratungslehrerEMail from ABP_Schuldaten"), "neu@schule.example");
}

// Each fault strikes at another step; every one must leave the collective file as it was and
// nothing beside it.
TEST_F(Einzeldatei, AFailureAtAnyStepLeavesTheCollectiveFileUnchanged) {
    // The defaults describe an order that would succeed, so each case overrides only the part that
    // is meant to fail.
    struct Fall {
        const char* name;
        std::function<void(sql::Connection&)> vorbereiten;
        std::int64_t schueler = 7;
        Verdichter verdichter = VerdichteMitVacuum;
    };
    const std::vector<Fall> faelle = {
        {"unknown student", [](sql::Connection&) {}, 8},
        {"statement fails midway",
         [](sql::Connection& db) { db.execute("drop table ABP_SchuelerSprachenfolge"); }},
        {"last statement fails",
         [](sql::Connection& db) {
             // The trigger is stored in the database file, so it also acts on the connection
             // opened later for the reduction. It aborts the update that clears the points, after
             // earlier steps have already changed data.
             db.execute(
                 "create trigger nein before update of Punkte_Q4 on ABP_SchuelerFaecher "
                 "begin select raise(abort, 'kaputt'); end");
         }},
        {"compaction throws", [](sql::Connection&) {}, 7,
         [](const std::string&, const std::string&) { throw std::runtime_error("Platte voll"); }},
        {"compaction writes nothing", [](sql::Connection&) {}, 7,
         [](const std::string&, const std::string& ziel) { std::ofstream{ziel}; }},
        {"target name taken",
         [this](sql::Connection&) { std::ofstream(ordner_ / "Ahmadi_Yasmin_EF_a_Q1.1.wvo"); }},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        SetUp();
        {
            sql::Connection db(sammel_.string());
            f.vorbereiten(db);
        }
        // Count and bytes are taken after the preparation, because some cases change the database
        // or add a file themselves.
        const auto nebenan =
            std::distance(fs::directory_iterator(ordner_), fs::directory_iterator{});
        const auto vorher = fileBytes(sammel_);
        sql::Connection offen(sammel_.string());
        EinzeldateiAuftrag a;
        a.SchuelerID = f.schueler;
        // The caller has to handle one exception type only: even the std::runtime_error thrown by
        // the compaction must arrive as EinzeldateiFehler. The compaction that leaves an empty
        // file throws nothing, so its result has to be checked as well.
        EXPECT_THROW(ErzeugeEinzeldatei(offen, a, f.verdichter), EinzeldateiFehler);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary files.
        EXPECT_TRUE(fileBytes(sammel_) == vorher);
        EXPECT_EQ(std::distance(fs::directory_iterator(ordner_), fs::directory_iterator{}),
                  nebenan);
        // Asked through the same connection, this shows that it stays usable after the failure and
        // still sees both students.
        EXPECT_EQ(Zahl(offen, "select count(*) from ABP_Schueler"), 2);
    }
}
