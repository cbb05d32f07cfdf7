// wevo-cli suggest as a program: the proposal applied with wevo-cli edit leaves no B/S message
// in wevo-cli check, suggest itself leaves the file as it is, and its exit status says whether
// everything was cleared.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Programmlauf.h"
#include "database/Beschreibung.h"
#include "support/Beschreibungen.h"

namespace fs = std::filesystem;

namespace {

using wevo::test::Lauf;
using wevo::test::Q;

// Each test starts with an empty temporary directory, and datei_ names a file in it that does not
// exist yet. A test has to build the planning file before it asks for messages or a proposal.
// Every step is a separate program run on student 1, so the runs share nothing but the file on
// disk.
class SuggestBefehl : public ::testing::Test {
  protected:
    Lauf Schlage(const std::string& argumente) {
        return wevo::test::Cli("suggest " + Q(datei_) + " --student 1 " + argumente);
    }
    // Each step is quoted as one argument of its own, so the shell cannot split or expand it.
    // Without the write option the following check would have nothing new to find.
    Lauf WendeAn(const nlohmann::json& schritte) {
        std::string argumente;
        for (const auto& s : schritte) argumente += " " + Q(s.get<std::string>());
        return wevo::test::Cli("edit " + Q(datei_) + " --student 1 --write" + argumente);
    }
    // The codes of the B/S messages wevo-cli check reports.
    std::vector<std::string> Belegungsfehler(const std::string& phase) {
        const auto lauf =
            wevo::test::Cli("check " + Q(datei_) + " --student 1 --json --phase " + phase);
        // Status 1 is as good as 0 here, since the plans are built to have errors. ASSERT macros
        // need a function returning void, hence EXPECT. If the output is no JSON, the parse below
        // throws and ends the test.
        EXPECT_TRUE(lauf.status == 0 || lauf.status == 1) << lauf.fehler;
        const auto json = nlohmann::json::parse(lauf.aus);
        std::vector<std::string> codes;
        for (const auto& m : json["students"][0]["messages"]) {
            // Messages of other groups may stay in the plan, so counting them would fail a
            // proposal that did its work.
            if (m["group"] == "B" || m["group"] == "S") codes.push_back(m["code"]);
        }
        return codes;
    }
    // The proposal as JSON, the file left as it was.
    nlohmann::json Vorschlag(const std::string& phase, int status) {
        const auto vorher = wevo::test::fileBytes(datei_.string());
        const auto lauf = Schlage("--json --phase " + phase);
        EXPECT_EQ(lauf.status, status) << lauf.fehler;
        EXPECT_EQ(wevo::test::fileBytes(datei_.string()), vorher);
        return nlohmann::json::parse(lauf.aus);
    }

    // Has to stand before datei_: members are initialised in the order of declaration, and datei_
    // is built from this path.
    wevo::test::TempDir tmp_;
    const fs::path datei_ = tmp_.path() / "plan.wvo";
};

class Abnahmeplan : public SuggestBefehl,
                    public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
  protected:
    // The planning file of an acceptance case, built by the acceptance harness's own builder.
    void Baue(const std::string& name) {
        const auto abnahme = std::string(WEVO_SHARED_DIR) + "/acceptance";
        // Skipping leaves only this method, so the calling test must ask IsSkipped() itself.
        if (!fs::exists(abnahme + "/planfile.py")) GTEST_SKIP() << "no " << abnahme;
        // With python3 -c the first argument after the script is sys.argv[1]: the harness
        // directory, then the case name, then the file to write. The name goes in unquoted, so
        // case names must stay free of blanks and shell characters.
        const auto lauf = wevo::test::Fuehre(
            "python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import planfile; "
            "f = {c[\"name\"]: c for c in planfile.load_cases(sys.argv[1] + \"/cases\")}; "
            "planfile.build(f[sys.argv[2]], sys.argv[3])' " +
            Q(abnahme) + " " + name + " " + Q(datei_));
        ASSERT_EQ(lauf.status, 0) << lauf.fehler;
    }
};

}  // namespace

