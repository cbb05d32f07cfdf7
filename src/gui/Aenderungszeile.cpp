/*
 * Turns a command's list of changed cells into German text for the student. Both public functions
 * filter the changes into a vector of pointers into the caller's list, which must therefore stay
 * unchanged during the call. nachFaechern then cuts that vector into groups of one subject each,
 * and fachteil words each group. Grouping and range building compare neighbouring entries and
 * nothing is sorted here, so a subject whose changes do not stand together is named more than
 * once.
 */
#include "gui/Aenderungszeile.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace wevo::gui {

namespace {

// The position in this array is the half-year's number, and fachteil takes two columns as
// neighbours when their numbers differ by one, so the entries must stay in the order of time.
constexpr std::array<const char*, 6> halbjahre = {"EF.1", "EF.2", "Q1.1", "Q1.2", "Q2.1", "Q2.2"};
constexpr int keinHalbjahr = -1;
// How many subjects the line names before it counts the rest.
constexpr int genannteFaecher = 3;

int halbjahrNr(const std::string& spalte) {
    const auto p = std::find(halbjahre.begin(), halbjahre.end(), spalte);
    return p == halbjahre.end() ? keinHalbjahr : static_cast<int>(p - halbjahre.begin());
}

// An emptied cell gets a word of its own, so that an arrow in the text has something to point at.
QString wert(const Text& t) {
    return IstLeer(t) ? QStringLiteral("leer") : QString::fromStdString(Getrimmt(t));
}

// One subject's changes: runs of neighbouring half-years with the same new value as one range.
QString fachteil(const std::vector<const Zellaenderung*>& zellen, bool mitWert) {
    // With mitWert the new value is written out; without it a removal is described, where the new
    // value is empty, so the Abitur entry shows the old one instead.
    QStringList teile;
    for (std::size_t i = 0; i < zellen.size(); ++i) {
        const auto& a = *zellen[i];
        const int von = halbjahrNr(a.spalte);
        if (von == keinHalbjahr) {
            if (a.spalte == "Abitur")
                teile << (mitWert ? QStringLiteral("Abiturfach %1").arg(wert(a.zu))
                                  : QStringLiteral("Abiturfach %1").arg(wert(a.von)));
            else
                teile << QStringLiteral("%1 → %2").arg(a.spalte == "Folge"
                                                           ? QStringLiteral("Sprachenfolge")
                                                           : QStringLiteral("ab Jg."),
                                                       wert(a.zu));
            continue;
        }
        int bis = von;
        // The changes Q1.2, Q2.1 and Q2.2, each to LK, start with von = 3, and bis grows to 5,
        // which gives "Q1.2–Q2.2 → LK". A column that is no half-year has the number -1 and can
        // never equal bis + 1, so it ends the run. Moving i along keeps the outer loop from naming
        // the swallowed cells again.
        while (i + 1 < zellen.size() && halbjahrNr(zellen[i + 1]->spalte) == bis + 1 &&
               zellen[i + 1]->zu == a.zu) {
            ++bis;
            ++i;
        }
        auto bereich = QString::fromLatin1(halbjahre[von]);
        if (bis > von) bereich += QStringLiteral("–") + QString::fromLatin1(halbjahre[bis]);
        teile << (mitWert ? QStringLiteral("%1 → %2").arg(bereich, wert(a.zu)) : bereich);
    }
    return teile.join(QStringLiteral(", "));
}

// The changes subject by subject, in the order they came: "Deutsch Q1.2–Q2.2 → LK; …".
QStringList nachFaechern(const std::vector<const Zellaenderung*>& zellen, bool mitWert) {
    QStringList faecher;
    for (std::size_t i = 0; i < zellen.size();) {
        std::vector<const Zellaenderung*> fach;
        // The reference is bound to the string of the group's first change, not to the index, so
        // it still holds that key while i moves on.
        const auto& krz = zellen[i]->fachKrz;
        while (i < zellen.size() && zellen[i]->fachKrz == krz) fach.push_back(zellen[i++]);
        faecher << QString::fromStdString(fach.front()->fachBez) + QLatin1Char(' ') +
                       fachteil(fach, mitWert);
    }
    return faecher;
}

bool istBelegung(const Zellaenderung& a) {
    return halbjahrNr(a.spalte) != keinHalbjahr || a.spalte == "Abitur";
}

}  // namespace

QString AuchGeaendert(const std::vector<Zellaenderung>& geaendert, const GeklickteZelle& geklickt) {
    std::vector<const Zellaenderung*> andere;
    for (const auto& a : geaendert) {
        if (a.fachKrz != geklickt.fachKrz || a.spalte != geklickt.spalte) andere.push_back(&a);
    }
    if (andere.empty()) return {};
    auto faecher = nachFaechern(andere, true);
    // Four subjects are all named; five become three names and "und 2 weitere Fächer". The rest is
    // thus at least two, which the plural wording needs.
    if (faecher.size() > genannteFaecher + 1) {
        const auto weitere = faecher.size() - genannteFaecher;
        faecher = faecher.mid(0, genannteFaecher);
        faecher << QStringLiteral("und %1 weitere Fächer").arg(weitere);
    }
    return QStringLiteral("Auch geändert: %1 (Strg+Z macht es rückgängig)")
        .arg(faecher.join(QStringLiteral("; ")));
}

QString EntfernteBelegungen(const std::vector<Zellaenderung>& geaendert) {
    std::vector<const Zellaenderung*> weg;
    for (const auto& a : geaendert) {
        // A half-year or Abitur cell counts as removed when it held something before and holds
        // nothing now; a change from one course type to another is left out.
        if (istBelegung(a) && !IstLeer(a.von) && IstLeer(a.zu)) weg.push_back(&a);
    }
    return nachFaechern(weg, false).join(QStringLiteral("; "));
}

}  // namespace wevo::gui
