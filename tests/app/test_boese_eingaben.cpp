// Bad input to wevo-cli: a damaged, foreign or incomplete planning file ends check and print
// with exit status 2 and one German line on stderr naming the user's file, and leaves it as it
// was; texts with SQL characters, cut UTF-8 and NUL bytes come out of check and print intact;
// write protection is named and changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Programmlauf.h"
#include "database/Beschreibung.h"
#include "sql/Connection.h"
#include "support/Beschreibungen.h"
#include "support/PlanningFiles.h"

namespace fs = std::filesystem;

namespace {

using wevo::test::Cli;
using wevo::test::filesIn;
using wevo::test::fileState;
using wevo::test::Lauf;
using wevo::test::Q;
using wevo::test::runSql;

nlohmann::json Demo() {
    return wevo::test::Demobeschreibung("gymnasium");
}

// The message of a run that refused its file: exit status 2, nothing on stdout, one line on
// stderr.
std::string Ablehnung(const Lauf& lauf) {
    EXPECT_EQ(lauf.status, 2) << lauf.fehler;
    EXPECT_EQ(lauf.aus, "");
    // The prefix must stand at the very start: rfind with position 0 tries no other place.
    EXPECT_EQ(lauf.fehler.rfind("wevo-cli: ", 0), 0u) << lauf.fehler;
    // The first line break must be the last character: "abc\n" has size 4 and its break at 3. The
    // test for emptiness is needed because for an empty text find gives npos and size() - 1 wraps
    // around to the same value.
    EXPECT_TRUE(!lauf.fehler.empty() && lauf.fehler.find('\n') == lauf.fehler.size() - 1)
        << lauf.fehler;
    return lauf.fehler;
}

// Builds one sound planning file for each test; tests that need a damaged or protected one copy it
// to datei_ and work on the copy. The blanks in datei_'s name also put the quoting of paths to the
// test.
class BoeseEingaben : public ::testing::Test {
  protected:
    void SetUp() override { wevo::BaueBeratungsdatei(Demo(), heil_.string()); }

    // Has to stay the first member, because the paths below are initialized from it.
    wevo::test::TempDir ordner_;
    fs::path heil_ = ordner_.file("heil.wvo");
    fs::path datei_ = ordner_.file("plan mit Leerzeichen.wvo");
    fs::path pdf_ = ordner_.path() / "bogen.pdf";
};

struct Fall {
    const char* was;
    // Receives the path of a fresh copy and damages it in place; it may also delete it or put
    // something else there.
    std::function<void(const fs::path&)> verderbe;
    const char* ursache;  // the part of the message that says what is wrong
};

TEST_F(BoeseEingaben, CheckAndPrintRefuseABadFileInOneGermanLineAndLeaveIt) {
    const Fall faelle[] = {
        {"cut inside the header", [](auto& d) { fs::resize_file(d, 50); },
         "Die Datei ist beschädigt oder keine vollständige Beratungsdatei ("},
        {"cut inside a page", [](auto& d) { fs::resize_file(d, 6000); },
         "Die Datei ist beschädigt oder keine vollständige Beratungsdatei ("},
        {"random bytes",
         [](auto& d) {
             // The fixed seed gives the same bytes in every run, so a failure can be repeated.
             std::mt19937 zufall(17);
             std::string bytes(20000, '\0');
             for (auto& b : bytes) b = static_cast<char>(zufall());
             wevo::test::writeFile(d, bytes);
         },
         "Die Datei ist keine Datenbank."},
        {"zero bytes", [](auto& d) { fs::resize_file(d, 0); }, "Die Datei ist leer."},
        {"a folder",
         [](auto& d) {
             // The file must go first, since a folder cannot be created under a name that is
             // taken.
             fs::remove(d);
             fs::create_directory(d);
         },
         "ist ein Ordner, keine Beratungsdatei."},
        {"missing", [](auto& d) { fs::remove(d); }, "gibt es nicht."},
        {"database of another program",
         [](auto& d) {
             // Starting from no file leaves the new database with this one table and nothing of a
             // planning file.
             fs::remove(d);
             // The connection is a temporary and ends with this statement, before wevo-cli looks
             // at the file.
             wevo::sql::Connection(d.string(), wevo::sql::OpenMode::Create)
                 .execute("create table Rechnungen (Nr integer)");
         },
         "Die Datei ist keine Beratungsdatei, ihr fehlt die Tabelle ABP_Schuldaten."},
        {"plan rows without a course type",
         [](auto& d) { runSql(d, "alter table ABP_SchuelerFaecher drop column Kursart_Q2"); },
         "ihr fehlt die Spalte ABP_SchuelerFaecher.Kursart_Q2)."},
        {"students without a first name",
         [](auto& d) { runSql(d, "alter table ABP_Schueler drop column Vorname"); },
         "ihr fehlt die Spalte ABP_Schueler.Vorname)."},
        {"a student key as text", [](auto& d) { runSql(d, "update ABP_Schueler set ID='x1'"); },
         "ein Schüler hat keine gültige ID)."},
    };
    // The writing form is among them on purpose: even a run allowed to write must leave a refused
    // file alone. Each entry ends in a blank because the path is appended directly.
    const std::string befehle[] = {"check ", "check --json ", "check --csv --write ",
                                   "print --pdf " + Q(pdf_) + " "};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        // The case before may have left a folder or nothing at all under this name. remove_all
        // copes with both, and copy_file would fail on a target that exists.
        fs::remove_all(datei_);
        fs::copy_file(heil_, datei_);
        f.verderbe(datei_);
        // Taken after the damage, so the comparison below shows what wevo-cli did and not what the
        // case did.
        const auto vorher = fileState(datei_);
        const auto dateienVorher = filesIn(ordner_.path());
        for (const auto& befehl : befehle) {
            SCOPED_TRACE(befehl);
            const auto meldung = Ablehnung(Cli(befehl + Q(datei_)));
            // The message must name the path the user gave, not that of some working copy.
            EXPECT_NE(meldung.find("\"" + datei_.string() + "\""), std::string::npos) << meldung;
            EXPECT_NE(meldung.find(f.ursache), std::string::npos) << meldung;
            EXPECT_EQ(fileState(datei_), vorher);
            EXPECT_EQ(filesIn(ordner_.path()), dateienVorher);  // no PDF, no copy left
        }
    }
}

