/*
 * Turns a Jet 4 planning file into a working SQLite database and writes such a database back as
 * Jet. Both build routes go through BaueNeben, which fills a part file next to the target and
 * renames it only once it is complete, so a handled failure leaves the target as it was. Errors
 * from the Jet, database and file system layers are turned into OeffnenFehler on the way in and
 * SchreibFehler on the way out, each carrying the name the caller passed as `genannt`.
 */
#include "planfile/Planungsdatei.h"

#include <filesystem>
#include <functional>
#include <utility>

#include "database/Datenbankdatei.h"
#include "database/Planungsdatenbank.h"
#include "jet/Reader.h"
#include "jet/Writer.h"
#include "planfile/Arbeitsdatenbank.h"
#include "planfile/Dateiart.h"
#include "planfile/JetAbbild.h"
#include "util/FileRoutines.h"
#include "util/PrivateFiles.h"

namespace fs = std::filesystem;

namespace wevo {

namespace {

// The target's full path is the prefix, so the part file lands in the same folder and the later
// rename stays within one file system.
std::string TeilpfadNeben(const std::string& pfad) {
    return UniqueNumberedFileName(pfad + ".", ".teil", true);
}

std::string KennwortFehler() {
    return "Die Datenbank ist mit einem anderen als dem eingestellten Datenbank-Kennwort "
           "geschützt.";
}

}  // namespace

// Only a FormatError is translated; any other exception reaches the caller unchanged.
jet::Database LiesJetDatei(const std::string& datei, const std::string& genannt) {
    try {
        return jet::readFile(datei);
    } catch (const jet::FormatError& e) {
        throw OeffnenFehler(genannt, e.what());
    }
}

namespace {

// Builds the working database of a Jet file whose page 0 holds `kennwortDerDatei` by `baue`
// into a new file beside `ziel`, renamed over it when it is whole; see SchreibeArbeitsdatenbank.
void BaueNeben(const std::string& ziel, const std::string& genannt,
               std::string_view kennwortDerDatei, std::string_view datenbankKennwort,
               const std::function<void(Arbeitsdatenbank&)>& baue) {
    // An empty password in the file passes whatever is set; "a" against a set "b" is refused here,
    // before a part file exists that would need removing.
    if (!kennwortDerDatei.empty() && kennwortDerDatei != datenbankKennwort)
        throw OeffnenFehler(genannt, KennwortFehler());
    const std::string teil = TeilpfadNeben(ziel);
    try {
        {
            // The inner block ends the life of `arbeit` before the rename, and on an exception
            // before a handler removes the part file.
            auto arbeit = LegeDatenbankAn(teil);
            baue(arbeit);
        }
        fs::rename(teil, ziel);
    } catch (const Datenbankfehler& e) {
        EntferneDatenbankdatei(teil);
        throw OeffnenFehler(genannt, UrsacheAufDeutsch(e, teil));
    } catch (const jet::FormatError& e) {
        // Damage can surface this late, because a build from a DatabaseReader still reads rows out
        // of the file's pages while the part file fills.
        EntferneDatenbankdatei(teil);
        throw OeffnenFehler(genannt, e.what());
    } catch (const fs::filesystem_error&) {
        EntferneDatenbankdatei(teil);
        throw OeffnenFehler(genannt, "Die Arbeitsdatenbank kann nicht angelegt werden.");
    }
}

}  // namespace

void SchreibeArbeitsdatenbank(const jet::Database& db, const std::string& ziel,
                              const std::string& genannt, std::string_view datenbankKennwort) {
    BaueNeben(ziel, genannt, db.password, datenbankKennwort,
              [&](Arbeitsdatenbank& arbeit) { BaueArbeitsdatenbank(db, arbeit); });
}

bool BereiteArbeitsdatenbankVor(const std::string& datei, const std::string& ziel,
                                const std::string& genannt, std::string_view datenbankKennwort,
                                const Auszug* auszug) {
    const auto art = DateiartDer(datei);
    if (const auto ablehnung = AblehnungDerArt(art); !ablehnung.empty())
        throw OeffnenFehler(genannt, ablehnung);
    if (art != Dateiart::Jet4) return false;
    // The rows go from the file's pages straight into the working database.
    const auto bytesUndLeser = [&] {
        try {
            auto gelesen = jet::readFileBytes(datei);
            jet::DatabaseReader geoeffnet(gelesen);
            // The bytes are kept beside the reader made from them, so both last until the build
            // below has finished.
            return std::pair(std::move(gelesen), std::move(geoeffnet));
        } catch (const jet::FormatError& e) {
            throw OeffnenFehler(genannt, e.what());
        }
    }();
    // Not a structured binding: a lambda may not capture one (clang refuses it).
    const auto& leser = bytesUndLeser.second;
    // `ziel` may be `datei`: its content is already in memory when the rename replaces it.
    BaueNeben(ziel, genannt, leser.layout().password, datenbankKennwort,
              [&](Arbeitsdatenbank& arbeit) {
                  if (auszug) {
                      BaueAuszug(leser, arbeit, *auszug);
                  } else {
                      BaueArbeitsdatenbank(leser, arbeit);
                  }
              });
    return true;
}

void SchreibePlanungsdatei(const std::string& arbeitsdatenbank, const std::string& ziel,
                           const std::string& genannt, std::string_view datenbankKennwort,
                           jet::Durability dauer) {
    // Returns the exception instead of throwing it, so that each handler below shows its own
    // throw.
    const auto nichtGeschrieben = [&](const std::string& ursache) {
        return SchreibFehler("Die Datei \"" + genannt +
                             "\" kann nicht geschrieben werden: " + ursache);
    };
    try {
        // The whole plan is read into memory before the Jet file goes over the target, which
        // may be the working database itself.
        const auto abbild = [&] {
            // `db` is gone when this lambda returns, before writeDatabase replaces a target that
            // may be the same file.
            auto db = OeffneZumLesen(arbeitsdatenbank);
            return JetAusArbeitsdatenbank(db, datenbankKennwort);
        }();
        jet::writeDatabase(abbild, ziel, dauer);
    } catch (const Datenbankfehler& e) {
        throw nichtGeschrieben(UrsacheAufDeutsch(e, ziel));
    } catch (const jet::FormatError& e) {
        throw nichtGeschrieben(e.what());
    } catch (const SchreibFehler&) {
        // SchreibFehler is itself a std::runtime_error; without this handler the last one would
        // wrap its finished message a second time.
        throw;
    } catch (const fs::filesystem_error& e) {
        // Has to stand before the std::runtime_error handler, which is a base class and would
        // otherwise take it, losing the cause derived from the error code.
        throw nichtGeschrieben(FileSystemCause(e.code()));
    } catch (const std::runtime_error& e) {
        throw nichtGeschrieben(e.what());
    }
}

std::string NeuerArbeitspfad() {
    return NewPrivateFile("arbeit", ".sqlite");
}

void EntferneDatenbankdatei(const std::string& pfad) {
    RemoveDatabaseFile(pfad);
}

}  // namespace wevo
