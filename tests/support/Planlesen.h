#pragma once
// Any planning file as the program reads it, for looking into it with SQL and changing it as
// another program would: a Jet 4 file is read into a working database, an SQLite file of an
// earlier version copied into one, both in a temporary folder of their own. The planning file
// stays as it is until Zurueckschreiben writes the working database back as Jet 4, as WeVO does.

#include <memory>
#include <string>

#include "sql/Connection.h"
#include "support/Files.h"

namespace wevo::test {

class OffenePlanungsdatei {
  public:
    explicit OffenePlanungsdatei(std::string planungsdatei);
    ~OffenePlanungsdatei();
    OffenePlanungsdatei(const OffenePlanungsdatei&) = delete;
    OffenePlanungsdatei& operator=(const OffenePlanungsdatei&) = delete;

    sql::Connection& db() { return *db_; }
    // Writes the working database into the planning file as Jet 4 and goes on with it open.
    void Zurueckschreiben();

  private:
    std::string datei_;
    TempDir ordner_;
    std::string arbeit_;
    std::unique_ptr<sql::Connection> db_;
};

// The demo planning file NAME (data/demo/NAME.json) as WeVO writes it: a Jet 4 file.
void BaueJetDemodatei(const std::string& name, const std::string& ziel);

// Runs SQL statements on any planning file and writes it back as Jet 4.
void runSqlOnPlan(const std::string& planungsdatei, const std::string& statements);

}  // namespace wevo::test
