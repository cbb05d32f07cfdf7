#pragma once
// The program passwords of the school and of the counselling teachers (`Kennwort` of
// ABP_Schuldaten and ABP_Lehrer), and the acceptance rules of the dialog that asks for a new
// password (Kennwortdialog).
//
// Stored values come in two forms: the reversible scramble of older files, and the salted,
// slow PBKDF2-HMAC-SHA256 hash that this program writes for a new password. Checking a password
// accepts both.

#include <string>
#include <string_view>

#include "sql/Connection.h"

namespace wevo {

// Every UTF-16 code unit of the text combined by exclusive or with one fixed key byte; applying
// it twice gives the text back. Texts are UTF-8; an invalid sequence counts as one unit per byte.
std::string Verwuerfle(std::string_view text);

// A new salted hash of the password: "$pbkdf2-sha256$<iterations>$<salt>$<hash>" (Base64).
std::string KennwortHash(std::string_view kennwort);
bool IstKennwortHash(std::string_view gespeichert);
// True when the entered password matches the stored value (hash or scrambled form).
bool PruefeKennwort(std::string_view eingabe, std::string_view gespeichert);

// ------------------------------------------------------------------------- teacher rows

inline constexpr std::string_view FrageLehrerKennwort =
    "Wollen Sie nun ein Programm-Kennwort für den neu angelegten Benutzer eingeben?";
inline constexpr std::string_view TitelLehrerKennwort = "Benutzer-Kennwort eingeben";
inline constexpr std::string_view TextLehrerKennwortGeaendert = "Benutzer-Kennwort geändert";

// A new teacher row; its password starts as the school's stored value.
void LegeLehrerAn(sql::Connection& db, std::string_view name);
// Stores the hash of a new password in the teacher's row.
void SetzeLehrerKennwort(sql::Connection& db, std::string_view name, std::string_view kennwort);

// A password as entered, without the blanks and control characters around it.
std::string_view OhneRandLeerzeichen(std::string_view s);
// Whether two passwords are equal when the case of A … Z and À … Þ does not count.
bool GleichOhneGrossKlein(std::string_view a, std::string_view b);

}  // namespace wevo
