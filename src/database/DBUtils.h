#pragma once
// Database routines shared by the plan module: naming a dialect, date literals, column types
// and schema-change statements of a dialect, and allocating the next key of a table.
// The planning database itself is an SQLite file and uses the dialect "SQLITE".

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "sql/Connection.h"

namespace wevo {

// The dialect of the planning database.
constexpr std::string_view PlanungsDialekt = "SQLITE";

enum class Dialect {
    MSACCESS = 0,
    SQLITE = 1,
    MSSQL = 2,
    FIREBIRD = 3,
    ORACLE = 4,
    MYSQL = 5,
    NEXUSDB = 6,
    POSTGRESQL = 7
};

// The kind of a dialect name; any name not listed counts as MSACCESS.
Dialect DialectKind(std::string_view name);

// A date with an optional time of day (whole seconds); the time counts when it is not zero.
using DateTimeValue = std::chrono::sys_seconds;

// A date literal of the dialect, quoted and wrapped as the dialect wants it.
std::string DateLiteralOfKind(Dialect kind, DateTimeValue value);
std::string DateLiteral(std::string_view dialectName, DateTimeValue value);

// A column type of the neutral form (CHAR(n), STRING(n), NUMERIC(p,s), DATE, MEMO, BLOB, AUTOINC,
// BIGINT, INTEGER) in the words of the dialect; types without a rule come back upper-cased.
std::string TranslateType(std::string_view dialectName, std::string_view type);

// Schema changes. Each returns false when its statement fails and true when it succeeded or
// when the dialect has no such statement (then nothing is executed).
bool AddColumn(sql::Connection& db, std::string_view dialectName, std::string_view table,
               std::string_view type, std::string_view column);
// `defaultValue` is written into the statement exactly as given (quote texts yourself); MS Access
// gets no default clause, its callers fill existing rows themselves.
bool AddColumnWithDefault(sql::Connection& db, std::string_view dialectName, std::string_view table,
                          std::string_view column, std::string_view type,
                          std::string_view defaultValue);
// SQLite has no statement that changes a column's type: the table is rebuilt with the new
// declared type, its rows, indexes and triggers carried over. Nothing happens when the column
// already has that type.
bool ChangeColumnType(sql::Connection& db, std::string_view dialectName, std::string_view table,
                      std::string_view type, std::string_view column);

// The largest value of the key column + 1; 1 for an empty table. Database errors reach the
// caller. Table and column are names the program itself gives.
std::int64_t NextKey(sql::Connection& db, std::string_view table, std::string_view keyColumn);

}  // namespace wevo
