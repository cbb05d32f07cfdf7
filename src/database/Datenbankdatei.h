#pragma once
// An SQLite database file as the file steps above the storage layer hold it: made new, opened
// to be read, asked which file it is and whether a unit of work is open on it, and handed to the
// storage layer's functions, which alone run statements on it.

#include <string>

#include "sql/Connection.h"

namespace wevo {

// An open SQLite database: a working database of a planning file, or one that is written to be
// a file of its own.
using Arbeitsdatenbank = sql::Connection;

// A failure of the database: what SQLite refused and the statement it refused.
// UrsacheAufDeutsch (Planungsdatenbank.h) says what it means for the file.
using Datenbankfehler = sql::Error;

// A new, empty database file at `pfad`; Datenbankfehler when it cannot be made.
Arbeitsdatenbank LegeDatenbankAn(const std::string& pfad);

// The database at `pfad`, opened only for reading; Datenbankfehler when it cannot be opened.
Arbeitsdatenbank OeffneZumLesen(const std::string& pfad);

// The file the database is open on; empty for one in memory.
const std::string& DateiDer(const Arbeitsdatenbank& db);

// True while a unit of work (a transaction) is open on the database.
bool HatOffeneTransaktion(const Arbeitsdatenbank& db);

}  // namespace wevo
