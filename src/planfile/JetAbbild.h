#pragma once
// The way back from the working database to a Jet 4 database: what a planning
// file becomes when it is written as Jet. A working database read from Jet
// keeps the tables, columns, types, lengths and indexes recorded when it was
// read; columns and tables added since (the upgrade's) and a working database
// that never was Jet get the Jet type of their SQLite type and a primary-key
// index on every `ID`.

#include <string_view>

#include "database/Datenbankdatei.h"
#include "jet/Database.h"

namespace wevo {

// Every table of the working database `db` with its rows as Jet values. A value
// its column's Jet type cannot hold (text in a number column, a date that is no
// date) becomes NULL, as the program reads such values as none; a Yes/No column
// reads NULL as No. The file gets the database password `datenbankKennwort`.
jet::Database JetAusArbeitsdatenbank(Arbeitsdatenbank& db, std::string_view datenbankKennwort);

}  // namespace wevo
