#pragma once
// What taking returned student files back into a collective file reads and keeps in its working
// copy: the subjects by their key, and the indexes on the keys returned rows are found by.

#include <cstdint>
#include <map>
#include <string>

#include "sql/Connection.h"

namespace wevo {

// Subject key (trimmed) → subject ID of the planning database `db`.
std::map<std::string, std::int64_t> FachIdsNachKuerzel(sql::Connection& db);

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