// The file opens normally here and the fault shows only when the run stores its results: the
// trigger aborts the first update of a student's row. This covers the error path after opening,
// which the cases above do not reach.
TEST_F(BoeseEingaben, AFailureDuringTheCheckRunIsNamedInOneGermanLine) {
    fs::copy_file(heil_, datei_);
    runSql(datei_,
           "create trigger keine_zahlen before update on ABP_Schueler "
           "begin select raise(abort, 'no counts here'); end");
    const auto vorher = fileState(datei_);
    const auto meldung = Ablehnung(Cli("check --write " + Q(datei_)));
    // Compared as a whole, so the wording around the trigger's own text is fixed as well.
    EXPECT_EQ(meldung, "wevo-cli: Fehler beim Prüfen der Datei \"" + datei_.string() +
                           "\": Die Datei ist beschädigt oder keine vollständige Beratungsdatei "
                           "(no counts here).\n");
    EXPECT_EQ(fileState(datei_), vorher);
}

TEST_F(BoeseEingaben, DescriptionsRefuseTextsLongerThanTheirColumn) {
    // The cases sit on both sides of the limit, 50 and 51 characters, with one far beyond it.
    struct Laenge {
        std::size_t zeichen;
        bool angenommen;
    } faelle[] = {{50, true}, {51, false}, {10000, false}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.zeichen);
        auto beschreibung = Demo();
        std::string name;
        // Fifty of them are 100 bytes, so a limit counted in bytes would wrongly refuse the first
        // case.
        for (std::size_t i = 0; i < f.zeichen; ++i) name += "ß";  // two bytes each
        beschreibung["students"][0]["Name"] = name;
        const auto quelle = ordner_.path() / "beschreibung.json";
        // The temporary stream is closed at the end of the statement, so the text is complete on
        // disk before wevo-cli reads it.
        std::ofstream(quelle) << beschreibung.dump();
        // A file left by the accepted case would make the existence check below meaningless for
        // the refused ones.
        fs::remove(datei_);
        const auto lauf = Cli("new " + Q(quelle) + " " + Q(datei_));
        EXPECT_EQ(lauf.status, f.angenommen ? 0 : 2) << lauf.fehler;
        EXPECT_EQ(fs::exists(datei_), f.angenommen);
        if (!f.angenommen) {
            EXPECT_NE(lauf.fehler.find("longer than 50"), std::string::npos);
        }
    }
}