TEST_P(Abnahmeplan, TheStepsAppliedWithEditLeaveNoEnrollmentError) {
    const auto [name, phase] = GetParam();
    Baue(name);
    if (IsSkipped()) return;
    // A plan without errors at the start would make the empty list at the end prove nothing.
    ASSERT_FALSE(Belegungsfehler(phase).empty());

    const auto v = Vorschlag(phase, 0);
    EXPECT_EQ(v["remaining"], nlohmann::json::array());
    ASSERT_FALSE(v["steps"].empty());
    EXPECT_GT(v["tried"].get<int>(), 0);
    EXPECT_GE(v["ms"].get<double>(), 0.0);

    // The steps go to edit exactly as suggest printed them, so this also shows that both commands
    // share one notation.
    const auto lauf = WendeAn(v["steps"]);
    ASSERT_EQ(lauf.status, 0) << lauf.fehler;
    EXPECT_EQ(Belegungsfehler(phase), std::vector<std::string>{});
}

// The case name becomes part of the test name, where GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Abnahme, Abnahmeplan,
                         ::testing::Values(std::pair{"ef1_no_sport", "E1"},
                                           std::pair{"wb_ag_ef1_no_science", "E1"},
                                           std::pair{"gy_g_non_abitur_written_q22", "G"},
                                           std::pair{"gy_g_two_valid_projects", "G"},
                                           std::pair{"wb_kl_project_without_lead", "G"}),
                         [](const auto& fall) { return std::string(fall.param.first); });

TEST_F(SuggestBefehl, TextNamesOneStepPerLine) {
    // The six places of the plan run from EF.1 to Q2.2. The gap is the fifth, Q2.1, and so the one
    // expected step is SP:Q2.1=M. Comparing the whole output also rules out any extra line.
    wevo::BaueBeratungsdatei(
        wevo::test::DemobeschreibungMitPlan("gymnasium", {{"SP", "M M M M - M"}}), datei_.string());
    const auto lauf = Schlage("");
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    EXPECT_EQ(lauf.aus, "SP:Q2.1=M\n");
}

TEST_F(SuggestBefehl, AMessageInALockedHalfYearRemainsWithItsReason) {
    auto beschreibung = wevo::test::DemobeschreibungMitPlan("gymnasium", {{"SP", "- M M M M M"}});
    // The digits are the half-years open to changes. The gap is in the first, EF.1, which 3456
    // does not contain, so no permitted step can fill it.
    beschreibung["school"]["AenderungenErlauben"] = "3456";
    wevo::BaueBeratungsdatei(beschreibung, datei_.string());
    const auto fehler = Belegungsfehler("G");
    ASSERT_EQ(fehler.size(), 1u);

    const auto v = Vorschlag("G", 1);
    EXPECT_EQ(v["remaining"], nlohmann::json::array({fehler[0]}));
    const auto grund = v["reasons"][0]["reason"].get<std::string>();
    EXPECT_NE(grund.find("EF.1"), std::string::npos) << grund;

    // The same phase as in the JSON run, because the code and the reason found there are looked up
    // in this text.
    const auto text = Schlage("--phase G");
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.aus.find("offen: " + fehler[0]), std::string::npos) << text.aus;
    EXPECT_NE(text.aus.find(grund), std::string::npos) << text.aus;
}

TEST_F(SuggestBefehl, AFileOrStudentThatCannotBeUsedEndsWithTwo) {
    // No file has been built yet, so this run meets a path that does not exist. Status 2 keeps
    // such a failure apart from 1, which means that messages remain.
    const auto ohneDatei = Schlage("");
    EXPECT_EQ(ohneDatei.status, 2);
    EXPECT_NE(ohneDatei.fehler.find("gibt es nicht"), std::string::npos) << ohneDatei.fehler;

    wevo::test::BaueDemodatei("gymnasium", datei_.string());
    const auto fremd = wevo::test::Cli("suggest " + Q(datei_) + " --student 99");
    EXPECT_EQ(fremd.status, 2);
    EXPECT_NE(fremd.fehler.find("keinen Schüler mit der ID 99"), std::string::npos) << fremd.fehler;
    EXPECT_EQ(fremd.aus, "");
}
