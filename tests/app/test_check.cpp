// wevo-cli check as a program: exit status, JSON, the file left alone or written as the window
// writes it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "Programmlauf.h"
#include "database/Beschreibung.h"
#include "planfile/Archiv.h"
#include "sql/Connection.h"
#include "support/Beschreibungen.h"
#include "support/Planlesen.h"

namespace fs = std::filesystem;

namespace {

using wevo::test::fileBytes;
using wevo::test::Fuehre;
using wevo::test::Lauf;

Lauf Pruefe(const std::string& argumente) {
    return wevo::test::Cli("check " + argumente);
}

// Each test gets a folder of its own, and Demo builds the named demo file in it, so tests may
// change their files freely.
class CheckBefehl : public ::testing::Test {
  protected:
    fs::path Demo(const std::string& name) {
        const auto ziel = dir_ / (name + ".wvo");
        wevo::test::BaueDemodatei(name, ziel.string());
        return ziel;
    }
    static std::string Q(const fs::path& p) { return wevo::test::Q(p); }

    // Stands before dir_, which is initialized from it.
    wevo::test::TempDir tmp_;
    const fs::path dir_ = tmp_.path();
};

}  // namespace

TEST_F(CheckBefehl, JsonOfACollectiveFileInNameOrderAndFileUnchanged) {
    const auto datei = Demo("gymnasium-sammeldatei");
    const auto vorher = fileBytes(datei);
    const auto lauf = Pruefe(Q(datei) + " --json");
    // Both are proper results of a check; the exact one is worked out from the messages further
    // down.
    ASSERT_TRUE(lauf.status == 0 || lauf.status == 1) << lauf.fehler;
    const auto json = nlohmann::json::parse(lauf.aus);
    EXPECT_EQ(json["schoolForm"], "GY");
    const auto& schueler = json["students"];
    // With fewer than two students the loop over neighbours would compare nothing and still pass.
    ASSERT_GE(schueler.size(), 2u);
    for (std::size_t i = 1; i < schueler.size(); ++i) {
        // Joined as "name,firstName", so the first name decides between students of the same name.
        // Equal neighbours are allowed.
        const auto a = schueler[i - 1]["name"].get<std::string>() + "," +
                       schueler[i - 1]["firstName"].get<std::string>();
        const auto b = schueler[i]["name"].get<std::string>() + "," +
                       schueler[i]["firstName"].get<std::string>();
        EXPECT_LE(a, b);
    }
    bool fehler = false;
    for (const auto& s : schueler) {
        EXPECT_EQ(s["courses"].size(), 6u);
        EXPECT_EQ(s["hours"].size(), 6u);
        EXPECT_TRUE(s["phase"] == "E1" || s["phase"] == "G") << s["phase"];
        for (const auto& m : s["messages"]) {
            // A single message of group B or S, for any student, makes the expected status 1.
            // Messages of other groups alone leave it at 0.
            fehler = fehler || m["group"] == "B" || m["group"] == "S";
        }
    }
    EXPECT_EQ(lauf.status, fehler ? 1 : 0);
    EXPECT_EQ(fileBytes(datei), vorher);
}