// The field of the class overview as the CSV quotes it.
std::string CsvFeld(const std::string& text) {
    std::string feld = "\"";
    // A quote inside the field is doubled: a"b becomes "a""b" with the outer quotes.
    for (char c : text) feld += c == '"' ? std::string("\"\"") : std::string(1, c);
    return feld + '"';
}

TEST_F(BoeseEingaben, SqlCharactersCutUtf8AndNulBytesComeOutOfCheckAndPrint) {
    // through the description, within the columns' widths
    auto beschreibung = Demo();
    // Closes both kinds of SQL quotes and carries a statement that would drop the table if the
    // text ever became part of the SQL.
    const std::string name = "O'Brien\"; drop table ABP_Schueler; --";
    const std::string vorname = "%_\\'; Zoë";
    beschreibung["students"][0]["Name"] = name;
    beschreibung["students"][0]["Vorname"] = vorname;
    // Each of these apostrophes would end a text literal if it were pasted into a statement
    // unescaped.
    beschreibung["students"][0]["Kommentar"] = std::string(20000, '\'');
    const auto quelle = ordner_.path() / "beschreibung.json";
    std::ofstream(quelle) << beschreibung.dump();
    ASSERT_EQ(Cli("new " + Q(quelle) + " " + Q(datei_)).status, 0);

    // written straight into the file, an SQLite file as earlier versions kept it: a class cut
    // inside a character, a NUL byte in the name
    wevo::BaueBeratungsdatei(beschreibung, datei_.string(), true);
    std::string klasse;
    while (klasse.size() < 10001) klasse += "ü";
    // The loop stops at 10002 bytes, the first even length above 10000. Cutting to 10001 leaves
    // 5000 whole characters and the first byte of another, which is why 10000 bytes are expected
    // unchanged below.
    klasse.resize(10001);
    // The NUL is appended as a single character, because a C string literal containing it would be
    // read only up to that point.
    const std::string mitNul = name + '\0' + "-Smith";
    {
        // The block ends the connection before wevo-cli opens the file. Both texts go in as bound
        // values, so their quotes need no escaping.
        wevo::sql::Connection db(datei_.string());
        db.execute("update ABP_Schueler set Klasse=:K, Name=:N", {{"K", klasse}, {"N", mitNul}});
    }

    const auto json = Cli("check --json " + Q(datei_));
    ASSERT_LE(json.status, 1) << json.fehler;
    const auto ergebnis = nlohmann::json::parse(json.aus);
    const auto& schueler = ergebnis["students"].at(0);
    // Compares the full length, including what follows the NUL; a name cut there would fail.
    EXPECT_EQ(schueler["name"], mitNul);
    EXPECT_EQ(schueler["firstName"], vorname);
    // the cut character becomes U+FFFD, every whole one stays
    EXPECT_EQ(schueler["class"], klasse.substr(0, 10000) + "\xEF\xBF\xBD");

    const auto csv = Cli("check --csv " + Q(datei_));
    ASSERT_LE(csv.status, 1) << csv.fehler;
    // Both searches must give the same position: the student's row has to follow the first line
    // break, directly after the heading. Finding it further down would not do.
    EXPECT_EQ(csv.aus.find("\n" + CsvFeld(mitNul) + ";" + CsvFeld(vorname) + ";"),
              csv.aus.find('\n'))
        << csv.aus.substr(0, 300);

    const auto druck = Cli("print " + Q(datei_) + " --pdf " + Q(pdf_));
    ASSERT_EQ(druck.status, 0) << druck.fehler;
    // Looks only at the signature a PDF begins with, not at the printed texts.
    EXPECT_EQ(wevo::test::fileBytes(pdf_).rfind("%PDF", 0), 0u);
}

// The message codes of every student's check run.
std::vector<std::set<std::string>> Meldungscodes(const Lauf& lauf) {
    // One set for each student, in the order of the output. A code reported twice for a student
    // counts once, and the order of messages does not matter.
    std::vector<std::set<std::string>> codes;
    const auto ergebnis = nlohmann::json::parse(lauf.aus);
    for (const auto& s : ergebnis["students"]) {
        auto& c = codes.emplace_back();
        for (const auto& m : s["messages"]) c.insert(m["code"].get<std::string>());
    }
    return codes;
}

