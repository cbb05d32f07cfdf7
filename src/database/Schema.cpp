/*
 * Runs the embedded schema text in one transaction, which commits after the whole text succeeds.
 */
#include "database/Schema.h"

#include "database/SchemaText.h"

namespace wevo {

std::string_view SchemaSql() {
    return generated::kSchemaSql;
}

void ErzeugeSchema(sql::Connection& db) {
    sql::Transaction tx(db);
    db.execute(std::string(SchemaSql()));
    tx.commit();
}

}  // namespace wevo
