#include "planfile/Ruecklauf.h"

#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "database/PlanRows.h"
#include "database/StoredMessages.h"
#include "planfile/Archiv.h"
#include "planfile/Planungsdatei.h"
#include "util/FileRoutines.h"

namespace fs = std::filesystem;

namespace wevo {

namespace {

// ------------------------------------------------------------------------ refusing a file

void PruefeSchule(const SchuldatenZeile& sammel, const SchuldatenZeile& ruecklauf) {
    if (!IstSchuelerdatei(ruecklauf)) {
        throw RuecklaufFehler("Die Datei ist keine Schülerdatei.");
    }
    const auto schule = [](const SchuldatenZeile& s) {
        return "\"" + Getrimmt(s.Bezeichnung1) + "\" (" + Getrimmt(s.SchulformKrz) + ")";
    };
    if (Getrimmt(sammel.Bezeichnung1) != Getrimmt(ruecklauf.Bezeichnung1) ||
        Getrimmt(sammel.SchulformKrz) != Getrimmt(ruecklauf.SchulformKrz)) {
        throw RuecklaufFehler("Die Datei gehört zur Schule " + schule(ruecklauf) +
                              ", die Sammeldatei zur Schule " + schule(sammel) + ".");
    }
}

const SchuelerZeile& EinzigerSchueler(const std::vector<SchuelerZeile>& schueler) {
    if (schueler.size() != 1) {
        throw RuecklaufFehler("Die Datei enthält " + std::to_string(schueler.size()) +
                              " Schüler; eine Schülerdatei enthält genau einen.");
    }
    return schueler.front();
}

std::string Beschreibung(const SchuelerZeile& s) {
    return Getrimmt(s.Vorname) + " " + Getrimmt(s.Name) + ", Klasse " + Getrimmt(s.Klasse);
}

bool GleichePerson(const SchuelerZeile& a, const SchuelerZeile& b) {
    return Getrimmt(a.Name) == Getrimmt(b.Name) && Getrimmt(a.Vorname) == Getrimmt(b.Vorname) &&
           Getrimmt(a.Geburtsdatum) == Getrimmt(b.Geburtsdatum);
}

// The collective file's row of the returned student: the one with his global identifier, else
// the one with his name, first name and date of birth that carries no other identifier.
const SchuelerZeile& FindeSchueler(const std::vector<SchuelerZeile>& sammel,
                                   const SchuelerZeile& gesucht) {
    const auto kennung = Getrimmt(gesucht.GU_ID);
    std::vector<const SchuelerZeile*> treffer;
    if (!kennung.empty()) {
        for (const auto& s : sammel) {
            if (Getrimmt(s.GU_ID) == kennung) treffer.push_back(&s);
        }
    }
    if (treffer.empty()) {
        for (const auto& s : sammel) {
            const auto andere = Getrimmt(s.GU_ID);
            if (GleichePerson(s, gesucht) && (andere.empty() || kennung.empty())) {
                treffer.push_back(&s);
            }
        }
    }
    if (treffer.empty()) {
        throw RuecklaufFehler("Die Sammeldatei enthält den Schüler " + Beschreibung(gesucht) +
                              " (geboren " + Getrimmt(gesucht.Geburtsdatum) + ") nicht.");
    }
    if (treffer.size() > 1) {
        throw RuecklaufFehler("Die Sammeldatei enthält den Schüler " + Beschreibung(gesucht) +
                              " mehrmals; die Datei ist keinem zuzuordnen.");
    }
    return *treffer.front();
}

// Subject key → subject ID of the collective file.
std::map<std::string, std::int64_t> FaecherDerSammeldatei(sql::Connection& sammel) {
    std::map<std::string, std::int64_t> faecher;
    auto q = sammel.query("select ID, FachKrz from ABP_Faecher");
    while (q.next()) faecher.emplace(Getrimmt(q.text("FachKrz")), q.integerOr("ID", 0));
    return faecher;
}

void PruefeFaecher(const std::vector<SchuelerFachZeile>& plan,
                   const std::map<std::string, std::int64_t>& faecher) {
    std::string unbekannt;
    for (const auto& zeile : plan) {
        const auto krz = Getrimmt(zeile.FachKrz);
        if (!faecher.count(krz)) unbekannt += (unbekannt.empty() ? "" : ", ") + krz;
    }
    if (!unbekannt.empty()) {
        throw RuecklaufFehler("Die Sammeldatei kennt die Fächer der Datei nicht: " + unbekannt +
                              ".");
    }
}

// ------------------------------------------------------------------------ taking a file over

// What the student's window changes in a plan row: everything but the keys, the copies of the
// subject's data and the points.
void UebernimmPlanfelder(const SchuelerFachZeile& von, SchuelerFachZeile& nach) {
    for (auto feld : {&SchuelerFachZeile::FS_BeginnJg, &SchuelerFachZeile::Sprachenfolge,
                      &SchuelerFachZeile::Konflikt_AF, &SchuelerFachZeile::Bemerkungen,
                      &SchuelerFachZeile::MdlPflichtPruefung}) {
        nach.*feld = von.*feld;
    }
    for (const auto& felder : {KursartFelder, KonfliktFelder, AendernFelder}) {
        for (auto feld : felder) nach.*feld = von.*feld;
    }
    for (auto feld : MarkiertFelder) nach.*feld = von.*feld;
    for (auto feld : {&SchuelerFachZeile::AbiturFach, &SchuelerFachZeile::AbiPruefErgebnis,
                      &SchuelerFachZeile::MdlPruefErgebnis}) {
        nach.*feld = von.*feld;
    }
}

// What the student's window writes into the student row.
void UebernimmSchuelerfelder(const SchuelerZeile& von, SchuelerZeile& nach) {
    using S = SchuelerZeile;
    for (auto feld : {&S::DatumBeratung, &S::DatumRuecklauf, &S::Zeitstempel, &S::PruefPhase,
                      &S::AnzK_Summe, &S::AnzS_Summe}) {
        nach.*feld = von.*feld;
    }
    for (auto feld :
         {&S::AnzK_E1, &S::AnzK_E2, &S::AnzK_Q1, &S::AnzK_Q2, &S::AnzK_Q3, &S::AnzK_Q4, &S::AnzS_E1,
          &S::AnzS_E2, &S::AnzS_Q1, &S::AnzS_Q2, &S::AnzS_Q3, &S::AnzS_Q4}) {
        nach.*feld = von.*feld;
    }
}

int SchreibePlan(sql::Connection& sammel, std::int64_t schuelerId,
                 const std::vector<SchuelerFachZeile>& zurueck,
                 const std::map<std::string, std::int64_t>& faecher) {
    std::map<std::string, SchuelerFachZeile> vorhanden;
    for (auto& zeile : LiesPlan(sammel, schuelerId)) {
        vorhanden.emplace(Getrimmt(zeile.FachKrz), std::move(zeile));
    }
    int geschrieben = 0;
    for (const auto& zeile : zurueck) {
        const auto krz = Getrimmt(zeile.FachKrz);
        if (auto it = vorhanden.find(krz); it != vorhanden.end()) {
            UebernimmPlanfelder(zeile, it->second);
            SchreibePlanZeile(sammel, it->second, it->second.Id());
        } else {
            auto neu = zeile;
            neu.ID = NaechsteId(sammel, "ABP_SchuelerFaecher");
            neu.Schueler_ID = schuelerId;
            neu.Fach_ID = faecher.at(krz);
            for (auto feld : PunkteFelder) neu.*feld = std::nullopt;
            FuegePlanZeileEin(sammel, neu);
        }
        ++geschrieben;
    }
    return geschrieben;
}

Uebernahme Uebernimm(sql::Connection& sammel, sql::Connection& ruecklauf) {
    PruefeSchule(LiesSchuldaten(sammel), LiesSchuldaten(ruecklauf));
    const auto zurueckSchueler = LiesSchueler(ruecklauf);
    const auto& schueler = EinzigerSchueler(zurueckSchueler);
    const auto alleSchueler = LiesSchueler(sammel);
    auto ziel = FindeSchueler(alleSchueler, schueler);
    const auto zielId = ziel.ID.value_or(0);
    const auto plan = LiesPlan(ruecklauf, schueler.ID.value_or(0));
    const auto faecher = FaecherDerSammeldatei(sammel);
    PruefeFaecher(plan, faecher);

    sql::Transaction tx(sammel);
    Uebernahme ergebnis{zielId, Beschreibung(ziel), SchreibePlan(sammel, zielId, plan, faecher)};
    UebernimmSchuelerfelder(schueler, ziel);
    SchreibeSchuelerZeile(sammel, ziel, zielId);
    LoescheMeldungen(sammel, zielId);
    for (const auto& meldung : LeseMeldungen(ruecklauf, schueler.ID.value_or(0))) {
        SpeichereMeldung(sammel, zielId, meldung);
    }
    tx.commit();
    return ergebnis;
}

}  // namespace

Ruecklaufdatei::Kopie::~Kopie() {
    if (!pfad.empty()) EntferneDatenbankdatei(pfad);
}

GeoeffneteKopie OeffneKopie(Planungsdatenbank& datenbank, const std::string& kopie,
                            const std::string& original, std::string_view archivKennwort) {
    const auto entpackt = EntpackeFallsGepackt(kopie, archivKennwort);
    if (!entpackt.oeffenbar()) throw OeffnenFehler(original, entpackt.meldung);
    BereiteArbeitsdatenbankVor(kopie, kopie, original, datenbank.Kennwort());
    GeoeffneteKopie ergebnis;
    ergebnis.WarGepackt = entpackt.status == EntpackStatus::Entpackt;
    try {
        const auto version = datenbank.OeffneDatenbank(kopie);
        if (!version.Verwendbar) {
            throw OeffnenFehler(original, version.Meldung
                                              ? version.Meldung->Text
                                              : "Die Datei kann nicht verwendet werden.");
        }
        if (version.Meldung) ergebnis.Hinweis = version.Meldung->Text;
    } catch (const OeffnenFehler& e) {
        throw OeffnenFehler(original, e.Ursache());
    }
    return ergebnis;
}

Ruecklaufdatei::Ruecklaufdatei(const std::string& pfad, std::string_view archivKennwort,
                               std::string datenbankKennwort)
    : datenbank_(std::move(datenbankKennwort)) {
    std::error_code ec;
    if (!fs::is_regular_file(pfad, ec)) throw RuecklaufFehler("Die Datei gibt es nicht.");
    kopie_.pfad = NeuerArbeitspfad();
    EntferneDatenbankdatei(kopie_.pfad);
    try {
        CopyAsOwnFile(pfad, kopie_.pfad);
    } catch (const fs::filesystem_error&) {
        throw RuecklaufFehler("Die Datei kann nicht gelesen werden.");
    }
    try {
        OeffneKopie(datenbank_, kopie_.pfad, pfad, archivKennwort);
    } catch (const OeffnenFehler& e) {
        throw RuecklaufFehler("Die Datei kann nicht geöffnet werden: " + e.Ursache());
    }
}

Uebernahme UebernimmRuecklauf(sql::Connection& sammel, sql::Connection& ruecklauf) {
    try {
        return Uebernimm(sammel, ruecklauf);
    } catch (const sql::Error& e) {
        throw RuecklaufFehler("Der Plan kann nicht übernommen werden: " + e.cause());
    }
}

}  // namespace wevo
