#pragma once
// The pair rules of ABP_NichtMoeglAbiFachKombi with the current student's occupation of both
// subjects, in one of two kinds: forbidden combinations (which half-years of a subject a
// combination blocks) and the school profile (couplings of two subjects a student must take
// together, and in which half-years a subject breaks one). Both answer which course types the
// rules leave for a subject in the current half-year.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "regulations/Halbjahr.h"
#include "supplementary/KombiRegeln.h"

namespace wevo {

enum class Regelart {
    Verboten,  // forbidden combinations, Typ "-"
    Profil,    // profile couplings, Typ "+"
};

// One side of a pair. Occupation string per half-year E1 … Q4: "/" not covered by the rule,
// "-" not taken, "L" advanced course, "Z" additional course (profile only; a forbidden
// combination reads it as not taken), "G" any other course type.
struct KombiSeite {
    std::string Fach;            // at most 20 characters
    std::string Kursart;         // at most 3 characters; empty = any course type
    std::string Belegung;        // 6 characters
    std::int32_t FSBeginn = -1;  // begin grade of a language; -1 = unset
    bool IstFS = false;
    bool AF12Moegl = true;  // may be one of the first two Abitur subjects
};

// Side 1 is the subject asked about, side 2 its partner.
struct KombiPaar {
    KombiSeite Seite1, Seite2;
    std::string Phasen;  // "E1E2Q1Q2Q3Q4" or "Q1Q2Q3Q4", at most 15 characters
};

class Kombinationsregeln {
  public:
    explicit Kombinationsregeln(Regelart art) : art_(art) {}
    Regelart Art() const { return art_; }

    // Replaces all pairs by the rows given: two pairs per row, (1, 2) then (2, 1).
    void Lade(std::span<const KombiZeile> zeilen);

    // Adds a run-time pair of two subjects in both orders, unless (Fach1, Fach2) without
    // course types exists already.
    void PaarHinzufuegen(std::string_view fach1, std::string_view belegung1,
                         std::string_view belegung2, std::string_view fach2);

    // How the student takes a subject: `muster` holds the first letter of the course type of
    // each half-year, a blank where the cell is empty. A non-numeric begin grade is ignored.
    void SetzeBelegung(std::string_view fachKrz, std::string_view muster, bool af12Moegl = true,
                       std::string_view fsBeginnJg = {});

    // The half-years the rules block for the subject. The profile blocks none, all of them (a
    // coupling over all half-years is broken) or the Q-phase (a Q-phase coupling is broken);
    // only forbidden combinations look at the statistics key.
    ProHalbjahr<bool> Sperren(std::string_view fachKrz, std::string_view statistikKrz = {}) const;

    // Course-type letters the rules leave for the subject in the current half-year; empty =
    // no restriction. `religionsHalbjahr` is the current half-year for religion subjects and
    // none for all others; the profile looks at neither it nor the statistics key.
    std::string ErlaubteKursarten(std::string_view fachKrz, std::string_view statistikKrz = {},
                                  std::optional<Halbjahr> religionsHalbjahr = {}) const;

    bool HatRegeln() const { return !paare_.empty(); }

    // The half-year of the cell the student works on; none until the grid sets it.
    std::optional<Halbjahr> AktuellesHalbjahr() const { return halbjahr_; }
    void SetzeAktuellesHalbjahr(Halbjahr halbjahr) { halbjahr_ = halbjahr; }

    const std::vector<KombiPaar>& Paare() const { return paare_; }

  private:
    std::string VerbotsSperrmaske(const std::string& fach, std::string_view statistikKrz) const;
    std::string ProfilSperrmaske(const std::string& fach) const;
    std::string VerbotsKursarten(const std::string& fach, std::string_view statistikKrz,
                                 std::optional<Halbjahr> religionsHalbjahr) const;
    std::string ProfilKursarten(const std::string& fach) const;

    Regelart art_;
    std::vector<KombiPaar> paare_;
    std::optional<Halbjahr> halbjahr_;
};

}  // namespace wevo
