/*
 * Decides which course types a cell of the planning grid offers and what a click or a choice
 * stores. A sequence is a string with one character per entry, where a blank clears the cell;
 * WaehleKursartFolge builds it from subject, half-year and school form, passing most sequences
 * through the caller's filter. NaechsteKursart steps through a sequence, while AngeboteneEintraege
 * and GewaehlterEintrag serve a direct choice; all of them skip a barred advanced course. The
 * remaining functions derive Abitur subject numbers, clear rows, test which half-years may be
 * changed and size the footer.
 */
#include "workstation/Kursartwahl.h"

#include <algorithm>
#include <cctype>

#include "regulations/Halbjahr.h"

namespace wevo {

namespace {

// Ignores case. The casts to unsigned char are needed because tolower is undefined for negative
// char values.
bool enthaelt(std::string_view s, char c) {
    const auto lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::any_of(s.begin(), s.end(), [lc](char x) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(x))) == lc;
    });
}

bool istEinerVon(std::string_view s, std::initializer_list<std::string_view> werte) {
    return std::find(werte.begin(), werte.end(), s) != werte.end();
}

std::string ohneZeichen(std::string s, char c) {
    s.erase(std::remove_if(s.begin(), s.end(),
                           [c](char x) {
                               return std::tolower(static_cast<unsigned char>(x)) ==
                                      std::tolower(static_cast<unsigned char>(c));
                           }),
            s.end());
    return s;
}

// Searches again from the start after each replacement, so "ZZZ" also shrinks to "Z".
std::string ersetzeZZ(std::string s) {
    for (auto p = s.find("ZZ"); p != std::string::npos; p = s.find("ZZ")) s.replace(p, 2, "Z");
    return s;
}

bool istJa(const Text& t) {
    return Getrimmt(t) == "J";
}

using Filter = std::function<std::string(std::string_view)>;

// The first matching rule wins, so the order of the tests counts: the S_M mark is tested before
// German and mathematics, which otherwise get "S" without a blank and cannot be cleared. A foreign
// language without a known beginning gets an empty sequence, so nothing can be chosen.
KursartFolge folgeEPhase(const SchuelerFachZeile& z, const KursartZelle& c, const Filter& f) {
    const auto sk = Getrimmt(z.StatistikKrz);
    const auto& sm = c.halbjahr == Halbjahr::EF1 ? z.E1_S_M : z.E2_S_M;
    if (c.schulform == "WB" && z.NurMuendlich.IstJa()) return {f("M ")};
    if (sm.IstJa()) return {f("S ")};
    if (istEinerVon(sk, {"D", "M"})) return {f("S")};
    if (c.sportattest && istEinerVon(sk, {"SP", "S3", "S4"})) return {f("SMA ")};
    if (sk == "VX") return {"M "};
    if (sk == "PX") return {};
    if (!istJa(z.IstFS)) return {f("SM ")};
    if (c.bekannterBeginn) return {f("S ")};
    return {};
}

std::string gesellschaftFolge(const SchuelerFachZeile& z, const KursartZelle& c, const Filter& f) {
    const auto zk = ZusatzkursZeichen(c.halbjahr, c.zkBeginn, Getrimmt(z.USprache),
                                      Getrimmt(KursartIm(z, Halbjahr::Q12)));
    // Blanks are removed from the filtered part and one is put back at the end, so the additional
    // course stands before it: "MS " in Q21 with "Z" becomes "MSZ ".
    const auto folge = ohneZeichen(f(c.halbjahr == Halbjahr::Q11 ? "MSL" : "MS"), ' ') + zk + " ";
    if (c.halbjahr <= Halbjahr::Q12) return folge;
    // Without a blank the third Abitur subject can neither change to "M" nor be cleared here.
    if (z.AbiturFach == 3) return "S";
    // The filter may already have let a Z through, which the appended one would double.
    return ersetzeZZ(folge);
}

std::string sportFolge(const SchuelerFachZeile& z, const KursartZelle& c, const Filter& f) {
    std::string folge;
    if (z.AF12_Moegl.IstJa())
        folge = c.halbjahr == Halbjahr::Q11 ? "MSL" : "MS";
    else
        folge = z.AF14_Moegl.IstJa() ? "MS" : "M";
    // The "A" is added before filtering, because FiltereKursarten keeps it only if the sequence
    // asks for it.
    if (c.sportattest) folge += "A";
    return f(folge + " ");
}

