/*
 * Checks a password change in order: the old password first, if there is one, then the two new
 * entries. The answer carries the acceptance, the message or beep and the field to focus, while
 * bestaetigt_ keeps the old password's result for OkAktiv between calls.
 */
#include "gui/Kennwortregeln.h"

#include "database/Kennwoerter.h"

namespace wevo {

KennwortAenderung::KennwortAenderung(std::string altesKennwort, bool grossKleinEgal,
                                     bool leerErlaubt)
    : alt_(std::move(altesKennwort)), grossKleinEgal_(grossKleinEgal), leerErlaubt_(leerErlaubt) {}

KennwortAenderung::Antwort KennwortAenderung::VerlasseAltesKennwort(std::string_view text) {
    if (!AltesKennwortAbfragen()) return {};
    // Compared exactly, spaces and case included, whatever grossKleinEgal_ says. A later wrong
    // entry takes an earlier confirmation back.
    bestaetigt_ = text == alt_;
    if (bestaetigt_) return {};
    return {false, "Das alte Kennwort ist falsch", false, Feld::Alt, {}};
}

KennwortAenderung::Antwort KennwortAenderung::Ok(std::string_view altText, std::string_view neu1,
                                                 std::string_view neu2) {
    if (AltesKennwortAbfragen()) {
        auto antwort = VerlasseAltesKennwort(altText);
        if (!bestaetigt_) return antwort;
    }
    const std::string_view a = OhneRandLeerzeichen(neu1), b = OhneRandLeerzeichen(neu2);
    if (a.empty() && b.empty()) {
        if (leerErlaubt_) return {true, {}, false, Feld::Keins, {}};
        return {false, "Geben Sie bitte ein Kennwort ein", false, Feld::Keins, {}};
    }
    if (a.empty()) return {false, {}, true, Feld::Neu1, {}};
    if (b.empty()) return {false, {}, false, Feld::Neu2, {}};
    const bool gleich = grossKleinEgal_ ? GleichOhneGrossKlein(a, b) : a == b;
    if (!gleich) {
        return {false, "Die beiden Kennwörter sind nicht identisch.", true, Feld::Neu1, {}};
    }
    // When the entries differ only in case, the spelling of the first one is kept.
    return {true, {}, false, Feld::Keins, std::string(a)};
}

}  // namespace wevo
