#include "planfile/Ruecklauf.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "database/Planzeilen.h"
#include "planfile/Archiv.h"
#include "planfile/Dateiart.h"
#include "planfile/Planungsdatei.h"
#include "regulations/Halbjahr.h"
#include "regulations/Kursart.h"
#include "util/AnsiText.h"
#include "util/FileRoutines.h"
#include "util/PrivateFiles.h"

namespace fs = std::filesystem;

namespace wevo {

namespace {

// The part of a returned Jet file its working database holds, which is only read: the tables
// the opening checks (the planning file's tables and its version), and rows only of those that
// bring something to the collective file: the school row and the student to match it by, the
// plan rows with their subjects (and subject groups, which an upgrade of an older file
// completes), the version.
constexpr std::array<std::string_view, 6> kBeigetrageneTabellen = {
    "ABP_Schuldaten", "ABP_Schueler",    "ABP_SchuelerFaecher",
    "ABP_Faecher",    "ABP_Fachgruppen", "ABP_Version"};

const Auszug& RuecklaufAuszug() {
    static const std::vector<std::string_view> tabellen = [] {
        std::vector<std::string_view> t(Basistabellen().begin(), Basistabellen().end());
        t.push_back("ABP_Version");
        return t;
    }();
    static const Auszug auszug{tabellen, kBeigetrageneTabellen};
    return auszug;
}

// ------------------------------------------------------------------------ refusing a file

void PruefeSchule(const SchuldatenZeile& sammel, const SchuldatenZeile& ruecklauf) {
    if (!IstSchuelerdatei(ruecklauf)) {
        throw RuecklaufFehler("Die Datei ist keine Schülerdatei.");
    }
    const auto schule = [](const SchuldatenZeile& s) {
        return "\"" + EscapedForTerminal(Getrimmt(s.Bezeichnung1)) + "\" (" +
               EscapedForTerminal(Getrimmt(s.SchulformKrz)) + ")";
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
    return EscapedForTerminal(Getrimmt(s.Vorname) + " " + Getrimmt(s.Name) + ", Klasse " +
                              Getrimmt(s.Klasse));
}

// A date as a day: a file read from Jet keeps every date with its time, midnight for a bare day.
std::string Tag(const Text& datum) {
    std::string tag = Getrimmt(datum);
    if (tag.ends_with(" 00:00:00")) tag.resize(tag.size() - 9);
    return tag;
}

bool GleichePerson(const SchuelerZeile& a, const SchuelerZeile& b) {
    return Getrimmt(a.Name) == Getrimmt(b.Name) && Getrimmt(a.Vorname) == Getrimmt(b.Vorname) &&
           Tag(a.Geburtsdatum) == Tag(b.Geburtsdatum);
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
                              " (geboren " + EscapedForTerminal(Getrimmt(gesucht.Geburtsdatum)) +
                              ") nicht.");
    }
    if (treffer.size() > 1) {
        throw RuecklaufFehler("Die Sammeldatei enthält den Schüler " + Beschreibung(gesucht) +
                              " mehrmals; die Datei ist keinem zuzuordnen.");
    }
    return *treffer.front();
}

void PruefeFaecher(const std::vector<SchuelerFachZeile>& plan,
                   const std::map<std::string, std::int64_t>& faecher) {
    std::string unbekannt;
    for (const auto& zeile : plan) {
        const auto krz = Getrimmt(zeile.FachKrz);
        if (!faecher.count(krz))
            unbekannt += (unbekannt.empty() ? "" : ", ") + EscapedForTerminal(krz);
    }
    if (!unbekannt.empty()) {
        throw RuecklaufFehler("Die Sammeldatei kennt die Fächer der Datei nicht: " + unbekannt +
                              ".");
    }
}

std::string Zelle(const SchuelerFachZeile& zeile, Halbjahr h) {
    return EscapedForTerminal(Getrimmt(zeile.FachKrz)) + " " + std::string(Anzeigename(h));
}

// Only the course types the program knows may come back; anything else was written into the
// file by another program.
void PruefeKursarten(const std::vector<SchuelerFachZeile>& plan) {
    std::string fremd;
    for (const auto& zeile : plan) {
        for (const auto h : AlleHalbjahre) {
            const auto wert = Getrimmt(zeile.*KursartFelder[Position(h)]);
            if (wert.empty() || KursartAusSchluessel(wert) != Kursart::Andere) continue;
            fremd += (fremd.empty() ? "" : ", ") + Zelle(zeile, h) + " \"" +
                     EscapedForTerminal(wert) + "\"";
        }
    }
    if (!fremd.empty()) {
        throw RuecklaufFehler("Die Datei enthält Werte, die keine Kursart sind: " + fremd + ".");
    }
}

// ------------------------------------------------------------------------ taking a file over

// What the student's window changes in a plan row: everything but the keys, the copies of the
// subject's data and the points; of the half-years before the first one the student may change
// nothing at all.
void UebernimmPlanfelder(const SchuelerFachZeile& von, SchuelerFachZeile& nach,
                         int erstesHalbjahr) {
    for (auto feld : {&SchuelerFachZeile::FS_BeginnJg, &SchuelerFachZeile::Sprachenfolge,
                      &SchuelerFachZeile::Konflikt_AF, &SchuelerFachZeile::Bemerkungen,
                      &SchuelerFachZeile::MdlPflichtPruefung}) {
        nach.*feld = von.*feld;
    }
    for (const auto h : AlleHalbjahre) {
        if (Nummer(h) < erstesHalbjahr) continue;
        const auto i = Position(h);
        for (const auto& felder : {KursartFelder, KonfliktFelder, AendernFelder}) {
            nach.*felder[i] = von.*felder[i];
        }
        if (IstQPhase(h)) nach.*MarkiertFelder[i - 2] = von.*MarkiertFelder[i - 2];
    }
    for (auto feld : {&SchuelerFachZeile::AbiturFach, &SchuelerFachZeile::AbiPruefErgebnis,
                      &SchuelerFachZeile::MdlPruefErgebnis}) {
        nach.*feld = von.*feld;
    }
}

// The locked cells in which the returned row differs from the collective file's.
void NotiereBehaltene(const SchuelerFachZeile& zurueck, const SchuelerFachZeile& sammel,
                      int erstesHalbjahr, std::vector<std::string>& behalten) {
    for (const auto h : AlleHalbjahre) {
        if (Nummer(h) >= erstesHalbjahr) break;
        const auto feld = KursartFelder[Position(h)];
        if (Getrimmt(zurueck.*feld) != Getrimmt(sammel.*feld)) behalten.push_back(Zelle(sammel, h));
    }
}

// What the student's window writes into the student row; the counts and the phase are the
// check run's.
void UebernimmSchuelerfelder(const SchuelerZeile& von, SchuelerZeile& nach) {
    for (auto feld : {&SchuelerZeile::DatumBeratung, &SchuelerZeile::DatumRuecklauf,
                      &SchuelerZeile::Zeitstempel}) {
        nach.*feld = von.*feld;
    }
}

}  // namespace

