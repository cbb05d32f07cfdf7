/*
 * Lets a student pick himself from the open collective file and ends with his own planning file
 * open. The choice and its confirmation come from the dialogs; the path of the single file is then
 * worked out, and an existing file is offered for opening before a new one is produced. A false
 * result means the user cancelled and no other file was opened.
 */
#include "workstation/EigenerSchueler.h"

#include <algorithm>
#include <filesystem>

#include "planfile/Einzeldatei.h"
#include "workstation/Arbeitsplatz.h"

namespace wevo {

std::string FrageSindSieWirklich(const SchuelerZeile& s) {
    return "Sind Sie wirklich \"" + Getrimmt(s.Vorname) + " " + Getrimmt(s.Name) + ", Klasse " +
           Getrimmt(s.Klasse) + "\"? Alle anderen Daten werden gelöscht!";
}

std::optional<std::int64_t> FrageEigenenSchueler(const std::vector<SchuelerZeile>& schueler,
                                                 const EigenerSchuelerDialoge& dialoge) {
    // Stands before the loop, so the hint appears once per call and not again when the list
    // returns after a "Nein".
    dialoge.Hinweis(TextSuchenSieIhrenNamen);
    for (;;) {
        const auto gewaehlt = dialoge.Schuelerliste(schueler);
        if (!gewaehlt) return std::nullopt;
        const auto zeile = std::find_if(schueler.begin(), schueler.end(), [&](const auto& s) {
            // A row without an ID compares as 0.
            return s.ID.value_or(0) == *gewaehlt;
        });
        if (zeile == schueler.end()) continue;  // no student of the list: show it again
        switch (dialoge.Frage(FrageSindSieWirklich(*zeile))) {
            case Antwort::Ja:
                return *gewaehlt;
            case Antwort::Abbrechen:
                return std::nullopt;
            case Antwort::Nein:
                break;
        }
    }
}

std::string FrageVorhandeneDateiOeffnen(const std::string& pfad) {
    return "Ihre Datei \"" + pfad +
           "\" gibt es schon: Sie haben sich aus dieser Sammeldatei schon einmal ausgewählt.\n\n"
           "Möchten Sie diese Datei öffnen? (Nein: zurück zur Liste)";
}

bool WaehleEigenenSchueler(Arbeitsplatz& arbeitsplatz, const EigenerSchuelerDialoge& dialoge,
                           const Verdichter& verdichter) {
    auto& modul = arbeitsplatz.Modul();
    EinzeldateiAuftrag auftrag;
    auftrag.Sammeldatei = arbeitsplatz.Dateiname();
    auftrag.Umbenennen = true;
    auftrag.Sprachfolgemodus = modul.Sprachfolgemodus;
    auftrag.ErstesAenderbaresHalbjahr = 1;
    for (;;) {
        const auto id = FrageEigenenSchueler(modul.Schuelerzeilen.Zeilen, dialoge);
        if (!id) return false;
        auftrag.SchuelerID = *id;
        // The student reduced the file once already: his file is there, the collective file
        // stays as it is.
        const auto vorhanden = PfadDerEinzeldatei(arbeitsplatz.Modul().Verbindung, auftrag);
        // This break leaves the loop and leads to creating the file, whereas the one under "Nein"
        // leaves only the switch and shows the list again.
        if (!std::filesystem::exists(vorhanden)) break;
        switch (dialoge.Frage(FrageVorhandeneDateiOeffnen(vorhanden))) {
            case Antwort::Ja:
                // Opening closes the collective file, to which `modul` belongs, so the function
                // returns without touching it again.
                arbeitsplatz.OeffneBeratungsdatei(vorhanden);
                return true;
            case Antwort::Abbrechen:
                return false;
            case Antwort::Nein:
                break;
        }
    }
    // Reached only when no file exists at the computed path, with the chosen ID already in the
    // order.
    const auto neu = ErzeugeEinzeldatei(arbeitsplatz.Modul().Verbindung, auftrag, verdichter);
    arbeitsplatz.OeffneBeratungsdatei(neu);
    return true;
}

}  // namespace wevo
