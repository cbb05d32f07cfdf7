#include "workstation/Arbeitskopie.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "util/FileRoutines.h"
#include "util/PrivateFiles.h"
#include "workstation/Arbeitsplatz.h"

namespace fs = std::filesystem;

namespace wevo {

namespace {}  // namespace

std::string DateistandVon(const std::string& datei) {
    struct stat st {};
    if (::stat(datei.c_str(), &st) != 0) return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

namespace {

std::string OrdnerDer(const std::string& datei) {
    const auto ordner = fs::path(datei).parent_path();
    return ordner.empty() ? std::string(".") : ordner.string();
}

DateiAbgelehnt OrdnerNichtSchreibbar(const std::string& datei) {
    return DateiAbgelehnt("Im Ordner der Datei \"" + datei + "\" kann nicht geschrieben werden.");
}

DateiAbgelehnt NichtSchreibbar(const std::string& datei, int fehler = 0) {
    if (fehler == EACCES || fehler == EROFS || fehler == EPERM) return OrdnerNichtSchreibbar(datei);
    if (fehler == ENOSPC || fehler == EDQUOT)
        return DateiAbgelehnt("Die Datei \"" + datei +
                              "\" kann nicht geschrieben werden: Auf dem Datenträger ist kein "
                              "Platz mehr frei.");
    return DateiAbgelehnt("Die Datei \"" + datei + "\" kann nicht geschrieben werden.");
}

// Copies `quelle` beside `ziel` under a name no other run uses (".NAME.XXXXXX", what the lock
// clears after a killed run), with `modus`, brings it to the disk and renames it over `ziel`.
// Returns 0, or the error that stopped it; then `ziel` is as it was.
int KopiereDanebenUndBenenneUm(const std::string& quelle, const std::string& ziel, mode_t modus) {
    const fs::path z(ziel);
    std::string teil = (z.parent_path() / ("." + z.filename().string() + ".XXXXXX")).string();
    const int aus = ::mkostemp(teil.data(), O_CLOEXEC);
    if (aus < 0) return errno;
    const int ein = ::open(quelle.c_str(), O_RDONLY | O_CLOEXEC);
    int fehler = ein < 0 ? errno : 0;
    char puffer[1 << 16];
    while (fehler == 0) {
        const ssize_t n = ::read(ein, puffer, sizeof puffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) fehler = errno;
            break;
        }
        for (ssize_t fertig = 0; fertig < n && fehler == 0;) {
            const ssize_t w = ::write(aus, puffer + fertig, static_cast<std::size_t>(n - fertig));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) fehler = w < 0 ? errno : ENOSPC;
            if (w > 0) fertig += w;
        }
    }
    if (ein >= 0) ::close(ein);
    if (fehler == 0 && (::fchmod(aus, modus) != 0 || ::fsync(aus) != 0)) fehler = errno;
    if (::close(aus) != 0 && fehler == 0) fehler = errno;
    if (fehler == 0 && ::rename(teil.c_str(), ziel.c_str()) != 0) fehler = errno;
    if (fehler != 0) {
        ::unlink(teil.c_str());
        return fehler;
    }
    const int ordner = ::open(z.parent_path().empty() ? "." : z.parent_path().c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (ordner >= 0) {
        ::fsync(ordner);
        ::close(ordner);
    }
    return 0;
}

// The permissions of the file, for its replacement; a new planning file holds personal data.
mode_t ModusVon(const std::string& datei) {
    struct stat st {};
    return ::stat(datei.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
}
}  // namespace

Arbeitskopie::Arbeitskopie(const std::string& datei, bool zurueckschreiben) : original_(datei) {
    if (fs::is_directory(datei)) {
        throw DateiAbgelehnt("\"" + datei + "\" ist ein Ordner, keine Beratungsdatei.");
    }
    if (!fs::is_regular_file(datei)) {
        throw DateiAbgelehnt("Die Datei \"" + datei + "\" gibt es nicht.");
    }
    // A write-protected file is not replaced by its copy, though its folder would allow that.
    if (zurueckschreiben && !IsWritable(datei)) throw NichtSchreibbar(datei);
    // Nor is a file in a folder where its replacement cannot be made.
    if (zurueckschreiben && !IsWritable(OrdnerDer(datei))) throw OrdnerNichtSchreibbar(datei);
    try {
        if (zurueckschreiben) sperre_ = std::make_unique<WriterLock>(datei);
        stand_ = DateistandVon(datei);
        pfad_ = PrivateCopyOf(datei, "kopie", ".wvo");
    } catch (const std::runtime_error& e) {
        throw DateiAbgelehnt(e.what());
    }
}

Arbeitskopie::~Arbeitskopie() {
    RemoveDatabaseFile(pfad_);
}

void Arbeitskopie::Uebernehmen() {
    // A file deleted meanwhile comes back under its name; one another program put in its place,
    // or wrote, stays, and the copy is kept beside it.
    const std::string jetzt = DateistandVon(original_);
    const bool unveraendert = jetzt.empty() || jetzt == stand_;
    const std::string ziel = unveraendert ? original_ : FreierNameDaneben(original_);
    if (const int fehler = KopiereDanebenUndBenenneUm(pfad_, ziel, ModusVon(original_)))
        throw NichtSchreibbar(original_, fehler);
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
