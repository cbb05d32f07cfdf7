#pragma once
// The student picks himself out of a collective planning file: the decisions of the selection
// without its dialogs, which the window supplies as callbacks, and the reduction to his file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "database/Komprimierung.h"
#include "database/Planzeilen.h"

namespace wevo {

class Arbeitsplatz;

inline constexpr const char* TextSuchenSieIhrenNamen =
    "Bitte suchen Sie in der anschließend dargestellten Liste Ihren Namen aus";

// "Sind Sie wirklich "Vorname Name, Klasse K"? Alle anderen Daten werden gelöscht!"
std::string FrageSindSieWirklich(const SchuelerZeile& schueler);

enum class Antwort { Ja, Nein, Abbrechen };

// The three dialogs of the selection.
struct EigenerSchuelerDialoge {
    // An information box with OK.
    std::function<void(const std::string& text)> Hinweis;
    // The list "Schüler-Auswahl" (columns Name, Vorname, Klasse) over the given students, in
    // their order, starting at the first. The chosen student's ID, or none when the list is
    // closed without a choice.
    std::function<std::optional<std::int64_t>(const std::vector<SchuelerZeile>& schueler)>
        Schuelerliste;
    // A question with Yes, No and Cancel.
    std::function<Antwort(const std::string& frage)> Frage;
};

// Shows the hint, then the list and the confirmation until the student confirms himself (his
// ID) or cancels (none). "No" shows the list again.
std::optional<std::int64_t> FrageEigenenSchueler(const std::vector<SchuelerZeile>& schueler,
                                                 const EigenerSchuelerDialoge& dialoge);

// "Ihre Datei "…" gibt es schon: …  Möchten Sie diese Datei öffnen? (Nein: zurück zur Liste)"
std::string FrageVorhandeneDateiOeffnen(const std::string& pfad);

// The whole selection on the open collective file: asks, reduces the file to the confirmed
// student (his name, the current language-sequence mode, the stored teacher address, every
// half-year changeable) and opens the student file. When that file exists already (the student
// chose himself before), asks whether to open it instead (Yes), to choose again (No) or to end
// (Cancel); the collective file stays as it is. False when the student cancelled: the file
// is unchanged and the program ends. A failed reduction throws EinzeldateiFehler and also
// leaves the collective file unchanged (and open).
bool WaehleEigenenSchueler(Arbeitsplatz& arbeitsplatz, const EigenerSchuelerDialoge& dialoge,
                           const Verdichter& verdichter = VerdichteMitVacuum);

}  // namespace wevo
