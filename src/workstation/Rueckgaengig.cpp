#include "workstation/Rueckgaengig.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <stdexcept>

#include "database/Befehl.h"
#include "regulations/Vokabular.h"
#include "workstation/Arbeitsplatz.h"

namespace wevo {

namespace {

using S = SchuelerZeile;
// The student-row fields a plan change rewrites besides the time stamp and the dates: the
// admission, which every change makes void, and the counts and phase of the check run.
constexpr Text S::*SchuelerTextfelder[] = {&S::Zulassung, &S::PruefPhase, &S::AnzK_Summe,
                                           &S::AnzS_Summe};
constexpr Zahl S::*SchuelerZahlfelder[] = {&S::AnzK_E1, &S::AnzK_E2, &S::AnzK_Q1, &S::AnzK_Q2,
                                           &S::AnzK_Q3, &S::AnzK_Q4, &S::AnzS_E1, &S::AnzS_E2,
                                           &S::AnzS_Q1, &S::AnzS_Q2, &S::AnzS_Q3, &S::AnzS_Q4};

std::string jetztLokal() {
    const std::time_t jetzt =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm t{};
    localtime_r(&jetzt, &t);
    char text[20];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
    return text;
}

}  // namespace

std::string SchrittName(Halbjahr halbjahr, std::string_view fachBez) {
    return std::string(Anzeigename(halbjahr)) + " " + std::string(fachBez);
}

// The plan rows as the file holds them, by row ID, and the student row.
struct Aenderungsverlauf::Planstand {
    std::map<std::int64_t, SchuelerFachZeile> zeilen;
    SchuelerZeile schueler;