KursartFolge folgeQPhase(const SchuelerFachZeile& z, const KursartZelle& c, const Filter& f) {
    const auto sk = Getrimmt(z.StatistikKrz);
    const bool q11 = c.halbjahr == Halbjahr::Q11;
    const bool q12 = c.halbjahr == Halbjahr::Q12;
    const bool q22 = c.halbjahr == Halbjahr::Q22;
    const bool wb = c.schulform == "WB";
    const bool deutschOderMathe = istEinerVon(sk, {"D", "M"});
    // Comes before all other rules, so after an advanced course in Q21 no later one can offer
    // entries for Q22.
    if (q22 && Getrimmt(KursartIm(z, Halbjahr::Q21)) == "LK") return {"", true};
    if (!deutschOderMathe && wb && z.NurMuendlich.IstJa()) return {f("M ")};
    if (istEinerVon(sk, {"VX", "PX", "LI", "IV"})) return {f("M ")};
    if (c.spaetBeginnend && !wb) {
        if (!c.bekannterBeginn) return {};
        const auto af = z.AbiturFach.value_or(0);
        // Late-beginning subjects bypass the filter. Abitur subjects 1 to 3 are fixed to "S";
        // others may also be taken as "M" or cleared.
        if (af >= 1 && af <= 3) return {"S"};
        return {q22 ? "M " : "MS "};
    }
    if (c.spaetBeginnend) return {c.bekannterBeginn ? "MS " : ""};
    if (istEinerVon(sk, {"GE", "SW"})) return {gesellschaftFolge(z, c, f)};
    // German and mathematics have their own sequences below; every other subject that is no
    // sport follows the advanced-course and Abitur possibilities of the subject.
    if (!deutschOderMathe && !istEinerVon(sk, {"SP", "S3", "S4"})) {
        if (!z.AF12_Moegl.IstJa()) return {f(z.AF14_Moegl.IstJa() ? "MS " : "M ")};
        return {f(q11 ? "MSL " : "MS ")};
    }
    // Only the sports subjects are left at this point.
    if (!deutschOderMathe) return {sportFolge(z, c, f)};
    if (!wb) {
        if (q22) return {f("MS ")};
        // The order sets what the first click gives: an empty cell is not found in "LS", so
        // NaechsteKursart goes to the second entry, "S". With "SL" below it is "L".
        return {f(q11 ? "LS" : "S")};
    }
    if (q11) return {f("SL")};
    if (q12) return {f("S")};
    return {f("MS ")};
}

}  // namespace

// Letters without a longer form are returned as given, including their case.
std::string KursartAusZeichen(char zeichen) {
    switch (std::toupper(static_cast<unsigned char>(zeichen))) {
        case 'L':
            return "LK";
        case 'Z':
            return "ZK";
        case 'A':
            return "AT";
        default:
            return std::string(1, zeichen);
    }
}

// The result is built from the permitted types, the profile taking precedence over the
// combination, and keeps their order; the sequence decides only about "L", "A" and the blank. With
// "MSL " and permitted "SL", Q11 gives "SL "; with "MS " in Q12 the "L" is dropped and "S "
// remains. If neither restriction is given, the sequence passes unchanged.
std::string FiltereKursarten(std::string_view folge, std::string_view profil,
                             std::string_view kombination, Halbjahr halbjahr) {
    const std::string_view erlaubt = profil.empty() ? kombination : profil;
    if (erlaubt.empty()) return std::string(folge);
    std::string ergebnis(erlaubt);
    const bool folgeMitL = enthaelt(folge, 'L');
    if ((!folgeMitL && enthaelt(ergebnis, 'L')) || (folgeMitL && halbjahr != Halbjahr::Q11)) {
        ergebnis = ohneZeichen(ergebnis, 'L');
        // Only "L" was permitted, so clearing the cell is all that is left.
        if (ergebnis.empty()) ergebnis = " ";
    }
    // Missing entries are appended in this order: "MSA " with permitted "M" gives "M A".
    if (enthaelt(folge, ' ') && !enthaelt(ergebnis, ' ')) ergebnis += ' ';
    if (enthaelt(folge, 'A') && !enthaelt(ergebnis, 'A')) ergebnis += 'A';
    return ergebnis;
}

std::string ZusatzkursZeichen(Halbjahr halbjahr, std::string_view zkBeginn,
                              std::string_view unterrichtssprache, std::string_view kursartQ12) {
    // An additional course is offered from Q21 on, and only if the subject was not taken in Q12; a
    // value of blanks counts as not taken.
    if (zkBeginn == "N" || unterrichtssprache != "D") return "";
    const bool q2 = halbjahr >= Halbjahr::Q21;
    return q2 && kursartQ12.find_first_not_of(' ') == std::string_view::npos ? "Z" : "";
}

