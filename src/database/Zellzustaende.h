#pragma once
// The cell-state table between the plan module and the planning grid: one row per subject of
// the shown student, a cell per half-year and the Abitur cell. The plan module fills it; the
// grid only reads it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "regulations/Halbjahr.h"

namespace wevo {

// A row colour, 24-bit RGB.
struct RgbFarbe {
    std::uint8_t Rot = 255, Gruen = 255, Blau = 255;
    friend bool operator==(const RgbFarbe&, const RgbFarbe&) = default;
};

struct Zellzustand {
    bool Gesperrt = false;        // the cell may not be changed
    bool Konflikt = false;        // the plan row's conflict mark for this cell is set
    bool ImProfil = false;        // the school profile asks for the subject in this half-year
    bool HatPunkte = false;       // the plan row has points for this half-year
    bool PunkteGesperrt = false;  // those points may not be changed
    bool operator==(const Zellzustand&) const = default;
};

struct Zellzeile {
    std::string FachKrz;
    bool IstSprache = false;
    bool SprachenfolgeGesperrt = true;
    bool BeginnGesperrt = true;
    RgbFarbe Zeilenfarbe;
    ProHalbjahr<Zellzustand> Halbjahre{};
    Zellzustand Abitur{};

    const Zellzustand& Zelle(Halbjahr h) const { return Halbjahre[h]; }
};
using Zellzeilen = std::vector<Zellzeile>;

class Zellzustaende {
  public:
    // Row background by task field; white for any value outside 1 … 11.
    static RgbFarbe Zeilenfarbe(int aufgabenfeld);

    void Leeren();
    // Appends a row and makes it current. A subject that is no language keeps both lock flags
    // set whatever is passed.
    void ZeileHinzufuegen(std::string_view fachKrz, bool istSprache, int aufgabenfeld,
                          bool beginnGesperrt, bool sprachenfolgeGesperrt);
    // Index of the last row of the subject, which becomes current; -1 when there is none (the
    // current row stays).
    int SucheZeile(std::string_view fachKrz);
    // Writes the cell of a half-year, or the Abitur cell, of the subject's row. A conflict once
    // set stays set; a missing row changes nothing.
    void SetzeZelle(std::string_view fachKrz, Halbjahr h, const Zellzustand& zustand);
    void SetzeAbiturzelle(std::string_view fachKrz, const Zellzustand& zustand);

    const Zellzeilen& Zeilen() const { return zeilen_; }
    // Index of the row last added or found; -1 when none.
    int AktuelleZeile() const { return aktuell_; }

  private:
    // The last row of the subject, which becomes current; none when there is none.
    Zellzeile* zeileVon(std::string_view fachKrz);
    Zellzeilen zeilen_;
    int aktuell_ = -1;
};

}  // namespace wevo
