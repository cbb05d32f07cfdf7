#pragma once
// The program passwords of the school and of the counselling teachers (`Kennwort` of
// ABP_Schuldaten and ABP_Lehrer), and the acceptance rules of the dialog that asks for a new
// password (TFrmPasswordChange).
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
std::string Scramble(std::string_view text);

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

// ------------------------------------------------------------------ the password dialog

// What the dialog decides about its three fields edOldPW, edNewPW1 and edNewPW2.
class KennwortAenderung {
  public:
    enum class Feld { Keins, edOldPW, edNewPW1, edNewPW2 };
    struct Antwort {
        bool Angenommen = false;
        std::string Fehler;    // error box text, empty for none
        bool Warnton = false;  // a warning beep
        Feld Fokus = Feld::Keins;
        std::string NeuesKennwort;  // the trimmed first new password, when accepted
    };

    // An empty old password means none is asked.
    KennwortAenderung(std::string altesKennwort, bool grossKleinEgal, bool leerErlaubt);

    bool AltesKennwortAbfragen() const { return !alt_.empty(); }
    bool OkAktiv() const { return !AltesKennwortAbfragen() || bestaetigt_; }
    Feld StartFokus() const { return AltesKennwortAbfragen() ? Feld::edOldPW : Feld::edNewPW1; }

    // Leaving edOldPW.
    Antwort VerlasseAltesKennwort(std::string_view text);
    // OK button or Enter in any field; the old password's field is checked as on leaving it.
    Antwort Ok(std::string_view altText, std::string_view neu1, std::string_view neu2);

  private:
    std::string alt_;
    bool grossKleinEgal_;
    bool leerErlaubt_;
    bool bestaetigt_ = false;
};

}  // namespace wevo
