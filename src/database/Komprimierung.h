#pragma once
// Compacting a planning database: the file is rewritten into a temporary file beside it, a
// safety copy is kept until the compacted file has taken the original's place.

#include <functional>
#include <string>

namespace wevo {

struct KomprimierErgebnis {
    bool Erfolg = false;  // the compacted file took the place of the file
    std::string Meldung;  // for the user: "Fehler beim Komprimieren: …", empty otherwise
};

// Writes a compacted copy of the database `quelle` to the new file `ziel`.
using Verdichter = std::function<void(const std::string& quelle, const std::string& ziel)>;
// SQLite's VACUUM INTO.
void VerdichteMitVacuum(const std::string& quelle, const std::string& ziel);
// The same without bringing the target to the disk: for a file the caller syncs before it is
// published.
void VerdichteOhneSync(const std::string& quelle, const std::string& ziel);

// The safety copy of a database file: the same path with the extension ".sav".
std::string SicherungskopieVon(const std::string& pfad);
// The temporary target beside the file: "TMP" + the smallest free number + ".mdb".
std::string TemporaeresZielFuer(const std::string& pfad);

// Compacts the database file; no connection to it may be open. The file at `pfad` is replaced
// by rename, so a crash leaves either the old or the compacted file there. When the compacted
// file is missing or empty, the file, its safety copy and the temporary file all stay; when the
// compaction fails half way, its half-written temporary file goes and the safety copy stays.
KomprimierErgebnis KomprimiereDatenbank(const std::string& pfad,
                                        const Verdichter& verdichter = VerdichteMitVacuum);

}  // namespace wevo