Sammelbestand::Sammelbestand(Arbeitsdatenbank& sammel, int erstesHalbjahr)
    : sammel_(sammel),
      erstesHalbjahr_(erstesHalbjahr),
      schule_(LiesSchuldaten(sammel)),
      schueler_(LiesSchueler(sammel)),
      faecher_(FachIdsNachKuerzel(sammel)) {}

Ruecklaufplan Sammelbestand::Pruefe(Arbeitsdatenbank& ruecklauf) const {
    try {
        PruefeSchule(schule_, LiesSchuldaten(ruecklauf));
        const auto zurueckSchueler = LiesSchueler(ruecklauf);
        const auto& schueler = EinzigerSchueler(zurueckSchueler);
        const auto& ziel = FindeSchueler(schueler_, schueler);
        Ruecklaufplan plan{ziel.ID.value_or(0), Beschreibung(ziel), schueler,
                           LiesPlan(ruecklauf, schueler.ID.value_or(0))};
        PruefeFaecher(plan.Plan, faecher_);
        PruefeKursarten(plan.Plan);
        return plan;
    } catch (const Datenbankfehler& e) {
        throw RuecklaufFehler("Die Datei kann nicht gelesen werden: " + e.cause());
    }
}

Uebernahme Sammelbestand::Schreibe(const Ruecklaufplan& plan) {
    Uebernahme ergebnis{plan.ZielId, plan.Schueler, 0, {}};
    try {
        std::map<std::string, SchuelerFachZeile> vorhanden;
        for (auto& zeile : LiesPlan(sammel_, plan.ZielId)) {
            vorhanden.emplace(Getrimmt(zeile.FachKrz), std::move(zeile));
        }
        auto ziel = *std::find_if(schueler_.begin(), schueler_.end(),
                                  [&](const SchuelerZeile& s) { return s.ID == plan.ZielId; });
        std::vector<SchuelerFachZeile> geaendert;
        std::vector<SchuelerFachZeile> neu;
        for (const auto& zeile : plan.Plan) {
            const auto krz = Getrimmt(zeile.FachKrz);
            if (auto it = vorhanden.find(krz); it != vorhanden.end()) {
                NotiereBehaltene(zeile, it->second, erstesHalbjahr_, ergebnis.Behalten);
                const SchuelerFachZeile vorher = it->second;
                UebernimmPlanfelder(zeile, it->second, erstesHalbjahr_);
                // a row that comes back as the collective file holds it is not written again
                if (!GleicheGespeicherteSpalten(vorher, it->second))
                    geaendert.push_back(it->second);
            } else {
                auto& dazu = neu.emplace_back();
                dazu.FachKrz = zeile.FachKrz;
                dazu.Sortierung = zeile.Sortierung;
                dazu.Fachgruppe = zeile.Fachgruppe;
                dazu.Aufgabenfeld = zeile.Aufgabenfeld;
                NotiereBehaltene(zeile, dazu, erstesHalbjahr_, ergebnis.Behalten);
                UebernimmPlanfelder(zeile, dazu, erstesHalbjahr_);
                dazu.Schueler_ID = plan.ZielId;
                dazu.Fach_ID = faecher_.at(krz);
            }
            ++ergebnis.Planzeilen;
        }
        UebernimmSchuelerfelder(plan.Zeile, ziel);
        SpeichereUebernahme(sammel_, plan.ZielId, geaendert, neu, ziel);
    } catch (const Datenbankfehler& e) {
        throw RuecklaufFehler("Der Plan kann nicht übernommen werden: " + e.cause());
    }
    return ergebnis;
}

