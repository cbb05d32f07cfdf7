#pragma once
// The way back of a student file: the counselling teacher takes the plan a student sent back
// into the collective file of the year group. The student is found by his global identifier,
// else by name, first name and date of birth; plan rows are found by subject key.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database/Datenbankdatei.h"
#include "database/Planungsdatenbank.h"
#include "database/Planzeilen.h"
#include "database/Ruecklaufdaten.h"
#include "settings/Settings.h"

namespace wevo {

// A returned file the collective file does not take; nothing of it was taken. what() is the
// reason in German, for the teacher's list.
class RuecklaufFehler : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How a working copy of a planning file was opened.
struct GeoeffneteKopie {
    bool WarGepackt = false;             // the file came wrapped; store it wrapped again
    std::optional<std::string> Hinweis;  // the version check's warning
};

// Opens the working copy `kopie` of the planning file `original` as the window opens a file:
// unwraps it, turns a Jet file into its working database, checks its version and upgrades an
// older one, all on the copy. Throws
// OeffnenFehler naming the original when the file cannot be used.
GeoeffneteKopie OeffneKopie(Planungsdatenbank& datenbank, const std::string& kopie,
                            const std::string& original, std::string_view archivKennwort);

// A returned student file, opened on a temporary copy as the window opens a file (a wrapped
// file is unwrapped, an older one upgraded, both on the copy): the file itself is only read.
// The copy goes with the object. Throws RuecklaufFehler when the file cannot be opened.
class Ruecklaufdatei {
  public:
    Ruecklaufdatei(const std::string& pfad, std::string_view archivKennwort,
                   std::string datenbankKennwort = std::string(DatenbankKennwort.Default));
    Ruecklaufdatei(const Ruecklaufdatei&) = delete;
    Ruecklaufdatei& operator=(const Ruecklaufdatei&) = delete;

    Arbeitsdatenbank& Verbindung() { return *datenbank_.Verbindung; }

  private:
    struct Kopie {
        std::string pfad;
        ~Kopie();
    };
    Kopie kopie_;  // declared before the connection, so it is removed after it is closed
    Planungsdatenbank datenbank_;
};

// What a returned file brought.
struct Uebernahme {
    std::int64_t SchuelerID = 0;  // the student's key in the collective file
    std::string Schueler;         // "Vorname Name, Klasse"
    int Planzeilen = 0;           // plan rows written
    // Cells of the half-years the student may not change in which the file differed from the
    // collective file, which kept its own value ("D EF.1").
    std::vector<std::string> Behalten;
};

// The plan of one returned file, matched against the collective file and checked, not yet
// written.
struct Ruecklaufplan {
    std::int64_t ZielId = 0;  // the student's key in the collective file
    std::string Schueler;     // "Vorname Name, Klasse" as the collective file has it
    SchuelerZeile Zeile;      // the student row of the returned file
    std::vector<SchuelerFachZeile> Plan;
};

// The collective file as the taking-back of many returned files needs it: the school row, the
// students and subjects, read once for the whole run.
class Sammelbestand {
  public:
    // `erstesHalbjahr` (1 = EF.1 … 6 = Q2.2) is the first half-year the students may change:
    // the collective file keeps its own cells of the half-years before it.
    Sammelbestand(Arbeitsdatenbank& sammel, int erstesHalbjahr = 1);

    // Matches the one student of the returned file and checks what it holds; nothing is
    // written. Refused (RuecklaufFehler): a file that is no student file (school number not
    // "WeVO…"), a file of another school (school name or school form differ), a file without
    // exactly one student, a student the collective file does not hold or holds more than once,
    // a subject it does not know, a value that is no course type.
    Ruecklaufplan Pruefe(Arbeitsdatenbank& ruecklauf) const;

    // Writes the checked plan into the collective file, in one transaction: every plan row by
    // subject key (course types, Abitur subject, language columns, conflict and change marks,
    // remark; the points stay the collective file's, and so do the cells of the half-years
    // before the first one the student may change); a plan row the collective file lacks is
    // added. Of the student row the counselling and return dates and the time of the last
    // change. Messages, counts and the check phase are not taken: the check run computes them
    // anew. A failure takes back what was written (RuecklaufFehler).
    Uebernahme Schreibe(const Ruecklaufplan& plan);

  private:
    Arbeitsdatenbank& sammel_;
    int erstesHalbjahr_;
    SchuldatenZeile schule_;
    std::vector<SchuelerZeile> schueler_;
    std::map<std::string, std::int64_t> faecher_;  // subject key → subject ID
};

// Checks and takes the plan of the one student of the returned file into the collective file:
// Sammelbestand::Pruefe and Schreibe in one.
Uebernahme UebernimmRuecklauf(Arbeitsdatenbank& sammel, Arbeitsdatenbank& ruecklauf,
                              int erstesHalbjahr = 1);

}  // namespace wevo