KursartFolge WaehleKursartFolge(const SchuelerFachZeile& zeile, const KursartZelle& zelle,
                                const std::function<std::string(std::string_view)>& filter) {
    return IstEPhase(zelle.halbjahr) ? folgeEPhase(zeile, zelle, filter)
                                     : folgeQPhase(zeile, zelle, filter);
}

namespace {

// What choosing the entry `n` of a sequence stores.
KursartSchritt SchrittZu(char n, bool abiturFeld) {
    KursartSchritt schritt;
    switch (std::toupper(static_cast<unsigned char>(n))) {
        // Leaves the value empty, which clears the cell.
        case ' ':
            break;
        case 'L':
            schritt.wert = "LK";
            break;
        case 'Z':
            // Sets just the flag; no value is returned for the additional course.
            schritt.zusatzkurs = true;
            break;
        case 'A':
            schritt.wert = "AT";
            break;
        default:
            schritt.wert = abiturFeld ? std::string(1, n) : KursartAusZeichen(n);
    }
    if (schritt.wert && IstLeer(schritt.wert)) schritt.wert.reset();
    return schritt;
}

// An advanced course is skipped where the subject cannot be one.
bool LkGesperrt(char n, JaNein af12Moegl) {
    return std::toupper(static_cast<unsigned char>(n)) == 'L' && af12Moegl.IstNein();
}

}  // namespace

// Moves to the entry after the current one and wraps at the end. Only the first character is
// compared, so "LK" matches "L". With "MS ", "S" leads to the blank and the blank to "M".
KursartSchritt NaechsteKursart(std::string_view aktuell, std::string_view folge, JaNein af12Moegl,
                               bool abiturFeld) {
    if (folge.empty()) return {};
    const char c = aktuell.empty() ? ' ' : aktuell.front();
    const auto gefunden = folge.find(c);
    // A value that is not in the sequence is treated as if it stood on the first entry.
    std::size_t p = (gefunden == std::string_view::npos ? 1 : gefunden + 1) + 1;  // 1-based
    if (p > folge.size()) p = 1;
    char n = folge[p - 1];
    // p is 1-based, so folge[p] is the entry after the barred one: "MSL " goes from "S" to the
    // blank. If "L" is the last entry, the cell is cleared.
    if (LkGesperrt(n, af12Moegl)) n = p < folge.size() ? folge[p] : ' ';
    return SchrittZu(n, abiturFeld);
}

// Upper-cases the entries and lists each one once, in sequence order; "MSL " without a possible
// advanced course gives "MS ".
std::string AngeboteneEintraege(std::string_view folge, JaNein af12Moegl) {
    std::string angeboten;
    for (char n : folge) {
        const char gross = static_cast<char>(std::toupper(static_cast<unsigned char>(n)));
        if (!LkGesperrt(n, af12Moegl) && angeboten.find(gross) == std::string::npos)
            angeboten += gross;
    }
    return angeboten;
}

// No value means the entry is not offered, which differs from a step with an empty value, the
// valid choice of the blank.
std::optional<KursartSchritt> GewaehlterEintrag(char eintrag, std::string_view folge,
                                                JaNein af12Moegl, bool abiturFeld) {
    const char gross = static_cast<char>(std::toupper(static_cast<unsigned char>(eintrag)));
    if (AngeboteneEintraege(folge, af12Moegl).find(gross) == std::string::npos) return std::nullopt;
    return SchrittZu(gross, abiturFeld);
}

// The subject's own number is released first, so it stays on offer: with "123" taken, current "3"
// and candidates "34" the result is "34"; without a current number it is "4".
std::string FreieAbiturfachNummern(std::string_view kette, std::string_view aktuell,
                                   std::string_view kandidaten) {
    std::string vergeben(kette);
    if (!aktuell.empty()) {
        const auto p = vergeben.find(aktuell);
        if (p != std::string::npos) vergeben.erase(p, aktuell.size());
    }
    std::string frei;
    for (char c : kandidaten) {
        if (vergeben.find(c) == std::string::npos) frei += c;
    }
    return frei;
}

