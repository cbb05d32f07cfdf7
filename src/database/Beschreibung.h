#pragma once
// Builds a planning database from a JSON description of a school, its subjects and students
// (`wevo-cli new`, demo files, test fixtures). The format is described in README.md.

#include <nlohmann/json_fwd.hpp>

#include <stdexcept>
#include <string>

#include "sql/Connection.h"

namespace wevo {

// A description that cannot become a planning file. `pfad` names the faulty place in JSON
// notation ("students[2].plan.XY"); it is empty when the fault concerns the whole text.
class BeschreibungsFehler : public std::runtime_error {
  public:
    BeschreibungsFehler(std::string pfad, std::string grund);
    const std::string& pfad() const { return pfad_; }
    const std::string& grund() const { return grund_; }

  private:
    std::string pfad_;
    std::string grund_;
};

// Reads and parses a description file; a missing file or broken JSON is a BeschreibungsFehler
// (its text does not repeat the file name).
nlohmann::json LiesBeschreibungsdatei(const std::string& pfad);

// Creates every table in the empty database `db` and fills it from the description, in one
// transaction: on a fault nothing stays behind.
void FuelleBeratungsdatei(sql::Connection& db, const nlohmann::json& beschreibung);

// Creates the database file `pfad` and fills it from the description as FuelleBeratungsdatei does.
void SchreibeBeratungsdatenbank(const std::string& pfad, const nlohmann::json& beschreibung);

// A planning database in memory, built from the description (tests of the layers above).
sql::Connection ErzeugeBeratungsdatenbank(const nlohmann::json& beschreibung);

// Writes the planning file `zielPfad`: built as zielPfad + ".tmp" beside it and renamed over
// the target at the end, so a fault leaves no file. An existing target is replaced only with
// `ersetzen`; otherwise it is refused (std::runtime_error) and stays as it is.
void BaueBeratungsdatei(const nlohmann::json& beschreibung, const std::string& zielPfad,
                        bool ersetzen = false);

}  // namespace wevo
