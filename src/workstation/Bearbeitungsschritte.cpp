/*
 * Turns the text of an editing step into a Bearbeitungsschritt and runs it on the shown student
 * through Planbefehle. Reading checks only the form and throws SchrittFehler; whether the plan
 * takes the value is decided when the step runs, where the helpers throw Abgelehnt and
 * FuehreSchrittAus turns that into the refusal text of its result. Reading also brings course
 * types, digits and language keys into the form the running half compares with. A list of steps
 * runs inside one group of the undo history and stops at the first refusal, after which the
 * changes made so far are undone.
 */
#include "workstation/Bearbeitungsschritte.h"

#include <algorithm>
#include <cctype>

#include "regulations/Halbjahr.h"
#include "workstation/Kursartwahl.h"

namespace wevo {

namespace {

using Art = Bearbeitungsschritt::Art;

std::string gross(std::string_view text) {
    std::string s(text);
    // The cast matters: toupper is undefined for negative values, which the bytes of an umlaut
    // have where char is signed.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string ohneRand(std::string_view text) {
    const auto anfang = text.find_first_not_of(" \t");
    if (anfang == std::string_view::npos) return {};
    const auto ende = text.find_last_not_of(" \t");
    return std::string(text.substr(anfang, ende - anfang + 1));
}

std::string inAnfuehrungszeichen(std::string_view text) {
    return "\u201E" + std::string(text) + "\u201C";
}

// "EF.1" … "Q2.2" or the stored keys "E1" … "Q4".
Halbjahr halbjahrAus(std::string_view text) {
    const auto t = gross(ohneRand(text));
    // Display names are tried before stored keys, so "q1.1" is looked up as "Q1.1" first. The
    // error quotes the text as it was passed in, not the trimmed copy.
    if (const auto h = HalbjahrAusAnzeigename(t)) return *h;
    if (const auto h = HalbjahrAusSchluessel(t)) return *h;
    throw SchrittFehler(inAnfuehrungszeichen(text) + " ist kein Halbjahr (EF.1 … Q2.2).");
}

// The entry of a cell's cycle that stores a course type: "L" for "LK", " " for empty.
std::string zyklusEintrag(std::string_view kursart) {
    const auto k = gross(ohneRand(kursart));
    if (k.empty() || k == "-") return " ";
    // The two-letter names shrink to the one letter the cycle stores, so "zk" gives "Z"; the next
    // line also lets the bare letters through.
    if (k == "LK" || k == "ZK" || k == "AT") return k.substr(0, 1);
    if (k == "S" || k == "M" || k == "V" || k == "L" || k == "Z" || k == "A") return k;
    throw SchrittFehler(inAnfuehrungszeichen(kursart) +
                        " ist keine Kursart (S, M, LK, ZK, AT, V oder - für leer).");
}

std::string spracheintrag(std::string_view wert) {
    const auto w = gross(ohneRand(wert));
    // An empty value becomes "-", the key for "kein Eintrag", so "F:folge=" and "F:folge=-" mean
    // the same.
    return w.empty() ? "-" : w;
}

Bearbeitungsschritt bereichsschritt(Art art, std::string_view von, std::string_view bis) {
    Bearbeitungsschritt s;
    s.art = art;
    // Only the two half-years are read here. Whether they form a permitted range is checked by
    // hochschreiben and loeschen when the step runs.
    s.bereich = {halbjahrAus(von), halbjahrAus(bis)};
    return s;
}

Bearbeitungsschritt fachschritt(std::string_view fach, std::string_view rest) {
    Bearbeitungsschritt s;
    s.fachKrz = ohneRand(fach);
    if (s.fachKrz.empty()) throw SchrittFehler("Es fehlt das Fach (FachKrz) vor dem Doppelpunkt.");
    // Without "=" the find gives npos and substr takes the whole rest, so `was` holds "ENTFERNEN"
    // or "Q1.2+"; with it, `was` is the part on the left and `wert` the part on the right.
    const auto gleich = rest.find('=');
    const auto was = gross(ohneRand(rest.substr(0, gleich)));
    const auto wert =
        gleich == std::string_view::npos ? std::string_view() : rest.substr(gleich + 1);
    if (gleich == std::string_view::npos) {
        if (was == "ENTFERNEN") {
            s.art = Art::Entfernen;
        } else if (!was.empty() && was.back() == '+') {
            s.art = Art::Klick;
            // Drops the plus sign before reading the half-year: "Q1.2+" is read as "Q1.2".
            s.halbjahr = halbjahrAus(std::string_view(was).substr(0, was.size() - 1));
        } else {
            // The empty message is a signal to LiesBearbeitungsschritt, which replaces it with the
            // list of accepted forms.
            throw SchrittFehler("");
        }
    } else if (was == "ABI") {
        s.art = Art::Abiturfach;
        auto n = ohneRand(wert);
        if (n.empty() || n == "-") n = "0";
        if (n.size() != 1 || n[0] < '0' || n[0] > '4')
            throw SchrittFehler(inAnfuehrungszeichen(wert) +
                                " ist kein Abiturfach (1 … 4, 0 für keines).");
        // None is kept as a blank, the form the offered list uses: "abi=0", "abi=-" and "abi=" all
        // end as " ", while "abi=3" stays "3".
        s.wert = n == "0" ? " " : n;
    } else if (was == "FOLGE") {
        s.art = Art::Sprachenfolge;
        s.wert = spracheintrag(wert);
    } else if (was == "JG") {
        s.art = Art::Beginn;
        s.wert = spracheintrag(wert);
    } else {
        s.art = Art::Kursart;
        // Any other word left of "=" has to be a half-year, so a misspelt keyword is reported as
        // an unknown half-year.
        s.halbjahr = halbjahrAus(was);
        s.wert = zyklusEintrag(wert);
    }
    return s;
}

// ------------------------------------------------------------------------- running a step

// A step the cell does not take; its message is the reason.
struct Abgelehnt {
    // The struct does not derive from std::exception, so a handler for that type would miss it;
    // FuehreSchrittAus catches it by its own type.
    std::string grund;
};

std::string kursartName(char eintrag) {
    return eintrag == ' ' ? "-" : KursartAusZeichen(eintrag);
}

std::string angeboteneNamen(std::string_view angeboten, bool abitur) {
    std::string namen;
    for (char c : angeboten) {
        if (!namen.empty()) namen += ", ";
        // The blank entry is shown as the user would type it: "0" for an Abitur subject, "-" for a
        // course type. An Abitur offer of " 34" thus reads "0, 3, 4".
        namen += abitur ? (c == ' ' ? std::string("0") : std::string(1, c)) : kursartName(c);
    }
    return namen;
}

int zeileVon(Arbeitsplatz& ap, const std::string& fachKrz) {
    const auto& zeilen = ap.Modul().Planzeilen.Zeilen;
    // The first pass wants the exact spelling, the second ignores case. Two keys that differ only
    // in case therefore stay distinguishable when typed exactly.
    for (const bool genau : {true, false}) {
        for (std::size_t i = 0; i < zeilen.size(); ++i) {
            const auto krz = Getrimmt(zeilen[i].FachKrz);
            if (genau ? krz == fachKrz : gross(krz) == gross(fachKrz)) return static_cast<int>(i);
        }
    }
    throw Abgelehnt{"Das Fach " + inAnfuehrungszeichen(fachKrz) + " gibt es in der Planung nicht."};
}

std::string zellname(Arbeitsplatz& ap, int zeile, Halbjahr halbjahr) {
    const auto& z = ap.Modul().Planzeilen.Zeilen.at(zeile);
    return "Die Zelle " + std::string(Anzeigename(halbjahr)) + " von " + Getrimmt(z.FachBez);
}

Befehlsergebnis kursartSetzen(Planbefehle& befehle, Arbeitsplatz& ap, int i,
                              const Bearbeitungsschritt& s) {
    const auto halbjahr = s.halbjahr.value();
    if (!befehle.KursartAenderbar(i, halbjahr))
        throw Abgelehnt{zellname(ap, i, halbjahr) + " ist gesperrt."};
    const char eintrag = s.wert.front();
    const auto angeboten = befehle.AngeboteneKursarten(i, halbjahr);
    // An offered entry is chosen directly. The order of the cases below matters: emptying is tried
    // next, and only then is the present content of the cell compared.
    if (angeboten.find(eintrag) != std::string::npos)
        return befehle.WaehleKursart(i, halbjahr, eintrag);
    // The Delete key empties every cell the student may change.
    if (eintrag == ' ') return befehle.LeereKursart(i, halbjahr);
    const auto& z = ap.Modul().Planzeilen.Zeilen.at(i);
    // A cell that already holds the wanted course type is no refusal even if its cycle does not
    // offer it; the empty result reports success without a changed cell.
    if (Getrimmt(z.*KursartFelder[Position(halbjahr)]) == kursartName(eintrag)) return {};
    throw Abgelehnt{zellname(ap, i, halbjahr) + " bietet " +
                    inAnfuehrungszeichen(kursartName(eintrag)) +
                    " nicht an (wählbar: " + angeboteneNamen(angeboten, false) + ")."};
}

Befehlsergebnis abiturfachSetzen(Planbefehle& befehle, Arbeitsplatz& ap, int i,
                                 const Bearbeitungsschritt& s) {
    const auto& z = ap.Modul().Planzeilen.Zeilen.at(i);
    const auto name = "Das Abiturfach von " + Getrimmt(z.FachBez);
    const auto angeboten = befehle.AngeboteneAbiturfaecher(i);
    // An empty offer means the cell is locked. The offer for no Abitur subject is a blank
    // character, so it does not count as empty.
    if (angeboten.empty()) throw Abgelehnt{name + " ist gesperrt."};
    const char eintrag = s.wert.front();
    if (angeboten.find(eintrag) != std::string::npos) return befehle.WaehleAbiturfach(i, eintrag);
    // A missing number becomes " ", the same form as s.wert, so asking for the value already held
    // succeeds without a change.
    const auto aktuell = z.AbiturFach ? std::to_string(*z.AbiturFach) : std::string(" ");
    if (aktuell == s.wert) return {};
    throw Abgelehnt{name + " kann nicht " + (eintrag == ' ' ? std::string("leer") : s.wert) +
                    " sein (wählbar: " + angeboteneNamen(angeboten, true) + ")."};
}

// A key of a language column's list, or its shown text ("EF" for the begin year 10).
std::string auswahlSchluessel(const std::vector<Auswahl>& liste, const std::string& wert,
                              const std::string& spalte) {
    for (const auto& a : liste) {
        // `wert` was put into upper case while reading, so both list texts are raised before
        // comparing. What goes back is the key as the list spells it, even when the shown text
        // matched.
        if (gross(a.Krz) == wert || gross(a.Klartext) == wert) return a.Krz;
    }
    std::string schluessel;
    for (const auto& a : liste) schluessel += (schluessel.empty() ? "" : ", ") + a.Krz;
    throw Abgelehnt{inAnfuehrungszeichen(wert) + " ist keine Wahl für " + spalte + " (" +
                    schluessel + ")."};
}

Befehlsergebnis sprachspalteSetzen(Planbefehle& befehle, Arbeitsplatz& ap, int i,
                                   const Bearbeitungsschritt& s) {
    auto& modul = ap.Modul();
    const auto fach = Getrimmt(modul.Planzeilen.Zeilen.at(i).FachBez);
    if (s.art == Art::Sprachenfolge) {
        if (!befehle.SprachenfolgeAenderbar(i))
            throw Abgelehnt{"Die Sprachenfolge von " + fach + " ist gesperrt."};
        return befehle.WaehleSprachenfolge(
            i, auswahlSchluessel(modul.SprachenfolgeAuswahl, s.wert, "die Sprachenfolge"));
    }
    if (!befehle.BeginnJahrgangAenderbar(i))
        throw Abgelehnt{"Der Beginn (ab Jg.) von " + fach + " ist gesperrt."};
    return befehle.WaehleBeginnJahrgang(
        i, auswahlSchluessel(modul.BeginnJahrgangAuswahl, s.wert, "den Beginn (ab Jg.)"));
}

Befehlsergebnis hochschreiben(Planbefehle& befehle, const Bearbeitungsschritt& s) {
    // As the range dialog: from EF.1 … Q2.1 to a later half-year up to Q2.2.
    if (s.bereich.von >= s.bereich.bis)
        throw Abgelehnt{"Falsche Angaben: Hochschreiben geht nur in ein späteres Halbjahr."};
    return befehle.Hochschreiben(2, s.bereich);
}

Befehlsergebnis loeschen(Planbefehle& befehle, Arbeitsplatz& ap, const Bearbeitungsschritt& s) {
    const auto [von, bis] = s.bereich;
    if (bis != Halbjahr::Q22 || (von != Halbjahr::EF1 && von != Halbjahr::Q11))
        throw Abgelehnt{"Löschen geht nur von EF.1 bis Q2.2 oder von Q1.1 bis Q2.2."};
    if (!ap.LoeschenErlaubt())
        throw Abgelehnt{"Löschen ist nicht erlaubt: nicht jedes Halbjahr darf geändert werden."};
    // The flag tells the two permitted ranges apart: true for a reset from EF.1, false for one
    // from Q1.1.
    return befehle.Zuruecksetzen(von == Halbjahr::EF1);
}

Befehlsergebnis fuehreAus(Planbefehle& befehle, Arbeitsplatz& ap, const Bearbeitungsschritt& s) {
    // Range steps go first because they name no subject; with their empty fachKrz the row search
    // below would be for nothing.
    switch (s.art) {
        case Art::Hochschreiben:
            return hochschreiben(befehle, s);
        case Art::Loeschen:
            return loeschen(befehle, ap, s);
        default:
            break;
    }
    const int i = zeileVon(ap, s.fachKrz);
    switch (s.art) {
        case Art::Kursart:
            return kursartSetzen(befehle, ap, i, s);
        case Art::Klick:
            if (!befehle.KursartAenderbar(i, s.halbjahr.value()))
                throw Abgelehnt{zellname(ap, i, s.halbjahr.value()) + " ist gesperrt."};
            return befehle.WaehleKursart(i, s.halbjahr.value());
        case Art::Abiturfach:
            return abiturfachSetzen(befehle, ap, i, s);
        case Art::Sprachenfolge:
        case Art::Beginn:
            return sprachspalteSetzen(befehle, ap, i, s);
        default:
            // Entfernen is the one kind left at this point. A new kind without its own case would
            // end up here and clear the subject.
            return befehle.EntferneFachbelegung(i);
    }
}

}  // namespace

Bearbeitungsschritt LiesBearbeitungsschritt(std::string_view text) {
    const auto doppelpunkt = text.find(':');
    const auto kopf = gross(ohneRand(text.substr(0, doppelpunkt)));
    Bearbeitungsschritt s;
    try {
        if (doppelpunkt == std::string_view::npos) throw SchrittFehler("");
        const auto rest = text.substr(doppelpunkt + 1);
        if (kopf == "HOCHSCHREIBEN" || kopf == "LOESCHEN" || kopf == "LÖSCHEN") {
            const auto zweiter = rest.find(':');
            if (zweiter == std::string_view::npos) throw SchrittFehler("");
            s = bereichsschritt(kopf == "HOCHSCHREIBEN" ? Art::Hochschreiben : Art::Loeschen,
                                rest.substr(0, zweiter), rest.substr(zweiter + 1));
        } else {
            // The subject is passed in its original spelling, not as the upper-case `kopf`,
            // because zeileVon looks for an exact match first.
            s = fachschritt(text.substr(0, doppelpunkt), rest);
        }
    } catch (const SchrittFehler& e) {
        // A specific reason is passed on unchanged; only the empty signal gets the general
        // message.
        if (*e.what()) throw;
        throw SchrittFehler("Unbekannter Schritt " + inAnfuehrungszeichen(text) +
                            " (erwartet: FACH:HJ=KURSART, FACH:HJ+, FACH:abi=N, FACH:folge=X, "
                            "FACH:jg=X, FACH:entfernen, hochschreiben:VON:BIS, loeschen:VON:BIS).");
    }
    // Set last, since the assignments above replace the whole step and would wipe it.
    s.text = std::string(text);
    return s;
}

Schrittergebnis FuehreSchrittAus(Planbefehle& befehle, Arbeitsplatz& ap,
                                 const Bearbeitungsschritt& schritt) {
    Schrittergebnis ergebnis{schritt.text, {}, {}};
    try {
        auto befehl = fuehreAus(befehle, ap, schritt);
        ergebnis.abgelehnt = std::move(befehl.abgelehnt);
        // A command can also refuse through its result instead of throwing; its cells are then
        // left out, so a result never carries both a refusal and changes.
        if (ergebnis.abgelehnt.empty()) ergebnis.geaendert = std::move(befehl.geaendert);
    } catch (const Abgelehnt& a) {
        ergebnis.abgelehnt = a.grund;
    } catch (const EingabeFehler& e) {
        ergebnis.abgelehnt = e.what();
    }
    return ergebnis;
}

Befehlsergebnis FuehreSchritteAlsEinenAus(Planbefehle& befehle, Arbeitsplatz& ap,
                                          const std::string& name,
                                          const std::vector<std::string>& schritte) {
    // Lives outside the lambda because it carries the first refusal out of the group. Each
    // accepted step sets it to empty again, and the first non-empty one ends the run.
    std::string abgelehnt;
    auto ergebnis = befehle.AlsEinSchritt(name, [&] {
        for (const auto& text : schritte) {
            try {
                // Each text is read just before it runs, so a malformed third step shows up only
                // after the first two have changed the plan.
                abgelehnt = FuehreSchrittAus(befehle, ap, LiesBearbeitungsschritt(text)).abgelehnt;
            } catch (const SchrittFehler& e) {
                abgelehnt = e.what();
            }
            if (!abgelehnt.empty()) {
                abgelehnt = "Schritt " + text + ": " + abgelehnt;
                return;
            }
        }
    });
    if (abgelehnt.empty()) return ergebnis;
    // Undoes the group only if it changed cells; a refusal at the first step leaves the history
    // alone.
    if (!ergebnis.geaendert.empty()) befehle.Rueckgaengig();
    Befehlsergebnis abgelehnterSchritt;
    abgelehnterSchritt.abgelehnt = abgelehnt;
    return abgelehnterSchritt;
}

}  // namespace wevo
