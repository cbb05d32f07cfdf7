#include "workstation/Arbeitsplatz.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "database/Befehl.h"
#include "planfile/Archiv.h"
#include "planfile/Planungsdatei.h"
#include "regulations/Vokabular.h"
#include "util/FileRoutines.h"
#include "util/PrivateFiles.h"
#include "workstation/Arbeitskopie.h"
#include "workstation/Wiederherstellung.h"

namespace wevo {

namespace {

// Whether the current student has rows of the language sequence the school delivered.
bool hatSprachenfolge(PlanModul& modul) {
    if (modul.Schuelerzeilen.Leer()) return false;
    return HatSprachenfolge(modul.Verbindung, modul.Schueler().ID.value_or(0));
}

std::string KeineSchuelerdatei(const std::string& datei) {
    return "Die Datei \"" + datei + "\" ist keine Schülerdatei, sie kann nicht geöffnet werden.";
}

}  // namespace

Arbeitsplatz::Arbeitsplatz(std::string archivKennwort, std::string datenbankKennwort)
    : archivKennwort_(std::move(archivKennwort)), datenbank_(std::move(datenbankKennwort)) {}

Arbeitsplatz::~Arbeitsplatz() {
    // Changes that never reached the file stay in the journal, offered at the next opening.
    schliesse(journal_ && ungespeichert());
}

std::string MeldungFuer(const std::exception& e) {
    const auto* fehler = dynamic_cast<const Datenbankfehler*>(&e);
    if (!fehler) return e.what();
    const bool voll = fehler->cause().find("full") != std::string::npos;
    return std::string("Die Änderung konnte nicht gespeichert werden") +
           (voll ? ": Auf dem Datenträger ist kein Platz mehr frei." : ".");
}

Wahlbogen Arbeitsplatz::WahlbogenDesSchuelers(bool alleFaecher) {
    // The form shows what a check run finds now, whatever the file stored; what the run writes
    // is rolled back with the transaction, so printing leaves the database as it was.
    Versuch nurLesen(Modul().Verbindung);
    PruefeLaufbahn();
    return LiesWahlbogen(Modul().Verbindung, {aktuelleSchuelerId_}, alleFaecher);
}

PlanModul& Arbeitsplatz::Modul() {
    if (!modul_) throw std::logic_error("no planning file is open");
    return *modul_;
}

std::string Arbeitsplatz::Schulform() const {
    return modul_ ? Getrimmt(modul_->Schuldaten.SchulformKrz) : std::string();
}

std::string Arbeitsplatz::SchliesseDatenbank() {
    if (arbeitsdatenbank_.empty()) {
        schliesse();
        return {};
    }
    pruefung_.reset();
    modul_.reset();
    datenbank_.Trenne();
    auto ergebnis = Speichere();
    // A plan that could not be written stays in the journal.
    const bool behalten = journal_ && !ergebnis.gespeichert;
    if (behalten)
        ergebnis.meldung +=
            " Die Planung bleibt erhalten; sie wird beim nächsten Öffnen der Datei "
            "angeboten.";
    schliesse(behalten);
    return ergebnis.meldung;
}

void Arbeitsplatz::schliesse(bool journalBehalten) {
    pruefung_.reset();
    modul_.reset();
    datenbank_.Trenne();
    aktuelleSchuelerId_ = 0;
    if (!arbeitsdatenbank_.empty() && !journalBehalten) EntferneDatenbankdatei(arbeitsdatenbank_);
    arbeitsdatenbank_.clear();
    sperre_.reset();
}

bool Arbeitsplatz::ungespeichert() const {
    return !arbeitsdatenbank_.empty() && ArbeitsstandVon(arbeitsdatenbank_) != gespeichert_;
}

// The note beside the journal: which file it belongs to and what of it is in the file.
void Arbeitsplatz::notiere() {
    if (!journal_ || arbeitsdatenbank_.empty()) return;
    try {
        SchreibeJournalnotiz(arbeitsdatenbank_, {dateiname_, stand_, gespeichert_});
    } catch (const std::runtime_error&) {
        // Without its note the journal only cannot be offered after a crash.
    }
}

std::string Arbeitsplatz::neueArbeitsdatenbank(const std::string& kopieVon) {
    const auto bleibt = journal_ ? Leftover::KeepForRecovery : Leftover::Remove;
    const std::string art = journal_ ? "fenster" : "arbeit";
    return kopieVon.empty() ? NewPrivateFile(art, ".sqlite", bleibt)
                            : PrivateCopyOf(kopieVon, art, ".sqlite", bleibt);
}

void Arbeitsplatz::OeffneWiederhergestellt(const Wiederherstellung& w) {
    dateiname_ = w.notiz.planungsdatei;
    hinweise_.clear();
    schliesse();
    try {
        sperre_ = std::make_unique<WriterLock>(dateiname_);
        SchliesseAbgebrochenesAb(w.arbeitsdatenbank);
        arbeitsdatenbank_ = neueArbeitsdatenbank();
        if (std::rename(w.arbeitsdatenbank.c_str(), arbeitsdatenbank_.c_str()) != 0)
            throw DateiAbgelehnt("Der gesicherte Stand der Datei \"" + dateiname_ +
                                 "\" kann nicht übernommen werden.");
        VerwirfWiederherstellung(w);  // its note
        warGepackt_ = false;
        oeffneDatenbank(arbeitsdatenbank_, dateiname_, false);
    } catch (const FileLocked& e) {
        schliesse();
        throw DateiAbgelehnt(e.what());
    } catch (const Datenbankfehler&) {
        schliesse();
        throw DateiAbgelehnt("Der gesicherte Stand der Datei \"" + dateiname_ +
                             "\" ist nicht lesbar.");
    } catch (...) {
        schliesse();
        throw;
    }
    // The file as the killed session knew it: a file another program wrote since is not
    // written over.
    stand_ = w.notiz.dateistand;
    gespeichert_.clear();
    notiere();
}

Speicherergebnis Arbeitsplatz::Speichere() {
    if (arbeitsdatenbank_.empty()) throw std::logic_error("no planning file of the user is open");
    const std::string ursprung = dateiname_;
    const std::string jetzt = DateistandVon(ursprung);
    const bool geloescht = jetzt.empty();
    const bool ersetzt = !geloescht && jetzt != stand_;
    // Nothing changed since the file was opened or written: it stays as it is.
    if (!geloescht && !ersetzt && ArbeitsstandVon(arbeitsdatenbank_) == gespeichert_)
        return {true, {}};
    // Another program's file in the place of the plan is never written over: the plan goes to
    // a free name beside it, which this process then holds.
    const std::string ziel = ersetzt ? FreierNameDaneben(ursprung) : ursprung;
    try {
        if (ersetzt) sperre_ = std::make_unique<WriterLock>(ziel);
        SchreibePlanungsdatei(arbeitsdatenbank_, ziel, ziel, datenbank_.Kennwort());
    } catch (const std::runtime_error& e) {
        // A file or folder that refuses the writing is named as such, in German.
        const auto schutz = Schreibschutz(ziel);
        return {false, schutz.empty()
                           ? std::string(e.what())
                           : "Die Datei \"" + ziel + "\" kann nicht geschrieben werden: " + schutz};
    }
    dateiname_ = ziel;
    stand_ = DateistandVon(ziel);
    gespeichert_ = ArbeitsstandVon(arbeitsdatenbank_);
    notiere();
    if (geloescht) {
        return {true, "Die Datei \"" + ursprung +
                          "\" wurde während der Beratung gelöscht; die Planung wurde wieder unter "
                          "diesem Namen gespeichert."};
    }
    if (ersetzt) {
        return {true, "Die Datei \"" + ursprung +
                          "\" wurde während der Beratung durch eine andere Datei ersetzt. Diese "
                          "bleibt unverändert; die Planung wurde in \"" +
                          ziel + "\" gespeichert."};
    }
    return {true, {}};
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
    stand_ = DateistandVon(pfad);
    // The plan is worked on in a working database: the copy handed in becomes it, the user's own
    // file gets one in the private folder, which the file is written from.
    if (keineDatei || !eigeneDatei) {
        bool gebaut = false;
        try {
            gebaut = !keineDatei &&
                     BereiteArbeitsdatenbankVor(pfad, pfad, genannt, datenbank_.Kennwort());
        } catch (const OeffnenFehler& e) {
            throw DateiAbgelehnt(e.what());
        }
        return oeffneDatenbank(pfad, genannt, gebaut);
    }
    // The plan goes back into the file: a file that cannot be replaced is refused at once.
    if (const auto schutz = Schreibschutz(pfad); !schutz.empty())
        throw DateiAbgelehnt(OeffnenFehler(genannt, schutz).what());
    arbeitsdatenbank_ = neueArbeitsdatenbank();
    bool gebaut = false;
    try {
        // An SQLite planning file of an earlier version, or a file of no known kind, is copied
        // as it is; its opening names what is wrong with it.
        gebaut =
            BereiteArbeitsdatenbankVor(pfad, arbeitsdatenbank_, genannt, datenbank_.Kennwort());
        if (!gebaut) {
            EntferneDatenbankdatei(arbeitsdatenbank_);
            arbeitsdatenbank_.clear();
            arbeitsdatenbank_ = neueArbeitsdatenbank(pfad);
        }
    } catch (const OeffnenFehler& e) {
        throw DateiAbgelehnt(e.what());
    } catch (const std::runtime_error& e) {
        throw DateiAbgelehnt(OeffnenFehler(genannt, e.what()).what());
    }
    oeffneDatenbank(arbeitsdatenbank_, genannt, gebaut);
    legeArbeitsindizesAn(genannt);
    gespeichert_ = ArbeitsstandVon(arbeitsdatenbank_);
    notiere();
}

// The working database gets the indexes its clicks need; the file is written from its tables
// only.
void Arbeitsplatz::legeArbeitsindizesAn(const std::string& genannt) {
    try {
        LegeArbeitsindizesAn(Modul().Verbindung);
    } catch (const Datenbankfehler& e) {
        throw DateiAbgelehnt(
            OeffnenFehler(genannt, UrsacheAufDeutsch(e, arbeitsdatenbank_)).what());
    }
}

void Arbeitsplatz::oeffneDatenbank(const std::string& pfad, const std::string& genannt,
                                   bool gebaut) {
    // A teacher's file is refused before the opening's upgrade and clean-ups write into it, so
    // that the refused file stays as it was.
    if (OffenbarKeineSchuelerdatei(pfad)) throw DateiAbgelehnt(KeineSchuelerdatei(genannt));
    datenbank_.SetzeVerbindungsoption("QuickCheck", gebaut ? "off" : "on");
    try {
        const auto version = datenbank_.OeffneDatenbank(pfad);
        if (version.Meldung && version.Verwendbar) hinweise_.push_back(version.Meldung->Text);
        if (!version.Verwendbar) {
            datenbank_.Trenne();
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
        auto modul = std::make_unique<PlanModul>(
            *datenbank_.Verbindung, PlanPartner{sprachenfolge_, kombinationen_, profil_, zellen_});
        if (!modul->LiesDateiEinstellungen()) {
            datenbank_.Trenne();
            throw DateiAbgelehnt(KeineSchuelerdatei(genannt));
        }
        datenbank_.LeereBlankeKursarten();
        meldeSprachfaecher();
        modul->OeffneSchueler();
        if (modul->Sprachfolgemodus == 2)
            modul->Sprachfolgemodus = hatSprachenfolge(*modul) ? 1 : 0;
        modul_ = std::move(modul);
        SetzeSchulform();
        pruefung_ = std::make_unique<Laufbahnpruefung>(*modul_, katalog_);
    } catch (const Datenbankfehler& e) {
        schliesse();
        throw DateiAbgelehnt(OeffnenFehler(genannt, UrsacheAufDeutsch(e, pfad)).what());
    }
    aktuellePhase_ = modul_->AktuellePruefPhase.empty() ? "E1" : modul_->AktuellePruefPhase;
}

// The language-sequence checker learns the school's languages from the subject table.
void Arbeitsplatz::meldeSprachfaecher() {
    sprachenfolge_.LeereSprachen();
    MeldeSprachen(LiesFaecher(*datenbank_.Verbindung), sprachenfolge_);
}

void Arbeitsplatz::SetzeSchulform() {
    const auto schulform = Getrimmt(modul_->Schuldaten.SchulformKrz);
    katalog_.LadeKatalog(schulform);
    modul_->SchulformJahrgaengeSetzen(schulform);
    if (schulform == schulform::WB) {
        std::erase_if(modul_->BeginnJahrgangAuswahl,
                      [](const Auswahl& a) { return a.Krz == "11"; });
    }
}

bool Arbeitsplatz::LoeschenErlaubt() const {
    return modul_ && modul_->AenderungenErlaubt == "123456";
}

void Arbeitsplatz::WaehleSchueler(std::int64_t schuelerId) {
    auto& modul = Modul();
    if (!modul.Schuelerzeilen.GeheZuId(schuelerId)) {
        throw std::invalid_argument("no student with id " + std::to_string(schuelerId));
    }
    aktuelleSchuelerId_ = schuelerId;
    modul.SchuelerVorbereiten(schuelerId, false);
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
