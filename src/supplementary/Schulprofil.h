#pragma once
// The school profile: couplings of two subjects that a student must take together, as
// ordered subject pairs with the current student's occupation of both subjects. Answers in
// which half-years a subject breaks a coupling and which course types a coupling leaves.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "supplementary/KombiRegeln.h"

namespace wevo {

// One side of a coupling. Occupation per half-year E1 … Q4: "/" not covered, "-" not taken,
// "L" advanced course, "Z" additional course, "G" any other course type.
struct ProfilSeite {
    std::string Fach;      // at most 20 characters
    std::string Kursart;   // at most 3 characters; empty = any course type
    std::string Belegung;  // 6 characters
};

// Side 1 is the subject asked about, side 2 its partner.
struct ProfilPaar {
    ProfilSeite Seite1, Seite2;
    std::string Phasen;  // "E1E2Q1Q2Q3Q4" or "Q1Q2Q3Q4"
};
using ProfilPaare = std::vector<ProfilPaar>;

class Schulprofil {
  public:
    // Replaces all records by the rows given: two records per row, (1, 2) then (2, 1).
    void LadeProfil(std::span<const KombiZeile> zeilen);
    void LadeProfil(sql::Query& zeilen);
    // Reads the profile couplings (Typ "+") of the planning database.
    void LadeProfil(sql::Connection& db);

    // How the student takes a subject: first letter of each half-year's course type, a blank
    // where the cell is empty.
    void SetzeBelegung(std::string_view fachKrz, std::string_view muster);

    // "------", "++++++" (a coupling over all half-years is broken) or "--++++" (a Q-phase
    // coupling is broken).
    std::string Sperrmaske(std::string_view fachKrz) const;

    // Course-type letters the couplings leave in the current half-year; empty = no
    // restriction.
    std::string ErlaubteKursarten(std::string_view fachKrz) const;

    bool HatProfil() const { return !paare_.empty(); }

    // The half-year (1 … 6) of the cell the student works on; 0 until the grid sets it.
    int AktuellesHalbjahr() const { return halbjahr_; }
    // Throws std::out_of_range outside 1 … 6 and keeps the old value.
    void SetzeAktuellesHalbjahr(int halbjahr);

    const ProfilPaare& Paare() const { return paare_; }

  private:
    ProfilPaare paare_;
    int halbjahr_ = 0;
};

}  // namespace wevo
