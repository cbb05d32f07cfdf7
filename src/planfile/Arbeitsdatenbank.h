#pragma once
// A Jet 4 database as SQLite tables. A planning file read from Jet becomes the working database
// the program runs its statements on: the tables and columns of the planning database with the
// types the planning schema gives them, every other table and column carried along with the
// SQLite type of its Jet type, and the Jet definitions of all of it recorded beside, so the file
// can be written back with them. Any other Jet database is written as its tables are, for
// looking into it with SQLite's tools.
//
// Values in SQLite: Text and Memo as text, Byte, Integer and Long as integers, Single and Double
// as reals, Currency and Decimal as their exact decimal text, Date/Time as "YYYY-MM-DD HH:MM:SS"
// (".mmm" with milliseconds), Yes/No as 0 and 1, binary and OLE as blobs, GUIDs as
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}". NULL stays NULL.

#include <span>
#include <string>
#include <string_view>

#include "database/Arbeitstabellen.h"
#include "database/Datenbankdatei.h"
#include "jet/Database.h"
#include "jet/Reader.h"

namespace wevo {

// Writes the working database of the planning file `quelle` into the empty database `ziel`, in
// one transaction: every table in catalogue order with its columns in column order; a column the
// planning schema knows gets the schema's type, any other the SQLite type of its Jet type. The
// Jet definitions of tables, columns and indexes, the code page, sort order and password go into
// JetKatalogTabelle (database/Arbeitstabellen.h).
void BaueArbeitsdatenbank(const jet::Database& quelle, Arbeitsdatenbank& ziel);

// The same from a Jet file opened for reading: the rows go from its pages straight into `ziel`.
// A damaged row throws jet::FormatError, and the transaction keeps nothing.
void BaueArbeitsdatenbank(const jet::DatabaseReader& quelle, Arbeitsdatenbank& ziel);

// The part of a Jet file a working database that is only read needs (names in any case): the
// tables in `tabellen` are created as always and the others left out; of them only those in
// `mitZeilen` get their rows.
struct Auszug {
    std::span<const std::string_view> tabellen;
    std::span<const std::string_view> mitZeilen;
};

// BaueArbeitsdatenbank of only the part `auszug` of the file, without the record of the Jet
// definitions: such a working database is never written back into a file.
void BaueAuszug(const jet::DatabaseReader& quelle, Arbeitsdatenbank& ziel, const Auszug& auszug);

// Writes every user table of `quelle` into the empty database `ziel` as it is, in one
// transaction: same names, columns in order with the SQLite type of their Jet type (Text(n)
// VARCHAR(n), Memo TEXT, Byte TINYINT, Integer SMALLINT, Long INTEGER, Single REAL, Double
// DOUBLE, Currency and Decimal NUMERIC, Date/Time DATETIME, Yes/No BOOLEAN, binary and OLE BLOB,
// GUID TEXT), no indexes.
void SchreibeTabellen(const jet::Database& quelle, Arbeitsdatenbank& ziel);

// A table or column name in lower case, as Jet compares names (without regard to case).
std::string NameKlein(std::string_view name);

}  // namespace wevo
