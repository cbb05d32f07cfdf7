/*
 * Finds for each entry of a student's language sequence the school subject it belongs to.
 * Languages are registered once and outlive StarteSchueler, which clears the entries and the
 * subject list derived from the languages. Entries then arrive through FolgeHinzufuegen or
 * LeseFolgen, and Pruefen matches them against the subjects with search modes of decreasing
 * strictness. Register the languages before a student's first Pruefen, because the subject list,
 * once filled, is reused until the next StarteSchueler.
 */
#include "supplementary/SprachenfolgenPruefer.h"

#include <algorithm>

#include "regulations/Vokabular.h"
#include "supplementary/Textfelder.h"

namespace wevo {

using ergaenzung::AnzahlZeichen;
using ergaenzung::ErstesZeichen;

namespace {

// Begin grade encoded in the second character of a two-character key: "5" … "9", "0" = 10,
// "1" = 11.
std::int32_t BeginnAusStatistikKrz(std::string_view statistikKrz) {
    // A result of 0 means that the key holds no grade; as a number it also lies below each real
    // grade in the later comparisons.
    if (AnzahlZeichen(statistikKrz) != 2) return 0;
    const char z = statistikKrz.back();
    if (z >= '5' && z <= '9') return z - '0';
    if (z == '0') return 10;
    if (z == '1') return 11;
    return 0;
}

// Folds only ASCII letters, so other characters such as umlauts keep their bytes and sort by them.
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
    // Without the check for an empty key, an entry and a subject that both lack one would match.
    return !e.StatistikKrz.empty() && f.StatistikKrz == e.StatistikKrz;
}
// The subject's key is the bare letter and the entry's key is that letter with its grade.
bool FachBuchstabePlusJahrgang(const Sprachfach& f, const SprachenfolgeEintrag& e) {
    // Subject key "F" matches an entry with key "F6" and grade 6, but not one with key "F6" and
    // grade 7.
    return AnzahlZeichen(f.StatistikKrz) == 1 &&
           f.StatistikKrz + std::to_string(e.JahrgangVon) == e.StatistikKrz;
}
// The entry's key is the bare letter and the subject's key is that letter with the grade.
bool FolgeBuchstabePlusJahrgang(const Sprachfach& f, const SprachenfolgeEintrag& e) {
    return AnzahlZeichen(e.StatistikKrz) == 1 &&
           e.StatistikKrz + std::to_string(e.JahrgangVon) == f.StatistikKrz;
}
bool GleicheSpracheSpaeterBegonnen(const Sprachfach& f, const SprachenfolgeEintrag& e) {
    // Equal grades fit neither this mode nor the next; they are left to the stricter modes before
    // them.
    return !f.Buchstabe.empty() && f.Buchstabe == e.Buchstabe && f.BeginnJahrgang > e.JahrgangVon;
}
bool GleicheSpracheFrueherBegonnen(const Sprachfach& f, const SprachenfolgeEintrag& e) {
    return !f.Buchstabe.empty() && f.Buchstabe == e.Buchstabe && f.BeginnJahrgang < e.JahrgangVon;
}

// The order is the priority: same subject, then same key, then a key completed by the grade, and
// last the same language begun at another grade.
constexpr Suchmodus Suchmodi[] = {GleichesFach,
                                  GleicherSchluessel,
                                  FachBuchstabePlusJahrgang,
                                  FolgeBuchstabePlusJahrgang,
                                  GleicheSpracheSpaeterBegonnen,
                                  GleicheSpracheFrueherBegonnen};

}  // namespace

void SprachenfolgenPruefer::SpracheHinzufuegen(std::string_view fachKrz,
                                               std::string_view statistikKrz) {
    // The key comes first and BaueFaecher splits at the first '|', so a key must not contain that
    // character. The joined text also serves to detect duplicates, which are dropped.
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

int SprachenfolgenPruefer::LeseFolgen(const std::vector<GelieferteFolge>& zeilen) {
    int anzahl = 0;
    for (const auto& zeile : zeilen) {
        std::string reihenfolge = zeile.Reihenfolge;
        // A blank order becomes "?" before the grade test, so a row lacking both is skipped.
        if (OhneRandzeichen(reihenfolge).empty()) reihenfolge = "?";
        const auto& jahrgang = zeile.JahrgangVon;
        // Only orders "N" and "P" may come without a grade, which is then stored as 0. The
        // returned count covers accepted rows only.
        if (!jahrgang && reihenfolge != "N" && reihenfolge != "P") continue;
        FolgeHinzufuegen(zeile.FachKrz, zeile.StatistikKrz,
                         static_cast<std::int32_t>(jahrgang.value_or(0)), reihenfolge);
        ++anzahl;
    }
    return anzahl;
}

std::vector<SprachenfolgeEintrag> SprachenfolgenPruefer::Pruefen(bool hatPlanzeilen) {
    if (!hatPlanzeilen || folgen_.empty()) return {};
    if (faecher_.empty()) BaueFaecher();
    std::vector<SprachenfolgeEintrag> uebertrag;
    for (auto& folge : folgen_) {
        // The target is stored in the member entry as well, and another run overwrites it. Entries
        // without a target stay in folgen_ but are left out of the result.
        folge.ZielFachKrz = SucheZielfach(folge);
        if (!folge.ZielFachKrz.empty()) uebertrag.push_back(folge);
    }
    return uebertrag;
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
    // The order matters because SucheZielfach takes the first fit: for an entry "F5" with grade 5,
    // "F6" wins over "F7". Being stable, the sort keeps subjects that differ only in case in the
    // order they were registered.
    std::stable_sort(faecher_.begin(), faecher_.end(),
                     [](const Sprachfach& a, const Sprachfach& b) {
                         const auto ka = Klein(a.StatistikKrz), kb = Klein(b.StatistikKrz);
                         return ka != kb ? ka < kb : Klein(a.FachKrz) < Klein(b.FachKrz);
                     });
}

std::string SprachenfolgenPruefer::SucheZielfach(const SprachenfolgeEintrag& folge) const {
    // The modes form the outer loop, so a strict match on the last subject beats a loose match on
    // the first. An empty result means that no mode fitted.
    for (const auto modus : Suchmodi)
        for (const auto& fach : faecher_)
            if (modus(fach, folge)) return fach.FachKrz;
    return {};
}

}  // namespace wevo
