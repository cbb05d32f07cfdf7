/*
 * Checks the messages subcommand from outside: each test starts the program through Starte and
 * looks only at its exit status and standard output. The JSON test compares school form, entry
 * count, both ends of the list and one entry with umlauts for three calls; the others cover the
 * tab-separated text form and the refusal of a misspelt option.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include "Programmlauf.h"

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

wevo::test::Lauf Starte(const std::string& argumente) {
    return wevo::test::Cli(argumente);
}

}  // namespace

TEST(MessagesCommand, JsonListsTheEditionInCatalogueOrder) {
    struct Case {
        const char* argumente;
        const char* schulform;
        std::size_t anzahl;
        const char* erster;
        const char* letzter;
        const char* code;  // an entry whose quoted text holds umlauts
        const char* text;
        int sortierung;
    } cases[] = {
        {"messages --json", "GY", 103, "ABI_10", "L_12", "ABI_13",
         "In Q2.2 muss das 4.Abiturfach mündlich belegt sein.", 1430},
        {"messages --school-form WB --json", "WB", 65, "D_1", "PF_11", "GKS_11_AG",
         "In der Qualifikationsphase müssen durchschnittlich 20 WStd. belegt werden und die "
         "durchschnittliche WStd-Zahl 20 darf in einem Semester um höchstens zwei Stunden "
         "unterschritten werden.",
         1140},
        {"messages --json --school-form BK", "BK", 103, "ABI_10", "L_12", "ANZ_2",
         "Die Gesamtstundenzahl sollte 32 bis 36 Stunden betragen, um eine gleichmäßige "
         "Stundenbelastung in der Oberstufe zu gewährleisten.",
         8010},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argumente);
        const auto lauf = Starte(c.argumente);
        ASSERT_EQ(lauf.status, 0);
        const auto j = nlohmann::json::parse(lauf.aus);
        EXPECT_EQ(j.at("schoolForm"), c.schulform);
        const auto& meldungen = j.at("messages");
        // Stops the test on a wrong count, so front() and back() below are not called on an empty
        // list.
        ASSERT_EQ(meldungen.size(), c.anzahl);
        EXPECT_EQ(meldungen.front().at("code"), c.erster);
        EXPECT_EQ(meldungen.back().at("code"), c.letzter);
        // Without this flag a missing code would pass unnoticed, since the loop would then compare
        // nothing.
        bool gefunden = false;
        for (const auto& m : meldungen) {
            if (m.at("code") != c.code) continue;
            gefunden = true;
            EXPECT_EQ(m.at("text"), c.text);
            EXPECT_EQ(m.at("sortKey"), c.sortierung);
        }
        EXPECT_TRUE(gefunden);
    }
}

TEST(MessagesCommand, TextFormIsOneTabSeparatedLinePerEntry) {
    const auto lauf = Starte("messages --school-form WB");
    ASSERT_EQ(lauf.status, 0);
    std::size_t zeilen = 0;
    // Adds 1 for each newline, so a line break inside a message would push the count past 65.
    for (char ch : lauf.aus) zeilen += ch == '\n';
    EXPECT_EQ(zeilen, 65u);
    EXPECT_EQ(lauf.aus.substr(0, lauf.aus.find('\n')),
              "D_1\tB\t100\tDeutsch muss in EF.1 und EF.2 schriftlich belegt werden.");
    // The leading newline pins the code to the start of a line; the text is only a beginning, as
    // no newline closes it.
    EXPECT_NE(lauf.aus.find("\nANZ_KL_2\tI\t1260\tIn der Qualifikationsphase wurden mehr "
                            "als 34 Kurse belegt"),
              std::string::npos);
}

TEST(MessagesCommand, UnknownOptionIsRejected) {
    EXPECT_EQ(Starte("messages --schoolform WB 2>/dev/null").status, 2);
}
