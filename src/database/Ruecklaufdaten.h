#pragma once
// What taking returned student files back into a collective file reads, writes and keeps in its
// working copy: the subjects by their key, the plan of one returned file stored, and the indexes
// on the keys returned rows are found by.

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "database/Planzeilen.h"
#include "sql/Connection.h"

namespace wevo {

// Subject key (trimmed) → subject ID of the planning database `db`.
std::map<std::string, std::int64_t> FachIdsNachKuerzel(sql::Connection& db);

// Stores what one returned file brings for the student `schuelerId`, as one unit: the plan rows
// `geaendert` over the rows of their IDs, the rows `neu` the collective file lacked, each with
// the next free ID, and the student row `schueler`. Datenbankfehler when the database refuses
// one of them; then nothing is kept.
void SpeichereUebernahme(sql::Connection& db, std::int64_t schuelerId,
                         std::span<const SchuelerFachZeile> geaendert,
                         std::span<const SchuelerFachZeile> neu, const SchuelerZeile& schueler);

// Indexes on the keys the taking-back looks rows up by (the student's ID, the plan rows' student
// and row IDs), which the collective file's own schema lacks, so that every returned row is
// found without a scan. For a working copy: they go with the object, but the file's pages stay
// changed.
class Ruecklaufindexe {
  public:
    explicit Ruecklaufindexe(sql::Connection& db);
    ~Ruecklaufindexe();
    Ruecklaufindexe(const Ruecklaufindexe&) = delete;
    Ruecklaufindexe& operator=(const Ruecklaufindexe&) = delete;

  private:
    sql::Connection& db_;
};

}  // namespace wevo
