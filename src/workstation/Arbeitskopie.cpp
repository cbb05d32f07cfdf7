#include "workstation/Arbeitskopie.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "util/FileRoutines.h"
#include "workstation/Arbeitsplatz.h"

namespace fs = std::filesystem;

namespace wevo {

namespace {

// Which file the path names, and its state: another file renamed into its place, or the same
// file written meanwhile, gives another text; a missing file an empty one.
std::string StandDer(const std::string& datei) {
    struct stat st {};
    if (::stat(datei.c_str(), &st) != 0) return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

DateiAbgelehnt NichtSchreibbar(const std::string& datei) {
    return DateiAbgelehnt("Die Datei \"" + datei + "\" kann nicht geschrieben werden.");
}
}  // namespace

Arbeitskopie::Arbeitskopie(const std::string& datei, bool zurueckschreiben) : original_(datei) {
    if (fs::is_directory(datei)) {
        throw DateiAbgelehnt("\"" + datei + "\" ist ein Ordner, keine Beratungsdatei.");
    }
    if (!fs::is_regular_file(datei)) {
        throw DateiAbgelehnt("Die Datei \"" + datei + "\" gibt es nicht.");
    }
    pfad_ =
        zurueckschreiben
            ? datei + ".wevo-check"
            : (fs::temp_directory_path() / ("wevo-kopie-" + std::to_string(::getpid()) + ".wvo"))
                  .string();
    // A write-protected file is not replaced by its copy, though its folder would allow that.
    if (zurueckschreiben && !IsWritable(datei)) throw NichtSchreibbar(datei);
    raeumeAuf();
    stand_ = StandDer(datei);
    try {
        CopyAsOwnFile(datei, pfad_);
    } catch (const fs::filesystem_error&) {
        raeumeAuf();
        throw DateiAbgelehnt(zurueckschreiben
                                 ? "Im Ordner der Datei \"" + datei +
                                       "\" kann nicht geschrieben werden."
                                 : "Die Datei \"" + datei + "\" kann nicht gelesen werden.");
    }
}

Arbeitskopie::~Arbeitskopie() {
    raeumeAuf();
}

void Arbeitskopie::raeumeAuf() {
    std::error_code ec;
    for (const char* endung : {"", "-journal", "-wal", "-shm"}) fs::remove(pfad_ + endung, ec);
}

void Arbeitskopie::Beschleunige(sql::Connection& db) {
    db.execute("PRAGMA synchronous=OFF");
    LegeArbeitsindizesAn(db);
}

void Arbeitskopie::EntferneIndex(sql::Connection& db) {
    EntferneArbeitsindizes(db);
}

void Arbeitskopie::Uebernehmen() {
    const int fd = ::open(pfad_.c_str(), O_RDONLY);
    const bool sicher = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!sicher) throw NichtSchreibbar(original_);
    // A file deleted meanwhile comes back under its name; one another program put in its place,
    // or wrote, stays, and the copy is kept beside it.
    const std::string jetzt = StandDer(original_);
    const bool unveraendert = jetzt.empty() || jetzt == stand_;
    const std::string ziel = unveraendert ? original_ : FreierNameDaneben(original_);
    std::error_code ec;
    fs::rename(pfad_, ziel, ec);
    if (ec) throw NichtSchreibbar(original_);
    if (!unveraendert) {
        throw DateiAbgelehnt("Die Datei \"" + original_ +
                             "\" wurde inzwischen von einem anderen Programm ersetzt oder "
                             "geändert; sie wird nicht überschrieben. Das Ergebnis steht in \"" +
                             ziel + "\".");
    }
}

std::string FreierNameDaneben(const std::string& datei) {
    const fs::path p(datei);
    return UniqueNumberedFileName((p.parent_path() / p.stem()).string() + " (gerettet)",
                                  p.extension().string(), false);
}

}  // namespace wevo
