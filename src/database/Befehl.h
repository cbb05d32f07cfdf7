#pragma once
// How the commands above the storage layer work on the planning database: one command's writes
// as one unit or a trial that leaves the file as it was, and the steps of a command that touch
// the file in more than one statement at once. The error the database reports is
// Datenbankfehler (Datenbankdatei.h).

#include <cstdint>
#include <string>

#include "database/Datenbankdatei.h"
#include "database/Planvorbereitung.h"
#include "database/Planzeilen.h"
#include "regulations/Meldungskatalog.h"
#include "sql/Connection.h"

namespace wevo {

// One command's writes as one unit: they reach the file with one commit when the command calls
// Abschliessen, and are rolled back when it fails before. A unit begun inside another becomes
// part of it, so a command that runs another still commits once, as a whole.
class EinBefehl {
  public:
    explicit EinBefehl(sql::Connection& db);
    void Abschliessen();

  private:
    sql::Transaction transaktion_;
};

// A unit that is always rolled back: for finding out what a command would change, or what a
// check run would find, without changing the file.
class Versuch {
  public:
    explicit Versuch(sql::Connection& db);

  private:
    sql::Transaction transaktion_;
};

// The row of a student the plan is worked on; std::logic_error when the file holds none.
SchuelerZeile LiesVorhandeneSchuelerZeile(sql::Connection& db, std::int64_t schuelerId);

// Stores what a check run of a student found, as one unit: its messages, and its counts and
// check phase in the student row.
void SpeicherePruefergebnis(sql::Connection& db, std::int64_t schuelerId,
                            const Pruefmeldungen& meldungen, const Kurszahltexte& zahlen);

// Inserts one plan row as a unit of its own; false, with nothing written, when the database
// refuses it.
bool FuegePlanZeileEinFallsMoeglich(sql::Connection& db, const SchuelerFachZeile& zeile);

// The year group as a check of all its students reads it: the subject group of Islamic
// religion restored first, as preparing a student in the window does, then everything at once.
Jahrgang LiesJahrgangZurPruefung(sql::Connection& db);

// A run over many students on a working copy that replaces its file as a whole: the steps go
// without a sync each, and the working indexes find each student's rows without a scan.
// BeendeStapellauf takes the indexes away again, so the file keeps exactly the schema it had.
void BeschleunigeStapellauf(sql::Connection& db);
void BeendeStapellauf(sql::Connection& db);

// Whether the school row of the database at `pfad`, read without writing, marks a teacher's
// file; false also when it cannot be read (the opening then names what is wrong with it).
bool OffenbarKeineSchuelerdatei(const std::string& pfad);

}  // namespace wevo
