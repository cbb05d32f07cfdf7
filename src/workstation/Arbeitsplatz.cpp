#include "workstation/Arbeitsplatz.h"

#include "planfile/Archiv.h"
#include "regulations/Vocabulary.h"

namespace wevo {

namespace {

std::string oeffnenFehlerText(const std::string& pfad, const std::string& ursache) {
    return "Fehler beim Öffnen der Datei \"" + pfad + "\": " + ursache;
}

}  // namespace

Arbeitsplatz::Arbeitsplatz(std::string archivKennwort)
    : archivKennwort_(std::move(archivKennwort)) {}

Arbeitsplatz::~Arbeitsplatz() = default;

PlanModul& Arbeitsplatz::DM() {
    if (!dm_) throw std::logic_error("no planning file is open");
    return *dm_;
}

sql::Connection& Arbeitsplatz::Verbindung() {
    return DM().conABP;
}

std::string Arbeitsplatz::Schulform() const {
    return dm_ ? Getrimmt(dm_->qrySchuldaten.SchulformKrz) : std::string();
}

void Arbeitsplatz::SchliesseDatenbank() {
    pruefung_.reset();
    dm_.reset();
    conABP_.reset();
    aktuelleSchuelerId_ = 0;
}

void Arbeitsplatz::OeffneBeratungsdatei(const std::string& pfad) {
    dateiname_ = pfad;
    hinweise_.clear();
    SchliesseDatenbank();

    const auto entpackt = EntpackeFallsGepackt(pfad, archivKennwort_);
    if (!entpackt.oeffenbar()) throw OeffnenFehler(oeffnenFehlerText(pfad, entpackt.meldung));

    try {
        conABP_.emplace(pfad, sql::OpenMode::ReadWrite);
        conABP_->execute("update ABP_SchuelerFaecher set AbiturFach=Null where AbiturFach=0");
    } catch (const std::exception& e) {
        conABP_.reset();
        throw OeffnenFehler(oeffnenFehlerText(pfad, e.what()));
    }

    auto dm = std::make_unique<PlanModul>(
        *conABP_, PlanPartner{sprachenfolge_, kombinationen_, profil_, zellen_});
    if (!dm->LiesDateiEinstellungen()) {
        conABP_.reset();
        throw OeffnenFehler("Die Datei \"" + pfad +
                            "\" ist keine Schülerdatei, sie kann nicht geöffnet werden.");
    }
    dm->OeffneSchueler();
    dm_ = std::move(dm);
    SetzeSchulform();
    pruefung_ = std::make_unique<Laufbahnpruefung>(*dm_, katalog_);
    aktuellePhase_ = dm_->AktuellePruefPhase.empty() ? "E1" : dm_->AktuellePruefPhase;
}

void Arbeitsplatz::SetzeSchulform() {
    const auto schulform = Getrimmt(dm_->qrySchuldaten.SchulformKrz);
    katalog_.LadeKatalog(schulform);
    dm_->SetSchoolFormGrades(schulform);
}

void Arbeitsplatz::WaehleSchueler(std::int64_t schuelerId) {
    auto& dm = DM();
    if (!dm.qrySchueler.GeheZuId(schuelerId)) {
        throw std::invalid_argument("no student with id " + std::to_string(schuelerId));
    }
    aktuelleSchuelerId_ = schuelerId;
    dm.PrepareStudent(schuelerId, false);
}

PruefErgebnis Arbeitsplatz::PruefeLaufbahn() {
    if (!pruefung_ || aktuelleSchuelerId_ == 0) throw std::logic_error("no student is shown");
    return pruefung_->FuehrePruefungAus(LetztesHalbjahr(Schulform(), aktuellePhase_));
}

}  // namespace wevo
