#include "database/Komprimierung.h"

#include <filesystem>

#include "sql/Connection.h"
#include "util/FileRoutines.h"

namespace wevo {

namespace fs = std::filesystem;

void VerdichteMitVacuum(const std::string& quelle, const std::string& ziel) {
    sql::Connection db(quelle, sql::OpenMode::ReadOnly);
    db.clearStatementCache();  // VACUUM fails while another statement is not reset
    db.execute("VACUUM INTO :Z", {{"Z", ziel}});
}

void VerdichteOhneSync(const std::string& quelle, const std::string& ziel) {
    sql::Connection db(quelle, sql::OpenMode::ReadOnly);
    db.execute("PRAGMA synchronous=OFF");  // VACUUM INTO syncs its target otherwise
    db.execute("VACUUM INTO :Z", {{"Z", ziel}});
}

std::string SicherungskopieVon(const std::string& pfad) {
    return fs::path(pfad).replace_extension(".sav").string();
}

std::string TemporaeresZielFuer(const std::string& pfad) {
    const fs::path ordner = fs::path(pfad).parent_path();
    return UniqueNumberedFileName((ordner / "TMP").string(), ".mdb", true);
}

namespace {

// A compaction that fails half way takes its half-written target with it: it is the
// compaction's own file, and the file at the path and the safety copy are still whole.
void VerdichteOhneReste(const Verdichter& verdichter, const std::string& quelle,
                        const std::string& ziel) {
    try {
        verdichter(quelle, ziel);
    } catch (...) {
        std::error_code ec;
        fs::remove(fs::path(ziel), ec);
        throw;
    }
}

}  // namespace

KomprimierErgebnis KomprimiereDatenbank(const std::string& pfad, const Verdichter& verdichter) {
    try {
        const std::string sicherung = SicherungskopieVon(pfad);
        fs::remove(fs::path(sicherung));
        CopyFileEnsuringFolder(pfad, sicherung);
        if (!fs::exists(fs::path(sicherung))) return {};

        const std::string ziel = TemporaeresZielFuer(pfad);
        fs::remove(fs::path(ziel));
        VerdichteOhneReste(verdichter, pfad, ziel);

        if (FileSizeOf(ziel) <= 0) return {};
        fs::rename(fs::path(ziel), fs::path(pfad));
        if (fs::exists(fs::path(pfad))) fs::remove(fs::path(sicherung));
        return {true, {}};
    } catch (const sql::Error& e) {
        const bool voll = e.cause().find("disk is full") != std::string::npos;
        return {false,
                "Fehler beim Komprimieren: " + (voll ? std::string(DiskFullText) : e.cause())};
    } catch (const fs::filesystem_error& e) {
        return {false, "Fehler beim Komprimieren: " + FileSystemCause(e.code())};
    } catch (const std::exception& e) {
        return {false, std::string("Fehler beim Komprimieren: ") + e.what()};
    }
}

}  // namespace wevo
