#pragma once
// Planning files for the tests: current ones from the schema, older ones without the upgrade's
// columns and tables, and reading their tables back.

#include <map>
#include <string>
#include <vector>

#include "sql/Connection.h"
#include "support/Files.h"

namespace wevo::test {

// Runs SQL statements on the database in a file, as another program would.
void runSql(const std::string& path, const std::string& statements);

// A current planning file with a school row, two subjects, one student and their plan rows.
void makeCurrentFile(const std::string& path);
// makeCurrentFile's file with free pages for compaction to drop: `rows` rows of ballast are
// written, then `removal` takes them away again, all or some.
void makeFileWithFreePages(const std::string& path, int rows, const std::string& removal);
// The columns that files written before the upgrade lack.
const std::multimap<std::string, std::string>& upgradeColumns();
// A file as an old version wrote it: no version table, no saved plan rows, none of the
// upgrade's columns, first names of at most 30 characters; its data as makeCurrentFile's.
void makeOldFile(const std::string& path);

// Every table with its columns' names and declared types.
std::map<std::string, std::map<std::string, std::string>> schemaOf(sql::Connection& db);
// A value of a row as text; NULL as "<null>".
std::string asText(const sql::Value& v);
// The first value of the statement's first row as text.
std::string textOf(sql::Connection& db, const std::string& sql);
// A value as SQL writes it: 'text', a number, NULL (an empty text and NULL differ).
std::string asSqlText(const sql::Value& v);
// Every row of the table in the order the file holds them, one text a row: the table's name and
// each value as SQL writes it, "|" between ("ABP_Faecher|1|'D'|NULL").
std::vector<std::string> rowsInFileOrder(sql::Connection& db, const std::string& table);
// Every column of every row of the table, one text a row ("ID=1 Name='Muster' …"), in ID order.
std::vector<std::string> rowsOf(sql::Connection& db, const std::string& table);

}  // namespace wevo::test
