/*
 * Turns the checker's counts into display texts and a warning colour per field. BerechneFusszeile
 * picks one of two builders by school form; both let fuelleHalbjahre write the half-year texts and
 * add up the hours, then colour the fields against limits and hand the sums to
 * fuelleDurchschnitte. Indexes 0 and 1 of the arrays are the E-Phase and 2 to 5 the Q-Phase, hence
 * the divisors 2 and 4. No state is kept between calls. KurszahltexteVon later takes the texts out
 * of a finished footer.
 */
#include "workstation/Fusszeile.h"

#include <cmath>
#include <cstdio>

#include "regulations/Vokabular.h"

namespace wevo {

namespace {

// A result longer than 63 characters is cut off by snprintf, not written past the buffer.
std::string formatiert(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string mitDezimalkomma(std::string text) {
    for (auto& c : text) {
        if (c == '.') c = ',';
    }
    return text;
}

// Hours are compared with limits after dropping the fraction.
int ganz(double stunden) {
    return static_cast<int>(std::trunc(stunden));
}

// Expects whole hours. With G8, 33 to 36 is the light green range in both phases; below it 32 is
// yellow in the E-Phase, 31 and 32 in the Q-Phase. Otherwise the range is 30 to 34 or 28 to 32,
// limits included, and there is no yellow.
Farbe stundenFarbe(bool g8, bool ePhase, int s) {
    if (g8) {
        if (ePhase) {
            if (s < 32) return Farbe::Rot;
            if (s == 32) return Farbe::Gelb;
            if (s > 36) return Farbe::Gruen;
            return Farbe::Hellgruen;
        }
        if (s < 31) return Farbe::Rot;
        if (s == 31 || s == 32) return Farbe::Gelb;
        if (s > 36) return Farbe::Gruen;
        return Farbe::Hellgruen;
    }
    const int unten = ePhase ? 30 : 28;
    const int oben = ePhase ? 34 : 32;
    if (s < unten) return Farbe::Rot;
    if (s > oben) return Farbe::Dunkelgruen;
    return Farbe::Hellgruen;
}

// Yellow marks a count exactly on the minimum and exists with G8 alone: 9 courses in a Q-Phase
// half-year are yellow there, but light green otherwise.
Farbe kursFarbe(bool g8, bool ePhase, int n) {
    const int minimum = g8 ? (ePhase ? 10 : 9) : (ePhase ? 10 : 8);
    if (n < minimum) return Farbe::Rot;
    if (g8 && n == minimum) return Farbe::Gelb;
    return Farbe::Hellgruen;
}

// Minimum weekly hours and courses of a half-year in the Weiterbildungskolleg.
struct WBMinimum {
    int stunden = 0;
    int kurse = 0;
};

// A regulation other than these two gets zero minimums, so no non-negative count falls below them.
WBMinimum wbMinimum(std::string_view pruefOrdnung) {
    if (pruefOrdnung == pruefordnung::WBK_KL) return {30, 7};
    if (pruefOrdnung == pruefordnung::WBK_AG) return {20, 5};
    return {};
}

// Adds to summeE and summeQ without resetting them, so the caller must pass both in as zero.
void fuelleHalbjahre(const KursZahlen& z, Fusszeilenwerte& f, double& summeE, double& summeQ) {
    for (int i = 0; i < 6; ++i) {
        f.stunden[i].text = FormatHalbjahresstunden(z.stunden[i]);
        f.kurse[i].text = std::to_string(z.kurse[i]);
        (i < 2 ? summeE : summeQ) += z.stunden[i];
    }
}

void fuelleSummenTexte(const KursZahlen& z, Fusszeilenwerte& f) {
    f.jahresstunden.text = FormatJahresstunden(z.jahresstundensumme);
    f.anrechenbareKurse.text = std::to_string(z.anrechenbareKurse);
}

// The divisors are fixed: a half-year without hours still counts and lowers the average.
void fuelleDurchschnitte(double summeE, double summeQ, Fusszeilenwerte& f) {
    f.durchschnittE.text = "E-Phase: " + FormatDurchschnitt(summeE / 2, false);
    f.durchschnittQ.text = "Q-Phase: " + FormatDurchschnitt(summeQ / 4, true);
}

Fusszeilenwerte fusszeileAllgemein(const KursZahlen& z, std::string_view pruefOrdnung) {
    Fusszeilenwerte f;
    // Any variant other than "G8" takes the limits of the other branch.
    const bool g8 = PruefOrdnungVariante(pruefOrdnung) == "G8";
    double summeE = 0, summeQ = 0;
    fuelleHalbjahre(z, f, summeE, summeQ);
    for (int i = 0; i < 6; ++i) {
        const bool ePhase = i < 2;
        f.stunden[i].farbe = stundenFarbe(g8, ePhase, ganz(z.stunden[i]));
        f.kurse[i].farbe = kursFarbe(g8, ePhase, z.kurse[i]);
    }
    fuelleSummenTexte(z, f);
    const int kurse = z.anrechenbareKurse;
    const int jahresstunden = ganz(z.jahresstundensumme);
    if (g8) {
        f.anrechenbareKurse.farbe = kurse >= 38 ? Farbe::Hellgruen : Farbe::Rot;
        // The whole-number total is graded: 100 is yellow, 101 to 106 light green, 107 and more
        // dark green. A sum of 106.5 was cut to 106 and stays light green.
        f.jahresstunden.farbe = jahresstunden > 106    ? Farbe::Dunkelgruen
                                : jahresstunden >= 101 ? Farbe::Hellgruen
                                : jahresstunden >= 100 ? Farbe::Gelb
                                                       : Farbe::Rot;
    } else {
        f.anrechenbareKurse.farbe = kurse >= 35   ? Farbe::Dunkelgruen
                                    : kurse >= 32 ? Farbe::Hellgruen
                                                  : Farbe::Rot;
        // Without G8 the annual hours are shown but not graded.
        f.jahresstunden.farbe = Farbe::Knopfflaeche;
    }
    fuelleDurchschnitte(summeE, summeQ, f);
    auto durchschnittFarbe = [g8](double wert) {
        // Compares the exact average, not the shortened text: 33.75 is red although it is close to
        // 34.
        if (!g8) return Farbe::Fensterflaeche;
        return wert >= 34 ? Farbe::Hellgruen : Farbe::Rot;
    };
    f.durchschnittE.farbe = durchschnittFarbe(summeE / 2);
    f.durchschnittQ.farbe = durchschnittFarbe(summeQ / 4);
    return f;
}

Fusszeilenwerte fusszeileWB(const KursZahlen& z, std::string_view pruefOrdnung) {
    Fusszeilenwerte f;
    const auto minimum = wbMinimum(pruefOrdnung);
    double summeE = 0, summeQ = 0;
    fuelleHalbjahre(z, f, summeE, summeQ);
    for (int i = 0; i < 6; ++i) {
        const int s = ganz(z.stunden[i]);
        f.stunden[i].farbe = s < minimum.stunden    ? Farbe::Rot
                             : s == minimum.stunden ? Farbe::Gelb
                                                    : Farbe::Hellgruen;
        // Courses are graded in the E-Phase alone here; the Q-Phase counts keep the neutral button
        // colour.
        if (i < 2) {
            f.kurse[i].farbe = z.kurse[i] < minimum.kurse ? Farbe::Rot : Farbe::Hellgruen;
        } else {
            f.kurse[i].farbe = Farbe::Knopfflaeche;
        }
    }
    fuelleSummenTexte(z, f);
    const int kurse = z.anrechenbareKurse;
    // With another regulation both totals keep the field's default colour, the window background.
    if (pruefOrdnung == pruefordnung::WBK_KL || pruefOrdnung == pruefordnung::WBK_AG) {
        const bool kolleg = pruefOrdnung == pruefordnung::WBK_KL;
        const int gut = kolleg ? 35 : 25;
        const int mindestens = kolleg ? 28 : 16;
        f.anrechenbareKurse.farbe = kurse >= gut         ? Farbe::Gruen
                                    : kurse < mindestens ? Farbe::Rot
                                                         : Farbe::Hellgruen;
        f.jahresstunden.farbe = Farbe::Knopfflaeche;
    }
    fuelleDurchschnitte(summeE, summeQ, f);
    auto durchschnittFarbe = [&](double wert) {
        // The average is not truncated here, so 29.5 against a minimum of 30 is red.
        return minimum.stunden > wert ? Farbe::Rot : Farbe::Hellgruen;
    };
    f.durchschnittE.farbe = durchschnittFarbe(summeE / 2);
    f.durchschnittQ.farbe = durchschnittFarbe(summeQ / 4);
    return f;
}

}  // namespace

unsigned FarbeRGB(Farbe farbe) {
    switch (farbe) {
        case Farbe::Rot:
            return 0xFF0000;
        case Farbe::Gelb:
            return 0xFFFF00;
        case Farbe::Hellgruen:
            return 0x00FF00;
        case Farbe::Dunkelgruen:
            return 0x00CC00;
        case Farbe::Gruen:
            return 0x008000;
        case Farbe::Fensterflaeche:
            return 0xFFFFFF;
        // Shares the value after the switch, which also covers a number outside the enumeration.
        case Farbe::Knopfflaeche:
            break;
    }
    return 0xF0F0F0;
}

// Rounds to whole hours, whereas the colour is chosen from truncated hours: 31.6 reads "32" but is
// graded as 31.
std::string FormatHalbjahresstunden(double stunden) {
    return formatiert(stunden > 9 ? "%2.0f" : "%1.0f", stunden);
}

std::string FormatJahresstunden(double summe) {
    // A whole sum is written without decimals, any other with one: 102 gives "102", 98.5 gives
    // "98,5". The widths in the formats are minimums and cut nothing off.
    const bool ganzzahlig = summe == std::trunc(summe);
    const char* format = summe >= 100  ? (ganzzahlig ? "%3.0f" : "%4.1f")
                         : summe >= 10 ? (ganzzahlig ? "%2.0f" : "%3.1f")
                                       : (ganzzahlig ? "%1.0f" : "%2.1f");
    return mitDezimalkomma(formatiert(format, summe));
}

// Shows decimals just where the fraction lies near a half or, in the Q-Phase, near a quarter;
// otherwise the fraction is dropped, not rounded. 33.25 gives "33,25" for the Q-Phase and "33" for
// the E-Phase, and 33.67 gives "33" in both.
std::string FormatDurchschnitt(double wert, bool qPhase) {
    const double bruch = wert - std::floor(wert);
    auto zwischen = [bruch](double a, double b) { return bruch >= a - 1e-9 && bruch <= b + 1e-9; };
    int stellen = 0;
    if (zwischen(0.49, 0.51)) {
        stellen = 1;
    } else if (qPhase && (zwischen(0.24, 0.26) || zwischen(0.74, 0.76))) {
        stellen = 2;
    }
    const double faktor = std::pow(10.0, stellen);
    // Cutting before formatting keeps printf from rounding up. The small addend stops a product
    // such as 334.9999999999 from losing its last digit.
    const double abgeschnitten = std::trunc(wert * faktor + 1e-9) / faktor;
    std::string text = formatiert(stellen == 2   ? "%.2f"
                                  : stellen == 1 ? "%.1f"
                                                 : "%.0f",
                                  abgeschnitten);
    // the shortest general form drops trailing zeros of the fraction
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // The comma comes last because the zero stripping above looks for a point.
    return mitDezimalkomma(text);
}

Fusszeilenwerte BerechneFusszeile(const KursZahlen& zahlen, std::string_view schulform,
                                  std::string_view pruefOrdnung) {
    return schulform == schulform::WB ? fusszeileWB(zahlen, pruefOrdnung)
                                      : fusszeileAllgemein(zahlen, pruefOrdnung);
}

// Colours and the two averages are not carried over.
Kurszahltexte KurszahltexteVon(const Fusszeilenwerte& f, std::string_view phasenCode) {
    Kurszahltexte z;
    for (std::size_t i = 0; i < z.kurse.size(); ++i) {
        z.kurse[i] = f.kurse[i].text;
        z.stunden[i] = f.stunden[i].text;
    }
    z.anrechenbareKurse = f.anrechenbareKurse.text;
    z.jahresstunden = f.jahresstunden.text;
    z.phasenCode = std::string(phasenCode);
    return z;
}

}  // namespace wevo
