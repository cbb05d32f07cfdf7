/*
 * Runs WaehleEigenenSchueler against a small planning file, with scripted dialogs in place of
 * windows. For each test the fixture builds a fresh collective file with two students in a
 * directory of its own. The tests open it in an Arbeitsplatz, hand over the dialogs of a Drehbuch
 * and compare the texts it recorded with the expected sequence. They then look at the directory: a
 * confirmed choice must replace the collective file by the student's file, a cancelled one must
 * leave it byte for byte the same.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "database/Beschreibung.h"
#include "planfile/Archiv.h"
#include "settings/Settings.h"
#include "support/Files.h"
#include "util/WriterLock.h"
#include "workstation/Arbeitsplatz.h"
#include "workstation/EigenerSchueler.h"

using namespace wevo;
namespace fs = std::filesystem;

namespace {

using wevo::test::fileBytes;

// Dialogs that answer from a script and write down what they were shown.
struct Drehbuch {
    // Both queues are used up from the front without a check for empty, so a script needs one
    // entry for each dialog that appears. A nullopt stands for closing the list without a choice.
    std::deque<std::optional<std::int64_t>> auswahl;
    std::deque<Antwort> antworten;
    std::vector<std::string> gezeigt;

    // The callbacks capture this, so the Drehbuch must stay alive and in place as long as they are
    // used.
    EigenerSchuelerDialoge Dialoge() {
        return {[this](const std::string& text) { gezeigt.push_back("Hinweis: " + text); },
                [this](const std::vector<SchuelerZeile>& liste) {
                    std::string namen = "Liste:";
                    for (const auto& s : liste) namen += " " + Getrimmt(s.Name);
                    gezeigt.push_back(namen);
                    auto id = auswahl.front();
                    auswahl.pop_front();
                    return id;
                },
                [this](const std::string& frage) {
                    gezeigt.push_back("Frage: " + frage);
                    auto a = antworten.front();
                    antworten.pop_front();
                    return a;
                }};
    }
};

const std::string kHinweis =
    "Hinweis: Bitte suchen Sie in der anschließend dargestellten Liste Ihren Namen aus";
// The description below names Becker first, so this text also pins the order of the list.
const std::string kListe = "Liste: Ahmadi Becker";
const std::string kFrageA =
    "Frage: Sind Sie wirklich \"Yasmin Ahmadi, Klasse EF a\"? Alle anderen Daten werden gelöscht!";
const std::string kFrageB =
    "Frage: Sind Sie wirklich \"Jonas Becker, Klasse EF b\"? Alle anderen Daten werden gelöscht!";

class EigenerSchueler : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's directory;
        // leftovers under the same name are cleared first.
        ordner_ = fs::path(testing::TempDir()) / ("wevo-eigener-" + std::to_string(::getpid()));
        fs::remove_all(ordner_);
        fs::create_directories(ordner_);
        sammel_ = ordner_ / "Jahrgang.wvo";
        BaueBeratungsdatei(nlohmann::json::parse(R"({
          "school": {"Schulnr": "WeVO1", "SchulformKrz": "GY", "Beratungshalbjahr": "EF.1"},
          "subjects": [{"FachKrz": "D", "Bezeichnung": "Deutsch", "StatistikKrz": "D"}],
          "students": [
            {"ID": 4, "Name": "Becker", "Vorname": "Jonas", "Klasse": "EF b", "plan": {}},
            {"ID": 3, "Name": "Ahmadi", "Vorname": "Yasmin", "Klasse": "EF a", "plan": {}}]})"),
                           sammel_.string());
    }
    void TearDown() override { fs::remove_all(ordner_); }

    fs::path ordner_, sammel_;
};

}  // namespace

TEST_F(EigenerSchueler, NoShowsTheListAgainAndYesReducesAndOpensTheStudentFile) {
    Arbeitsplatz ap{std::string(StandardArchivKennwort), std::string(DatenbankKennwort.Default)};
    ap.OeffneBeratungsdatei(sammel_.string());
    // Becker (4) is chosen and denied, then Ahmadi (3) is chosen and confirmed. The hint is
    // expected once, the list twice.
    Drehbuch d{{4, 3}, {Antwort::Nein, Antwort::Ja}, {}};
    EXPECT_TRUE(WaehleEigenenSchueler(ap, d.Dialoge()));
    EXPECT_EQ(d.gezeigt, (std::vector<std::string>{kHinweis, kListe, kFrageB, kListe, kFrageA}));

    // The name is made of surname, first name, class and the half-year "EF.1" of the school entry.
    const auto neu = ordner_ / "Ahmadi_Yasmin_EF a_EF.1.wvo";
    EXPECT_EQ(fs::path(ap.Dateiname()), fs::absolute(neu));
    EXPECT_FALSE(fs::exists(sammel_));
    ASSERT_EQ(ap.Modul().Schuelerzeilen.Zeilen.size(), 1u);
    EXPECT_EQ(ap.Modul().Schuelerzeilen.Zeilen[0].ID, 3);
    EXPECT_EQ(ap.Modul().Sprachfolgemodus, 1);
}

TEST_F(EigenerSchueler, CancellingAnywhereLeavesTheCollectiveFileAsItWas) {
    struct Fall {
        const char* name;
        Drehbuch drehbuch;
        std::vector<std::string> gezeigt;
    };
    std::vector<Fall> faelle = {
        {"list closed without choice", {{std::nullopt}, {}, {}}, {kHinweis, kListe}},
        {"cancel after a choice", {{3}, {Antwort::Abbrechen}, {}}, {kHinweis, kListe, kFrageA}},
        {"no, then list closed",
         {{4, std::nullopt}, {Antwort::Nein}, {}},
         {kHinweis, kListe, kFrageB, kListe}},
    };
    for (auto& f : faelle) {
        SCOPED_TRACE(f.name);
        Arbeitsplatz ap{std::string(StandardArchivKennwort),
                        std::string(DatenbankKennwort.Default)};
        ap.OeffneBeratungsdatei(sammel_.string());
        // Taken after opening, so the comparison covers just what the selection does.
        const auto vorher = fileBytes(sammel_);
        EXPECT_FALSE(WaehleEigenenSchueler(ap, f.drehbuch.Dialoge()));
        EXPECT_EQ(f.drehbuch.gezeigt, f.gezeigt);
        EXPECT_TRUE(fileBytes(sammel_) == vorher);
        // Beside the file only the lock the open file holds.
        EXPECT_EQ(std::distance(fs::directory_iterator(ordner_), fs::directory_iterator{}), 2);
        EXPECT_TRUE(fs::exists(WriterLock::PathFor(sammel_.string())));
    }
    // Each Arbeitsplatz ended with its loop pass and its lock file went with it, which leaves the
    // collective file alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(ordner_), fs::directory_iterator{}), 1);
}
