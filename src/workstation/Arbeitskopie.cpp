#include "workstation/Arbeitskopie.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "workstation/Arbeitsplatz.h"

namespace fs = std::filesystem;

namespace wevo {

namespace {
constexpr std::string_view kIndex = "wevo_check_plan";

// Which file the path names, and its state: another file renamed into its place, or the same
// file written meanwhile, gives another text; a missing file an empty one.
std::string StandDer(const std::string& datei) {
    struct stat st {};
    if (::stat(datei.c_str(), &st) != 0) return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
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
    raeumeAuf();
    stand_ = StandDer(datei);
    std::error_code ec;
    fs::copy_file(datei, pfad_, ec);
    if (ec) {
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
    db.execute("create index if not exists " + std::string(kIndex) +
               " on ABP_SchuelerFaecher (Schueler_ID)");
}

void Arbeitskopie::EntferneIndex(sql::Connection& db) {
    db.execute("drop index if exists " + std::string(kIndex));
}

void Arbeitskopie::Uebernehmen() {
    if (StandDer(original_) != stand_) {
        throw DateiAbgelehnt("Die Datei \"" + original_ +
                             "\" wurde inzwischen von einem anderen Programm gelöscht, ersetzt "
                             "oder geändert; sie wird nicht überschrieben.");
    }
    const int fd = ::open(pfad_.c_str(), O_RDONLY);
    const bool sicher = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!sicher) {
        throw DateiAbgelehnt("Die Datei \"" + original_ + "\" kann nicht geschrieben werden.");
    }
    std::error_code ec;
    fs::rename(pfad_, original_, ec);
    if (ec) throw DateiAbgelehnt("Die Datei \"" + original_ + "\" kann nicht geschrieben werden.");
}

}  // namespace wevo
