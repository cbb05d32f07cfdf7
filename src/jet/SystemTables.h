#pragma once
// The system tables a new Jet 4 database holds so that Access and other readers open it: the
// catalogue MSysObjects (its table definition always on page 2), the access rights MSysACEs and
// the empty MSysQueries and MSysRelationships. Their columns, indexes and fixed rows are those
// of a database freshly made by Access 2000.

#include <cstdint>
#include <vector>

#include "jet/Database.h"

namespace wevo::jet {

// MSysObjects, MSysACEs, MSysQueries, MSysRelationships, in this order; MSysObjects without
// rows (see catalogueRows).
std::vector<Table> systemTables();

// The rows of MSysObjects: the containers, the system tables (their table definitions on pages
// 2 to 5) and one row per user table, `userTablePages[i]` being the table definition page of
// `database.tables[i]`.
std::vector<std::vector<Value>> catalogueRows(const Database& database,
                                              const std::vector<std::uint32_t>& userTablePages);

// Ids of MSysObjects: a table's id is the page of its table definition.
inline constexpr std::int64_t kTablesContainerId = 0x0F000001;

}  // namespace wevo::jet
