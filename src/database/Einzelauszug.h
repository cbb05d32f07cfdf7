#pragma once
// The database side of taking one student's file out of a collective planning file: what the
// file is named after, a database with everything of the school but no student, that database
// filled with one student's rows, and the reduction to that student with the marks of a
// student file.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "database/Arbeitstabellen.h"

#include "database/Planzeilen.h"
#include "sql/Connection.h"

namespace wevo {

// What a student file is named after: the student's names and class, and the school row's
// counselling half-year.
struct Schuelerangaben {
    std::string Name, Vorname, Klasse, Beratungshalbjahr;
};
// None when the database holds no student with the ID.
std::optional<Schuelerangaben> LiesSchuelerangaben(sql::Connection& db, std::int64_t schuelerId);

// What splitting a collective file into student files needs of it: its students in file
// order, the counselling half-year and the language-sequence mode of its school number
// ("WeVO" + digit, read as the window reads it; 0 without one).
struct Sammelinhalt {
    std::vector<SchuelerZeile> schueler;
    std::string beratungshalbjahr;
    int sprachfolgemodus = 0;
};
Sammelinhalt LiesSammelinhalt(sql::Connection& db);

// The marks a student file carries in its school row, and whose rows it keeps.
struct Einzeldateimarken {
    std::int64_t SchuelerID = 0;
    int Sprachfolgemodus = 0;                // the school number becomes "WeVO" + this digit
    std::string AenderbareHalbjahre;         // "123456" … "6"
    std::optional<std::string> LehrerEMail;  // none keeps the stored address
};

// Builds the new database `ziel` from the schema of the database open on `offen` and the rows of
// every table that does not belong to single students (the student table and every table keyed
// by student); those stay empty. Tables and their rows first, then indexes, triggers and views,
// as a dump does; a batch run's working indexes ("wevo_…") are left out. Returns the student
// tables.
std::vector<std::string> BaueOhneSchueler(sql::Connection& offen, const std::string& ziel);

// Copies the rows of the student of `marken` of the student tables `tabellen` from the database
// at `quelle` into the database at `ziel` (a copy of what BaueOhneSchueler built), then
// reduces it as ReduziereAufSchueler does.
void FuelleMitSchueler(const std::string& ziel, const std::string& quelle,
                       const std::vector<std::string>& tabellen, const Einzeldateimarken& marken);

// The rows a student file keeps of the student tables of a collective database, read from it
// student by student: of each table the student's own rows, none of the saved plan copies, the
// plan rows without their points, as FuelleMitSchueler leaves them. The statements are made once
// for all students; the database must hold the tables.
class Schuelerauszug {
  public:
    Schuelerauszug(sql::Connection& db, const std::vector<std::string>& tabellen);

    // Calls `zeile` with the values of every row the file of the student `schuelerId` keeps of
    // `tabelle` (one of the tables given, by its name in the database), in the table's column
    // order.
    void JedeZeile(const std::string& tabelle, std::int64_t schuelerId,
                   const std::function<void(std::span<const Tabellenwert>)>& zeile) const;

  private:
    sql::Connection& db_;
    std::map<std::string, std::string> abfrage_;  // by table; none for one that keeps no rows
};

// Everything of the database at `pfad` but the student's own rows goes, with the teacher rows,
// the saved plan copies, the plan's points and the mail account; the school row gets the
// marks. One transaction.
void ReduziereAufSchueler(const std::string& pfad, const Einzeldateimarken& marken);

}  // namespace wevo
