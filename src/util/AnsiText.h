#pragma once
// Texts handed to components that expect the 8-bit Windows code page of Western Europe
// (Windows-1252), as the counselling teacher's edition does: the archive password, for one.

#include <string>
#include <string_view>

namespace wevo {

// Converts UTF-8 to Windows-1252. A character the code page lacks, and a malformed UTF-8
// sequence, become "?", as the system's own conversion does.
std::string ToWindows1252(std::string_view utf8);

// The text in Latin letters: Cyrillic, Greek, Arabic and every other script transliterated as
// ICU's Any-Latin does ("Иванов Пётр" → "Ivanov Pëtr"); Latin text stays as it is.
std::string InLatinScript(std::string_view utf8);
// Latin letters without their diacritics, as ICU's Latin-ASCII does ("Łukasz" → "Lukasz").
std::string WithoutDiacritics(std::string_view utf8);

// True when the text holds a control character: C0 (NUL and the rest below a blank), DEL or C1
// (U+0080 to U+009F).
bool HasControlCharacter(std::string_view utf8);

// The text as a terminal may show it: every control character, which could steer the terminal,
// written as an escape ("\n", "\t", "\r", "\x1B", "\u0085"); everything else as it is.
std::string EscapedForTerminal(std::string_view utf8);

}  // namespace wevo
