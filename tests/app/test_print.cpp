/*
 * Prints planning files to PDF with wevo-cli print and reads the result back with the poppler
 * tools: pdftotext for the wording, pdfinfo for the page count, pdftoppm for the page size. Demo
 * first creates a file and stores a check run in it, since the form shows check results; the first
 * test then compares the printed text with fixed phrases and with values queried from that same
 * file. Other tests cover the choice of student and subjects, the rules for an existing target,
 * and wrapped or unchecked files, which printing must leave byte for byte as they were.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "Programmlauf.h"
#include "sql/Connection.h"
#include "support/Planlesen.h"

namespace fs = std::filesystem;

namespace {

using wevo::test::Cli;
using wevo::test::fileBytes;
using wevo::test::Fuehre;
using wevo::test::Lauf;
using wevo::test::Q;
using wevo::test::writeFile;

// Folds runs of whitespace into one blank, so a phrase is found wherever the layout wraps its line
// or pads its columns. Texts from the database go through it too, or a line break in them would
// prevent a match.
std::string OhneUmbrueche(const std::string& text) {
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

// The text of the PDF row by row, blanks and line breaks as one blank.
std::string PdfText(const fs::path& pdf) {
    return OhneUmbrueche(Fuehre("pdftotext -layout " + Q(pdf) + " -").aus);
}

// Gives -1 when pdfinfo prints no page count, a value no test expects. info is a named variable
// because the match object keeps iterators into that string.
int Seiten(const fs::path& pdf) {
    const auto info = Fuehre("pdfinfo " + Q(pdf)).aus;
    std::smatch m;
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

std::vector<std::string> Texte(wevo::sql::Connection& db, const std::string& sql) {
    std::vector<std::string> out;
    auto q = db.query(sql);
    while (q.next()) out.push_back(q.textOr("T"));
    return out;
}

class Drucken : public ::testing::Test {
  protected:
    void SetUp() override {
        // The shell's && gives status 0 only if both tools are found. A skip in SetUp keeps the
        // test body from running.
        if (Fuehre("command -v pdftotext && command -v pdfinfo").status != 0) {
            GTEST_SKIP() << "poppler-utils missing";
        }
    }

    // A demo file with the results of a check run stored in it.
    fs::path Demo(const std::string& name) {
        const auto ziel = ordner_ / (name + ".wvo");
        const auto beschreibung = fs::path(WEVO_DATA_DIR) / "demo" / (name + ".json");
        // EXPECT instead of ASSERT, because ASSERT returns without a value and does not compile in
        // a function that returns a path. A failure here is reported but the test goes on.
        EXPECT_EQ(Cli("new " + Q(beschreibung) + " " + Q(ziel)).status, 0);
        // Status 1 is allowed as well: it means the check ran and has messages.
        EXPECT_LE(Cli("check " + Q(ziel) + " --write").status, 1);
        return ziel;
    }

    wevo::test::TempDir tmp_;
    const fs::path ordner_ = tmp_.path();
};

}  // namespace

TEST_F(Drucken, TheFormOfADemoStudentHoldsEveryTextOfTheForm) {
    const auto datei = Demo("gymnasium");
    const auto vorher = fileBytes(datei);
    const auto pdf = ordner_ / "wahlbogen.pdf";
    ASSERT_EQ(Cli("print " + Q(datei) + " --pdf " + Q(pdf)).status, 0);
    EXPECT_TRUE(fileBytes(datei) == vorher);
    EXPECT_FALSE(fs::exists(pdf.string() + ".tmp"));
    EXPECT_EQ(Seiten(pdf), 1);
    const auto text = PdfText(pdf);

    std::vector<std::string> erwartet = {
        "Städtisches Gymnasium am Stadtpark",
        "Parkstraße 12",
        "44135 Dortmund",
        "APO-GOSt(B)10/G8",
        "EF a",
        "Wahlbogen für das Halbjahr EF.1 von",
        "Schneider, Lena",
        "Bitte gib den unterschriebenen Wahlbogen bis zum 15. März bei deiner "
        "Beratungslehrerin ab.",
        "Sprachenfolge",
        "Fach Jahrg. Reihenf. EF.1 EF.2 Q1.1 Q1.2 Q2.1 Q2.2 AF",
        "Englisch 5 1 S S LK LK LK LK 1",
        "Latein",
        "Letzte Änderung:",
        "Kurse",
        "Wochenstd.",
        "Bemerkungen der Schule",
        "Beratungslehrer: Frau Dr. Wagner",
        "Beraten am: 20.11.2026",
        "Unterschrift der Schülerin",
        "Unterschrift eines Erziehungsberechtigten",
        "Schulorganisatorische Gründe können zu einer Änderung der Fachwahl und der Laufbahn "
        "führen. Korrekturwünsche können vor jedem Halbjahreswechsel nach Rücksprache mit den "
        "Beratungslehrern durchgeführt werden",
        "1) Anzahl der anrechenbaren Kurse aus der Qualifikationsphase 2) Summe der "
        "durchschnittlichen Jahresstunden"};
    // what the check run stored: counts, phase, hints and whether errors remain
    wevo::test::OffenePlanungsdatei plan(datei.string());
    auto& db = plan.db();
    // The seven stored counts are joined by single blanks, the form PdfText gives a printed row,
    // so their order is checked along with their values.
    const auto kurse = Texte(db,
                             "select AnzK_E1 || ' ' || AnzK_E2 || ' ' || AnzK_Q1 || ' ' || AnzK_Q2 "
                             "|| ' ' || AnzK_Q3 || ' ' || AnzK_Q4 || ' ' || AnzK_Summe as T "
                             "from ABP_Schueler");
    ASSERT_EQ(kurse.size(), 1u);
    erwartet.push_back("Kurse " + kurse[0]);
    const auto phase = Texte(db, "select PruefPhase as T from ABP_Schueler").at(0);
    erwartet.push_back(phase == "E"   ? "Sonstige Hinweise zur Einführungsphase"
                       : phase == "G" ? "Sonstige Hinweise zur Gesamtlaufbahn"
                                      : "Sonstige Hinweise");
    for (const auto& hinweis : Texte(db,
                                     "select Fehlertext as T from ABP_SchuelerFehlermeldungen "
                                     "where Fehlergruppe='I' order by Sortierung"))
        erwartet.push_back(OhneUmbrueche(hinweis));
    const bool fehler = !Texte(db,
                               "select Fehlertext as T from ABP_SchuelerFehlermeldungen where "
                               "Fehlergruppe<>'I'")
                             .empty();
    const auto kommentar = Texte(db, "select coalesce(Kommentar, '') as T from ABP_Schueler").at(0);
    erwartet.push_back(kommentar.empty() ? "-keine-" : OhneUmbrueche(kommentar));

    for (const auto& e : erwartet) EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
    // Compared both ways: the line must appear as soon as one stored message belongs to a group
    // other than I, and must be absent otherwise.
    EXPECT_EQ(text.find("Es liegen noch Belegungsfehler vor!") != std::string::npos, fehler);

    // an A4 portrait page: 496 x 702 pixels at 60 dpi
    ASSERT_EQ(Fuehre("pdftoppm -png -r 60 " + Q(pdf) + " " + Q(ordner_ / "seite")).status, 0);
    const auto png = fileBytes(ordner_ / "seite-1.png");
    ASSERT_GT(png.size(), 24u);
    // Reads four bytes as a big-endian number. A PNG has its width at offset 16 and its height at
    // 20: bytes 00 00 01 F0 give 256 + 240 = 496. Without the casts, F0 in a signed char would
    // count as -16 and spoil the result.
    const auto zahl = [&](std::size_t von) {
        return (static_cast<unsigned char>(png[von]) << 24) |
               (static_cast<unsigned char>(png[von + 1]) << 16) |
               (static_cast<unsigned char>(png[von + 2]) << 8) |
               static_cast<unsigned char>(png[von + 3]);
    };
    // A4 is about 595 x 842 points of 1/72 inch: 595 * 60 / 72 = 495.8 and 842 * 60 / 72 = 701.7,
    // both rounded up.
    EXPECT_EQ(zahl(16), 496u);
    EXPECT_EQ(zahl(20), 702u);
}

TEST_F(Drucken, OnePagePerStudentAndTheSubjectFilter) {
    const auto sammel = Demo("gymnasium-sammeldatei");
    wevo::test::OffenePlanungsdatei plan(sammel.string());
    auto& db = plan.db();
    const auto schueler = Texte(db, "select count(*) as T from ABP_Schueler").at(0);
    // Looked up by name, so the test does not depend on which ID the student was given.
    const auto id = Texte(db, "select ID as T from ABP_Schueler where Name='Becker'").at(0);
    const auto pdf = ordner_ / "alle.pdf";
    ASSERT_EQ(Cli("print " + Q(sammel) + " --pdf " + Q(pdf)).status, 0);
    EXPECT_EQ(Seiten(pdf), std::stoi(schueler));

    // --force is needed because the run before has already written alle.pdf.
    ASSERT_EQ(Cli("print " + Q(sammel) + " --student " + id + " --force --pdf " + Q(pdf)).status,
              0);
    EXPECT_EQ(Seiten(pdf), 1);
    auto text = PdfText(pdf);
    EXPECT_NE(text.find("Becker, Jonas"), std::string::npos);
    EXPECT_NE(text.find("Unterschrift des Schülers"), std::string::npos);
    EXPECT_NE(text.find("Französisch"), std::string::npos);  // not taken by Jonas

    ASSERT_EQ(
        Cli("print " + Q(sammel) + " --student " + id + " --only-taken --force --pdf " + Q(pdf))
            .status,
        0);
    text = PdfText(pdf);
    // The same student as above, where the word was found: --only-taken makes the difference.
    EXPECT_EQ(text.find("Französisch"), std::string::npos);
    EXPECT_NE(text.find("Latein 7"), std::string::npos);

    // Removed first, so that a file found afterwards could only come from the failing run.
    fs::remove(pdf);
    EXPECT_EQ(Cli("print " + Q(sammel) + " --student 999 --pdf " + Q(pdf)).status, 2);
    EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(Drucken, AnExistingFileIsReplacedOnlyWithForceAndAPlanningFileNever) {
    const auto datei = Demo("gymnasium");
    const auto andere = Demo("gesamtschule");
    const auto pdf = ordner_ / "bogen.pdf";
    writeFile(pdf, "alter Bogen");

    const auto ohne = Cli("print " + Q(datei) + " --pdf " + Q(pdf));
    EXPECT_EQ(ohne.status, 2);
    EXPECT_NE(ohne.fehler.find("gibt es schon (--force ersetzt sie)"), std::string::npos);
    EXPECT_EQ(fileBytes(pdf), "alter Bogen");
    ASSERT_EQ(Cli("print " + Q(datei) + " --force --pdf " + Q(pdf)).status, 0);
    EXPECT_EQ(fileBytes(pdf).rfind("%PDF", 0), 0u);

    // Both the file being printed and another planning file are refused as target, even though
    // --force is given.
    for (const auto& plan : {datei, andere}) {
        SCOPED_TRACE(plan.filename().string());
        const auto vorher = fileBytes(plan);
        const auto lauf = Cli("print " + Q(datei) + " --force --pdf " + Q(plan));
        EXPECT_EQ(lauf.status, 2);
        EXPECT_NE(lauf.fehler.find("ist eine Planungsdatei"), std::string::npos) << lauf.fehler;
        EXPECT_TRUE(fileBytes(plan) == vorher);
    }
}

TEST_F(Drucken, AWrappedFileOfAWeiterbildungskollegPrintsWithoutGuardianAndStaysWrapped) {
    const auto datei = Demo("weiterbildungskolleg");
    ASSERT_EQ(Cli("pack " + Q(datei)).status, 0);
    // Taken after pack, so the comparison below shows that printing did not leave the file
    // unpacked.
    const auto gepackt = fileBytes(datei);
    const auto pdf = ordner_ / "wb.pdf";
    ASSERT_EQ(Cli("print " + Q(datei) + " --pdf " + Q(pdf)).status, 0);
    EXPECT_TRUE(fileBytes(datei) == gepackt);
    const auto text = PdfText(pdf);
    // Cut after "de" so that it fits both "der Schülerin" and "des Schülers".
    EXPECT_NE(text.find("Unterschrift de"), std::string::npos);
    EXPECT_EQ(text.find("Erziehungsberechtigten"), std::string::npos);
}

// A plan never checked prints what a check finds now: its counts and the error line; the file
// stays byte for byte as it was.
TEST_F(Drucken, AFileNeverCheckedPrintsTheResultOfACheckRunAndStaysAsItIs) {
    const auto datei = ordner_ / "ungeprueft.wvo";
    // One student with one three-hour subject, taken in the first two of six half-years, so the
    // first column must show 1 course and 3 hours.
    writeFile(ordner_ / "plan.json", R"({
      "school": {"Schulnr": "WeVO0", "Beratungshalbjahr": "EF.1"},
      "subjects": [{"FachKrz": "D", "Bezeichnung": "Deutsch", "StatistikKrz": "D",
                    "E1_WStd": 3, "E2_WStd": 3, "Q_WStd": 3}],
      "students": [{"Name": "Neu", "Vorname": "Nina", "plan": {"D": "S S - - - -"}}]})");
    ASSERT_EQ(Cli("new " + Q(ordner_ / "plan.json") + " " + Q(datei)).status, 0);
    const auto vorher = fileBytes(datei);
    const auto pdf = ordner_ / "bogen.pdf";
    ASSERT_EQ(Cli("print " + Q(datei) + " --pdf " + Q(pdf)).status, 0);
    EXPECT_TRUE(fileBytes(datei) == vorher);
    const auto text = PdfText(pdf);
    EXPECT_NE(text.find("Es liegen noch Belegungsfehler vor!"), std::string::npos) << text;
    // The closing blank keeps 10 or 12 courses from matching as 1.
    EXPECT_NE(text.find("Kurse 1 "), std::string::npos) << text;
    EXPECT_NE(text.find("Wochenstd. 3 "), std::string::npos) << text;
}
