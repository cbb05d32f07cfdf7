#pragma once
// The tables of a working database built from a file of another kind: created from the
// description of their columns, filled row by row from a source that hands over its values
// one by one, the record of the file's own definitions kept beside them, and the settings
// under which such a database is built anew.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sql/Connection.h"
#include "sql/RowSource.h"

namespace wevo {

// A name from a file as an SQL identifier: in double quotes, its own quotes doubled.
std::string SqlBezeichner(std::string_view name);

// The type the planning schema declares for the column `spalte` of `tabelle` (names in any
// case); none for a table or column it does not know.
std::optional<std::string> SchemaTypDer(std::string_view tabelle, std::string_view spalte);

// One column of a table: its name and declared type.
struct Spaltenerklaerung {
    std::string name;
    std::string typ;
};

// Creates the table `name` with `spalten` in their order, without keys or indexes.
void LegeTabelleAn(sql::Connection& db, std::string_view name,
                   std::span<const Spaltenerklaerung> spalten);

// The columns of the table `name` with their declared types, in their order.
std::vector<Spaltenerklaerung> SpaltenDer(sql::Connection& db, std::string_view name);

// The rows a table is filled from, one value at a time (see sql/RowSource.h).
using Zeilenquelle = sql::RowSource;
using Spaltenwert = sql::ColumnValue;

// A value of a row as SQLite stores it: NULL, integer, real or text.
using Tabellenwert = sql::Value;

// A column that gets the same value in every row.
struct FesteSpalte {
    std::string name;
    Tabellenwert wert;
};

// Inserts every row of `quelle` into the columns `spalten` of the table `name` (names as they
// are), with the value of each of `feste` in its column; the other columns keep their default.
void FuelleTabelle(sql::Connection& db, std::string_view name, std::span<const std::string> spalten,
                   Zeilenquelle& quelle, std::span<const FesteSpalte> feste = {});

// The table of a working database that records the definitions of the Jet file it was built
// from.
inline constexpr std::string_view JetKatalogTabelle = "wevo_jet_katalog";

// Records `katalog` as the definitions of the Jet file the working database `db` is built from.
void SpeichereJetKatalog(sql::Connection& db, std::string_view katalog);
// The recorded definitions; none when the working database was not built from a Jet file.
std::optional<std::string> LiesJetKatalog(sql::Connection& db);
// True when the working database `db` was built from a Jet file.
bool StammtAusJet(sql::Connection& db);
// Leaves the working database `db` without the record of the Jet definitions: it is then a
// plain SQLite planning database.
void EntferneJetKatalog(sql::Connection& db);

// The tables of the working database in the order they were made, the record of the Jet
// definitions left out.
std::vector<std::string> ArbeitstabellenDer(sql::Connection& db);

// The value as a whole number: an integer as it is, a real cut to its whole part, a text only
// when it holds nothing but a whole number; none for anything else.
inline std::optional<std::int64_t> GanzzahlAus(const Tabellenwert& wert) {
    return sql::asInteger(wert);
}

// Calls `zeile` with the values of every row the query `abfrage` with `parameter` yields, in the
// order of its columns.
void JedeErgebniszeile(sql::Connection& db, const std::string& abfrage,
                       const sql::ParamList& parameter,
                       const std::function<void(std::span<const Tabellenwert>)>& zeile);

// Calls `zeile` with the values of every row of the table `name`, in its column order.
void JedeZeileDer(sql::Connection& db, std::string_view name,
                  const std::function<void(std::span<const Tabellenwert>)>& zeile);

// While a fresh working database is built, SQLite keeps its rollback journal in memory and waits
// for no disk: a build that is cut off leaves a file that is thrown away and built again from
// the planning file. Afterwards the connection writes durably again, as every click does.
class Neuaufbau {
  public:
    explicit Neuaufbau(sql::Connection& db);
    Neuaufbau(const Neuaufbau&) = delete;
    Neuaufbau& operator=(const Neuaufbau&) = delete;
    ~Neuaufbau();

  private:
    sql::Connection& db_;
    const std::string journal_;
    const std::int64_t synchron_;
};

}  // namespace wevo
