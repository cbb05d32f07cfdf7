#include "workstation/EigenerSchueler.h"

#include <algorithm>

#include "planfile/Einzeldatei.h"
#include "workstation/Arbeitsplatz.h"

namespace wevo {

std::string FrageSindSieWirklich(const SchuelerZeile& s) {
    return "Sind Sie wirklich \"" + Getrimmt(s.Vorname) + " " + Getrimmt(s.Name) + ", Klasse " +
           Getrimmt(s.Klasse) + "\"? Alle anderen Daten werden gelöscht!";
}

std::optional<std::int64_t> FrageEigenenSchueler(const std::vector<SchuelerZeile>& schueler,
                                                 const EigenerSchuelerDialoge& dialoge) {
    dialoge.Hinweis(TextSuchenSieIhrenNamen);
    for (;;) {
        const auto gewaehlt = dialoge.Schuelerliste(schueler);
        if (!gewaehlt) return std::nullopt;
        const auto zeile = std::find_if(schueler.begin(), schueler.end(), [&](const auto& s) {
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

bool WaehleEigenenSchueler(Arbeitsplatz& arbeitsplatz, const EigenerSchuelerDialoge& dialoge,
                           const Verdichter& verdichter) {
    auto& dm = arbeitsplatz.DM();
    const auto id = FrageEigenenSchueler(dm.Schuelerzeilen.Zeilen, dialoge);
    if (!id) return false;
    EinzeldateiAuftrag auftrag;
    auftrag.SchuelerID = *id;
    auftrag.Sammeldatei = arbeitsplatz.Dateiname();
    auftrag.Umbenennen = true;
    auftrag.Sprachfolgemodus = dm.Sprachfolgemodus;
    auftrag.ErstesAenderbaresHalbjahr = 1;
    const auto neu = ErzeugeEinzeldatei(arbeitsplatz.Verbindung(), auftrag, verdichter);
    arbeitsplatz.OeffneBeratungsdatei(neu);
    return true;
}

}  // namespace wevo
