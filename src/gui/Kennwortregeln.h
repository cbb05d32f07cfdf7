#pragma once
// What the password dialog decides about its three fields, without the widgets: whether the
// old password is asked and confirmed, and whether the two new entries are accepted.

#include <string>
#include <string_view>

namespace wevo {

// What the password dialog decides about its three fields: the old password and the new one
// twice.
class KennwortAenderung {
  public:
    enum class Feld { Keins, Alt, Neu1, Neu2 };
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
    Feld StartFokus() const { return AltesKennwortAbfragen() ? Feld::Alt : Feld::Neu1; }

    // Leaving the old password's field.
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