    std::optional<SchuelerFachZeile> zeile(std::int64_t id) const {
        const auto z = zeilen.find(id);
        if (z == zeilen.end()) return std::nullopt;
        return z->second;
    }
};

Aenderungsverlauf::Aenderungsverlauf(Arbeitsplatz& ap) : Jetzt(jetztLokal), ap_(ap) {}

Aenderungsverlauf::~Aenderungsverlauf() = default;

bool Aenderungsverlauf::gehoertZumGezeigten() const {
    return ap_.DateiGeoeffnet() && ap_.AktuelleSchuelerID() == schuelerId_ &&
           ap_.Dateiname() == datei_;
}

// The plan rows and the student row before and after an action come from memory: the rows the
// commands work on are those the file holds (every save writes what it changed in memory, a
// change of many rows reads them anew, the check run keeps its counts and phase in the student
// row too), so nothing is read back.
Aenderungsverlauf::Planstand Aenderungsverlauf::stand() const {
    Planstand stand;
    for (const auto& z : ap_.Modul().Planzeilen.Zeilen) stand.zeilen.emplace(z.Id(), z);
    stand.schueler = gezeigterSchueler();
    return stand;
}

const SchuelerZeile& Aenderungsverlauf::gezeigterSchueler() const {
    const auto id = ap_.AktuelleSchuelerID();
    const auto& schueler = ap_.Modul().Schuelerzeilen.Zeilen;
    const auto s = std::find_if(schueler.begin(), schueler.end(),
                                [&](const SchuelerZeile& z) { return z.ID == id; });
    if (s == schueler.end()) throw std::logic_error("no student with id " + std::to_string(id));
    return *s;
}

bool Aenderungsverlauf::Aufzeichnen(std::string name, const std::function<void()>& aktion) {
    Beginne(std::move(name));
    try {
        aktion();
    } catch (...) {
        try {
            Beende();
        } catch (...) {
            // the action's error is the one the caller hears of
        }
        throw;
    }
    return Beende();
}

void Aenderungsverlauf::Beginne(std::string name) {
    if (tiefe_++ > 0 || !ap_.DateiGeoeffnet() || ap_.AktuelleSchuelerID() == 0) return;
    if (!gehoertZumGezeigten()) {
        Leeren();
        datei_ = ap_.Dateiname();
        schuelerId_ = ap_.AktuelleSchuelerID();
    }
    try {
        vorher_ = std::make_unique<Planstand>(stand());
    } catch (...) {
        --tiefe_;
        throw;
    }
    laufenderName_ = std::move(name);
}

bool Aenderungsverlauf::Beende() {
    if (tiefe_ == 0) throw std::logic_error("no step is being recorded");
    if (--tiefe_ > 0 || !vorher_) return false;
    const auto vorher = std::move(vorher_);
    // The action may have shown another student; its changes are no step of this one.
    if (!gehoertZumGezeigten()) return false;
    // The rows after the action are compared where they are; only the changed ones are kept.
    std::map<std::int64_t, const SchuelerFachZeile*> nachher;
    for (const auto& z : ap_.Modul().Planzeilen.Zeilen) nachher.emplace(z.Id(), &z);

    Schritt schritt{std::move(laufenderName_), {}, vorher->schueler, gezeigterSchueler()};
    const auto merke = [&](std::int64_t id) {
        const auto n = nachher.find(id);
        schritt.zeilen.push_back(
            {id, vorher->zeile(id),
             n == nachher.end() ? std::nullopt : std::optional<SchuelerFachZeile>(*n->second)});
    };
    for (const auto& [id, zeile] : vorher->zeilen) {
        const auto n = nachher.find(id);
        if (n == nachher.end() || !GleicheGespeicherteSpalten(*n->second, zeile)) merke(id);
    }
    for (const auto& [id, zeile] : nachher) {
        if (!vorher->zeilen.contains(id)) merke(id);
    }
    if (schritt.zeilen.empty()) return false;

    wiederholen_.clear();
    rueckgaengig_.push_back(std::move(schritt));
    if (rueckgaengig_.size() > Grenze) rueckgaengig_.pop_front();
    return true;
}

// While a step is being recorded, neither undo nor redo may cut into it.
bool Aenderungsverlauf::KannRueckgaengig() const {
    return tiefe_ == 0 && !rueckgaengig_.empty() && gehoertZumGezeigten();
}

bool Aenderungsverlauf::KannWiederholen() const {
    return tiefe_ == 0 && !wiederholen_.empty() && gehoertZumGezeigten();
}

std::string Aenderungsverlauf::RueckgaengigText() const {
    return KannRueckgaengig() ? "Rückgängig: " + rueckgaengig_.back().name : "Rückgängig";
}

std::string Aenderungsverlauf::WiederholenText() const {
    return KannWiederholen() ? "Wiederholen: " + wiederholen_.back().name : "Wiederholen";
}

void Aenderungsverlauf::setzeStand(const Schritt& schritt, bool zurueck, AutomatischeDaten daten) {
    auto& modul = ap_.Modul();
    auto& db = modul.Verbindung;
    EinBefehl befehl(db);
    for (const auto& z : schritt.zeilen) {
        const auto& ziel = zurueck ? z.vorher : z.nachher;
        const auto& jetzt = zurueck ? z.nachher : z.vorher;
        if (!ziel)
            LoeschePlanZeile(db, z.id);
        else if (jetzt)
            SchreibePlanZeile(db, *ziel, z.id);
        else
            FuegePlanZeileEin(db, *ziel);
    }
    auto schueler = LiesVorhandeneSchuelerZeile(db, schuelerId_);
    const auto& stand = zurueck ? schritt.schuelerVorher : schritt.schuelerNachher;
    for (auto feld : SchuelerTextfelder) schueler.*feld = stand.*feld;
    for (auto feld : SchuelerZahlfelder) schueler.*feld = stand.*feld;
    schueler.Zeitstempel = Jetzt();
    modul.FolgeAutomatischenDaten(schueler, daten);
    SchreibeSchuelerZeile(db, schueler, schuelerId_);
    befehl.Abschliessen();
}

// The rows in memory and the cell states follow the file, as after opening the student.
void Aenderungsverlauf::ladeNeu() {
    auto& modul = ap_.Modul();
    const int position = modul.Planzeilen.Position;
    modul.OeffneSchueler();
    modul.Schuelerzeilen.GeheZuId(schuelerId_);
    modul.OeffnePlan(schuelerId_);
    if (position >= 0 && position < static_cast<int>(modul.Planzeilen.Zeilen.size()))
        modul.Planzeilen.Position = position;
    modul.OeffnePruefPlan(schuelerId_);
    modul.KombinationsregelnLaden();
}

void Aenderungsverlauf::Rueckgaengig(AutomatischeDaten daten) {
    if (!gehoertZumGezeigten()) Leeren();
    if (!KannRueckgaengig()) return;
    auto& modul = ap_.Modul();
    modul.PlanVerwerfen();
    modul.SchuelerVerwerfen();
    setzeStand(rueckgaengig_.back(), true, daten);
    wiederholen_.push_back(std::move(rueckgaengig_.back()));
    rueckgaengig_.pop_back();
    ladeNeu();
}

void Aenderungsverlauf::Wiederholen(AutomatischeDaten daten) {
    if (!gehoertZumGezeigten()) Leeren();
    if (!KannWiederholen()) return;
    auto& modul = ap_.Modul();
    modul.PlanVerwerfen();
    modul.SchuelerVerwerfen();
    setzeStand(wiederholen_.back(), false, daten);
    rueckgaengig_.push_back(std::move(wiederholen_.back()));
    wiederholen_.pop_back();
    ladeNeu();
}

void Aenderungsverlauf::Leeren() {
    rueckgaengig_.clear();
    wiederholen_.clear();
}

}  // namespace wevo