// Compares two outputs of the same run: what it reported as JSON and what it stored in the file.
TEST_F(CheckBefehl, WriteStoresMessagesCountsAndPhaseAsTheWindowDoes) {
    const auto datei = Demo("gymnasium");
    const auto lauf = Pruefe(Q(datei) + " --json --write --phase G");
    ASSERT_TRUE(lauf.status == 0 || lauf.status == 1) << lauf.fehler;
    const auto s = nlohmann::json::parse(lauf.aus)["students"][0];
    wevo::test::OffenePlanungsdatei plan(datei.string());
    auto& db = plan.db();
    const auto id = s["id"].get<long long>();
    auto q = db.query("select * from ABP_Schueler where ID=:ID", {{"ID", id}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.textOr("PruefPhase"), "G");
    // The six numbers run from E1 at index 0 to Q4 at index 5; checking both ends would reveal a
    // shifted order.
    EXPECT_EQ(q.integer("AnzK_E1"), s["courses"][0].get<int>());
    EXPECT_EQ(q.integer("AnzK_Q4"), s["courses"][5].get<int>());
    // Read as text, so the number from the JSON is turned into text for the comparison.
    EXPECT_EQ(q.textOr("AnzK_Summe"), std::to_string(s["creditedCourses"].get<int>()));
    // Multisets ignore the order but keep repetitions: a code reported twice must also be stored
    // twice.
    std::multiset<std::string> gespeichert, gemeldet;
    auto m = db.query("select Fehlercode from ABP_SchuelerFehlermeldungen where Schueler_ID=:ID",
                      {{"ID", id}});
    while (m.next()) gespeichert.insert(m.textOr("Fehlercode"));
    for (const auto& meldung : s["messages"]) gemeldet.insert(meldung["code"].get<std::string>());
    EXPECT_EQ(gespeichert, gemeldet);
    // The working copy beside the file must be gone after a successful run.
    EXPECT_FALSE(fs::exists(datei.string() + ".wevo-check"));
}

TEST_F(CheckBefehl, StudentSelectionAndPhaseChoices) {
    const auto datei = Demo("gymnasium-sammeldatei");
    const auto alle = nlohmann::json::parse(Pruefe(Q(datei) + " --json").aus)["students"];
    const auto erste = alle[0]["id"].get<long long>();
    const auto letzte = alle[alle.size() - 1]["id"].get<long long>();
    // The last student is named first on purpose, so the result shows whether the order of the
    // options leaks into the output.
    const auto zwei = Pruefe(Q(datei) + " --json --student " + std::to_string(letzte) +
                             " --student " + std::to_string(erste) + " --phase E1");
    const auto gewaehlt = nlohmann::json::parse(zwei.aus)["students"];
    ASSERT_EQ(gewaehlt.size(), 2u);
    EXPECT_EQ(gewaehlt[0]["id"], erste);  // list order, not option order
    EXPECT_EQ(gewaehlt[1]["id"], letzte);
    EXPECT_EQ(gewaehlt[0]["phase"], "E1");

    const auto unbekannt = Pruefe(Q(datei) + " --student 999999");
    EXPECT_EQ(unbekannt.status, 2);
    // The message has to repeat the number that was not found.
    EXPECT_NE(unbekannt.fehler.find("999999"), std::string::npos);
    // E2 is a valid value of the option but refused for this file, so the refusal comes from the
    // check and not from parsing the call.
    const auto e2 = Pruefe(Q(datei) + " --phase E2");
    EXPECT_EQ(e2.status, 2);
    EXPECT_NE(e2.fehler.find("Weiterbildungskolleg"), std::string::npos);
}

TEST_F(CheckBefehl, UnusableFilesExitTwoWithAMessageAndStayUnchanged) {
    const auto keineSchuelerdatei = Demo("gymnasium");
    {
        // The block closes the connection before the loop reads the file's bytes for comparison.
        wevo::sql::Connection db(keineSchuelerdatei.string());
        // The file stays a complete planning file; this number alone makes check turn it down,
        // hence a message different from the ones for files that do not open.
        db.execute("update ABP_Schuldaten set Schulnr='123456'");
    }
    const auto zufall = dir_ / "zufall.wvo";
    std::ofstream(zufall, std::ios::binary) << "kein SQLite, nur Text\x01\x02";
    const auto leer = dir_ / "leer.wvo";
    // Opening the stream already creates the file; nothing is written, so it stays at zero bytes.
    std::ofstream(leer, std::ios::binary).flush();
    const auto fremd = dir_ / "fremd.wvo";
    {
        wevo::sql::Connection db(fremd.string(), wevo::sql::OpenMode::Create);
        db.execute("create table Kunden (ID integer)");
    }
    struct Fall {
        fs::path datei;
        const char* inMeldung;
    } faelle[] = {
        {keineSchuelerdatei, "keine Schülerdatei"}, {zufall, "Fehler beim Öffnen der Datei"},
        {leer, "Fehler beim Öffnen der Datei"},     {fremd, "Fehler beim Öffnen der Datei"},
        {dir_ / "fehlt.wvo", "fehlt.wvo"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.datei.string());
        // The missing file has no bytes to read, so an empty text stands in for it.
        const auto vorher = fs::exists(f.datei) ? fileBytes(f.datei) : std::string();
        // Run with --write, so that leaving the file unchanged is a real demand and not just the
        // effect of a reading run.
        const auto lauf = Pruefe(Q(f.datei) + " --write");
        EXPECT_EQ(lauf.status, 2);
        EXPECT_NE(lauf.fehler.find(f.inMeldung), std::string::npos) << lauf.fehler;
        // Counts line breaks: exactly one means a single finished line on stderr.
        EXPECT_EQ(std::count(lauf.fehler.begin(), lauf.fehler.end(), '\n'), 1) << lauf.fehler;
        if (fs::exists(f.datei)) {
            EXPECT_EQ(fileBytes(f.datei), vorher);
        }
        EXPECT_FALSE(fs::exists(f.datei.string() + ".wevo-check"));
    }
}

TEST_F(CheckBefehl, AWrappedFileIsCheckedOnACopyAndStaysWrapped) {
    const auto datei = Demo("gymnasium");
    // Wraps the file in place under the same name.
    wevo::PackeFuerVersand(datei.string(), wevo::StandardArchivKennwort);
    const auto gepackt = fileBytes(datei);
    // ZIP archives begin with these two letters; this makes sure the test starts from a wrapped
    // file.
    ASSERT_EQ(gepackt.substr(0, 2), "PK");

    const auto lesen = Pruefe(Q(datei) + " --json");
    ASSERT_TRUE(lesen.status == 0 || lesen.status == 1) << lesen.fehler;
    // A reading run must not even wrap the file anew, so every byte is compared.
    EXPECT_EQ(fileBytes(datei), gepackt);

    const auto schreiben = Pruefe(Q(datei) + " --json --write --phase G");
    ASSERT_TRUE(schreiben.status == 0 || schreiben.status == 1) << schreiben.fehler;
    // The contents have changed, so only the signature can be compared here.
    EXPECT_EQ(fileBytes(datei).substr(0, 2), "PK");
    // the one entry bears the file's own name, not the working copy's
    const auto eintraege = Fuehre(
        "python3 -c 'import sys, zipfile; "
        "print(*zipfile.ZipFile(sys.argv[1]).namelist())' " +
        Q(datei));
    // Python prints the entries on one line with blanks between them, so equality also rules out a
    // second entry.
    EXPECT_EQ(eintraege.aus, datei.filename().string() + "\n") << eintraege.fehler;
    // The archive has to be unpacked in place before its stored phase can be read.
    ASSERT_TRUE(
        wevo::EntpackeFallsGepackt(datei.string(), wevo::StandardArchivKennwort).oeffenbar());
    wevo::test::OffenePlanungsdatei plan(datei.string());
    auto& db = plan.db();
    EXPECT_EQ(std::get<std::string>(db.scalar("select PruefPhase from ABP_Schueler")), "G");
}

TEST_F(CheckBefehl, WriteCarriesTheSchoolsLanguageSequenceIntoThePlan) {
    const auto datei = Demo("gymnasium");
    // Declared outside the block because the query after the run needs it again.
    long long schueler = 0;
    {
        wevo::sql::Connection db(datei.string());
        schueler = std::get<std::int64_t>(db.scalar("select ID from ABP_Schueler"));
        // Empties both columns for every subject, so values found after the run must have been put
        // there by it.
        db.execute("update ABP_SchuelerFaecher set FS_BeginnJg=null, Sprachenfolge=null");
        // Proves that the student still has a language sequence to take over; without one the test
        // could not show anything.
        ASSERT_GT(std::get<std::int64_t>(db.scalar(
                      "select count(*) from ABP_SchuelerSprachenfolge where Schueler_ID=:ID",
                      {{"ID", schueler}})),
                  0);
    }
    const auto lauf = Pruefe(Q(datei) + " --write");
    ASSERT_TRUE(lauf.status == 0 || lauf.status == 1) << lauf.fehler;
    wevo::test::OffenePlanungsdatei plan(datei.string());
    auto& db = plan.db();
    auto q = db.query(
        "select FS_BeginnJg, Sprachenfolge from ABP_SchuelerFaecher where Schueler_ID=:ID and "
        "FachKrz='E'",
        {{"ID", schueler}});
    ASSERT_TRUE(q.next());
    // The starting year and the place in the sequence come back for subject E, although no phase
    // was given and the plan held neither value.
    EXPECT_EQ(q.textOr("FS_BeginnJg"), "5");
    EXPECT_EQ(q.textOr("Sprachenfolge"), "1");
}