// Renames a subject key everywhere the description uses it.
void BenenneFachUm(nlohmann::json& beschreibung, const std::string& alt, const std::string& neu) {
    // Subjects, rules and plans each hold the key separately; missing one would leave a reference
    // to a subject that no longer exists.
    for (auto& f : beschreibung["subjects"]) {
        if (f["FachKrz"] == alt) f["FachKrz"] = neu;
    }
    for (auto& r : beschreibung["rules"]) {
        for (const char* feld : {"Fach1_Krz", "Fach2_Krz"}) {
            // contains is asked first because the index operator would add a missing field to the
            // rule as null.
            if (r.contains(feld) && r[feld] == alt) r[feld] = neu;
        }
    }
    for (auto& s : beschreibung["students"]) {
        auto& plan = s["plan"];
        if (!plan.contains(alt)) continue;
        // In the plan the subject is the key itself, so the entry is copied to the new key before
        // the old one is erased.
        plan[neu] = plan[alt];
        plan.erase(alt);
    }
}

// Checks the same plan twice, once under the usual subject keys and once under keys full of SQL
// characters and LIKE wildcards. Status and message codes must agree, so the renaming alone may
// not change the result.
TEST_F(BoeseEingaben, SubjectKeysWithSqlCharactersAreCheckedLikeAnyOther) {
    auto beschreibung = Demo();
    // religion left after Q1.2, so the check has something to say about the renamed subject
    beschreibung["students"][0]["plan"]["KR"] = "M M M M - -";
    const auto gewohnt = ordner_.path() / "gewohnt.wvo";
    // Must be built before the renaming below, which changes the description in place.
    wevo::BaueBeratungsdatei(beschreibung, gewohnt.string());
    BenenneFachUm(beschreibung, "KR", "K'R\";--%_");
    BenenneFachUm(beschreibung, "PL", "P%L_");
    const auto quelle = ordner_.path() / "beschreibung.json";
    std::ofstream(quelle) << beschreibung.dump();
    ASSERT_EQ(Cli("new " + Q(quelle) + " " + Q(datei_)).status, 0);

    const auto erwartet = Cli("check --json --phase G " + Q(gewohnt));
    const auto umbenannt = Cli("check --json --phase G " + Q(datei_));
    ASSERT_LE(umbenannt.status, 1) << umbenannt.fehler;
    EXPECT_EQ(umbenannt.status, erwartet.status);
    const auto codes = Meldungscodes(erwartet);
    // Two empty results would be equal too, so the comparison counts only if the usual file yields
    // at least one message for its first student.
    ASSERT_FALSE(codes.empty() || codes[0].empty()) << erwartet.fehler;
    EXPECT_EQ(Meldungscodes(umbenannt), codes);
    EXPECT_EQ(Cli("print " + Q(datei_) + " --pdf " + Q(pdf_)).status, 0);
}

TEST_F(BoeseEingaben, WriteProtectionIsNamedAndOnlyWritingNeedsIt) {
    fs::copy_file(heil_, datei_);
    const auto vorher = fileState(datei_);
    struct Schutz {
        const char* was;
        // Chooses what is protected: the whole folder, or the planning file alone.
        bool ordner;
        const char* ursache;
    } faelle[] = {
        {"read-only folder", true, "Im Ordner der Datei \""},
        {"read-only file", false, "kann nicht geschrieben werden."},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        // Listed while the folder is still writable; the comparison at the end would show a
        // working copy left behind.
        const auto dateienVorher = filesIn(ordner_.path());
        wevo::test::ReadOnly schutz(f.ordner ? ordner_.path().string() : datei_.string());
        if (!schutz.ok()) GTEST_SKIP() << "root here cannot write-protect files (no chattr)";
        const auto lesen = Cli("check " + Q(datei_));  // works on a private copy
        EXPECT_LE(lesen.status, 1) << lesen.fehler;
        const auto meldung = Ablehnung(Cli("check --write " + Q(datei_)));
        EXPECT_NE(meldung.find(f.ursache), std::string::npos) << meldung;
        EXPECT_NE(meldung.find(datei_.string()), std::string::npos) << meldung;
        // Lifted before the next case, which is to meet a protected file in a writable folder and
        // expects another message.
        schutz.undo();
        EXPECT_EQ(fileState(datei_), vorher);
        EXPECT_EQ(filesIn(ordner_.path()), dateienVorher);
    }
}

}  // namespace
