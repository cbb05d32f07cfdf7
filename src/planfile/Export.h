#pragma once
// A look into any planning file or Jet 4 database with SQLite's tools: what WeVO reads from it,
// written as a plain SQLite file.

#include <stdexcept>
#include <string>
#include <string_view>

namespace wevo {

// The export could not be written; the target is as it was. what() is the German message.
class ExportFehler : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Writes the file at `datei` (plain or wrapped) as the SQLite file `ziel`: a planning file as
// its working database, opened as every planning file is (version check and upgrade; the
// database password must be empty or `datenbankKennwort`), any other Jet 4 database as its user
// tables are, whatever its password. The file itself stays as it is; `ziel` is written beside
// itself and renamed, an existing one replaced only with `ersetzen`. Throws ExportFehler, or
// OeffnenFehler naming the file when it cannot be read.
void ExportiereAlsSqlite(const std::string& datei, const std::string& ziel, bool ersetzen,
                         std::string_view archivKennwort, std::string_view datenbankKennwort);

// Writes the SQLite planning file at `datei` (of an earlier WeVO version or an export) as the
// Jet 4 planning file `ziel`, after the version check and upgrade every opening does, with
// `datenbankKennwort` on its page 0. The file itself stays as it is; `ziel` is written beside
// itself and renamed, an existing one replaced only with `ersetzen`. Throws ExportFehler, or
// OeffnenFehler naming the file when it is no SQLite planning file.
void ImportiereAlsJet(const std::string& datei, const std::string& ziel, bool ersetzen,
                      std::string_view datenbankKennwort);

// Writes the Jet 4 database at `datei` anew through the reader and the writer, as compaction
// does: every user table with its columns, indexes and rows, the database password kept; beside
// the file, synced and renamed over it. Throws ExportFehler; then the file is as it was.
void VerdichteJetDatenbank(const std::string& datei);

}  // namespace wevo
