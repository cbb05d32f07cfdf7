#include "workstation/Arbeitsplatz.h"

#include <filesystem>

#include "planfile/Archiv.h"
#include "planfile/Planungsdatei.h"
#include "regulations/Vocabulary.h"
#include "util/FileRoutines.h"
#include "workstation/Arbeitskopie.h"

namespace wevo {

namespace {

// Whether the current student has rows of the language sequence the school delivered.
bool hatSprachenfolge(PlanModul& dm) {
    if (dm.Schuelerzeilen.Leer()) return false;
    return HatSprachenfolge(dm.Verbindung, dm.Schueler().ID.value_or(0));
}

std::string KeineSchuelerdatei(const std::string& datei) {
    return "Die Datei \"" + datei + "\" ist keine Schülerdatei, sie kann nicht geöffnet werden.";
}

// A teacher's file is refused before the opening's upgrade and clean-ups write into it, so that
// the refused file stays as it was. A file whose school row cannot be read here goes on to the
// opening, which names what is wrong with it.
bool OffenbarKeineSchuelerdatei(const std::string& pfad) {
    try {
        sql::Connection db(pfad, sql::OpenMode::ReadOnly);
        return !IstSchuelerdatei(LiesSchuldaten(db));
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

Arbeitsplatz::Arbeitsplatz(std::string archivKennwort, std::string datenbankKennwort)
    : archivKennwort_(std::move(archivKennwort)), datenbank_(std::move(datenbankKennwort)) {}

Arbeitsplatz::~Arbeitsplatz() {
    schliesse();
}

Wahlbogen Arbeitsplatz::WahlbogenDesSchuelers(bool alleFaecher) {
    // The form shows what a check run finds now, whatever the file stored; what the run writes
    // is rolled back with the transaction, so printing leaves the database as it was.
    sql::Transaction nurLesen(Verbindung());
    PruefeLaufbahn();
    return LiesWahlbogen(Verbindung(), {aktuelleSchuelerId_}, alleFaecher);
}

PlanModul& Arbeitsplatz::DM() {
    if (!dm_) throw std::logic_error("no planning file is open");
    return *dm_;
}

sql::Connection& Arbeitsplatz::Verbindung() {
    return DM().Verbindung;
}

std::string Arbeitsplatz::Schulform() const {
    return dm_ ? Getrimmt(dm_->Schuldaten.SchulformKrz) : std::string();
}

std::string Arbeitsplatz::SchliesseDatenbank() {
    if (!arbeitsdatenbank_.empty()) return schreibeZurueck();
    const std::string hinweis = datenbank_.DateiVerschoben() ? rettePlan() : std::string();
    schliesse();
    return hinweis;
}

void Arbeitsplatz::schliesse() {
    pruefung_.reset();
    dm_.reset();
    datenbank_.Disconnect();
    aktuelleSchuelerId_ = 0;
    if (!arbeitsdatenbank_.empty()) EntferneDatenbankdatei(arbeitsdatenbank_);
    arbeitsdatenbank_.clear();
    sperre_.reset();
}

// Writes the working database of a file that is not its own working database into the file.
std::string Arbeitsplatz::schreibeZurueck() {
    pruefung_.reset();
    dm_.reset();
    datenbank_.Disconnect();
    std::string hinweis;
    try {
        SchreibePlanungsdatei(arbeitsdatenbank_, dateiname_, dateiname_, datenbank_.Kennwort());
    } catch (const SchreibFehler& e) {
        hinweis = e.what();
    }
    schliesse();
    return hinweis;
}

// Copies the open database, whose file no name leads to any more, into a new file: written
// beside its target and renamed onto it, so no other file is ever written over.
std::string Arbeitsplatz::rettePlan() {
    namespace fs = std::filesystem;
    const std::string ursprung = dateiname_;
    const bool ersetzt = fs::exists(fs::path(ursprung));
    const std::string ziel = ersetzt ? FreierNameDaneben(ursprung) : ursprung;
    const std::string teil = UniqueNumberedFileName(ziel + ".", ".part", true);
    try {
        {
            sql::Connection kopie(teil, sql::OpenMode::Create);
            datenbank_.Verbindung->copyTo(kopie);
        }
        fs::rename(teil, ziel);
    } catch (const std::exception&) {
        std::error_code ec;
        fs::remove(teil, ec);
        return "Die Datei \"" + ursprung +
               "\" wurde während der Beratung gelöscht oder ersetzt, und die Planung konnte nicht "
               "gespeichert werden.";
    }
    dateiname_ = ziel;
    if (!ersetzt) {
        return "Die Datei \"" + ursprung +
               "\" wurde während der Beratung gelöscht; die Planung wurde wieder unter diesem "
               "Namen gespeichert.";
    }
    return "Die Datei \"" + ursprung +
           "\" wurde während der Beratung durch eine andere Datei ersetzt. Diese bleibt "
           "unverändert; die Planung wurde in \"" +
           ziel + "\" gespeichert.";
}

void Arbeitsplatz::OeffneBeratungsdatei(const std::string& pfad, const std::string& name) {
    dateiname_ = pfad;
    hinweise_.clear();
    schliesse();
    try {
        oeffne(pfad, name.empty() ? pfad : name, name.empty());
    } catch (...) {
        schliesse();
        throw;
    }
}

void Arbeitsplatz::oeffne(const std::string& pfad, const std::string& genannt, bool eigeneDatei) {
    if (eigeneDatei && !std::filesystem::is_directory(pfad)) {
        try {
            sperre_ = std::make_unique<WriterLock>(pfad);
        } catch (const FileLocked& e) {
            throw DateiAbgelehnt(e.what());
        }
    }
    const auto entpackt = EntpackeFallsGepackt(pfad, archivKennwort_);
    // A missing file or a folder is named as such by the database's opening below.
    const bool keineDatei = !std::filesystem::is_regular_file(pfad);
    if (!entpackt.oeffenbar() && !keineDatei)
        throw DateiAbgelehnt(OeffnenFehler(genannt, entpackt.meldung).what());
    warGepackt_ = entpackt.status == EntpackStatus::Entpackt;
    // A Jet file is worked on in its working database: the copy handed in becomes it, the
    // user's own file gets one in the private folder.
    std::string datenbank = pfad;
    if (!keineDatei) {
        const std::string ziel = eigeneDatei ? NeuerArbeitspfad() : pfad;
        if (ziel != pfad) arbeitsdatenbank_ = ziel;
        try {
            if (BereiteArbeitsdatenbankVor(pfad, ziel, genannt, datenbank_.Kennwort()))
                datenbank = ziel;
        } catch (const OeffnenFehler& e) {
            throw DateiAbgelehnt(e.what());
        }
        if (datenbank == pfad && ziel != pfad) {
            EntferneDatenbankdatei(ziel);
            arbeitsdatenbank_.clear();
        }
    }
    oeffneDatenbank(datenbank, genannt);
}

void Arbeitsplatz::oeffneDatenbank(const std::string& pfad, const std::string& genannt) {
    if (OffenbarKeineSchuelerdatei(pfad)) throw DateiAbgelehnt(KeineSchuelerdatei(genannt));
    try {
        const auto version = datenbank_.OeffneDatenbank(pfad);
        if (version.Meldung && version.Verwendbar) hinweise_.push_back(version.Meldung->Text);
        if (!version.Verwendbar) {
            datenbank_.Disconnect();
            throw DateiAbgelehnt(version.Meldung
                                     ? version.Meldung->Text
                                     : OeffnenFehler(genannt, "unbekannte Version").what());
        }
    } catch (const OeffnenFehler& e) {
        throw DateiAbgelehnt(OeffnenFehler(genannt, e.Ursache()).what());
    }

    // A database that passed the version check can still be damaged where the opening reads
    // its rows; the file is refused like any other unusable one.
    try {
        auto dm = std::make_unique<PlanModul>(
            *datenbank_.Verbindung, PlanPartner{sprachenfolge_, kombinationen_, profil_, zellen_});
        if (!dm->LiesDateiEinstellungen()) {
            datenbank_.Disconnect();
            throw DateiAbgelehnt(KeineSchuelerdatei(genannt));
        }
        datenbank_.ClearBlankCourseTypes();
        meldeSprachfaecher();
        dm->OeffneSchueler();
        if (dm->Sprachfolgemodus == 2) dm->Sprachfolgemodus = hatSprachenfolge(*dm) ? 1 : 0;
        dm_ = std::move(dm);
        SetzeSchulform();
        pruefung_ = std::make_unique<Laufbahnpruefung>(*dm_, katalog_);
    } catch (const sql::Error& e) {
        schliesse();
        throw DateiAbgelehnt(OeffnenFehler(genannt, UrsacheAufDeutsch(e, pfad)).what());
    }
    aktuellePhase_ = dm_->AktuellePruefPhase.empty() ? "E1" : dm_->AktuellePruefPhase;
}

// The language-sequence checker learns the school's languages from the subject table.
void Arbeitsplatz::meldeSprachfaecher() {
    sprachenfolge_.LeereSprachen();
    MeldeSprachen(LiesFaecher(*datenbank_.Verbindung), sprachenfolge_);
}

void Arbeitsplatz::SetzeSchulform() {
    const auto schulform = Getrimmt(dm_->Schuldaten.SchulformKrz);
    katalog_.LadeKatalog(schulform);
    dm_->SetSchoolFormGrades(schulform);
    if (schulform == schulform::WB) {
        std::erase_if(dm_->BeginnJahrgangAuswahl, [](const Auswahl& a) { return a.Krz == "11"; });
    }
}

bool Arbeitsplatz::LoeschenErlaubt() const {
    return dm_ && dm_->AenderungenErlaubt == "123456";
}

void Arbeitsplatz::WaehleSchueler(std::int64_t schuelerId) {
    auto& dm = DM();
    if (!dm.Schuelerzeilen.GeheZuId(schuelerId)) {
        throw std::invalid_argument("no student with id " + std::to_string(schuelerId));
    }
    aktuelleSchuelerId_ = schuelerId;
    dm.PrepareStudent(schuelerId, false);
}

PruefErgebnis Arbeitsplatz::PruefeLaufbahn() {
    if (!pruefung_ || aktuelleSchuelerId_ == 0) throw std::logic_error("no student is shown");
    return pruefung_->FuehrePruefungAus(LetztesHalbjahr(Schulform(), aktuellePhase_));
}

Laufbahnpruefung& Arbeitsplatz::Pruefung() {
    if (!pruefung_) throw std::logic_error("no planning file is open");
    return *pruefung_;
}

const Belegpruefer& Arbeitsplatz::Pruefer() const {
    if (!pruefung_) throw std::logic_error("no planning file is open");
    return pruefung_->Pruefer();
}

}  // namespace wevo
