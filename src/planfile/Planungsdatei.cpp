#include "planfile/Planungsdatei.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "database/Planungsdatenbank.h"
#include "jet/Reader.h"
#include "planfile/Arbeitsdatenbank.h"
#include "planfile/Dateiart.h"
#include "sql/Connection.h"
#include "util/FileRoutines.h"

namespace fs = std::filesystem;

namespace wevo {

namespace {

std::string TeilpfadNeben(const std::string& pfad) {
    return UniqueNumberedFileName(pfad + ".", ".teil", true);
}

std::string KennwortFehler() {
    return "Die Datenbank ist mit einem anderen als dem eingestellten Datenbank-Kennwort "
           "geschützt.";
}

bool DateiStammtAusJet(const std::string& arbeitsdatenbank) {
    sql::Connection db(arbeitsdatenbank, sql::OpenMode::ReadOnly);
    return StammtAusJet(db);
}

}  // namespace

jet::Database LiesJetDatei(const std::string& datei, const std::string& genannt) {
    try {
        return jet::readFile(datei);
    } catch (const jet::FormatError& e) {
        throw OeffnenFehler(genannt, e.what());
    }
}

void SchreibeArbeitsdatenbank(const jet::Database& db, const std::string& ziel,
                              const std::string& genannt, std::string_view datenbankKennwort) {
    if (!db.password.empty() && db.password != datenbankKennwort)
        throw OeffnenFehler(genannt, KennwortFehler());
    const std::string teil = TeilpfadNeben(ziel);
    try {
        {
            sql::Connection arbeit(teil, sql::OpenMode::Create);
            BaueArbeitsdatenbank(db, arbeit);
        }
        fs::rename(teil, ziel);
    } catch (const sql::Error& e) {
        EntferneDatenbankdatei(teil);
        throw OeffnenFehler(genannt, UrsacheAufDeutsch(e, teil));
    } catch (const fs::filesystem_error&) {
        EntferneDatenbankdatei(teil);
        throw OeffnenFehler(genannt, "Die Arbeitsdatenbank kann nicht angelegt werden.");
    }
}

bool BereiteArbeitsdatenbankVor(const std::string& datei, const std::string& ziel,
                                const std::string& genannt, std::string_view datenbankKennwort) {
    const auto art = DateiartDer(datei);
    if (const auto ablehnung = AblehnungDerArt(art); !ablehnung.empty())
        throw OeffnenFehler(genannt, ablehnung);
    if (art != Dateiart::Jet4) return false;
    SchreibeArbeitsdatenbank(LiesJetDatei(datei, genannt), ziel, genannt, datenbankKennwort);
    return true;
}

void SchreibePlanungsdatei(const std::string& arbeitsdatenbank, const std::string& ziel,
                           const std::string& genannt) {
    bool ausJet = false;
    try {
        ausJet = DateiStammtAusJet(arbeitsdatenbank);
    } catch (const sql::Error& e) {
        throw SchreibFehler("Die Datei \"" + genannt +
                            "\" kann nicht geschrieben werden: " + UrsacheAufDeutsch(e, ziel));
    }
    if (ausJet) {
        throw SchreibFehler("Die Datei \"" + genannt +
                            "\" ist eine Access-Datenbank (Jet 4); diese Version von WeVO kann "
                            "sie noch nicht zurückschreiben. Sie bleibt unverändert.");
    }
    // An SQLite planning file is its own working database.
    if (ziel != arbeitsdatenbank) throw std::logic_error("an SQLite working database is its file");
}

std::string NeuerArbeitspfad() {
    static std::atomic<int> laufend{0};
    return (fs::temp_directory_path() / ("wevo-arbeit-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(++laufend) + ".sqlite"))
        .string();
}

void EntferneDatenbankdatei(const std::string& pfad) {
    std::error_code ec;
    for (const char* endung : {"", "-journal", "-wal", "-shm"}) fs::remove(pfad + endung, ec);
}

}  // namespace wevo
