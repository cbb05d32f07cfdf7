#pragma once
// The cell-state table between the plan module and the planning grid: one row per subject of
// the shown student, seven cells per row (the six half-years and the Abitur cell). The data
// module fills it; the grid only reads it.

#include <array>
#include <cstdint>
#include <optional>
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
};

struct Zellzeile {
    std::string FachKrz;
    bool IstSprache = false;
    bool SprachenfolgeGesperrt = true;
    bool BeginnGesperrt = true;
    RgbFarbe Zeilenfarbe;
    std::array<Zellzustand, 7> Zellen{};  // cells 1 … 7 at index 0 … 6

    // Cell 1 … 7; throws std::out_of_range otherwise.
    const Zellzustand& Zelle(int nr) const { return Zellen.at(nr - 1); }
    // The cell of a half-year and the Abitur cell.
    const Zellzustand& Zelle(wevo::Halbjahr h) const { return Zellen[Position(h)]; }
    const Zellzustand& Abitur() const { return Zellen.back(); }
};
using Zellzeilen = std::vector<Zellzeile>;

class Zellzustaende {
  public:
    static constexpr int AnzahlZellen = 7;

    // Cell of a half-year key: "E1" → 1 … "Q4" → 6, "AF" → 7; none for any other key.
    static std::optional<int> ZellenNr(std::string_view halbjahrKrz);
    // Cell of a grid column, through the part after the underscore: "Kursart_Q2" → 4.
    static std::optional<int> ZellenNrDerSpalte(std::string_view spaltenname);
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
    // Writes one cell of the subject's row. A conflict once set stays set; a missing row or a
    // key without a cell changes nothing.
    void SetzeZelle(std::string_view fachKrz, std::string_view halbjahrKrz, bool punkteGesperrt,
                    bool hatPunkte, bool imProfil, bool konflikt, bool gesperrt);

    const Zellzeilen& Zeilen() const { return zeilen_; }
    // Index of the row last added or found; -1 when none.
    int AktuelleZeile() const { return aktuell_; }

  private:
    Zellzeilen zeilen_;
    int aktuell_ = -1;
};

}  // namespace wevo
