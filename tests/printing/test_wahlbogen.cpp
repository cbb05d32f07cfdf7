/*
 * Checks the election form from stored data to printed page. One group of tests builds a small
 * consultation database from JSON, reads it back with LiesWahlbogen and compares the records and
 * their derived texts. The other group writes PDFs and reads them again through the pdftotext and
 * pdfinfo command line tools, so those must be installed. Text checks work on output whose
 * whitespace is collapsed, while layout checks work on word boxes with coordinates.
 * SorgeFuerGuiAnwendung runs before a test draws a PDF in its own process; the test without a
 * login session starts the command line program instead.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "database/Beschreibung.h"
#include "database/WahlbogenDaten.h"
#include "printing/Wahlbogen.h"
#include "support/Files.h"

using namespace wevo;
namespace fs = std::filesystem;

namespace {

// Two students of one school: Berg, male, with a language begun in year 11, and Adam.
nlohmann::json Schule(const std::string& schulform, const std::string& beratungstext) {
    // A plan entry comes in two shapes: an object whose "k" holds six course kinds separated by
    // blanks, one per half-year, or just that string, as for Adam. Latein has only dashes and
    // Musik has no entry at all, so both count as not taken. The totals are deliberately mixed
    // too, some numbers and some strings such as "34,5".
    auto j = nlohmann::json::parse(R"({
      "school": {"Schulnr": "WeVO0", "Bezeichnung1": "Gymnasium Nord", "Bezeichnung2": "Weg 1",
                 "Bezeichnung3": "12345 Stadt", "Beratungshalbjahr": "Q1.1"},
      "subjects": [{"FachKrz": "D", "Bezeichnung": "Deutsch", "StatistikKrz": "D"},
                   {"FachKrz": "S0", "Bezeichnung": "Spanisch", "StatistikKrz": "S0",
                    "IstSprache": "J"},
                   {"FachKrz": "L", "Bezeichnung": "Latein", "StatistikKrz": "L",
                    "IstSprache": "J"},
                   {"FachKrz": "MU", "Bezeichnung": "Musik", "StatistikKrz": "MU"}],
      "students": [
        {"ID": 1, "Name": "Berg", "Vorname": "Tom", "Klasse": "Q1", "Geschlecht": 3,
         "PruefOrdnung": "APO-GOSt(B)10/G8", "PruefPhase": "E", "Kommentar": "Sportbefreit",
         "DatumBeratung": "2026-11-20", "Zeitstempel": "2026-11-21 08:05:09",
         "Beratungslehrer": "Frau Wagner", "AnzK_E1": 11, "AnzS_E1": 34, "AnzK_Summe": "38",
         "AnzS_Summe": "34,5",
         "plan": {"D": {"k": "S S LK LK LK LK", "abi": 1},
                  "S0": {"k": "S S S S S S", "jg": "11", "folge": "3"},
                  "L": {"k": "- - - - - -", "jg": "7", "folge": "2"}}},
        {"ID": 2, "Name": "Adam", "Vorname": "Eva", "Klasse": "Q1", "Geschlecht": 4,
         "PruefPhase": "G", "plan": {"D": "S S S S S S"}}]})");
    // These two values differ between tests, so they are set after parsing and the literal stays
    // constant.
    j["school"]["SchulformKrz"] = schulform;
    j["school"]["BeratungsText"] = beratungstext;
    return j;
}

// Writes straight into the message table, so a test controls exactly which groups a student has
// without running a check. The code is the constant 'X'; the tests tell messages apart by group,
// text and owner.
void Meldung(sql::Connection& db, std::int64_t schueler, const std::string& gruppe,
             const std::string& text, int sortierung) {
    db.execute(
        "insert into ABP_SchuelerFehlermeldungen (Schueler_ID, Fehlercode, Fehlertext, "
        "Fehlergruppe, Sortierung) values (:S, 'X', :T, :G, :O)",
        {{"S", schueler}, {"T", text}, {"G", gruppe}, {"O", sortierung}});
}

// Runs the command through the shell and collects its standard output in blocks of up to 4096
// bytes. A pipe that can't be opened gives an empty string and the exit status is dropped, so
// callers must judge success by the text. Paths need quoting by the caller.
std::string Befehlsausgabe(const std::string& befehl) {
    std::string out;
    FILE* pipe = popen(befehl.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> puffer;
    std::size_t n;
    while ((n = fread(puffer.data(), 1, puffer.size(), pipe)) > 0) out.append(puffer.data(), n);
    pclose(pipe);
    return out;
}

// The text of a PDF, row by row as laid out, with every run of blanks and line breaks as one blank.
std::string PdfText(const fs::path& pdf) {
    // Error output is discarded, so a failed conversion shows up as empty text and then as a
    // missing fragment in the caller.
    const auto text = Befehlsausgabe("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

}  // namespace

TEST(WahlbogenDaten, SubjectRowsStartYearsAndTheRecordFilter) {
    auto db = ErzeugeBeratungsdatenbank(Schule("GY", ""));
    // With true the subjects without a plan are listed as well, which is why Berg has four rows
    // although he takes only two subjects.
    const auto alle = LiesWahlbogen(db, {1}, true);
    ASSERT_EQ(alle.Schueler.size(), 1u);
    const auto& s = alle.Schueler[0];
    ASSERT_EQ(s.Faecher.size(), 4u);
    EXPECT_EQ(s.Faecher[0].Bezeichnung, "Deutsch");
    EXPECT_EQ(s.Faecher[0].Kursart[2], "LK");
    EXPECT_EQ(s.Faecher[0].AbiturFach, "1");
    // Only Deutsch is pinned to a position; Spanisch is searched by name so that the order of the
    // remaining rows stays open.
    const auto spanisch = std::find_if(s.Faecher.begin(), s.Faecher.end(),
                                       [](const auto& f) { return f.Bezeichnung == "Spanisch"; });
    ASSERT_NE(spanisch, s.Faecher.end());
    EXPECT_EQ(spanisch->FS_BeginnJgText, "EF");
    EXPECT_EQ(spanisch->Sprachenfolge, "3");

    // With false only taken subjects remain: Latein drops out because of its dashes despite its
    // start year and language order, and Musik because it has no plan entry.
    const auto belegt = LiesWahlbogen(db, {1}, false);
    std::vector<std::string> namen;
    for (const auto& f : belegt.Schueler[0].Faecher) namen.push_back(f.Bezeichnung);
    EXPECT_EQ(namen, (std::vector<std::string>{"Deutsch", "Spanisch"}));

    // ordered by class, surname, first name; unknown IDs left out
    const auto beide = LiesWahlbogen(db, {1, 2, 99}, true);
    // Both students are in class Q1, so the surname decides and Adam comes first although ID 1 was
    // asked for first.
    ASSERT_EQ(beide.Schueler.size(), 2u);
    EXPECT_EQ(beide.Schueler[0].Name, "Adam");
}

TEST(WahlbogenDaten, CalculatedTexts) {
    // Start years 10 and 11 both become "EF"; other values pass through unchanged, including the
    // empty one. "1" guards against matching on a mere prefix of "10".
    for (const auto& [jg, text] : std::vector<std::pair<std::string, std::string>>{
             {"10", "EF"}, {"11", "EF"}, {"7", "7"}, {"", ""}, {"1", "1"}}) {
        EXPECT_EQ(FS_BeginnJgText(jg), text) << jg;
    }
    WahlbogenSchule schule;
    schule.Beratungshalbjahr = "EF.2";
    EXPECT_EQ(schule.Beratungstext(),
              "Hiermit wähle ich verbindlich für das Schulhalbjahr EF.2 die folgenden Fächer:");
    schule.BeratungsText = "Für ?? gilt: bis Ende ?? abgeben?";
    EXPECT_EQ(schule.Beratungstext(), "Für EF.2 gilt: bis Ende EF.2 abgeben?");
    EXPECT_EQ(schule.Titel(), "Wahlbogen für das Halbjahr EF.2 von");
    schule.SchulformKrz = "GE";
    EXPECT_TRUE(schule.MitErziehungsberechtigtem());
    schule.SchulformKrz = "WB";
    EXPECT_FALSE(schule.MitErziehungsberechtigtem());

    // The phase selects the heading of the hints and Geschlecht the wording of the signature line;
    // the two are independent, and each has a case with no value.
    struct Fall {
        std::string phase;
        std::optional<std::int64_t> geschlecht;
        std::string infotext, unterschrift;
    };
    // Only 3 yields the masculine form in these cases; 4 and a missing value both yield the
    // feminine one. An empty phase gives the heading without an addition.
    for (const auto& f : std::vector<Fall>{
             {"E", 3, "Sonstige Hinweise zur Einführungsphase", "Unterschrift des Schülers"},
             {"G", 4, "Sonstige Hinweise zur Gesamtlaufbahn", "Unterschrift der Schülerin"},
             {"", std::nullopt, "Sonstige Hinweise", "Unterschrift der Schülerin"}}) {
        WahlbogenSchueler s;
        s.PruefPhase = f.phase;
        s.Geschlecht = f.geschlecht;
        EXPECT_EQ(s.Infotext(), f.infotext);
        EXPECT_EQ(s.UnterschriftSchueler(), f.unterschrift);
    }

    // A date ignores a time that follows it. A timestamp accepts "T" between date and time,
    // shortens the year to two digits and fills a missing time with 00:00:00; empty input stays
    // empty.
    EXPECT_EQ(AlsDatum("2026-11-20"), "20.11.2026");
    EXPECT_EQ(AlsDatum("2026-11-20 13:05:00"), "20.11.2026");
    EXPECT_EQ(AlsZeitstempel("2026-11-21T08:05:09"), "21.11.26 08:05:09");
    EXPECT_EQ(AlsZeitstempel("2026-11-21"), "21.11.26 00:00:00");
    EXPECT_EQ(AlsZeitstempel(""), "");
}

TEST(WahlbogenDaten, HintsAndTheErrorLineFollowTheStoredMessages) {
    struct Fall {
        std::vector<std::string> gruppen;
        std::string fehlerzeile;
        std::size_t hinweise;
    };
    for (const auto& f : std::vector<Fall>{{{"I", "I"}, "", 2},
                                           {{"I", "B"}, "Es liegen noch Belegungsfehler vor!", 1},
                                           {{"S"}, "Es liegen noch Belegungsfehler vor!", 0},
                                           {{}, "", 0}}) {
        // Each case gets its own database, otherwise messages of earlier cases would be counted
        // again.
        auto db = ErzeugeBeratungsdatenbank(Schule("GY", ""));
        int n = 0;
        // The comma operator finishes the call before n is raised, so text and sort value carry
        // the same number: "Text 0" with 0, "Text 1" with 1.
        for (const auto& g : f.gruppen) Meldung(db, 1, g, "Text " + std::to_string(n), n), ++n;
        // Belongs to the other student. If the reader ignored the student ID, the cases expecting
        // an empty error line would fail.
        Meldung(db, 2, "B", "anderer Schüler", 0);
        const auto s = LiesWahlbogen(db, {1}, true).Schueler.at(0);
        EXPECT_EQ(s.BelegFehlerMsg(), f.fehlerzeile);
        EXPECT_EQ(s.Hinweise.size(), f.hinweise);
    }
}

TEST(WahlbogenPdf, HoldsEveryTextOfTheFormOnOnePagePerStudent) {
    SorgeFuerGuiAnwendung();
    const auto ordner = fs::path(testing::TempDir());
    for (const std::string schulform : {"GY", "WB"}) {
        SCOPED_TRACE(schulform);
        auto db = ErzeugeBeratungsdatenbank(Schule(schulform, "Abgabe ?? bis Freitag, ?\?!"));
        Meldung(db, 1, "I", "Latein kann fortgeführt werden.", 1);
        Meldung(db, 1, "B", "Fehler", 1);
        // The process ID keeps test processes that run at the same time from overwriting each
        // other's file.
        const auto pdf = ordner / ("wahlbogen-" + schulform + std::to_string(::getpid()) + ".pdf");
        // The print time is passed in, so the stamp on the form is predictable: 01.12.2026
        // 09:30:15.
        SchreibeWahlbogenPdf(LiesWahlbogen(db, {1, 2}, true), pdf.string(),
                             QDateTime(QDate(2026, 12, 1), QTime(9, 30, 15)));
        const auto text = PdfText(pdf);
        const auto seiten = Befehlsausgabe("pdfinfo '" + pdf.string() + "' | grep Pages");
        // The blank before and the line break after the digit make this match 2 exactly, not 12 or
        // 20: two students, two pages.
        EXPECT_NE(seiten.find(" 2\n"), std::string::npos) << seiten;
        fs::remove(pdf);
        // Because whitespace is collapsed, a table row can be checked as one string. "Spanisch EF
        // 3 S S S S S S" reads as subject, start year, language order and six half-years;
        // "Deutsch" has no start year or order, so its courses follow directly and the 1 is the
        // Abitur subject.
        for (const std::string erwartet :
             {"APO-GOSt(B)10/G8",
              "Gymnasium Nord",
              "Weg 1",
              "12345 Stadt",
              "Wahlbogen für das Halbjahr Q1.1 von",
              "Berg, Tom",
              "Abgabe Q1.1 bis Freitag, Q1.1!",
              "Sprachenfolge",
              "Fach",
              "Jahrg.",
              "Reihenf.",
              "EF.1",
              "EF.2",
              "Q1.1",
              "Q1.2",
              "Q2.1",
              "Q2.2",
              "AF",
              "Deutsch S S LK LK LK LK 1",
              "Spanisch EF 3 S S S S S S",
              "Latein 7 2",
              "Musik",
              "Letzte Änderung: 21.11.26 08:05:09",
              "Kurse 11",
              "38",
              "Wochenstd. 34",
              "34,5",
              "Bemerkungen der Schule Sportbefreit",
              "Sonstige Hinweise zur Einführungsphase Latein kann fortgeführt werden.",
              "Es liegen noch Belegungsfehler vor!",
              "Beratungslehrer: Frau Wagner",
              "Beraten am: 20.11.2026",
              "Unterschrift des Schülers",
              "01.12.2026 09:30:15",
              "Schulorganisatorische Gründe können zu einer Änderung der Fachwahl und der "
              "Laufbahn führen. Korrekturwünsche können vor jedem Halbjahreswechsel nach "
              "Rücksprache mit den Beratungslehrern durchgeführt werden",
              "1) Anzahl der anrechenbaren Kurse aus der Qualifikationsphase 2) Summe der "
              "durchschnittlichen Jahresstunden",
              "Adam, Eva",
              "-keine-",
              "Sonstige Hinweise zur Gesamtlaufbahn",
              "Unterschrift der Schülerin"}) {
            EXPECT_NE(text.find(erwartet), std::string::npos) << erwartet << "\n" << text;
        }
        // Compares two truth values, so the text must be present for GY and absent for WB; a plain
        // search would cover only one direction.
        EXPECT_EQ(text.find("Erziehungsberechtigten") != std::string::npos, schulform != "WB");
    }
}

// A teacher's batch run over ssh or from cron has no login session: no XDG_RUNTIME_DIR.
TEST(WahlbogenPdf, PrintingWithoutALoginSessionWritesNothingOnStderr) {
    const auto ordner =
        fs::path(testing::TempDir()) / ("ohne-sitzung-" + std::to_string(::getpid()));
    // Process IDs get reused, so a folder left by an aborted run is cleared first; an old PDF
    // would otherwise satisfy the existence check.
    fs::remove_all(ordner);
    fs::create_directories(ordner);
    const auto datei = ordner / "schule.wvo";
    const auto pdf = ordner / "wahlbogen.pdf";
    BaueBeratungsdatei(Schule("GY", ""), datei.string());
    // The order of the redirections matters: 2>&1 first sends error output into the pipe, then
    // standard output alone goes to /dev/null. Swapped, both would vanish and the test could not
    // fail on messages.
    const auto stderrText = Befehlsausgabe("env -u XDG_RUNTIME_DIR TMPDIR='" + ordner.string() +
                                           "' " + WEVO_CLI + " print '" + datei.string() +
                                           "' --pdf '" + pdf.string() + "' 2>&1 >/dev/null");
    EXPECT_EQ(stderrText, "");
    // Silence alone proves little, since a pipe that failed to open also gives empty text; the
    // file shows that printing took place.
    EXPECT_TRUE(fs::exists(pdf));
    fs::remove_all(ordner);
}

namespace {

// Coordinates count from the top left corner of the page with y growing downwards, so y0 is the
// upper edge. Pages are numbered from 1.
struct Wortkasten {
    double x0, y0, x1, y1;
    std::string wort;
    int seite;
};

// Every word of a PDF with its box in points, from pdftotext -bbox.
std::vector<Wortkasten> Woerter(const fs::path& pdf) {
    const auto html = Befehlsausgabe("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
    std::vector<Wortkasten> woerter;
    int seite = 0;
    // The pattern matches either a page tag or a word, in document order. The raw string needs its
    // own delimiter because the pattern contains a closing bracket followed by a quote.
    const std::regex muster(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (std::sregex_iterator i(html.begin(), html.end(), muster), ende; i != ende; ++i) {
        const auto& m = *i;
        // The first group is unset only for a page tag. Each one raises the counter, so the words
        // after it get that page's number.
        if (!m[1].matched) {
            ++seite;
            continue;
        }
        woerter.push_back(
            {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5], seite});
    }
    return woerter;
}

// First and last page are the same number, which limits the extraction to one page; whitespace is
// collapsed as in PdfText.
std::string SeitenText(const fs::path& pdf, int seite) {
    const auto text = Befehlsausgabe("pdftotext -layout -f " + std::to_string(seite) + " -l " +
                                     std::to_string(seite) + " '" + pdf.string() + "' - ");
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

// Fills the record directly and bypasses the database, so the layout tests can choose sizes and
// lengths freely.
WahlbogenSchueler Schueler(std::size_t faecher, const std::string& name, const std::string& vorname,
                           const std::string& kommentar = "") {
    WahlbogenSchueler s;
    s.ID = 1;
    s.Name = name;
    s.Vorname = vorname;
    s.Klasse = "EF a";
    s.PruefOrdnung = "APO-GOSt(B)10/G8";
    s.PruefPhase = "G";
    s.Geschlecht = 3;
    s.Kommentar = kommentar;
    s.Beratungslehrer = "Frau Wagner";
    s.Hinweise = {"Ein Hinweis der Prüfung."};
    for (std::size_t i = 0; i < faecher; ++i) {
        WahlbogenFach f;
        // Numbering starts at 0, so "Fach 44 mit" on the form shows that the last of 45 subjects
        // was printed.
        f.Bezeichnung = "Fach " + std::to_string(i) + " mit einem sehr langen Namen";
        f.Kursart = {"S", "S", "M", "M", "M", "M"};
        s.Faecher.push_back(f);
    }
    return s;
}

}  // namespace

// The cases of a form that outgrows its boxes or its page: each page carries the name and the
// column titles, the signatures never stand alone, no word leaves the printable area or lies
// over another.
TEST(WahlbogenPdf, LongTextsAndLongPlansStayInsideTheirBoxesAndPages) {
    SorgeFuerGuiAnwendung();
    std::string langeBemerkung;
    // The sentence has 38 characters with its trailing blank, so the remark is 15,200 characters
    // long and can't fit on one page.
    for (int i = 0; i < 400; ++i) langeBemerkung += "Eine sehr lange Bemerkung der Schule. ";
    const std::string schule50 = "Städtisches Gymnasium und Gesamtschule am Stadtpar";
    // QString counts UTF-16 units, so "ä" counts once here, whereas the UTF-8 std::string is one
    // byte longer. The check keeps the sample at the intended length.
    ASSERT_EQ(QString::fromStdString(schule50).size(), 50);
    struct Fall {
        const char* name;
        std::string schulname;
        WahlbogenSchueler schueler;
        int seiten;
        std::vector<std::string> erwartet;  // whole on the form
    };
    // Many rows or a huge remark may spill onto a second page. A long student or school name must
    // be accommodated on the first, so those cases expect one page and the name unbroken.
    const std::vector<Fall> faelle = {
        {"45 subjects", "Gymnasium Nord", Schueler(45, "Berg", "Tom"), 2, {"Fach 44 mit"}},
        {"long name",
         "Gymnasium Nord",
         Schueler(10, "Papadopoulou-Schmidt", "Anna-Katharina Josephine"),
         1,
         {"Papadopoulou-Schmidt, Anna-Katharina Josephine"}},
        {"school name of 50 characters", schule50, Schueler(10, "Berg", "Tom"), 1, {schule50}},
        {"comment longer than a page",
         "Gymnasium Nord",
         Schueler(10, "Berg", "Tom", langeBemerkung),
         2,
         {"Ein Hinweis der Prüfung."}},
    };
    const test::TempDir tmp;
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        Wahlbogen bogen;
        bogen.Schule.Bezeichnung1 = f.schulname;
        bogen.Schule.Bezeichnung2 = "Weg 1";
        bogen.Schule.Bezeichnung3 = "12345 Stadt";
        bogen.Schule.Beratungshalbjahr = "EF.1";
        bogen.Schueler = {f.schueler};
        const auto pdf = tmp.path() / "bogen.pdf";
        SchreibeWahlbogenPdf(bogen, pdf.string());
        const auto text = PdfText(pdf);
        for (const auto& e : f.erwartet) EXPECT_NE(text.find(e), std::string::npos) << e;

        const auto woerter = Woerter(pdf);
        // Without any words the box checks below would loop over nothing and pass.
        ASSERT_FALSE(woerter.empty());
        int seiten = 0;
        for (const auto& w : woerter) seiten = std::max(seiten, w.seite);
        EXPECT_EQ(seiten, f.seiten);
        // Looks at each page separately, because a search over the whole document would be
        // satisfied by the first page alone.
        for (int seite = 1; seite <= seiten; ++seite) {
            const auto t = SeitenText(pdf, seite);
            EXPECT_NE(t.find(f.schueler.Name + ", " + f.schueler.Vorname), std::string::npos)
                << seite;
            EXPECT_NE(t.find("Fach Jahrg. Reihenf. EF.1 EF.2 Q1.1 Q1.2 Q2.1 Q2.2 AF"),
                      std::string::npos)
                << seite;
        }
        // the signatures share their page with subject rows or the school's remarks
        const auto letzte = SeitenText(pdf, seiten);
        EXPECT_NE(letzte.find("Unterschrift des Schülers"), std::string::npos);
        EXPECT_TRUE(letzte.find("mit einem sehr langen Namen") != std::string::npos ||
                    letzte.find("Bemerkung der Schule.") != std::string::npos);

        // the printable area: A4 less the margins (15, 10, 10, 5 mm), in points
        constexpr double mm = 72 / 25.4;
        for (const auto& w : woerter) {
            EXPECT_GE(w.x0, 15 * mm - 0.5) << w.wort;
            EXPECT_LE(w.x1, (210 - 10) * mm + 0.5) << w.wort;
            EXPECT_GE(w.y0, 10 * mm - 0.5) << w.wort;
            EXPECT_LE(w.y1, (297 - 5) * mm + 0.5) << w.wort;
        }
        constexpr double spiel = 0.3;  // touching boxes do not overlap
        // Counts overlapping pairs so that only the first five are reported; one shifted line
        // could otherwise flood the log.
        int ueberlappt = 0;
        for (std::size_t i = 0; i < woerter.size(); ++i) {
            for (std::size_t j = i + 1; j < woerter.size(); ++j) {
                const auto &a = woerter[i], &b = woerter[j];
                if (a.seite != b.seite) continue;
                // The smaller end minus the larger start is the shared length on an axis. Spans
                // 10–20 and 18–30 share 2, neighbours 10–20 and 20–30 share 0. Words overlap only
                // if both axes exceed the tolerance.
                if (std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > spiel &&
                    std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > spiel && ueberlappt++ < 5)
                    ADD_FAILURE() << "\"" << a.wort << "\" lies over \"" << b.wort << "\" on page "
                                  << a.seite;
            }
        }
    }
}
