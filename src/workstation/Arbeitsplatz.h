#pragma once
// The workstation without its window: the program-wide objects, the open planning file, the
// shown student and the phase the check covers. The window and wevo-cli both drive it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "database/PlanModul.h"
#include "database/Planungsdatenbank.h"
#include "database/Stammdaten.h"
#include "database/WahlbogenDaten.h"
#include "database/Zellzustaende.h"
#include "regulations/Meldungskatalog.h"
#include "regulations/Vokabular.h"
#include "supplementary/Kombinationsregeln.h"
#include "supplementary/SprachenfolgenPruefer.h"
#include "util/WriterLock.h"
#include "workstation/Laufbahnpruefung.h"
#include "workstation/Wiederherstellung.h"

namespace wevo {

// A planning file the workstation refuses to open; what() is the message the user reads.
class DateiAbgelehnt : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What saving the plan into its file came to: whether the plan is in a file now, and the note or
// error the user should read (empty when the file was simply written).
struct Speicherergebnis {
    bool gespeichert = false;
    std::string meldung;
};

// What the user reads when a command fails: a database failure in German, never an SQL
// statement or SQLite's own text.
std::string MeldungFuer(const std::exception& e);

class Arbeitsplatz {
  public:
    Arbeitsplatz(std::string archivKennwort, std::string datenbankKennwort);
    ~Arbeitsplatz();

    // Opens a planning file as the window does: unwraps it, checks and upgrades the database,
    // accepts only student files and adapts to the school form. Throws DateiAbgelehnt; its
    // message names the file as `name` when given (the user's file behind a working copy). The
    // user's own file (no `name`) is locked for as long as it is open: a file another process
    // writes is refused, naming who holds it.
    void OeffneBeratungsdatei(const std::string& pfad, const std::string& name = {});
    bool DateiGeoeffnet() const { return modul_ != nullptr; }
    const std::string& Dateiname() const { return dateiname_; }
    // The file came wrapped in a ZIP archive and was unwrapped for opening.
    bool WarGepackt() const { return warGepackt_; }
    // Notes of the opening the user should read (the version check's warning).
    const std::vector<std::string>& Hinweise() const { return hinweise_; }

    // Resetting the plan ("Löschen") is offered only when every half-year may be changed.
    bool LoeschenErlaubt() const;
    // The phase "EF.2" alone can be chosen only at a Weiterbildungskolleg.
    bool EF2Waehlbar() const { return Schulform() == schulform::WB; }

    // Makes a student the shown one: prepares the plan rows and the cell states.
    void WaehleSchueler(std::int64_t schuelerId);
    std::int64_t AktuelleSchuelerID() const { return aktuelleSchuelerId_; }

    // "E1", "E2" or "G": the part of the plan the check covers.
    void SetzePruefPhase(std::string_view phase) { aktuellePhase_ = std::string(phase); }
    const std::string& AktuellePhase() const { return aktuellePhase_; }

    // Runs the check of the shown student for the current phase and stores its results.
    PruefErgebnis PruefeLaufbahn();
    // The checker of the open file, as the last check run left it.
    const Belegpruefer& Pruefer() const;
    // The check run of the open file (its checker holds the school's offer).
    Laufbahnpruefung& Pruefung();

    // The choice form of the shown student with the result of a check run for the current
    // phase, which stores nothing; without `alleFaecher` only subjects with a course type.
    Wahlbogen WahlbogenDesSchuelers(bool alleFaecher);

    // The open file's plan module: the student's rows and the editing rules. Throws when no
    // file is open.
    PlanModul& Modul();
    const Meldungskatalog& Katalog() const { return katalog_; }
    std::string Schulform() const;

    // Closes the planning database at the end of the counselling (before the file is wrapped
    // and sent, or the window closes), writing the plan into its file first (Speichere). The
    // returned note tells the user what the saving had to tell; empty when the file was where
    // it belongs. Opening another file closes this one without saving it anywhere (the
    // reduction of a collective file moves the file itself).
    std::string SchliesseDatenbank();

    // Writes the plan of the user's own open file into the planning file as Jet 4, while it
    // stays open; when nothing changed since it was opened or last written, the file stays as
    // it is. When the file was deleted while it was open, the plan goes back under its
    // name; when another program replaced or changed it, the plan goes to a free name beside it
    // ("NAME (gerettet).wvo"), never over the other file, and Dateiname() names that from then
    // on. The result says whether the plan is in a file and what the user should read.
    Speicherergebnis Speichere();

    // The window keeps its working database as the journal of the clicks: changes that never
    // reached the file outlive a killed session and are offered at the next opening of the
    // file (FindeWiederherstellung). Set before opening.
    void FuehreJournal(bool an) { journal_ = an; }
    // Opens the planning file of the journal with the state the journal holds instead of the
    // file's; the next Speichere writes it into the file (beside it, when another program
    // wrote the file since). Throws DateiAbgelehnt.
    void OeffneWiederhergestellt(const Wiederherstellung& w);

  private:
    void SetzeSchulform();
    void meldeSprachfaecher();
    void oeffne(const std::string& pfad, const std::string& genannt, bool eigeneDatei);
    std::string neueArbeitsdatenbank(const std::string& kopieVon = {});
    bool ungespeichert() const;
    void notiere();
    // `gebaut`: the working database was built from the planning file a moment ago, and SQLite's
    // check of its pages is left out.
    void oeffneDatenbank(const std::string& pfad, const std::string& genannt, bool gebaut);
    void legeArbeitsindizesAn(const std::string& genannt);
    void schliesse(bool journalBehalten = false);

    std::string archivKennwort_;
    Meldungskatalog katalog_;
    SprachenfolgenPruefer sprachenfolge_;
    Kombinationsregeln kombinationen_{Regelart::Verboten};
    Kombinationsregeln profil_{Regelart::Profil};
    Zellzustaende zellen_;

    std::string dateiname_;
    std::string stand_;        // the planning file as it was opened or last written
    std::string gespeichert_;  // the working database when it was last the file's content
    bool journal_ = false;
    std::unique_ptr<WriterLock> sperre_;
    std::vector<std::string> hinweise_;
    bool warGepackt_ = false;
    // The working database of the user's own file, in the private folder.
    std::string arbeitsdatenbank_;
    Planungsdatenbank datenbank_;
    std::unique_ptr<PlanModul> modul_;
    std::unique_ptr<Laufbahnpruefung> pruefung_;
    std::int64_t aktuelleSchuelerId_ = 0;
    std::string aktuellePhase_ = "E1";
};

}  // namespace wevo
