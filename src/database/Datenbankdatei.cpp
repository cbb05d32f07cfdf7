/*
 * Wraps sql::Connection for file-level callers: opening fixes the mode, Create or ReadOnly, and
 * the two queries pass on the connection's own path and transaction state.
 */
#include "database/Datenbankdatei.h"

namespace wevo {

Arbeitsdatenbank LegeDatenbankAn(const std::string& pfad) {
    return Arbeitsdatenbank(pfad, sql::OpenMode::Create);
}

Arbeitsdatenbank OeffneZumLesen(const std::string& pfad) {
    return Arbeitsdatenbank(pfad, sql::OpenMode::ReadOnly);
}

const std::string& DateiDer(const Arbeitsdatenbank& db) {
    return db.path();
}

bool HatOffeneTransaktion(const Arbeitsdatenbank& db) {
    return db.inTransaction();
}

}  // namespace wevo
