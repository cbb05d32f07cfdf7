/*
 * Keeps a three-line note beside each working database and uses it to find changes a killed
 * session never saved. Writing a note stores the planning file's absolute path and two state
 * strings. The search walks the recoverable databases, matches that path and compares the stored
 * state with the one the database has now. A difference makes the database a candidate, and the
 * one changed last is handed back. Databases that lose out for this planning file are deleted
 * during the search.
 */
#include "workstation/Wiederherstellung.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "util/PrivateFiles.h"
#include "workstation/Arbeitskopie.h"

namespace fs = std::filesystem;

namespace wevo {

namespace {

std::string NotizpfadVon(const std::string& arbeitsdatenbank) {
    return arbeitsdatenbank + "-plan";
}

// The note's writer and the search both send paths through here, so the same file compares equal
// as text even when one was given relatively or through a symbolic link. A path that cannot be
// resolved is used as given.
std::string AbsoluterPfad(const std::string& pfad) {
    std::error_code ec;
    const auto absolut = fs::weakly_canonical(fs::absolute(pfad, ec), ec);
    return ec ? pfad : absolut.string();
}

std::int64_t AenderungszeitVon(const std::string& datei) {
    struct stat st {};
    return ::stat(datei.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_mtime) : 0;
}

}  // namespace

std::optional<Journalnotiz> LiesJournalnotiz(const std::string& arbeitsdatenbank) {
    std::ifstream ein(NotizpfadVon(arbeitsdatenbank));
    Journalnotiz n;
    // A note cut short before its third line counts as none. Empty state lines are accepted, an
    // empty path is not.
    if (!std::getline(ein, n.planungsdatei) || !std::getline(ein, n.dateistand) ||
        !std::getline(ein, n.gespeichert) || n.planungsdatei.empty())
        return std::nullopt;
    return n;
}

void SchreibeJournalnotiz(const std::string& arbeitsdatenbank, const Journalnotiz& notiz) {
    ReplacePrivateFile(NotizpfadVon(arbeitsdatenbank), AbsoluterPfad(notiz.planungsdatei) + "\n" +
                                                           notiz.dateistand + "\n" +
                                                           notiz.gespeichert + "\n");
}

std::string ArbeitsstandVon(const std::string& arbeitsdatenbank) {
    std::ifstream datei(arbeitsdatenbank, std::ios::binary);
    // The counter is stored big-endian at offset 24: bytes 0, 0, 1, 2 give 258. The zeros stay
    // when the file cannot be read, so the text then ends in "#0".
    unsigned char zaehler[4] = {};
    datei.seekg(24);
    datei.read(reinterpret_cast<char*>(zaehler), 4);
    const unsigned long stand = (static_cast<unsigned long>(zaehler[0]) << 24) |
                                (static_cast<unsigned long>(zaehler[1]) << 16) |
                                (static_cast<unsigned long>(zaehler[2]) << 8) | zaehler[3];
    return DateistandVon(arbeitsdatenbank) + "#" + std::to_string(stand);
}

std::optional<Wiederherstellung> FindeWiederherstellung(const std::string& planungsdatei) {
    const std::string gesucht = AbsoluterPfad(planungsdatei);
    std::optional<Wiederherstellung> neueste;
    for (const auto& journal : RecoverableFiles(".sqlite")) {
        const auto notiz = LiesJournalnotiz(journal);
        if (!notiz) {
            RemoveDatabaseFile(journal);  // killed before it knew its file: nothing to offer
            continue;
        }
        // Left in place, because it belongs to another planning file.
        if (notiz->planungsdatei != gesucht) continue;
        if (ArbeitsstandVon(journal) == notiz->gespeichert) {
            RemoveDatabaseFile(journal);  // everything it holds is in the file
            continue;
        }
        Wiederherstellung w{journal, *notiz, AenderungszeitVon(journal)};
        // Only a strictly newer find is kept. With times 100 and 100, the journal met later
        // replaces the earlier one, so one journal remains for this planning file.
        if (neueste && neueste->letzteAenderung > w.letzteAenderung) {
            RemoveDatabaseFile(journal);
        } else {
            if (neueste) RemoveDatabaseFile(neueste->arbeitsdatenbank);
            neueste = std::move(w);
        }
    }
    return neueste;
}

void VerwirfWiederherstellung(const Wiederherstellung& w) {
    RemoveDatabaseFile(w.arbeitsdatenbank);
}

std::string WiederherstellungsFrage(const Wiederherstellung& w) {
    const std::time_t zeit = static_cast<std::time_t>(w.letzteAenderung);
    std::tm lokal{};
    ::localtime_r(&zeit, &lokal);
    char wann[40];
    std::strftime(wann, sizeof wann, "%d.%m.%Y um %H:%M Uhr", &lokal);
    return "WeVO wurde beendet, bevor die letzten Änderungen in der Datei \"" +
           w.notiz.planungsdatei + "\" gespeichert waren. Der Stand vom " + wann +
           " ist noch vorhanden.\n\nSoll dieser Stand wiederhergestellt werden? Bei \"Nein\" "
           "wird die Datei so geöffnet, wie sie zuletzt gespeichert wurde, und der andere Stand "
           "verworfen.";
}

}  // namespace wevo
