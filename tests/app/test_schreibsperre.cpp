// One writer at a time from outside: every writing run of wevo-cli refuses a file another process
// holds, says who holds it and changes nothing; reading runs go on; two writers at once never
// both report success, and what was reported is in the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Programmlauf.h"
#include "support/Beschreibungen.h"
#include "util/PrivateFiles.h"
#include "util/WriterLock.h"

namespace fs = std::filesystem;
using namespace wevo;

namespace {

using test::Cli;
using test::fileBytes;
using test::Fuehre;
using test::Q;

class Schreibsperre : public ::testing::Test {
  protected:
    void SetUp() override {
        test::BaueDemodatei("gymnasium-sammeldatei", sammel_.string());
        test::BaueDemodatei("gymnasium", schueler_.string());
        beschreibung_ = fs::path(WEVO_DATA_DIR) / "demo" / "gymnasium.json";
    }
    test::TempDir tmp_;
    const fs::path dir_ = tmp_.path();
    const fs::path sammel_ = dir_ / "jahrgang.wvo";
    const fs::path schueler_ = dir_ / "schueler.wvo";
    fs::path beschreibung_;
};

TEST_F(Schreibsperre, EveryWritingRunRefusesAFileAnotherProcessHolds) {
    struct Fall {
        const char* was;
        fs::path gesperrt;
        std::string argumente;
    };
    const std::vector<Fall> faelle = {
        {"check --write", sammel_, "check " + Q(sammel_) + " --write"},
        {"collect", sammel_, "collect " + Q(sammel_) + " " + Q(schueler_)},
        {"split", sammel_, "split " + Q(sammel_) + " --out " + Q(dir_ / "austeilen")},
        {"reduce", sammel_, "reduce " + Q(sammel_) + " --student 1"},
        {"pack", schueler_, "pack " + Q(schueler_)},
        {"unpack", schueler_, "unpack " + Q(schueler_)},
        {"compact", schueler_, "compact " + Q(schueler_)},
        {"import", dir_ / "neu.wvo", "import " + Q(schueler_) + " " + Q(dir_ / "neu.wvo")},
        {"new", dir_ / "neu.wvo", "new " + Q(beschreibung_) + " " + Q(dir_ / "neu.wvo")},
    };
    const auto vorher = test::filesIn(dir_);
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        const auto inhalt = fileBytes(f.gesperrt);
        const WriterLock sperre(f.gesperrt.string());
        const auto lauf = Cli(f.argumente);
        EXPECT_EQ(lauf.status, 2) << lauf.aus;
        EXPECT_NE(lauf.fehler.find("wird gerade von "), std::string::npos) << lauf.fehler;
        EXPECT_NE(lauf.fehler.find("auf dem Rechner " + HostName() + " mit test_app bearbeitet"),
                  std::string::npos)
            << lauf.fehler;
        EXPECT_EQ(lauf.aus.find("bernommen"), std::string::npos) << lauf.aus;
        EXPECT_EQ(fileBytes(f.gesperrt), inhalt);
        auto jetzt = test::filesIn(dir_);
        jetzt.erase(".~lock." + f.gesperrt.filename().string() + "#");
        EXPECT_EQ(jetzt, vorher);
    }
    // Reading runs take no lock.
    const WriterLock sperre(sammel_.string());
    EXPECT_NE(Cli("check " + Q(sammel_)).status, 2);
    EXPECT_EQ(Cli("export " + Q(sammel_) + " " + Q(dir_ / "blick.sqlite")).status, 0);
}

// A pack killed after it had packed the file leaves its lock and the ZIP library's copy; the
// next pack, which finds nothing to pack, still clears them.
TEST_F(Schreibsperre, APackOfAFileAKilledPackHadPackedClearsWhatThatRunLeft) {
    ASSERT_EQ(Cli("pack " + Q(schueler_)).status, 0);
    const auto vorher = test::filesIn(dir_);
    test::writeFile(WriterLock::PathFor(schueler_.string()),
                    "anna," + HostName() + ",wevo-cli,999999,01.02.2027 08:15;\n");
    test::writeFile((dir_ / "schueler.wvo~O3VLJF").string(), "halb gepackt");
    const auto lauf = Cli("pack " + Q(schueler_));
    EXPECT_EQ(lauf.status, 2) << lauf.fehler;
    EXPECT_NE(lauf.fehler.find("keine ungepackte Planungsdatei"), std::string::npos) << lauf.fehler;
    EXPECT_EQ(test::filesIn(dir_), vorher);
}

TEST_F(Schreibsperre, TwoWritersAtOnceNeverBothSucceedAndTheLockGoesOnEveryWayOut) {
    // Four check runs that write, started at once: each either wrote its results or was
    // refused with the lock's message; at least one wrote, and the file opens afterwards.
    std::string befehl;
    for (int i = 0; i < 4; ++i) {
        befehl += "('" + std::string(WEVO_CLI) + "' check " + Q(sammel_) + " --write >" +
                  Q(dir_ / ("aus" + std::to_string(i))) + " 2>" +
                  Q(dir_ / ("fehler" + std::to_string(i))) + "; echo $? >" +
                  Q(dir_ / ("status" + std::to_string(i))) + ") & ";
    }
    Fuehre(befehl + "wait");
    int geschrieben = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto status = fileBytes((dir_ / ("status" + std::to_string(i))).string());
        const auto fehler = fileBytes((dir_ / ("fehler" + std::to_string(i))).string());
        const auto aus = fileBytes((dir_ / ("aus" + std::to_string(i))).string());
        if (status == "2\n") {
            EXPECT_NE(fehler.find("wird gerade von "), std::string::npos) << fehler;
            EXPECT_EQ(aus, "");  // no results of a run that wrote nothing
        } else {
            EXPECT_TRUE(status == "0\n" || status == "1\n") << status << fehler;
            EXPECT_NE(aus.find("Prüfungsordnung"), std::string::npos);
            ++geschrieben;
        }
        for (const char* teil : {"aus", "fehler", "status"})
            fs::remove(dir_ / (teil + std::to_string(i)));
    }
    EXPECT_GE(geschrieben, 1);
    EXPECT_NE(Cli("check " + Q(sammel_)).status, 2);
    // A run that fails, one that succeeds: neither leaves its lock.
    EXPECT_EQ(Cli("check " + Q(sammel_) + " --write --student 999999").status, 2);
    EXPECT_EQ(Cli("pack " + Q(schueler_)).status, 0);
    EXPECT_EQ(test::filesIn(dir_), (std::set<std::string>{"jahrgang.wvo", "schueler.wvo"}));
}

}  // namespace
