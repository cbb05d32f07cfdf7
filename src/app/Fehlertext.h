#pragma once
// The one line a failed run of wevo-cli prints: German throughout, also where the failure came
// from the file system or from SQLite, whose own texts are English.

#include <exception>
#include <filesystem>
#include <string>

#include "database/Planungsdatenbank.h"
#include "util/AnsiText.h"
#include "util/FileRoutines.h"

namespace wevo::cli {

// `datei` is the file the run works on, named when the failure itself names none.
inline std::string Fehlertext(const std::exception& e, const std::string& datei) {
    if (const auto* f = dynamic_cast<const std::filesystem::filesystem_error*>(&e)) {
        const auto& pfad = f->path1().empty() ? std::filesystem::path(datei) : f->path1();
        return "Die Datei \"" + EscapedForTerminal(pfad.string()) +
               "\" kann nicht geschrieben werden: " + FileSystemCause(f->code());
    }
    if (const auto ursache = DatenbankUrsache(e, datei)) {
        return "Die Datei \"" + EscapedForTerminal(datei) +
               "\" kann nicht verarbeitet werden: " + *ursache;
    }
    return e.what();
}

// The line of a run that failed while it was `beim` ("Prüfen", "Ändern") the file it had opened:
// a failure of the database there (a damaged page, a failed write) is named in German.
inline std::string FehlertextBeim(const std::string& beim, const std::exception& e,
                                  const std::string& datei) {
    if (const auto ursache = DatenbankUrsache(e, datei)) {
        return "Fehler beim " + beim + " der Datei \"" + EscapedForTerminal(datei) +
               "\": " + *ursache;
    }
    return e.what();
}

}  // namespace wevo::cli
