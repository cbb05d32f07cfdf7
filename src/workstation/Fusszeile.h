#pragma once
// The footer under the planning grid: course and hour counts per half-year, the two totals and
// the two averages, each as the text shown and the colour it is shown in. The same texts go into
// the student row, from where the choice form prints them.

#include <array>
#include <string>
#include <string_view>

#include "database/Planzeilen.h"

namespace wevo {

enum class Farbe { Rot, Gelb, Hellgruen, Dunkelgruen, Gruen, Fensterflaeche, Knopfflaeche };
// Red, green, blue of the named colours; the window and button-face colours are the desktop's.
unsigned FarbeRGB(Farbe farbe);

struct Fusszeilenfeld {
    std::string text;
    Farbe farbe = Farbe::Fensterflaeche;
    bool operator==(const Fusszeilenfeld&) const = default;
};

// What the checker counted for the footer.
struct KursZahlen {
    std::array<int, 6> kurse{};
    std::array<double, 6> stunden{};
    double jahresstundensumme = 0;
    int anrechenbareKurse = 0;
};

struct Fusszeilenwerte {
    std::array<Fusszeilenfeld, 6> kurse;    // courses per half-year
    std::array<Fusszeilenfeld, 6> stunden;  // hours per half-year
    Fusszeilenfeld anrechenbareKurse;       // courses that count
    Fusszeilenfeld jahresstunden;           // the annual hours
    Fusszeilenfeld durchschnittE;           // "E-Phase: …"
    Fusszeilenfeld durchschnittQ;           // "Q-Phase: …"
};

// The footer of a check for the school form and the student's regulation.
Fusszeilenwerte BerechneFusszeile(const KursZahlen& zahlen, std::string_view schulform,
                                  std::string_view pruefOrdnung);

// Number formats of the footer; fractions use the German decimal comma.
std::string FormatHalbjahresstunden(double stunden);
std::string FormatJahresstunden(double summe);
std::string FormatDurchschnitt(double wert, bool qPhase);

// The footer texts and the check phase ("E" or "G") as the student row keeps them.
Kurszahltexte KurszahltexteVon(const Fusszeilenwerte& fusszeile, std::string_view phasenCode);

}  // namespace wevo
