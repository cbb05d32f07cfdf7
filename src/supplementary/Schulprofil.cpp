/*
 * Answers for one subject which half-years break a coupling with a partner subject and which
 * course-type letters the couplings leave. Rows are stored as two mirrored pairs, so both
 * questions scan only the pairs with the subject on side 1. The occupation strings in paare_ are
 * the shared state: LadeProfil resets them, SetzeBelegung fills them on both sides, and the two
 * queries read them. Call them in that order, and set the current half-year before asking for
 * course types.
 */
#include "supplementary/Schulprofil.h"

#include <algorithm>
#include <stdexcept>

#include "regulations/Vocabulary.h"
#include "supplementary/Textfelder.h"

namespace wevo {

using ergaenzung::Abgeschnitten;
using ergaenzung::IstBelegtAb;

namespace {

constexpr std::size_t FachZeichen = 20;
constexpr std::size_t KursartZeichen = 3;

ProfilSeite SeiteAusZeile(std::string_view fach, std::string_view kursart, bool alleHalbjahre) {
    return {Abgeschnitten(fach, FachZeichen),
            alleHalbjahre ? std::string() : Abgeschnitten(kursart, KursartZeichen),
            alleHalbjahre ? "------" : "//----"};
}

void AktualisiereSeite(ProfilSeite& seite, std::string_view muster) {
    for (char& c : seite.Belegung)
        if (c != '/') c = '-';
    // The clearing above has to come before this return, so that a blank or empty pattern leaves
    // the subject untaken.
    if (std::all_of(muster.begin(), muster.end(), [](char c) { return c == ' '; })) return;
    for (int i = 0; i < AnzahlHalbjahre && i < static_cast<int>(muster.size()); ++i) {
        const char m = muster[i];
        if (m == ' ' || seite.Belegung[i] == '/') continue;
        // On "//----" the pattern "GGLZ" gives "//LZ--": '/' is kept, and half-years beyond the
        // end of the pattern stay '-'.
        seite.Belegung[i] = m == 'Z' ? 'Z' : m == 'L' ? 'L' : 'G';
    }
}

int ErstesHalbjahr(const ProfilPaar& paar) {
    return paar.Phasen.find("E1") != std::string::npos ? 1 : 3;
}

bool EinerIstBelegt(const ProfilPaar& paar, int s) {
    return IstBelegtAb(paar.Seite1.Belegung, s) || IstBelegtAb(paar.Seite2.Belegung, s);
}

// A coupling "this course type with the partner taken at all" (or the reverse): broken when
// exactly one side fits.
bool NurEineSeitePasst(bool seite1Passt, bool seite2Passt) {
    return seite1Passt != seite2Passt;
}

// Whether the coupling of the two course types is broken in one half-year.
bool GebrochenIn(std::string_view k1, std::string_view k2, char o1, char o2) {
    // Two '-' count as broken too, which is why callers first check with EinerIstBelegt that at
    // least one of the subjects is taken.
    if (k1.empty() && k2.empty()) return o1 == '-' || o2 == '-';
    if (k1 == "GK" && k2 == "GK") return NurEineSeitePasst(o1 == 'G', o2 == 'G');
    if (k1 == "LK" && k2 == "LK") return NurEineSeitePasst(o1 == 'L', o2 == 'L');
    if (k1 == "LK" && k2 == "GK") return o1 != 'L' && o2 == 'G';
    if (k1 == "GK" && k2 == "LK") return o1 != 'G' && o2 == 'L';
    if (k1 == "LK" && k2.empty()) return NurEineSeitePasst(o1 == 'L', o2 != '-');
    if (k1.empty() && k2 == "LK") return NurEineSeitePasst(o1 != '-', o2 == 'L');
    if (k1.empty() && k2 == "GK") return NurEineSeitePasst(o1 != '-', o2 == 'G');
    if (k1 == "GK" && k2.empty()) return NurEineSeitePasst(o1 == 'G', o2 != '-');
    return false;
}

bool IstGebrochen(const ProfilPaar& paar, int s) {
    const auto& o1 = paar.Seite1.Belegung;
    const auto& o2 = paar.Seite2.Belegung;
    // Starting at s skips the '/' of uncovered half-years, which the tests against '-' in
    // GebrochenIn would take for an occupation.
    for (int i = s; i <= AnzahlHalbjahre; ++i)
        if (GebrochenIn(paar.Seite1.Kursart, paar.Seite2.Kursart, o1[i - 1], o2[i - 1]))
            return true;
    return false;
}

// An additional course in Q2.1 and Q2.2 on either side excuses a broken coupling.
bool HatZusatzkursInQ2(const ProfilPaar& paar) {
    auto zz = [](const std::string& o) { return o[4] == 'Z' && o[5] == 'Z'; };
    return zz(paar.Seite1.Belegung) || zz(paar.Seite2.Belegung);
}

char Initiale(std::string_view kursart) {
    return kursart.empty() ? ' ' : kursart.front();
}

std::string Antwort(const ProfilPaar& paar, int halbjahr) {
    const char k1 = Initiale(paar.Seite1.Kursart);
    const char k2 = Initiale(paar.Seite2.Kursart);
    // The partner must hold the coupled type in some half-year. An untyped partner yields ' ',
    // which is no occupation letter, so it gives no letters.
    if (paar.Seite2.Belegung.find(k2) == std::string::npos) return {};
    const bool partnerLG = k2 == 'L' || k2 == 'G';
    // With LK on both sides and the partner at "//LL--", half-year 1 gives "MS" and half-year 3
    // gives "L". The initial half-year 0 also gives "L".
    if (k1 == 'L' && partnerLG) return halbjahr == 1 || halbjahr == 2 ? "MS" : "L";
    if (k1 == 'G' && partnerLG) return "MS";
    if (k1 == ' ') return "MSL";
    return {};
}

}  // namespace

void Schulprofil::LadeProfil(std::span<const KombiZeile> zeilen) {
    ProfilPaare paare;
    paare.reserve(zeilen.size() * 2);
    for (const auto& z : zeilen) {
        const bool alle = z.Phase == PhaseAlleHalbjahre;
        const auto s1 = SeiteAusZeile(z.Fach1_Krz, z.Kursart1, alle);
        const auto s2 = SeiteAusZeile(z.Fach2_Krz, z.Kursart2, alle);
        const std::string phasen = alle ? "E1E2Q1Q2Q3Q4" : "Q1Q2Q3Q4";
        paare.push_back({s1, s2, phasen});
        paare.push_back({s2, s1, phasen});
    }
    // The old records are replaced only once the new list is complete, so an exception while
    // building it leaves them unchanged.
    paare_ = std::move(paare);
}

// Takes the query's rows as couplings without testing their type here; the overload for a
// connection asks for the profile type itself.
void Schulprofil::LadeProfil(sql::Query& zeilen) {
    LadeProfil(LeseKombiZeilen(zeilen));
}

void Schulprofil::LadeProfil(sql::Connection& db) {
    LadeProfil(LeseKombiZeilen(db, KombiTypProfil));
}

void Schulprofil::SetzeBelegung(std::string_view fachKrz, std::string_view muster) {
    const std::string f = Trim(fachKrz);
    for (auto& paar : paare_) {
        if (paar.Seite1.Fach == f)
            AktualisiereSeite(paar.Seite1, muster);
        else if (paar.Seite2.Fach == f)
            AktualisiereSeite(paar.Seite2, muster);
    }
}

std::string Schulprofil::Sperrmaske(std::string_view fachKrz) const {
    const std::string f = Trim(fachKrz);
    for (const auto& paar : paare_) {
        if (paar.Seite1.Fach != f) continue;
        const int s = ErstesHalbjahr(paar);
        if (!EinerIstBelegt(paar, s)) continue;
        // The first broken coupling without an excuse decides the mask, and later pairs are not
        // looked at. A rule over all half-years has s == 1, a Q-phase rule 3.
        if (IstGebrochen(paar, s) && !HatZusatzkursInQ2(paar)) return s == 1 ? "++++++" : "--++++";
    }
    return "------";
}

std::string Schulprofil::ErlaubteKursarten(std::string_view fachKrz) const {
    const std::string f = Trim(fachKrz);
    std::string ergebnis;
    for (const auto& paar : paare_) {
        if (paar.Seite1.Fach != f) continue;
        if (!EinerIstBelegt(paar, ErstesHalbjahr(paar))) continue;
        // An untyped coupling ends the search, and letters from earlier pairs remain. With such a
        // pair first, the result is empty, which means no restriction.
        if (paar.Seite1.Kursart.empty() && paar.Seite2.Kursart.empty()) break;
        for (char c : Antwort(paar, halbjahr_))
            if (ergebnis.find(c) == std::string::npos) ergebnis += c;
    }
    return ergebnis;
}

void Schulprofil::SetzeAktuellesHalbjahr(int halbjahr) {
    // The check precedes the assignment, so a rejected value changes nothing and the initial 0
    // cannot be set again.
    if (halbjahr < 1 || halbjahr > AnzahlHalbjahre)
        throw std::out_of_range("Halbjahr außerhalb von 1 bis 6: " + std::to_string(halbjahr));
    halbjahr_ = halbjahr;
}

}  // namespace wevo
