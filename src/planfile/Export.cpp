#include "planfile/Export.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "database/Datenbankdatei.h"
#include "database/Komprimierung.h"
#include "database/Planungsdatenbank.h"
#include "jet/Reader.h"
#include "jet/Writer.h"
#include "planfile/Arbeitsdatenbank.h"
#include "planfile/Archiv.h"
#include "planfile/Dateiart.h"
#include "planfile/JetAbbild.h"
#include "planfile/Planungsdatei.h"
#include "util/FileRoutines.h"
#include "util/PrivateFiles.h"

namespace fs = std::filesystem;

namespace wevo {

namespace {

// A private copy of the file that goes with the object, journal files included.
class Kopie {
  public:
    Kopie(const std::string& datei) {
        std::error_code ec;
        if (fs::is_directory(datei, ec))
            throw OeffnenFehler(datei, "Das ist ein Ordner, keine Datei.");
        if (!fs::is_regular_file(datei, ec))
            throw OeffnenFehler(datei, "Die Datei wurde nicht gefunden.");
        try {
            pfad_ = PrivateCopyOf(datei, "export", ".wvo");
        } catch (const UnreadableSource&) {
            throw OeffnenFehler(datei, "Die Datei kann nicht gelesen werden.");
        } catch (const PrivateFolderError& e) {
            throw OeffnenFehler(datei, e.what());
        }
    }
    Kopie(const Kopie&) = delete;
    Kopie& operator=(const Kopie&) = delete;
    ~Kopie() { EntferneDatenbankdatei(pfad_); }
    const std::string& pfad() const { return pfad_; }

  private:
    std::string pfad_;
};

bool IstPlanungsdatenbank(const jet::Database& db) {
    return std::any_of(db.tables.begin(), db.tables.end(), [](const jet::Table& t) {
        std::string name = t.name;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return name == "abp_schuldaten";
    });
}

// Opens the working database at `pfad` as every planning file is opened, then leaves it
// without what only writing back needs.
void OeffneAlsPlanungsdatei(const std::string& pfad, const std::string& datei,
                            std::string_view datenbankKennwort) {
    Planungsdatenbank datenbank{std::string(datenbankKennwort)};
    VersionsPruefung version;
    try {
        version = datenbank.OeffneDatenbank(pfad);
    } catch (const OeffnenFehler& e) {
        throw OeffnenFehler(datei, e.Ursache());
    }
    if (!version.Verwendbar) {
        throw OeffnenFehler(datei, version.Meldung ? version.Meldung->Text
                                                   : "Die Datei kann nicht verwendet werden.");
    }
    EntferneJetKatalog(*datenbank.Verbindung);
}

// Writes the SQLite file the export made at `teil` to its place.
void SetzeAnDieStelle(const std::string& teil, const std::string& ziel) {
    std::error_code ec;
    fs::rename(teil, ziel, ec);
    if (ec) {
        EntferneDatenbankdatei(teil);
        throw ExportFehler("Die Datei \"" + ziel + "\" kann nicht geschrieben werden.");
    }
}

}  // namespace

void ExportiereAlsSqlite(const std::string& datei, const std::string& ziel, bool ersetzen,
                         std::string_view archivKennwort, std::string_view datenbankKennwort) {
    std::error_code ec;
    if (!ersetzen && fs::exists(ziel, ec)) {
        throw ExportFehler("Die Datei \"" + ziel + "\" gibt es schon (--force ersetzt sie).");
    }
    Kopie kopie(datei);
    const auto entpackt = EntpackeFallsGepackt(kopie.pfad(), archivKennwort);
    if (!entpackt.oeffenbar()) throw OeffnenFehler(datei, entpackt.meldung);
    const auto art = DateiartDer(kopie.pfad());
    if (const auto ablehnung = AblehnungDerArt(art); !ablehnung.empty())
        throw OeffnenFehler(datei, ablehnung);

    const std::string teil = UniqueNumberedFileName(ziel + ".", ".teil", true);
    try {
        if (art == Dateiart::Jet4) {
            const auto db = LiesJetDatei(kopie.pfad(), datei);
            if (!IstPlanungsdatenbank(db)) {
                auto ausgabe = LegeDatenbankAn(teil);
                SchreibeTabellen(db, ausgabe);
                return SetzeAnDieStelle(teil, ziel);
            }
            SchreibeArbeitsdatenbank(db, kopie.pfad(), datei, datenbankKennwort);
        }
        // An SQLite file, or any other, is opened as a planning file, which names its faults.
        OeffneAlsPlanungsdatei(kopie.pfad(), datei, datenbankKennwort);
        VerdichteMitVacuum(kopie.pfad(), teil);
    } catch (const Datenbankfehler& e) {
        EntferneDatenbankdatei(teil);
        throw ExportFehler("Die Datei \"" + ziel +
                           "\" kann nicht geschrieben werden: " + UrsacheAufDeutsch(e, teil));
    }
    SetzeAnDieStelle(teil, ziel);
}

void ImportiereAlsJet(const std::string& datei, const std::string& ziel, bool ersetzen,
                      std::string_view datenbankKennwort) {
    std::error_code ec;
    if (!ersetzen && fs::exists(ziel, ec)) {
        throw ExportFehler("Die Datei \"" + ziel + "\" gibt es schon (--force ersetzt sie).");
    }
    Kopie kopie(datei);
    if (DateiartDer(kopie.pfad()) != Dateiart::Sqlite)
        throw OeffnenFehler(datei, "Die Datei ist keine SQLite-Datenbank.");
    OeffneAlsPlanungsdatei(kopie.pfad(), datei, datenbankKennwort);
    const auto nichtGeschrieben = [&](const std::string& ursache) {
        return ExportFehler("Die Datei \"" + ziel + "\" kann nicht geschrieben werden: " + ursache);
    };
    try {
        const auto abbild = [&] {
            auto db = OeffneZumLesen(kopie.pfad());
            return JetAusArbeitsdatenbank(db, datenbankKennwort);
        }();
        jet::writeDatabase(abbild, ziel);
    } catch (const Datenbankfehler& e) {
        throw nichtGeschrieben(UrsacheAufDeutsch(e, kopie.pfad()));
    } catch (const std::filesystem::filesystem_error& e) {
        throw nichtGeschrieben(FileSystemCause(e.code()));
    } catch (const std::runtime_error& e) {
        throw nichtGeschrieben(e.what());
    }
}

void VerdichteJetDatenbank(const std::string& datei) {
    const auto art = DateiartDer(datei);
    if (art != Dateiart::Jet4) {
        const auto ablehnung = AblehnungDerArt(art, "Die Datei \"" + datei + "\"");
        throw ExportFehler(ablehnung.empty()
                               ? "Die Datei \"" + datei + "\" ist keine Jet-4-Datenbank."
                               : ablehnung);
    }
    try {
        jet::writeDatabase(jet::readFile(datei), datei);
    } catch (const std::filesystem::filesystem_error& e) {
        throw ExportFehler("Die Datei \"" + datei + "\" kann nicht verdichtet werden: " +
                           FileSystemCause(e.code()) + " Sie bleibt, wie sie war.");
    } catch (const std::runtime_error& e) {
        throw ExportFehler("Die Datei \"" + datei + "\" kann nicht verdichtet werden: " + e.what() +
                           " Sie bleibt, wie sie war.");
    }
}

}  // namespace wevo
