#include "supplementary/SprachenfolgenPruefer.h"

#include <algorithm>
#include <stdexcept>

#include "regulations/Vocabulary.h"
#include "supplementary/Textfelder.h"

namespace wevo {

using ergaenzung::Abgeschnitten;
using ergaenzung::AnzahlZeichen;
using ergaenzung::ErstesZeichen;

namespace {

const std::string AnzahlPlanzeilen =
    "select count(ID) as Anzahl from ABP_SchuelerFaecher where Schueler_ID=:ID";
const std::string FolgenDesSchuelers =
    "select * from ABP_SchuelerSprachenfolge where Schueler_ID=:ID "
    "order by JahrgangVon, AbschnittVon";
const std::string UebertragInPlan =
    "update ABP_SchuelerFaecher set FS_BeginnJg=:Beginn, Sprachenfolge=:Folge "
    "where Schueler_ID=:ID and FachKrz=:Fach";
const std::string LoescheUebertrageneFolge =
    "delete from ABP_SchuelerSprachenfolge where Schueler_ID=:ID and FachKrz=:Fach";

// Begin grade encoded in the second character of a two-character key: "5" … "9", "0" = 10,
// "1" = 11.
std::int32_t BeginnAusStatistikKrz(std::string_view statistikKrz) {
    if (AnzahlZeichen(statistikKrz) != 2) return 0;
    const char z = statistikKrz.back();
    if (z >= '5' && z <= '9') return z - '0';
    if (z == '0') return 10;
    if (z == '1') return 11;
    return 0;
}

std::string Klein(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The search modes, tried one after the other; the first subject that fits wins.
using Suchmodus = bool (*)(const Sprachfach&, const SprachenfolgeEintrag&);

bool GleichesFach(const Sprachfach& f, const SprachenfolgeEintrag& e) {
    return f.FachKrz == e.FachKrz;
}
bool GleicherSchluessel(const Sprachfach& f, const SprachenfolgeEintrag& e) {
    return !e.StatistikKrz.empty() && f.StatistikKrz == e.StatistikKrz;
}
// The subject's key is the bare letter and the entry's key is that letter with its grade.
bool FachBuchstabePlusJahrgang(const Sprachfach& f, const SprachenfolgeEintrag& e) {
    return AnzahlZeichen(f.StatistikKrz) == 1 &&
           f.StatistikKrz + std::to_string(e.JahrgangVon) == e.StatistikKrz;
}
// The entry's key is the bare letter and the subject's key is that letter with the grade.
bool FolgeBuchstabePlusJahrgang(const Sprachfach& f, const SprachenfolgeEintrag& e) {
    return AnzahlZeichen(e.StatistikKrz) == 1 &&
           e.StatistikKrz + std::to_string(e.JahrgangVon) == f.StatistikKrz;
}
bool GleicheSpracheSpaeterBegonnen(const Sprachfach& f, const SprachenfolgeEintrag& e) {
    return !f.Buchstabe.empty() && f.Buchstabe == e.Buchstabe && f.BeginnJahrgang > e.JahrgangVon;
}
bool GleicheSpracheFrueherBegonnen(const Sprachfach& f, const SprachenfolgeEintrag& e) {
    return !f.Buchstabe.empty() && f.Buchstabe == e.Buchstabe && f.BeginnJahrgang < e.JahrgangVon;
}

constexpr Suchmodus Suchmodi[] = {GleichesFach,
                                  GleicherSchluessel,
                                  FachBuchstabePlusJahrgang,
                                  FolgeBuchstabePlusJahrgang,
                                  GleicheSpracheSpaeterBegonnen,
                                  GleicheSpracheFrueherBegonnen};

}  // namespace

void SprachenfolgenPruefer::SpracheHinzufuegen(std::string_view fachKrz,
                                               std::string_view statistikKrz) {
    std::string eintrag = std::string(statistikKrz) + "|" + std::string(fachKrz);
    if (std::find(sprachen_.begin(), sprachen_.end(), eintrag) == sprachen_.end())
        sprachen_.push_back(std::move(eintrag));
}

void SprachenfolgenPruefer::StarteSchueler(std::int64_t schuelerId) {
    schuelerId_ = schuelerId;
    folgen_.clear();
    faecher_.clear();
}

void SprachenfolgenPruefer::FolgeHinzufuegen(std::string_view fachKrz,
                                             std::string_view statistikKrz,
                                             std::int32_t jahrgangVon,
                                             std::string_view reihenfolge) {
    folgen_.push_back({std::string(fachKrz),
                       std::string(statistikKrz),
                       ErstesZeichen(statistikKrz),
                       jahrgangVon,
                       std::string(reihenfolge),
                       {}});
}

int SprachenfolgenPruefer::LeseFolgen() {
    auto q = Verbindung().query(FolgenDesSchuelers, {{"ID", schuelerId_}});
    const bool mitStatistikKrz = q.hasColumn("StatistikKrz");
    int anzahl = 0;
    while (q.next()) {
        const std::string fach = q.textOr("FachKrz");
        const std::string statistikKrz =
            mitStatistikKrz ? q.textOr("StatistikKrz") : Abgeschnitten(fach, 2);
        std::string reihenfolge = q.textOr("Reihenfolge");
        if (Trim(reihenfolge).empty()) reihenfolge = "?";
        const auto jahrgang = q.integer("JahrgangVon");
        if (!jahrgang && reihenfolge != "N" && reihenfolge != "P") continue;
        FolgeHinzufuegen(fach, statistikKrz, static_cast<std::int32_t>(jahrgang.value_or(0)),
                         reihenfolge);
        ++anzahl;
    }
    return anzahl;
}

int SprachenfolgenPruefer::Pruefen() {
    auto& db = Verbindung();
    std::int64_t planzeilen = 0;
    {
        auto q = db.query(AnzahlPlanzeilen, {{"ID", schuelerId_}});
        if (q.next()) planzeilen = q.integerOr("Anzahl", 0);
    }
    if (planzeilen == 0 || folgen_.empty()) return 0;
    if (faecher_.empty()) BaueFaecher();
    for (auto& folge : folgen_) folge.ZielFachKrz = SucheZielfach(folge);

    sql::Transaction tx(db);
    int uebertragen = 0;
    for (const auto& folge : folgen_) {
        if (folge.ZielFachKrz.empty()) continue;
        UebertrageFolge(folge);
        ++uebertragen;
    }
    tx.commit();
    return uebertragen;
}

sql::Connection& SprachenfolgenPruefer::Verbindung() const {
    if (!db_) throw std::logic_error("Sprachenfolge: keine Datenbankverbindung gesetzt");
    return *db_;
}

// The subjects in the order of the language list sorted case-insensitively, the separator
// before every letter and digit: by statistics key ("F" before "F6"), then by subject key.
void SprachenfolgenPruefer::BaueFaecher() {
    faecher_.clear();
    for (const auto& eintrag : sprachen_) {
        const auto trenner = eintrag.find('|');
        Sprachfach fach;
        fach.StatistikKrz = eintrag.substr(0, trenner);
        fach.FachKrz = eintrag.substr(trenner + 1);
        fach.Buchstabe = ErstesZeichen(fach.StatistikKrz);
        fach.BeginnJahrgang = BeginnAusStatistikKrz(fach.StatistikKrz);
        faecher_.push_back(std::move(fach));
    }
    std::stable_sort(faecher_.begin(), faecher_.end(),
                     [](const Sprachfach& a, const Sprachfach& b) {
                         const auto ka = Klein(a.StatistikKrz), kb = Klein(b.StatistikKrz);
                         return ka != kb ? ka < kb : Klein(a.FachKrz) < Klein(b.FachKrz);
                     });
}

std::string SprachenfolgenPruefer::SucheZielfach(const SprachenfolgeEintrag& folge) const {
    for (const auto modus : Suchmodi)
        for (const auto& fach : faecher_)
            if (modus(fach, folge)) return fach.FachKrz;
    return {};
}

void SprachenfolgenPruefer::UebertrageFolge(const SprachenfolgeEintrag& folge) {
    auto& db = Verbindung();
    const sql::Value beginn = folge.JahrgangVon == 0
                                  ? sql::Value(nullptr)
                                  : sql::Value(std::to_string(folge.JahrgangVon));
    db.execute(UebertragInPlan, {{"Beginn", beginn},
                                 {"Folge", folge.Reihenfolge},
                                 {"ID", schuelerId_},
                                 {"Fach", folge.ZielFachKrz}});
    db.execute(LoescheUebertrageneFolge, {{"ID", schuelerId_}, {"Fach", folge.FachKrz}});
}

}  // namespace wevo
