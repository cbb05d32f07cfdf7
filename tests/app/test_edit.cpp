// wevo-cli edit as a program: the window's commands step by step, the cells each step changed,
// the plan and the check as JSON or text; a refused step refuses the run and writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "Programmlauf.h"
#include "sql/Connection.h"
#include "support/Beschreibungen.h"
#include "support/Planlesen.h"
#include "util/WriterLock.h"

namespace fs = std::filesystem;

namespace {

using wevo::test::fileBytes;
using wevo::test::Lauf;

// Gives each test its own freshly built demo file, so a test may write to it without touching
// another one. The order of the two fields matters: datei_ is initialised from tmp_.path(), so
// tmp_ has to be declared first.
class EditBefehl : public ::testing::Test {
  protected:
    void SetUp() override { wevo::test::BaueDemodatei("gymnasium", datei_.string()); }

    // Fixes the student to 1, the same one gespeichert reads back. A test about another student
    // has to call Cli itself, as the one with student 99 does.
    Lauf Bearbeite(const std::string& argumente) {
        return wevo::test::Cli("edit " + wevo::test::Q(datei_) + " --student 1 " + argumente);
    }
    // A column of a subject's stored plan row.
    std::string gespeichert(const std::string& fachKrz, const std::string& spalte) {
        // The connection lives only for this call, so the next run of the program finds the file
        // closed again. The column name is pasted into the SQL because a parameter can't stand for
        // a name; pass literals only. "?" means that the subject has no row, which keeps it apart
        // from an empty cell.
        wevo::test::OffenePlanungsdatei plan(datei_.string());
        auto q =
            plan.db().query("select " + spalte +
                                " as W from ABP_SchuelerFaecher where Schueler_ID=1 and FachKrz=:K",
                            {{"K", fachKrz}});
        return q.next() ? q.textOr("W") : "?";
    }

    wevo::test::TempDir tmp_;
    const fs::path datei_ = tmp_.path() / "gymnasium.wvo";
};

}  // namespace

TEST_F(EditBefehl, JsonNamesEveryChangedCellThePlanAndTheCheckAndLeavesTheFile) {
    const auto vorher = fileBytes(datei_.string());
    // chemistry "M M - - - -": Q1.1 written, Q1.2 … Q2.2 follow; German Q1.2 cycles to itself
    const auto lauf = Bearbeite("--json CH:Q1.1=S D:Q1.2+ CH:abi=0");
    // Status 0 and 1 both mean that the run went through; which of them is right depends on the
    // check's messages and is worked out at the end of the test.
    ASSERT_TRUE(lauf.status == 0 || lauf.status == 1) << lauf.fehler;
    const auto json = nlohmann::json::parse(lauf.aus);
    ASSERT_EQ(json["steps"].size(), 3u);
    const auto& ch = json["steps"][0];
    EXPECT_EQ(ch["step"], "CH:Q1.1=S");
    EXPECT_TRUE(ch["refused"].is_null());
    // JSON arrays compare element by element, so the order of the half-years counts too. One step
    // changes four cells: the S set in Q1.1 carries on to Q2.1, while Q2.2 becomes M.
    const auto erwartet = nlohmann::json::parse(R"([
        {"subject": "CH", "halfYear": "Q1.1", "from": null, "to": "S"},
        {"subject": "CH", "halfYear": "Q1.2", "from": null, "to": "S"},
        {"subject": "CH", "halfYear": "Q2.1", "from": null, "to": "S"},
        {"subject": "CH", "halfYear": "Q2.2", "from": null, "to": "M"}])");
    EXPECT_EQ(ch["changed"], erwartet);
    // Steps without effect still get an entry, with an empty list of changes.
    EXPECT_TRUE(json["steps"][1]["changed"].empty());
    EXPECT_TRUE(json["steps"][2]["changed"].empty());

    // The six places run from EF.1 to Q2.2: the two M at the front are the untouched EF
    // half-years, the last four are the cells the first step filled.
    EXPECT_EQ(json["plan"]["CH"]["courseTypes"],
              nlohmann::json::parse(R"(["M", "M", "S", "S", "S", "M"])"));
    EXPECT_TRUE(json["plan"]["CH"]["abitur"].is_null());
    EXPECT_EQ(json["plan"]["D"]["abitur"], 3);
    EXPECT_TRUE(json["plan"]["L"]["courseTypes"][0].is_null());
    ASSERT_EQ(json["students"].size(), 1u);
    const auto& s = json["students"][0];
    EXPECT_EQ(s["id"], 1);
    EXPECT_EQ(s["phase"], "G");
    EXPECT_EQ(s["courses"].size(), 6u);
    bool fehler = false;
    // Messages of group B or S turn the status into 1; those of other groups leave it at 0.
    for (const auto& m : s["messages"]) fehler = fehler || m["group"] == "B" || m["group"] == "S";
    EXPECT_EQ(lauf.status, fehler ? 1 : 0);
    EXPECT_TRUE(wevo::test::sameBytes(fileBytes(datei_.string()), vorher));
}

