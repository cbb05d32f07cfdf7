#pragma once
// Counts the Q-phase courses of a plan that can be credited towards the Abitur. Fed with every
// non-empty plan row while the checker loads a plan; one entry per statistics key, so rows that
// share a key (all religions, two rows of one subject) are capped together.

#include <string>
#include <string_view>
#include <vector>

#include "regulations/Kursart.h"

namespace wevo {

class Kurszaehler {
  public:
    struct Eintrag {
        std::string Name;               // statistics key, at most two characters
        int Anzahl = 0;                 // Q-phase half-years counted for the key
        int Stufe = 0;                  // 2: Abitur subject 1 or 2; 1: 3 or 4; 0: none
        ProHalbjahr<bool> Halbjahre{};  // the Q-phase half-years of the last row
    };

    // Removes all entries and sets the E-phase subject count to 0.
    void Leeren();
    void SetzeBLLProjekt(bool projekt) { bllProjekt_ = projekt; }
    // Registers one plan row with its effective statistics key and course types.
    void Hinzufuegen(std::string_view statKrz, int abiturfach, const Kursarten& kursarten);
    // The number of credited Q-phase courses.
    int Anrechenbar() const;

    int EPhasenFaecher() const { return ePhasenFaecher_; }

  private:
    std::vector<Eintrag> eintraege_;
    int ePhasenFaecher_ = 0;
    bool bllProjekt_ = false;
};

}  // namespace wevo
