#include "workstation/Arbeitskopie.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "workstation/Arbeitsplatz.h"

namespace fs = std::filesystem;

namespace wevo {

namespace {
constexpr std::string_view kIndex = "wevo_check_plan";
}

Arbeitskopie::Arbeitskopie(const std::string& datei, bool zurueckschreiben) : original_(datei) {
    if (!fs::is_regular_file(datei)) {
        throw DateiAbgelehnt("Die Datei \"" + datei + "\" gibt es nicht.");
    }
    pfad_ =
        zurueckschreiben
            ? datei + ".wevo-check"
            : (fs::temp_directory_path() / ("wevo-kopie-" + std::to_string(::getpid()) + ".wvo"))
                  .string();
    raeumeAuf();
    fs::copy_file(datei, pfad_);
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
    const int fd = ::open(pfad_.c_str(), O_RDONLY);
    const bool sicher = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!sicher) {
        throw std::runtime_error("Die Datei \"" + original_ + "\" kann nicht geschrieben werden.");
    }
    fs::rename(pfad_, original_);
}

}  // namespace wevo
