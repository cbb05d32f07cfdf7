/*
 * Checks the catalogue of check messages: which edition a school form loads, what a lookup returns
 * and how single entries are parsed. LadeKatalog fills a catalogue and replaces what it held;
 * HoleMeldung then writes its answer into three output arguments, and NeueMeldung appends one
 * entry from a line separated by "|". The expected texts, codes and counts are written out here,
 * so a change to the catalogue's content has to be repeated in these tests.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "regulations/Meldungskatalog.h"

using namespace wevo;

namespace {

Meldungskatalog Geladen(std::string_view schulform) {
    Meldungskatalog m;
    m.LadeKatalog(schulform);
    return m;
}

// Gathers the three output values of a lookup so that a table row can state them together.
struct Treffer {
    std::string text;
    std::string gruppe;
    std::int32_t sortierung;
};

// The outputs start with recognisable values, which reveals what a lookup writes. For an unknown
// code text and group are replaced, but the sort value keeps what the caller had, here -7.
Treffer Hole(const Meldungskatalog& m, std::string_view code, std::int32_t vorher = -7) {
    Treffer t{"unverändert", "unverändert", vorher};
    m.HoleMeldung(code, t.text, t.gruppe, t.sortierung);
    return t;
}

// Searches the stored entries directly, unlike HoleMeldung, which answers with a substitute text
// for an unknown code. The pointer leads into the catalogue's list, so fetch it again after
// loading or adding entries.
const Pruefmeldung* Finde(const Meldungskatalog& m, std::string_view code) {
    for (const auto& r : m.Meldungen())
        if (r.Fehlercode == code) return &r;
    return nullptr;
}

}  // namespace

TEST(Katalog, SchoolFormChoosesTheEdition) {
    // Only the exact string "WB" selects the edition with 65 entries. Lower case, a trailing blank
    // or an empty form all lead to the one with 103.
    struct Case {
        const char* schulform;
        std::size_t anzahl;
        const char* erster;
        const char* letzter;
    } cases[] = {
        {"WB", 65, "D_1", "PF_11"},     {"GY", 103, "ABI_10", "L_12"},
        {"GE", 103, "ABI_10", "L_12"},  {"SG", 103, "ABI_10", "L_12"},
        {"", 103, "ABI_10", "L_12"},    {"wb", 103, "ABI_10", "L_12"},
        {"WB ", 103, "ABI_10", "L_12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("school form '") + c.schulform + "'");
        const auto m = Geladen(c.schulform);
        // The form is kept as passed in, even when it selects the default edition: "wb" stays
        // "wb".
        EXPECT_EQ(m.Schulform(), c.schulform);
        // Stops this test on a wrong count, since front and back need a list that isn't empty.
        ASSERT_EQ(m.Meldungen().size(), c.anzahl);
        EXPECT_EQ(m.Meldungen().front().Fehlercode, c.erster);
        EXPECT_EQ(m.Meldungen().back().Fehlercode, c.letzter);
    }
}

TEST(Katalog, EveryEditionHasUniqueCodesAndKnownGroups) {
    // One school form for each of the two editions is enough here.
    for (const char* schulform : {"WB", "GY"}) {
        SCOPED_TRACE(schulform);
        const auto m = Geladen(schulform);
        std::set<std::string> codes;
        for (const auto& r : m.Meldungen()) {
            SCOPED_TRACE(r.Fehlercode);
            // The insertion reports false when the code is already in the set, which marks a
            // duplicate.
            EXPECT_TRUE(codes.insert(r.Fehlercode).second) << "duplicate code";
            EXPECT_FALSE(MeldungsgruppeTitel(r.Fehlergruppe).empty()) << r.Fehlergruppe;
            EXPECT_FALSE(r.Fehlertext.empty());
            // A separator inside a text would mean that the entry was split in the wrong place.
            EXPECT_EQ(r.Fehlertext.find('|'), std::string::npos);
        }
    }
}

TEST(Katalog, LookupInBothEditions) {
    const auto wb = Geladen("WB");
    const auto gy = Geladen("GY");
    const std::string nichtGefunden = "Fehlertext zu \"ANZ_12\" nicht gefunden";
    struct Case {
        const Meldungskatalog* katalog;
        const char* code;
        Treffer erwartet;
    } cases[] = {
        {&wb,
         "ANZ_KL_1",
         {"In der Qualifikationsphase müssen zwischen 28 und 34 anrechenbare Kurse belegt "
          "werden. Dabei werden Vertiefungskurse nicht mitgezählt.",
          "B", 1250}},
        {&wb,
         "ANZ_KL_2",
         {"In der Qualifikationsphase wurden mehr als 34 Kurse belegt, es können aber nur max. 34 "
          "Kurse gewertet werden (Vertiefungskurse werden nicht mitgezählt).",
          "I", 1260}},
        {&wb,
         "PF_11",
         {"In der Qualifikationsphase kann maximal ein Projektkurs belegt werden.", "B", 1310}},
        {&wb, "ANZ_12", {nichtGefunden, "B", -7}},
        {&gy,
         "ANZ_12",
         {"In der Qualifikationsphase müssen mindestens 38 anrechenbare Kurse belegt werden.", "B",
          1400}},
        {&gy, "anz_12", {"Fehlertext zu \"anz_12\" nicht gefunden", "B", -7}},
        {&gy, "ABI_13", {"In Q2.2 muss das 4.Abiturfach mündlich belegt sein.", "S", 1430}},
        {&gy,
         "L_12",
         {"Um das Latinum zu erlangen muss Latein mindestens bis E2, je nach Beginn und "
          "Stundenvolumen sogar bis Q4 belegt werden",
          "I", 320}},
        {&gy, "ANZ_KL_1", {"Fehlertext zu \"ANZ_KL_1\" nicht gefunden", "B", -7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " in " + c.katalog->Schulform());
        const auto t = Hole(*c.katalog, c.code);
        EXPECT_EQ(t.text, c.erwartet.text);
        EXPECT_EQ(t.gruppe, c.erwartet.gruppe);
        EXPECT_EQ(t.sortierung, c.erwartet.sortierung);
    }
}

TEST(Katalog, ReloadingReplacesTheEditionCompletely) {
    Meldungskatalog m;
    // The second load must leave 65 entries, not 168. D_1 occurs in both editions with different
    // wording, so its text shows which one is active.
    m.LadeKatalog("GY");
    m.LadeKatalog("WB");
    EXPECT_EQ(m.Meldungen().size(), 65u);
    EXPECT_EQ(Finde(m, "ANZ_12"), nullptr);
    ASSERT_NE(Finde(m, "D_1"), nullptr);
    EXPECT_EQ(Finde(m, "D_1")->Fehlertext,
              "Deutsch muss in EF.1 und EF.2 schriftlich belegt werden.");

    m.LadeKatalog("GE");
    EXPECT_EQ(m.Meldungen().size(), 103u);
    EXPECT_EQ(Finde(m, "ANZ_KL_1"), nullptr);
    ASSERT_NE(Finde(m, "D_1"), nullptr);
    EXPECT_EQ(Finde(m, "D_1")->Fehlertext, "Deutsch muss in EF.1 schriftlich belegt werden");
}

TEST(NeueMeldung, ParsesFiveFieldsAndDropsThePhase) {
    Meldungskatalog m;
    // The fields are code, group, phase, text and sort value; the phase (G, E) has no place in the
    // stored entry. Quotes in the text, an empty text and a negative sort value are all valid.
    m.NeueMeldung("X_1|S|G|Ein \"zitierter\" Text.|-15");
    m.NeueMeldung("X_2|I|E||0");
    ASSERT_EQ(m.Meldungen().size(), 2u);
    EXPECT_EQ(m.Meldungen()[0], (Pruefmeldung{"X_1", "Ein \"zitierter\" Text.", "S", -15}));
    EXPECT_EQ(m.Meldungen()[1], (Pruefmeldung{"X_2", "", "I", 0}));
}

TEST(NeueMeldung, RejectsMalformedEntriesAndKeepsTheCatalogue) {
    // The last field must be a whole number with nothing around it: a suffix, a leading blank,
    // hex, a fraction, an empty field or a value beyond 32 bits is refused. So are four fields,
    // six fields and an empty line.
    const char* kaputt[] = {
        "X|B|G|Text|1a",   "X|B|G|Text|",    "X|B|G|Text| 5",
        "X|B|G|Text|0x10", "X|B|G|Text|1.5", "X|B|G|Text|99999999999",
        "X|B|G|Text",      "X|B|G|Te|xt|5",  "",
    };
    for (const char* q : kaputt) {
        SCOPED_TRACE(q);
        Meldungskatalog m;
        m.LadeKatalog("WB");
        EXPECT_THROW(m.NeueMeldung(q), std::invalid_argument);
        // Still 65 entries, so a refused line leaves no partial entry behind.
        EXPECT_EQ(m.Meldungen().size(), 65u);
    }
}
