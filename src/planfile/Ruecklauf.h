#pragma once
// The way back of a student file: the counselling teacher takes the plan a student sent back
// into the collective file of the year group. The student is found by his global identifier,
// else by name, first name and date of birth; plan rows are found by subject key.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "database/Planungsdatenbank.h"
#include "settings/Settings.h"
#include "sql/Connection.h"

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

    sql::Connection& Verbindung() { return *datenbank_.Verbindung; }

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
};

// Takes the plan of the one student of the returned file into the collective file: every plan
// row by subject key (course types, Abitur subject, language columns, conflict and change
// marks, remark; the points stay the collective file's, a student file has none), a plan row
// the collective file lacks is added; of the student row the counselling and return dates, the
// time of the last change, the check phase and the course and hour counts; the stored messages
// are replaced. All in one transaction. Refused (RuecklaufFehler, the collective file
// unchanged): a file that is no student file (school number not "WeVO…"), a file of
// another school (school name or school form differ), a file without exactly one student, a
// student the collective file does not hold or holds more than once, a subject it does not know.
Uebernahme UebernimmRuecklauf(sql::Connection& sammel, sql::Connection& ruecklauf);

}  // namespace wevo
