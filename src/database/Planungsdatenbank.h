#pragma once
// The planning database: the one connection `Verbindung` to the planning database of the open file,
// its connect settings, and the opening of a file: the version check, the upgrade of older
// files and the repairs done at opening.
//
// Opening a planning file (what the window and wevo-cli do):
//   Planungsdatenbank datenbank(DatenbankKennwort.Read(settings));
//   auto ergebnis = datenbank.OeffneDatenbank(pfad);   // throws OeffnenFehler
//   if (ergebnis.Meldung) show it (a warning when Verwendbar, an error otherwise);
//   if (!ergebnis.Verwendbar) the file is not opened.
// Opening never changes a file it refuses: the upgrade runs in one transaction and is rolled
// back when it fails.

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database/DBUtils.h"
#include "settings/Settings.h"
#include "sql/Connection.h"

namespace wevo {

// A message of the opening that the user must see.
struct DatenbankMeldung {
    enum class Art { Warnung, Fehler };
    Art Typ;
    std::string Text;
};

// The outcome of the version check.
struct VersionsPruefung {
    bool Verwendbar = false;  // false: the file must not be used
    std::optional<DatenbankMeldung> Meldung;
    bool Aktualisiert = false;  // the upgrade ran
};

// The file cannot be opened at all. what() is the complete German message,
// "Fehler beim Öffnen der Datei "…": …"; Ursache() the part after the colon.
class OeffnenFehler : public std::runtime_error {
  public:
    OeffnenFehler(const std::string& pfad, const std::string& ursache);
    const std::string& Ursache() const { return ursache_; }

  private:
    std::string ursache_;
};

// A database failure in the user's words: what it means for the file ("Die Datei ist keine
// Datenbank.", "Die Datei ist beschädigt oder keine vollständige Beratungsdatei (…)."), SQLite's
// own text at most in parentheses. Causes the opening wrote in German stay as they are. A write
// SQLite refuses is named after what refuses it: the file at `pfad`, the file the failed
// statement worked on, or its folder.
std::string UrsacheAufDeutsch(const sql::Error& e, const std::string& pfad);

// The same for any failure: the German cause when `e` is a failure of the database, none when it
// came from elsewhere.
std::optional<std::string> DatenbankUrsache(const std::exception& e, const std::string& pfad);

// What keeps the file at `pfad` from being written or replaced: the file itself or its folder,
// where the journal goes; empty when both can be written.
std::string Schreibschutz(const std::string& pfad);

// The indexes a working database gets for the statements that find a student's rows (messages
// and plan rows by Schueler_ID, a plan row, the student row and the subject a plan row joins by
// ID), so that no statement scans the year group or the subjects; and taking them away again, so a
// file written from the working database keeps the schema it had.
void LegeArbeitsindizesAn(sql::Connection& db);
void EntferneArbeitsindizes(sql::Connection& db);

// The steps of a database that is thrown away or replaced as a whole need not reach the disk one
// by one: they go without a sync each.
void SchreibeOhneSync(sql::Connection& db);

// Reads the schema of the database at `pfad` once, so that SQLite rolls back what a killed
// session left half done in it; sql::Error when the database cannot be read.
void SchliesseAbgebrochenesAb(const std::string& pfad);

// The indexes by student key on the student table and the tables of a student's rows, for taking
// every student's rows out of a collective file one student after the other. They are working
// indexes ("wevo_…"): a file written from the database does not get them.
void IndiziereNachSchueler(sql::Connection& db);

// Texts of the version check.
inline constexpr std::string_view TextNeuereVersion =
    "Die ausgewählte Datei wurde mit einer neueren Programmversion erstellt als die derzeit "
    "verwendete. \n\rEs dringend empfohlen, ein Update auf die aktuelle Programmversion "
    "durchzuführen.";
inline constexpr std::string_view TextKeinExklusivmodus =
    "Datenbank konnte nicht im Exklusivmodus geöffnet werden";
inline constexpr std::string_view TextAktualisierungsfehler =
    "Fehler beim Aktualisieren der Datenbankstruktur: ";

// The tables every planning file holds, also before any upgrade: the opening refuses a file
// that lacks one of them or a column the schema gives it.
std::span<const std::string_view> Basistabellen();

class Planungsdatenbank {
  public:
    explicit Planungsdatenbank(
        std::string datenbankKennwort = std::string(DatenbankKennwort.Default));

    // ------------------------------------------------------------------ the connection
    std::optional<sql::Connection> Verbindung;
    // The dialect of the planning database.
    std::string Dialekt = std::string(PlanungsDialekt);

    // Sets the database file of the next Verbinde.
    void SetzeDatenbank(const std::string& pfad);
    // The database password of the settings, which a planning file's password must match.
    const std::string& Kennwort() const { return kennwort_; }
    // Provider options, one "name=value" line each. "ExclusiveLock=true" opens every later
    // connection in SQLite's exclusive locking mode; "QuickCheck=off" leaves out SQLite's check
    // of every page, for a working database this program has just built from a planning file
    // (its pages were written a moment ago, none of them came from outside).
    const std::vector<std::string>& Verbindungsoptionen() const { return optionen_; }
    void SetzeVerbindungsoption(std::string_view name, std::string_view value);
    std::string Verbindungsoption(std::string_view name) const;

    // Opens the database file. Throws sql::Error with a German cause when the file is missing,
    // a folder, empty, no database, damaged, lacks the planning tables, or (exclusive mode)
    // cannot be locked or written.
    // Opening without exclusive mode only reads.
    void Verbinde();
    void Trenne();

    // --------------------------------------------------------------------- opening
    // Compares the file's version with ours and upgrades an older file exclusively, and a
    // current one that lacks a column the upgrade adds. A file that lacks any other column of
    // the schema is refused (sql::Error) and stays unchanged.
    VersionsPruefung PruefeDatenbankversion();
    void ErgaenzeSprachfachgruppen();
    void LeereBlankeKursarten();

    // What a file is opened for: to work on it (the window, every command that changes it), or
    // only to read it (a returned student file collect takes the plan from).
    enum class Zweck { Bearbeiten, Lesen };

    // The database part of opening a planning file: disconnect, connect to `pfad`, check and
    // upgrade; to work on it also make sure the file can be written and clear stored Abitur
    // subject numbers 0 (the window's opening does it for the file the plan goes back into).
    // Throws OeffnenFehler, and leaves the connection closed, when the file cannot be opened
    // (missing, no database, damaged, no planning file, locked, read-only); a declined version
    // check comes back as a result.
    VersionsPruefung OeffneDatenbank(const std::string& pfad, Zweck zweck = Zweck::Bearbeiten);

  private:
    bool exklusiv() const;
    void sichereSchreibzugriff();
    void pruefePlanungsdatei();
    std::optional<std::string> liesVersion();
    VersionsPruefung aktualisiere();

    std::string kennwort_;
    std::string pfad_;
    std::vector<std::string> optionen_;
};

}  // namespace wevo
