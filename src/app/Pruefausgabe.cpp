/*
 * Prints the result of a student's check as text or JSON, tests the chosen phase and student, and
 * puts a changed working copy in place of the file. A refused choice is thrown as
 * std::invalid_argument with a German message, which the check command catches and turns into exit
 * status 2. Both output forms read the same Schuelerpruefung and leave it unchanged.
 * SchreibeZurueck belongs after the check, when the workstation that had the copy open is gone.
 */
#include "app/Pruefausgabe.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "app/Unterbefehle.h"
#include "planfile/Archiv.h"
#include "planfile/Planungsdatei.h"
#include "regulations/Meldungskatalog.h"
#include "settings/Settings.h"

namespace wevo::cli {

void PruefeGewaehltePhase(const std::string& gewaehlt, const Arbeitsplatz& ap) {
    if (gewaehlt == "E2" && ap.Schulform() != "WB") {
        throw std::invalid_argument("--phase E2 gibt es nur an einem Weiterbildungskolleg (WB).");
    }
}

std::string PruefPhaseFuer(const std::string& gewaehlt, const Arbeitsplatz& ap, PlanModul& modul) {
    // "auto" takes the phase stored in the plan, and E1 when none is stored. It returns before the
    // school form test, which concerns only an explicit choice.
    if (gewaehlt == "auto")
        return modul.AktuellePruefPhase.empty() ? "E1" : modul.AktuellePruefPhase;
    PruefeGewaehltePhase(gewaehlt, ap);
    return gewaehlt;
}

void PruefeSchueler(const PlanModul& modul, std::int64_t id) {
    for (const auto& s : modul.Schuelerzeilen.Zeilen) {
        if (s.ID == id) return;
    }
    // Reached when no row has the ID, so an empty student list refuses every ID.
    throw std::invalid_argument("Die Datei enthält keinen Schüler mit der ID " +
                                std::to_string(id) + ".");
}

// Messages of the Info group alone do not count, and an empty list gives false; the check command
// turns true into exit status 1.
bool HatBelegungsfehler(const Pruefmeldungen& meldungen) {
    return std::any_of(meldungen.begin(), meldungen.end(), [](const auto& m) {
        return m.Fehlergruppe == meldungsgruppe::Belegung ||
               m.Fehlergruppe == meldungsgruppe::Klausur;
    });
}

nlohmann::json AlsJson(const Schuelerpruefung& e) {
    // Made as an array from the start, so a student without messages gets [] and not null.
    auto meldungen = nlohmann::json::array();
    // The messages keep the order of the check; sortKey lets the reader sort them as DruckeText
    // does.
    for (const auto& m : e.pruefung.meldungen) {
        meldungen.push_back({{"code", m.Fehlercode},
                             {"group", m.Fehlergruppe},
                             {"sortKey", m.Sortierung},
                             {"text", m.Fehlertext}});
    }
    const auto& z = e.pruefung.zahlen;
    // A student without an ID is shown with 0. The counts come from zahlen, whereas DruckeText
    // prints the texts of fusszeile.
    return {{"id", e.schueler.ID.value_or(0)},
            {"name", Getrimmt(e.schueler.Name)},
            {"firstName", Getrimmt(e.schueler.Vorname)},
            {"class", Getrimmt(e.schueler.Klasse)},
            {"regulation", Getrimmt(e.schueler.PruefOrdnung)},
            {"phase", e.phase},
            {"messages", meldungen},
            {"courses", z.kurse},
            {"hours", z.stunden},
            {"creditedCourses", z.anrechenbareKurse},
            {"annualHours", z.jahresstundensumme}};
}

void DruckeText(const Schuelerpruefung& e) {
    const auto& s = e.schueler;
    std::cout << Getrimmt(s.Vorname) << ' ' << Getrimmt(s.Name)
              << ", Klasse: " << Getrimmt(s.Klasse)
              << ", Prüfungsordnung: " << Getrimmt(s.PruefOrdnung) << " (ID " << s.ID.value_or(0)
              << ")\n"
              << e.pruefung.titel << '\n';
    // This fixes the order of the lists; a message of another group would not be printed.
    for (auto gruppe : {meldungsgruppe::Belegung, meldungsgruppe::Klausur, meldungsgruppe::Info}) {
        Pruefmeldungen liste;
        for (const auto& m : e.pruefung.meldungen) {
            if (m.Fehlergruppe == gruppe) liste.push_back(m);
        }
        // Stable, so messages with equal keys stay in the order of the check: keys 20, 10, 20
        // print as 10, first 20, second 20.
        std::stable_sort(liste.begin(), liste.end(),
                         [](const auto& a, const auto& b) { return a.Sortierung < b.Sortierung; });
        // The heading is printed for an empty group too, with a dash behind it.
        std::cout << "  " << MeldungsgruppeTitel(gruppe) << ":" << (liste.empty() ? " –" : "")
                  << '\n';
        for (const auto& m : liste) std::cout << "    - " << m.Fehlertext << '\n';
    }
    const auto& f = e.pruefung.fusszeile;
    std::cout << "  Kurse:       ";
    for (const auto& k : f.kurse) std::cout << ' ' << k.text;
    std::cout << "\n  Wochenstd.:  ";
    for (const auto& h : f.stunden) std::cout << ' ' << h.text;
    std::cout << "\n  Anrechenbare Kurse: " << f.anrechenbareKurse.text
              << ", Summe der Jahresstunden: " << f.jahresstunden.text << ", "
              << f.durchschnittE.text << ", " << f.durchschnittQ.text << "\n\n";
}

void SchreibeZurueck(Arbeitskopie& kopie, const std::string& datei, bool warGepackt) {
    // Writing and packing both work on the copy's path; an exception in either skips the takeover
    // below.
    SchreibePlanungsdatei(kopie.pfad(), kopie.pfad(), datei, DatenbankKennwort.Default);
    // A wrapped file is stored wrapped again, as it came.
    if (warGepackt)
        PackeFuerVersand(kopie.pfad(), ArchivKennwortDesLaufs(),
                         std::filesystem::path(datei).filename().string());
    // Must stay last, because this step replaces the user's file with the finished copy.
    kopie.Uebernehmen();
}

}  // namespace wevo::cli