// The bad step stands between two others and --write is given, so an accepted first step must not
// reach the file either.
TEST_F(EditBefehl, ARefusedStepRefusesTheWholeRunAndWritesNothing) {
    const auto vorher = fileBytes(datei_.string());
    // biology is an advanced course: the combination rule leaves chemistry no advanced course
    const auto lauf = Bearbeite("--json --write CH:Q1.1=S CH:Q1.2=LK D:Q1.1=LK");
    EXPECT_EQ(lauf.status, 2);
    const auto json = nlohmann::json::parse(lauf.aus);
    ASSERT_EQ(json["steps"].size(), 2u);  // the steps after the refused one do not run
    const auto& abgelehnt = json["steps"][1];
    EXPECT_EQ(abgelehnt["step"], "CH:Q1.2=LK");
    // The conversion throws if "refused" is null, so a step wrongly accepted fails the test here.
    const std::string grund = abgelehnt["refused"];
    EXPECT_NE(grund.find("Q1.2 von Chemie bietet „LK“ nicht an"), std::string::npos) << grund;
    EXPECT_NE(lauf.fehler.find("CH:Q1.2=LK"), std::string::npos) << lauf.fehler;
    EXPECT_NE(lauf.fehler.find(grund), std::string::npos) << lauf.fehler;
    EXPECT_TRUE(wevo::test::sameBytes(fileBytes(datei_.string()), vorher));
    // Nothing may be left beside the planning file, such as a temporary copy.
    EXPECT_EQ(wevo::test::filesIn(tmp_.path()), std::set<std::string>{"gymnasium.wvo"});

    // An unknown subject, an unknown half-year and an unknown student each end with status 2 as
    // well.
    const auto kaputt = Bearbeite("X:Q1.1=S");
    EXPECT_EQ(kaputt.status, 2);
    EXPECT_NE(kaputt.fehler.find("„X“ gibt es in der Planung nicht"), std::string::npos)
        << kaputt.fehler;
    EXPECT_EQ(Bearbeite("D:Q9=S").status, 2);
    EXPECT_EQ(wevo::test::Cli("edit " + wevo::test::Q(datei_) + " --student 99 D:Q1.1=S").status,
              2);
}

TEST_F(EditBefehl, WriteStoresThePlanAsTheWindowSavesItAndTextShowsEachStep) {
    // Three kinds of step in one run: setting a cell, writing a span of half-years up, and
    // removing a subject.
    const auto lauf = Bearbeite("--write CH:Q1.1=S hochschreiben:Q1.2:Q2.2 KU:entfernen");
    ASSERT_TRUE(lauf.status == 0 || lauf.status == 1) << lauf.fehler;
    EXPECT_NE(lauf.aus.find("Schritt CH:Q1.1=S:\n  CH Q1.1: - → S\n  CH Q1.2: - → S\n"),
              std::string::npos)
        << lauf.aus;
    EXPECT_NE(lauf.aus.find("Schritt KU:entfernen:\n  KU EF.1: M → -\n"), std::string::npos)
        << lauf.aus;
    EXPECT_NE(lauf.aus.find("Belegungsverpflichtungen"), std::string::npos);
    // The columns count on through the half-years: Kursart_Q1 is Q1.1 and Kursart_Q4 is Q2.2,
    // hence M and not S here.
    EXPECT_EQ(gespeichert("CH", "Kursart_Q4"), "M");
    EXPECT_EQ(gespeichert("KR", "Kursart_Q4"), "M");  // written up from Q1.2, still there
    // Empty rather than "?": removing the subject clears its half-year but keeps its row.
    EXPECT_EQ(gespeichert("KU", "Kursart_E1"), "");
}

TEST_F(EditBefehl, WriteWaitsForNoOtherWriterAndLeavesAHeldFileAlone) {
    const auto vorher = fileBytes(datei_.string());
    {
        // The lock is held until the closing brace. The run below must come back with status 2 at
        // once, since waiting for the lock would hang the test.
        const wevo::WriterLock andererSchreiber(datei_.string());
        const auto lauf = Bearbeite("--write CH:Q1.1=S");
        EXPECT_EQ(lauf.status, 2);
        EXPECT_NE(lauf.fehler.find("bearbeitet"), std::string::npos) << lauf.fehler;
        EXPECT_TRUE(wevo::test::sameBytes(fileBytes(datei_.string()), vorher));
        // reading without --write needs no lock
        const auto lesen = Bearbeite("CH:Q1.1=S");
        EXPECT_TRUE(lesen.status == 0 || lesen.status == 1) << lesen.fehler;
    }
    // The same command as in the block, now with the lock released, so its refusal there came from
    // the lock alone.
    const auto lauf = Bearbeite("--write CH:Q1.1=S");
    EXPECT_TRUE(lauf.status == 0 || lauf.status == 1) << lauf.fehler;
    EXPECT_EQ(gespeichert("CH", "Kursart_Q1"), "S");
}

TEST(EditWeiterbildungskolleg, ABeginYearTenIsStoredAsOneByCheckAndEdit) {
    wevo::test::TempDir tmp;
    // Both commands write, so each gets a file of its own; otherwise the second would start from
    // what the first had already stored.
    for (const std::string befehl : {"check", "edit"}) {
        const auto datei = tmp.file(befehl + ".wvo");
        wevo::test::BaueDemodatei("weiterbildungskolleg", datei);
        const auto argumente = befehl == "check" ? std::string(" --write")
                                                 : std::string(" --write --student 1 E:Q1.1+");
        const auto lauf = wevo::test::Cli(befehl + " " + wevo::test::Q(datei) + argumente);
        ASSERT_TRUE(lauf.status == 0 || lauf.status == 1) << befehl << ": " << lauf.fehler;
        wevo::test::OffenePlanungsdatei plan(datei);
        auto& db = plan.db();
        // No row may keep 10, and the two S0 rows must hold 1. The second count shows that the
        // rows were rewritten and not just dropped.
        EXPECT_EQ(db.scalar("select count(*) from ABP_SchuelerFaecher where FS_BeginnJg='10'"),
                  wevo::sql::Value(std::int64_t(0)))
            << befehl;
        EXPECT_EQ(db.scalar("select count(*) from ABP_SchuelerFaecher where FachKrz='S0' and "
                            "FS_BeginnJg='1'"),
                  wevo::sql::Value(std::int64_t(2)))
            << befehl;
    }
}
