// Fields of a text, counting, ranges, truncation and rounding, the program's version.

#include <gtest/gtest.h>

#include <string>

#include "util/TextAndNumbers.h"

namespace wevo {
namespace {

TEST(Texts, Field) {
    // Fields count from 1; number 0 and numbers past the last field give an empty text, just as an
    // empty field does.
    EXPECT_EQ(Field("1;1. Fremdsprache", ";", 2), "1. Fremdsprache");
    EXPECT_EQ(Field("1;1. Fremdsprache", ";", 1), "1");
    EXPECT_EQ(Field("a;b", ";", 3), "");
    EXPECT_EQ(Field("ohne", ";", 1), "ohne");
    EXPECT_EQ(Field("a;;c", ";", 2), "");
    EXPECT_EQ(Field("a;;c", ";", 3), "c");
    // A delimiter of several characters is matched as a whole.
    EXPECT_EQ(Field("a::b::c", "::", 2), "b");
    EXPECT_EQ(Field("a;b", ";", 0), "");
}

TEST(Texts, CountOccurrencesCountsSearches) {
    struct Case {
        const char *text, *pattern;
        int expected;
    };
    // The count is that of searches made, the last and unsuccessful one included: "a;b;c" has two
    // semicolons and gives 3, "abc" without an x gives 1. Empty text gives 0. Matches may overlap:
    // "aaa" holds "aa" at 0 and 1, hence 3.
    for (const auto& c :
         {Case{"", "a", 0}, Case{"abc", "x", 1}, Case{"a;b;c", ";", 3}, Case{"aaa", "aa", 3},
          Case{"##", "#", 3}, Case{"#a#a", "#a", 3}, Case{"aa#", "a#", 2}}) {
        EXPECT_EQ(CountOccurrences(c.text, c.pattern), c.expected) << c.text << " " << c.pattern;
    }
}

TEST(Texts, LowerCaseAsciiLowersOnlyTheLettersAToZ) {
    struct Case {
        const char *text, *expected;
    };
    // The characters @ [ ` { lie directly beside the letter ranges in ASCII and catch a bound that
    // is off by one. Umlauts stay, while the L after Ö is lowered.
    for (const auto& c : {Case{"", ""}, Case{"ExclusiveLock", "exclusivelock"},
                          Case{"QUICKCHECK=Off", "quickcheck=off"}, Case{"a1_Z9", "a1_z9"},
                          Case{"Ärger ÖL", "Ärger Öl"}, Case{"@[`{", "@[`{"}}) {
        EXPECT_EQ(LowerCaseAscii(c.text), c.expected) << c.text;
    }
}

TEST(Numbers, RangesTruncationAndRounding) {
    // Both bounds belong to the range.
    EXPECT_TRUE(InRange(5, 5, 6));
    EXPECT_FALSE(InRange(7, 5, 6));
    EXPECT_TRUE(InRangeFloat(5.5, 5, 6));
    EXPECT_FALSE(InRangeFloat(4.99, 5, 6));
    struct Case {
        int digits;
        double value, trunc, round;
    };
    // Truncation tolerates a value just short of the next step: 2.29999 gives 2.3, where a plain
    // cut would give 2.2. Halves go up, so 2.5 becomes 3. 1.005 rounds to 1.0 because the nearest
    // double lies slightly below it.
    for (const auto& c : {Case{1, 2.35, 2.3, 2.4}, Case{1, 2.34, 2.3, 2.3}, Case{2, 0.3, 0.3, 0.3},
                          Case{0, 2.5, 2, 3}, Case{0, 2.49, 2, 2}, Case{2, 1.005, 1.0, 1.0},
                          Case{1, 2.29999, 2.3, 2.3}}) {
        // Compares within four units in the last place, since results such as 2.3 have no exact
        // binary form.
        EXPECT_DOUBLE_EQ(TruncTo(c.digits, c.value), c.trunc) << c.value;
        EXPECT_DOUBLE_EQ(RoundHalfUpTo(c.digits, c.value), c.round) << c.value;
    }
}

TEST(Version, ComesFromTheBuild) {
    // The expected value is the macro itself, so a new version number needs no change here.
    EXPECT_EQ(ProgramVersion(false), WEVO_VERSION);
    EXPECT_EQ(ProgramVersion(true), std::string(WEVO_VERSION) + ".0");
}

}  // namespace
}  // namespace wevo