Ruecklaufdatei::Kopie::~Kopie() {
    if (!pfad.empty()) EntferneDatenbankdatei(pfad);
}

namespace {

// Opens the working database `kopie` of the planning file `original` for `zweck`: checks its
// version and upgrades an older one.
GeoeffneteKopie OeffneArbeitsdatenbank(Planungsdatenbank& datenbank, const std::string& kopie,
                                       const std::string& original,
                                       Planungsdatenbank::Zweck zweck) {
    GeoeffneteKopie ergebnis;
    try {
        const auto version = datenbank.OeffneDatenbank(kopie, zweck);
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

}  // namespace

GeoeffneteKopie OeffneKopie(Planungsdatenbank& datenbank, const std::string& kopie,
                            const std::string& original, std::string_view archivKennwort) {
    const auto entpackt = EntpackeFallsGepackt(kopie, archivKennwort);
    if (!entpackt.oeffenbar()) throw OeffnenFehler(original, entpackt.meldung);
    const bool gebaut = BereiteArbeitsdatenbankVor(kopie, kopie, original, datenbank.Kennwort());
    datenbank.SetzeVerbindungsoption("QuickCheck", gebaut ? "off" : "on");
    auto ergebnis =
        OeffneArbeitsdatenbank(datenbank, kopie, original, Planungsdatenbank::Zweck::Bearbeiten);
    ergebnis.WarGepackt = entpackt.status == EntpackStatus::Entpackt;
    return ergebnis;
}

Ruecklaufdatei::Ruecklaufdatei(const std::string& pfad, std::string_view archivKennwort,
                               std::string datenbankKennwort)
    : datenbank_(std::move(datenbankKennwort)) {
    std::error_code ec;
    if (!fs::is_regular_file(pfad, ec)) throw RuecklaufFehler("Die Datei gibt es nicht.");
    // A Jet file, as students return them, is only read: its working database is built
    // straight from it, without a copy of the file itself. A wrapped or SQLite file is copied
    // first, since unwrapping and upgrading work on the copy.
    const bool jet = DateiartDer(pfad) == Dateiart::Jet4;
    try {
        kopie_.pfad =
            jet ? NewPrivateFile("ruecklauf", ".wvo") : PrivateCopyOf(pfad, "ruecklauf", ".wvo");
    } catch (const UnreadableSource&) {
        throw RuecklaufFehler("Die Datei kann nicht gelesen werden.");
    } catch (const PrivateFolderError& e) {
        throw RuecklaufFehler(e.what());
    }
    datenbank_.SetzeVerbindungsoption("Synchronous", "off");
    try {
        if (jet) {
            BereiteArbeitsdatenbankVor(pfad, kopie_.pfad, pfad, datenbank_.Kennwort(),
                                       &RuecklaufAuszug());
            datenbank_.SetzeVerbindungsoption("QuickCheck", "off");  // built just now
            OeffneArbeitsdatenbank(datenbank_, kopie_.pfad, pfad, Planungsdatenbank::Zweck::Lesen);
        } else {
            OeffneKopie(datenbank_, kopie_.pfad, pfad, archivKennwort);
        }
    } catch (const OeffnenFehler& e) {
        throw RuecklaufFehler("Die Datei kann nicht geöffnet werden: " + e.Ursache());
    }
}

Uebernahme UebernimmRuecklauf(Arbeitsdatenbank& sammel, Arbeitsdatenbank& ruecklauf,
                              int erstesHalbjahr) {
    Sammelbestand bestand(sammel, erstesHalbjahr);
    return bestand.Schreibe(bestand.Pruefe(ruecklauf));
}

}  // namespace wevo
