#pragma once
// The tables and columns of a planning database, as database/schema.sql creates them.

#include <string_view>

#include "sql/Connection.h"

namespace wevo {

// The schema version this program writes and understands.
constexpr std::string_view AktuelleDatenbankVersion = "20190324";

std::string_view SchemaSql();
// Creates every table of an empty planning database (wevo-cli new and tests only).
void ErzeugeSchema(sql::Connection& db);

}  // namespace wevo