// The pattern takes the first letter of each Q-Phase half-year. An empty one adds nothing, so four
// letters mean that all four are filled; any other pattern offers just the blank.
std::string AbiturfachFolge(const SchuelerFachZeile& zeile, std::string_view kette) {
    std::string muster;
    for (auto h : QPhase) {
        const auto k = Getrimmt(KursartIm(zeile, h));
        if (!k.empty()) muster += k.front();
    }
    const bool sport = Getrimmt(zeile.StatistikKrz) == "SP";
    const auto aktuell = zeile.AbiturFach ? std::to_string(*zeile.AbiturFach) : std::string();
    // Numbers for advanced courses are offered without regard to those already taken, and without
    // a blank.
    if (muster == "LLLL") return sport ? "2" : "12";
    if (muster == "SSSS") return sport ? "4 " : FreieAbiturfachNummern(kette, aktuell, "34") + " ";
    // The order of the candidates is kept, so 4 comes before 3 here.
    if (muster == "SSSM") return FreieAbiturfachNummern(kette, aktuell, sport ? "4" : "43") + " ";
    return " ";
}

void LeereFachzeile(SchuelerFachZeile& zeile, const Zellzeile& zellen) {
    const auto sk = Getrimmt(zeile.StatistikKrz);
    for (auto h : AlleHalbjahre) {
        if (zellen.Zelle(h).Gesperrt) continue;
        // German and mathematics keep their EF1 entry even when the cell is not locked.
        if (h == Halbjahr::EF1 && (sk == "D" || sk == "M")) continue;
        (zeile.*KursartFelder[Position(h)]).reset();
    }
    if (!zellen.Abitur.Gesperrt) zeile.AbiturFach.reset();
}

// Unlike LeereFachzeile this ignores locked cells and also resets the conflict marks.
void LeereBelegung(SchuelerFachZeile& zeile, bool abEF1) {
    for (auto h : abEF1 ? VonBis(Halbjahr::EF1, Halbjahr::Q22) : QPhase) {
        (zeile.*KursartFelder[Position(h)]).reset();
        zeile.*KonfliktFelder[Position(h)] = "N";
    }
    const auto sk = Getrimmt(zeile.StatistikKrz);
    // Must follow the loop, which has just cleared EF1.
    if (abEF1 && (sk == "D" || sk == "M")) KursartIm(zeile, Halbjahr::EF1) = "S";
    zeile.AbiturFach.reset();
    zeile.Konflikt_AF = "N";
}

Halbjahresbereich HochschreibBereich(int eintrag, Halbjahresbereich gewaehlt) {
    if (eintrag == 1) return {Halbjahr::EF2, Halbjahr::Q22};
    if (eintrag == 2) return gewaehlt;
    return {};
}

// Looks at the first and last permitted digit only. The first half-year tested is the one after
// bereich.von: with "3456" a range starting at number 2 passes, since 2 + 1 is not below 3, while
// one starting at 1 is refused. A character that is no digit falls back to 1 or 6.
bool HochschreibenErlaubt(const Halbjahresbereich& bereich, std::string_view aenderungenErlauben) {
    const std::string_view erlaubt = aenderungenErlauben.empty() ? "123456" : aenderungenErlauben;
    const auto ziffer = [](char c, int standard) {
        return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : standard;
    };
    const int erstes = ziffer(erlaubt.front(), 1);
    const int letztes = ziffer(erlaubt.back(), 6);
    return !(Nummer(bereich.von) + 1 < erstes || letztes < Nummer(bereich.bis));
}

// Deleting needs all six half-years to be open; "23456" is already refused.
bool LoeschenErlaubt(std::string_view aenderungenErlauben) {
    return aenderungenErlauben.empty() || aenderungenErlauben == "123456";
}

// The footer gets what the grid does not need. With 10 rows, 2 title rows and both percentages at
// 100 the grid wants 12 * 18 = 216, so a page of 600 with a splitter of 4 leaves 380.
int Fusszeilenhoehe(int zeilen, int titelzeilen, int zeilenhoehenProzent, int skalierungProzent,
                    int seitenhoehe, int splitterhoehe, int fusszeileMin, int gridMin) {
    const int gewuenscht = static_cast<int>((zeilen + titelzeilen) * 18.0 * zeilenhoehenProzent /
                                            100.0 * skalierungProzent / 100.0);
    int hoehe = std::max(fusszeileMin, seitenhoehe - gewuenscht - splitterhoehe);
    // The grid's minimum outranks the footer's: on a low page the footer may become smaller than
    // fusszeileMin.
    if (seitenhoehe - hoehe - splitterhoehe < gridMin)
        hoehe = seitenhoehe - gridMin - splitterhoehe;
    return hoehe;
}

}  // namespace wevo
