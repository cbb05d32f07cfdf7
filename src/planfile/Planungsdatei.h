#pragma once
// The edge between a planning file on disk and the working database the program runs on. A Jet 4
// file is read and its working database built (SQLite); an SQLite file of an earlier WeVO version
// is copied to be its working database. Writing back puts the working database into the
// planning file as a Jet 4 file, whatever it came as.

#include <stdexcept>
#include <string>
#include <string_view>

#include "jet/Database.h"
#include "jet/Writer.h"
#include "planfile/Arbeitsdatenbank.h"

namespace wevo {

// Makes the planning file at `datei` (already unwrapped) ready to be opened as a working
// database. A Jet 4 file is read and its working database written to `ziel` (beside it and
// renamed, so `ziel` may be `datei` itself): true. An SQLite file, or a file of any other kind,
// is left as it is for the database's opening, which names what is wrong with it: false.
// Refused with OeffnenFehler naming the file as `genannt`, nothing changed: a Jet 3 or ACE
// database, a damaged or cut Jet file, and one whose database password is neither empty nor
// `datenbankKennwort`. With `auszug` the working database of a Jet file holds only that part of
// it (BaueAuszug), for a file that is only read.
bool BereiteArbeitsdatenbankVor(const std::string& datei, const std::string& ziel,
                                const std::string& genannt, std::string_view datenbankKennwort,
                                const Auszug* auszug = nullptr);

// The Jet 4 database at `datei`, read whole. A damaged or cut file: OeffnenFehler naming it as
// `genannt`.
jet::Database LiesJetDatei(const std::string& datei, const std::string& genannt);

// Writes the working database of the planning file read as `db` to `ziel` (beside it and
// renamed). Refused with OeffnenFehler naming `genannt`, nothing written: a database password
// neither empty nor `datenbankKennwort`, a database that does not fit into SQLite tables.
void SchreibeArbeitsdatenbank(const jet::Database& db, const std::string& ziel,
                              const std::string& genannt, std::string_view datenbankKennwort);

// A working database that cannot be written into its planning file; the file is unchanged.
// what() is the German message, naming the file.
class SchreibFehler : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Writes the closed working database at `arbeitsdatenbank` into the planning file `ziel` as a Jet
// 4 file, written anew as a whole, with `datenbankKennwort` on its page 0, beside `ziel` and
// renamed over it; `ziel` may be the working database itself. A working database read from Jet
// keeps the tables, columns and indexes of its file; one of an SQLite planning file of an
// earlier version gets those of its tables and a primary key on every ID. Throws SchreibFehler
// naming `genannt`; then the planning file and the working database are as they were.
void SchreibePlanungsdatei(const std::string& arbeitsdatenbank, const std::string& ziel,
                           const std::string& genannt, std::string_view datenbankKennwort,
                           jet::Durability dauer = jet::Durability::Synced);

// A new, empty file in the user's private folder for a working database of this process.
std::string NeuerArbeitspfad();

// Removes a closed SQLite database file with its journal files.
void EntferneDatenbankdatei(const std::string& pfad);

}  // namespace wevo
