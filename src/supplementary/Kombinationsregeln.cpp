/*
 * Turns rules about pairs of subjects into a mask of blocked half-years and a list of course-type
 * letters for one subject. Lade stores each rule row in both orders, so a query looks only at
 * pairs whose side 1 is the subject asked about. SetzeBelegung writes the student's choice into
 * the occupation strings of the pairs, and Sperren and ErlaubteKursarten read it there, taking the
 * forbidden or the profile path by art_. Loading discards earlier occupations, so SetzeBelegung
 * has to follow Lade. The course-type answer also depends on the half-year given to
 * SetzeAktuellesHalbjahr.
 */
#include "supplementary/Kombinationsregeln.h"

#include <algorithm>
#include <charconv>

#include "regulations/Vokabular.h"
#include "supplementary/Textfelder.h"

namespace wevo {

using ergaenzung::Abgeschnitten;
using ergaenzung::Belegungsfeld;
using ergaenzung::IstBelegtAb;

namespace {

constexpr std::size_t FachZeichen = 20;
constexpr std::size_t KursartZeichen = 3;
constexpr std::string_view PhasenAllerHalbjahre = "E1E2Q1Q2Q3Q4";
constexpr std::string_view PhasenDerQPhase = "Q1Q2Q3Q4";
constexpr std::string_view FreieMaske = "------";
constexpr std::string_view VolleSperre = "++++++";
constexpr std::string_view SperreDerQPhase = "--++++";

// A rule over all six half-years drops its course types and starts untaken throughout. A Q-phase
// rule keeps them and marks the first two half-years with '/', which later updates leave alone.
KombiSeite SeiteAusZeile(std::string_view fach, std::string_view kursart, bool istFS,
                         bool alleHalbjahre) {
    KombiSeite seite;
    seite.Fach = Abgeschnitten(fach, FachZeichen);
    seite.Kursart = alleHalbjahre ? std::string() : Abgeschnitten(kursart, KursartZeichen);
    seite.Belegung = alleHalbjahre ? "------" : "//----";
    seite.IstFS = istFS;
    return seite;
}

bool IstLeeresMuster(std::string_view muster) {
    return std::all_of(muster.begin(), muster.end(), [](char c) { return c == ' '; });
}

char MusterZeichen(std::string_view muster, int i) {
    return i < static_cast<int>(muster.size()) ? muster[i] : ' ';
}

// Accepts the text only if from_chars consumes all of it: "7" sets 7, while "" and "7a" leave the
// previous value in place.
void SetzeFSBeginn(KombiSeite& seite, std::string_view text) {
    const std::string t = OhneRandzeichen(text);
    std::int32_t zahl = 0;
    const auto [ende, fehler] = std::from_chars(t.data(), t.data() + t.size(), zahl);
    if (!t.empty() && fehler == std::errc() && ende == t.data() + t.size()) seite.FSBeginn = zahl;
}

// `zusatzkurs` is the occupation letter an additional course gets in this kind of rule.
void AktualisiereSeite(KombiSeite& seite, std::string_view muster, char zusatzkurs, bool af12Moegl,
                       std::string_view fsBeginnJg) {
    // Clearing first removes the previous occupation, so half-years blank in the new pattern end
    // as '-'. A '/' has to survive, because it marks what the rule does not cover.
    for (char& c : seite.Belegung)
        if (c != '/') c = '-';
    if (!IstLeeresMuster(muster)) {
        for (int i = 0; i < AnzahlHalbjahre; ++i) {
            const char m = MusterZeichen(muster, i);
            if (m == ' ' || seite.Belegung[i] == '/') continue;
            // On "//----" the pattern "GGLZM" gives "//LZG-" if zusatzkurs is 'Z' and "//L-G-" if
            // it is '-'.
            seite.Belegung[i] = m == 'Z' ? zusatzkurs : m == 'L' ? 'L' : 'G';
        }
    }
    seite.AF12Moegl = af12Moegl;
    SetzeFSBeginn(seite, fsBeginnJg);
}

// Gives the 1-based half-year a rule starts with; half-year i sits at string index i - 1. Starting
// at 3 keeps the '/' positions of a Q-phase rule out of the loops.
int ErstesHalbjahr(const KombiPaar& paar) {
    return paar.Phasen.find("E1") != std::string::npos ? 1 : 3;
}

// The number 1 … 6 of a half-year the occupation strings count in; 0 for none.
int NummerOderNull(std::optional<Halbjahr> h) {
    return h ? Nummer(*h) : 0;
}

char Initiale(std::string_view kursart) {
    return kursart.empty() ? ' ' : kursart.front();
}

char Belegt(std::string_view belegung, int halbjahr) {
    return halbjahr >= 1 && halbjahr <= AnzahlHalbjahre ? belegung[halbjahr - 1] : '\0';
}

// Keeps each letter once, in order of arrival: "L" followed by "MSL" becomes "LMS".
void FuegeBuchstabenHinzu(std::string& ergebnis, std::string_view buchstaben) {
    for (char c : buchstaben)
        if (ergebnis.find(c) == std::string::npos) ergebnis += c;
}

// --- Forbidden combinations ---

bool HatAb(std::string_view belegung, char zeichen, int von) {
    for (int i = von; i <= AnzahlHalbjahre; ++i)
        if (belegung[i - 1] == zeichen) return true;
    return false;
}

// Both languages, the subject never begun and its partner begun: the subject cannot be taken.
bool IstNieBegonneneSprache(const KombiPaar& paar) {
    return paar.Seite1.IstFS && paar.Seite2.IstFS && paar.Seite1.FSBeginn < 0 &&
           paar.Seite2.FSBeginn > 0;
}

// A GK/GK rule blocks the half-years in which the partner is a GK, but only when the subject
// cannot be an advanced Abitur subject. Such a rule always starts at Q1.1: a rule over all six
// half-years carries no course types.
bool GrundkursPaarTrifft(const KombiPaar& paar, std::string& maske) {
    if (paar.Seite1.AF12Moegl) return false;
    bool trifft = false;
    for (int i = 3; i <= AnzahlHalbjahre; ++i) {
        if (paar.Seite2.Belegung[i - 1] != 'G') continue;
        maske[i - 1] = '+';
        trifft = true;
    }
    return trifft;
}

// Decides by the two course types whether the rule applies to side 1. Only the GK/GK case writes
// to the mask itself; after any hit the caller runs Sperre. An LK on side 1 matches no case, so
// such a rule blocks no half-year and can show only in VerbotsKursarten.
bool VerbotTrifft(const KombiPaar& paar, int s, std::string& maske) {
    const auto& k1 = paar.Seite1.Kursart;
    const auto& k2 = paar.Seite2.Kursart;
    const auto& p = paar.Seite2.Belegung;
    if (k1.empty() && k2.empty()) return IstBelegtAb(p, s);
    if (k1 == "GK" && k2 == "GK") return GrundkursPaarTrifft(paar, maske);
    if (k1 == "GK" && k2 == "LK") return !paar.Seite1.AF12Moegl;
    if (k1.empty() && k2 == "GK") return HatAb(p, 'G', s);
    if (k1.empty() && k2 == "LK") return HatAb(p, 'L', s);
    return false;
}

// Religions, philosophy and deepening subjects are blocked only where the partner is taken.
bool SperrtNurBelegteHalbjahre(std::string_view statistikKrz) {
    static constexpr std::string_view schluessel[] = {"ER", "KR", "HR", "IR",
                                                      "AR", "YR", "PL", "VX"};
    return std::find(std::begin(schluessel), std::end(schluessel), statistikKrz) !=
           std::end(schluessel);
}

// Only adds '+', so the blocks of several pairs accumulate, and never blocks a half-year marked
// '/'. With the partner at "//G---" an empty mask becomes "--+---" if nurBelegte is set and
// "--++++" if not.
void Sperre(std::string& maske, std::string_view p, bool nurBelegte) {
    for (int i = 0; i < AnzahlHalbjahre; ++i) {
        const bool gesperrt = nurBelegte ? (p[i] != '-' && p[i] != '/') : p[i] != '/';
        if (gesperrt) maske[i] = '+';
    }
}

bool IstUnbelegt(std::string_view belegung) {
    return belegung == "------" || belegung == "//----";
}

// The course types one forbidden pair with course types leaves for side 1.
std::string VerbotsAntwort(const KombiPaar& paar, int r, int h) {
    const char k1 = Initiale(paar.Seite1.Kursart);
    const char k2 = Initiale(paar.Seite2.Kursart);
    const auto& p = paar.Seite2.Belegung;
    // The partner must hold the rule's course type in some half-year. An untyped partner also ends
    // here, because its ' ' is no occupation letter.
    if (p.find(k2) == std::string::npos) return {};
    if (k1 == ' ') return "MSL";
    const bool partnerLG = k2 == 'L' || k2 == 'G';
    if (!partnerLG || (k1 != 'L' && k1 != 'G')) return {};
    // With a religion half-year given, the partner must hold the type in exactly that half-year;
    // otherwise holding it in one of the six is enough. A rule against LK with LK then leaves "MS"
    // for side 1, and one against GK with LK leaves "L".
    if (r != 0) {
        if (Belegt(p, r) != k2) return {};
        return k1 == 'L' ? "MS" : "L";
    }
    if (k1 == 'L') return "MS";
    // For a GK on side 1 the coverage of the current half-year counts: with the partner at
    // "//L---", half-year 1 gives "MS" and half-year 3 gives "L".
    return Belegt(p, h) == '/' ? "MS" : "L";
}

// --- School profile ---

bool EinerIstBelegt(const KombiPaar& paar, int s) {
    return IstBelegtAb(paar.Seite1.Belegung, s) || IstBelegtAb(paar.Seite2.Belegung, s);
}

// A coupling "this course type with the partner taken at all" (or the reverse): broken when
// exactly one side fits.
bool NurEineSeitePasst(bool seite1Passt, bool seite2Passt) {
    return seite1Passt != seite2Passt;
}

// Whether the coupling of the two course types is broken in one half-year.
bool GebrochenIn(std::string_view k1, std::string_view k2, char o1, char o2) {
    // Without course types both subjects are needed, so one '-' is enough to break the coupling,
    // and so are two.
    if (k1.empty() && k2.empty()) return o1 == '-' || o2 == '-';
    if (k1 == "GK" && k2 == "GK") return NurEineSeitePasst(o1 == 'G', o2 == 'G');
    if (k1 == "LK" && k2 == "LK") return NurEineSeitePasst(o1 == 'L', o2 == 'L');
    // This case and the next are one-sided: a partner 'G' without an 'L' here is a break, but an
    // 'L' here without a partner 'G' is not. The mirrored pair reports that second break when the
    // partner is asked about.
    if (k1 == "LK" && k2 == "GK") return o1 != 'L' && o2 == 'G';
    if (k1 == "GK" && k2 == "LK") return o1 != 'G' && o2 == 'L';
    if (k1 == "LK" && k2.empty()) return NurEineSeitePasst(o1 == 'L', o2 != '-');
    if (k1.empty() && k2 == "LK") return NurEineSeitePasst(o1 != '-', o2 == 'L');
    if (k1.empty() && k2 == "GK") return NurEineSeitePasst(o1 != '-', o2 == 'G');
    if (k1 == "GK" && k2.empty()) return NurEineSeitePasst(o1 == 'G', o2 != '-');
    return false;
}

bool IstGebrochen(const KombiPaar& paar, int s) {
    const auto& o1 = paar.Seite1.Belegung;
    const auto& o2 = paar.Seite2.Belegung;
    for (int i = s; i <= AnzahlHalbjahre; ++i)
        if (GebrochenIn(paar.Seite1.Kursart, paar.Seite2.Kursart, o1[i - 1], o2[i - 1]))
            return true;
    return false;
}

// An additional course in Q2.1 and Q2.2 on either side excuses a broken coupling.
bool HatZusatzkursInQ2(const KombiPaar& paar) {
    auto zz = [](const std::string& o) { return o[4] == 'Z' && o[5] == 'Z'; };
    return zz(paar.Seite1.Belegung) || zz(paar.Seite2.Belegung);
}

// The course types one profile coupling with course types leaves for side 1.
std::string ProfilAntwort(const KombiPaar& paar, int halbjahr) {
    const char k1 = Initiale(paar.Seite1.Kursart);
    const char k2 = Initiale(paar.Seite2.Kursart);
    if (paar.Seite2.Belegung.find(k2) == std::string::npos) return {};
    const bool partnerLG = k2 == 'L' || k2 == 'G';
    // Half-years 1 and 2 leave "MS" even for an LK; from 3 on, and while no half-year is set (0),
    // the answer is "L".
    if (k1 == 'L' && partnerLG) return halbjahr == 1 || halbjahr == 2 ? "MS" : "L";
    if (k1 == 'G' && partnerLG) return "MS";
    if (k1 == ' ') return "MSL";
    return {};
}

}  // namespace

// Builds the new list aside before moving it in, so an exception while building leaves the old
// pairs intact. Pairs added by PaarHinzufuegen go with the old rows, while the current half-year
// stays.
void Kombinationsregeln::Lade(std::span<const KombiZeile> zeilen) {
    const bool sprachenZaehlen = art_ == Regelart::Verboten;
    std::vector<KombiPaar> paare;
    paare.reserve(zeilen.size() * 2);
    for (const auto& z : zeilen) {
        const bool alle = z.Phase == PhaseAlleHalbjahre;
        const auto s1 = SeiteAusZeile(z.Fach1_Krz, z.Kursart1, sprachenZaehlen && z.IstFS1, alle);
        const auto s2 = SeiteAusZeile(z.Fach2_Krz, z.Kursart2, sprachenZaehlen && z.IstFS2, alle);
        const std::string phasen(alle ? PhasenAllerHalbjahre : PhasenDerQPhase);
        paare.push_back({s1, s2, phasen});
        paare.push_back({s2, s1, phasen});
    }
    paare_ = std::move(paare);
}

void Kombinationsregeln::PaarHinzufuegen(std::string_view fach1, std::string_view belegung1,
                                         std::string_view belegung2, std::string_view fach2) {
    const std::string f1 = Abgeschnitten(OhneRandzeichen(fach1), FachZeichen);
    const std::string f2 = Abgeschnitten(OhneRandzeichen(fach2), FachZeichen);
    // Testing one order is enough for pairs added here, since both orders are stored together. If
    // the pair exists, the new occupations are ignored.
    const bool vorhanden = std::any_of(paare_.begin(), paare_.end(), [&](const KombiPaar& p) {
        return p.Seite1.Fach == f1 && p.Seite2.Fach == f2 && p.Seite1.Kursart.empty() &&
               p.Seite2.Kursart.empty();
    });
    if (vorhanden) return;
    auto paar = [](const std::string& a, std::string_view ba, const std::string& b,
                   std::string_view bb) {
        KombiPaar p;
        // Side 1 has IstFS false in both orders, so IstNieBegonneneSprache cannot match a run-time
        // pair. AF12Moegl has no effect on its mask either, as only rules with course types test
        // it.
        p.Seite1 = {a, "", Belegungsfeld(ba), 0, false, false};
        p.Seite2 = {b, "", Belegungsfeld(bb), -1, true, true};
        p.Phasen = std::string(PhasenAllerHalbjahre);
        return p;
    };
    paare_.push_back(paar(f1, belegung1, f2, belegung2));
    paare_.push_back(paar(f2, belegung2, f1, belegung1));
}

void Kombinationsregeln::SetzeBelegung(std::string_view fachKrz, std::string_view muster,
                                       bool af12Moegl, std::string_view fsBeginnJg) {
    // A forbidden combination does not count an additional course as taken; the profile
    // keeps it, since one in Q2.1 and Q2.2 excuses a broken coupling.
    const char zusatzkurs = art_ == Regelart::Verboten ? '-' : 'Z';
    const std::string f = OhneRandzeichen(fachKrz);
    for (auto& paar : paare_) {
        if (paar.Seite1.Fach == f)
            AktualisiereSeite(paar.Seite1, muster, zusatzkurs, af12Moegl, fsBeginnJg);
        else if (paar.Seite2.Fach == f)
            AktualisiereSeite(paar.Seite2, muster, zusatzkurs, af12Moegl, fsBeginnJg);
    }
}

ProHalbjahr<bool> Kombinationsregeln::Sperren(std::string_view fachKrz,
                                              std::string_view statistikKrz) const {
    const std::string f = OhneRandzeichen(fachKrz);
    const auto maske =
        art_ == Regelart::Verboten ? VerbotsSperrmaske(f, statistikKrz) : ProfilSperrmaske(f);
    ProHalbjahr<bool> sperren;
    for (auto h : AlleHalbjahre) sperren[h] = maske[Position(h)] == '+';
    return sperren;
}

// Collects the blocks of all pairs of the subject, except that a language never begun blocks all
// six half-years at once and ends the search. The statistics key only chooses how Sperre treats
// half-years without the partner.
std::string Kombinationsregeln::VerbotsSperrmaske(const std::string& fach,
                                                  std::string_view statistikKrz) const {
    const bool nurBelegte = SperrtNurBelegteHalbjahre(OhneRandzeichen(statistikKrz));
    std::string maske(FreieMaske);
    for (const auto& paar : paare_) {
        if (paar.Seite1.Fach != fach) continue;
        if (IstNieBegonneneSprache(paar)) return std::string(VolleSperre);
        if (VerbotTrifft(paar, ErstesHalbjahr(paar), maske))
            Sperre(maske, paar.Seite2.Belegung, nurBelegte);
    }
    return maske;
}

// Stops at the first broken coupling, so the pair order decides the mask when both a coupling over
// all half-years and a Q-phase coupling are broken.
std::string Kombinationsregeln::ProfilSperrmaske(const std::string& fach) const {
    for (const auto& paar : paare_) {
        if (paar.Seite1.Fach != fach) continue;
        const int s = ErstesHalbjahr(paar);
        // A coupling with neither subject taken does not bind. Without this check an untyped one
        // would read as broken, since '-' on both sides counts as a break.
        if (!EinerIstBelegt(paar, s)) continue;
        if (IstGebrochen(paar, s) && !HatZusatzkursInQ2(paar))
            return std::string(s == 1 ? VolleSperre : SperreDerQPhase);
    }
    return std::string(FreieMaske);
}

std::string Kombinationsregeln::ErlaubteKursarten(std::string_view fachKrz,
                                                  std::string_view statistikKrz,
                                                  std::optional<Halbjahr> religionsHalbjahr) const {
    const std::string f = OhneRandzeichen(fachKrz);
    return art_ == Regelart::Verboten ? VerbotsKursarten(f, statistikKrz, religionsHalbjahr)
                                      : ProfilKursarten(f);
}

std::string Kombinationsregeln::VerbotsKursarten(const std::string& fach,
                                                 std::string_view statistikKrz,
                                                 std::optional<Halbjahr> religionsHalbjahr) const {
    const std::string sk = OhneRandzeichen(statistikKrz);
    const int r = NummerOderNull(religionsHalbjahr);
    const int h = NummerOderNull(halbjahr_);
    std::string ergebnis;
    for (const auto& paar : paare_) {
        if (paar.Seite1.Fach != fach) continue;
        if (IstUnbelegt(paar.Seite1.Belegung) && IstUnbelegt(paar.Seite2.Belegung)) continue;
        // An untyped pair ends the search, so pair order matters: the letters found so far are the
        // answer. The exception is GE or SW in Q21 or Q22 with '-' in the first half-year, which
        // gives "Z " instead; a Q-phase pair has '/' there and does not qualify.
        if (paar.Seite1.Kursart.empty() && paar.Seite2.Kursart.empty()) {
            const bool zusatzkurs = (sk == "GE" || sk == "SW") &&
                                    (halbjahr_ == Halbjahr::Q21 || halbjahr_ == Halbjahr::Q22) &&
                                    paar.Seite1.Belegung[0] == '-';
            return zusatzkurs ? "Z " : ergebnis;
        }
        FuegeBuchstabenHinzu(ergebnis, VerbotsAntwort(paar, r, h));
    }
    return ergebnis;
}

std::string Kombinationsregeln::ProfilKursarten(const std::string& fach) const {
    std::string ergebnis;
    for (const auto& paar : paare_) {
        if (paar.Seite1.Fach != fach) continue;
        if (!EinerIstBelegt(paar, ErstesHalbjahr(paar))) continue;
        // An untyped coupling ends the search too, but keeps the letters that earlier pairs
        // contributed.
        if (paar.Seite1.Kursart.empty() && paar.Seite2.Kursart.empty()) break;
        FuegeBuchstabenHinzu(ergebnis, ProfilAntwort(paar, NummerOderNull(halbjahr_)));
    }
    return ergebnis;
}

}  // namespace wevo
