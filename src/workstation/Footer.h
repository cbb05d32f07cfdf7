#pragma once
// The footer under the planning grid: course and hour counts per half-year, the two totals and
// the two averages, each as the text shown and the colour it is shown in. The same texts go into
// the student row, from where the choice form prints them.

#include <array>
#include <string>
#include <string_view>

#include "database/Planzeilen.h"

namespace wevo {

enum class Farbe { Rot, Gelb, Lime, Dunkelgruen, Gruen, Fenster, Button };
// Red, green, blue of the named colours; the window and button-face colours are the desktop's.
unsigned FarbeRGB(Farbe farbe);
std::string_view FarbeName(Farbe farbe);

struct FooterFeld {
    std::string text;
    Farbe farbe = Farbe::Fenster;
    bool operator==(const FooterFeld&) const = default;
};

// What the checker counted for the footer.
struct KursZahlen {
    std::array<int, 6> kurse{};
    std::array<double, 6> stunden{};
    double jahresstundensumme = 0;
    int anrechenbareKurse = 0;
};

struct FooterWerte {
    std::array<FooterFeld, 6> kurse;    // edK1 … edK6
    std::array<FooterFeld, 6> stunden;  // edS1 … edS6
    FooterFeld anrechenbareKurse;       // edKS
    FooterFeld jahresstunden;           // edSS
    FooterFeld durchschnittE;           // edDS_E, "E-Phase: …"
    FooterFeld durchschnittQ;           // edDS_Q, "Q-Phase: …"
};

// The footer of a check for the school form and the student's regulation.
FooterWerte BerechneFooter(const KursZahlen& zahlen, std::string_view schulform,
                           std::string_view pruefOrdnung);

// Number formats of the footer; fractions use the German decimal comma.
std::string FormatHalbjahresstunden(double stunden);
std::string FormatJahresstunden(double summe);
std::string FormatDurchschnitt(double wert, bool qPhase);

// The footer texts and the check phase ("E" or "G") as the student row keeps them.
Kurszahltexte KurszahltexteVon(const FooterWerte& footer, std::string_view phasenCode);

}  // namespace wevo
