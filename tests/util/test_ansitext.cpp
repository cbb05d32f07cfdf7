/*
 * Checks how text is converted for places that cannot show all of Unicode: UTF-8 to Windows-1252,
 * control characters to visible escapes, other scripts to Latin letters. The first two tests run
 * through tables of input and expected output and print the input on a mismatch.
 */
#include <gtest/gtest.h>

#include "util/AnsiText.h"

using wevo::ToWindows1252;

TEST(ToWindows1252, MapsUtf8OntoTheWesternWindowsCodePage) {
    // An expected text is split after \xDF because a following e would be read as part of the hex
    // escape. Malformed input gives one "?" a byte, a valid but unmapped character one in all.
    const std::vector<std::pair<std::string, std::string>> faelle{
        {"gHaV$Ry", "gHaV$Ry"},
        {"Größe ÄÖÜß",
         "Gr\xF6\xDF"
         "e \xC4\xD6\xDC\xDF"},
        {"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ",
         "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98"
         "\x99\x9A\x9B\x9C\x9E\x9F"},
        {"\u00A0\u00FF", "\xA0\xFF"},
        {"ā Ω 😀", "? ? ?"},              // not in the code page
        {"\u0081", "?"},                 // a control code the code page does not carry
        {"a\xC3", "a?"},                 // cut-off sequence
        {"\xC0\xAF", "??"},              // overlong form of "/"
        {"\xED\xA0\x80", "???"},         // lone surrogate half
        {"\xF4\x90\x80\x80x", "????x"},  // beyond the last code point
    };
    for (const auto& [utf8, ansi] : faelle) {
        EXPECT_EQ(ToWindows1252(utf8), ansi) << utf8;
    }
}

TEST(EscapedForTerminal, ShowsControlCharactersEscapedAndEverythingElseAsItIs) {
    // The text with a zero byte needs its length given, or it would end at "a".
    const std::vector<std::pair<std::string, std::string>> faelle{
        {"Müller, Anna-Lena", "Müller, Anna-Lena"},
        {"Yas\nmin\t\r", "Yas\\nmin\\t\\r"},
        {"\x1B[2J\x1B]0;x\x07", "\\x1B[2J\\x1B]0;x\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x7F\u0085\u009B", "\\x7F\\u0085\\u009B"},
        {"\u00A0€", "\u00A0€"},  // not control characters
    };
    for (const auto& [text, gezeigt] : faelle) {
        EXPECT_EQ(wevo::EscapedForTerminal(text), gezeigt) << text;
        // The two columns differ exactly where something was escaped, which gives the expected
        // answer here.
        EXPECT_EQ(wevo::HasControlCharacter(text), text != gezeigt) << text;
    }
}

TEST(InLatinScript, WritesOtherScriptsInLatinLettersAndLeavesLatinAsItIs) {
    // The transliteration keeps the diaeresis of ё; removing such marks is left to
    // WithoutDiacritics.
    EXPECT_EQ(wevo::InLatinScript("Иванов Пётр"), "Ivanov Pëtr");
    EXPECT_EQ(wevo::InLatinScript("Müller-Lüdenscheidt"), "Müller-Lüdenscheidt");
    EXPECT_EQ(wevo::WithoutDiacritics("Łukasz Ŝ"), "Lukasz S");
}
