/*
 * Translates a student's plan rows and personal data into the checker's input, runs the check and
 * passes the outcome on to the file and the rows in memory. FuehrePruefungAus drives a run:
 * PruefePlan computes a result without storing it, SpeichereErgebnis writes it, and
 * merkeKurszahlen then copies the counts into the loaded student rows. Each run uses the same
 * checker object, so PruefePlan has to reset it, add the subjects, set the student data and run
 * the check in that order before it reads any figures.
 */
#include "workstation/Laufbahnpruefung.h"

#include <algorithm>

#include "database/Befehl.h"
#include "database/Pruefdaten.h"
#include "regulations/Vokabular.h"

namespace wevo {

namespace {

// Appends only what is absent, so a list keeps the order in which the plan rows first brought each
// entry.
void fuegeHinzu(std::vector<std::string>& liste, std::string eintrag) {
    if (std::find(liste.begin(), liste.end(), eintrag) == liste.end()) {
        liste.push_back(std::move(eintrag));
    }
}

bool istZiffer5bis9(char c) {
    return c >= '5' && c <= '9';
}

bool istSprachzeile(const SchuelerFachZeile& z) {
    return Getrimmt(z.IstFS) == "J";
}

// Missing numbers become 0, so a row without an Abitur number reaches the checker as Abiturfach 0.
FachAngaben fachAngaben(const SchuelerFachZeile& z) {
    FachAngaben f;
    f.FachID = z.Fach_ID.value_or(0);
    f.StatistikKrz = Getrimmt(z.StatistikKrz);
    f.FachKrz = Getrimmt(z.FachKrz);
    f.Fachname = Getrimmt(z.FachBez);
    f.Fachgruppe = Getrimmt(z.Fachgruppe);
    f.Unterrichtssprache = Getrimmt(z.USprache);
    f.IstSprache = Getrimmt(z.IstFS);
    f.Sprachenfolge = Getrimmt(z.Sprachenfolge);
    f.Leitfach1 = Getrimmt(z.LeitfachKrz);
    f.Leitfach2 = Getrimmt(z.Leitfach2Krz);
    f.BeginnJg = Getrimmt(z.FS_BeginnJg);
    ProHalbjahr<std::string> kursarten;
    for (Halbjahr hj : AlleHalbjahre) kursarten[hj] = Getrimmt(z.*KursartFelder[Position(hj)]);
    SetzeGespeicherteKursarten(f, kursarten);
    f.E1_WStd = static_cast<int>(z.E1_WStd.value_or(0));
    f.E2_WStd = static_cast<int>(z.E2_WStd.value_or(0));
    f.Q_WStd = static_cast<int>(z.Q_WStd.value_or(0));
    f.Abiturfach = static_cast<int>(z.AbiturFach.value_or(0));
    return f;
}

}  // namespace

// The language's letter is the first character of StatistikKrz; the year comes from that key's
// second character or from FS_BeginnJg. At GY, key "F6" with an empty begin year and a course in
// EF.1 puts "F" into SekISprachen and FrueheSprachen.
void SprachenListen(const SchuelerFachZeile& zeile, std::string_view schulform, Sprachlisten& l) {
    const std::string sk = Getrimmt(zeile.StatistikKrz);
    if (sk.empty()) return;
    const std::string beginn = Getrimmt(zeile.FS_BeginnJg);
    const std::string buchstabe(1, sk.front());
    const bool gyGe = schulform == schulform::GY || schulform == schulform::GE;
    auto frueh = [&] { fuegeHinzu(l.FrueheSprachen, buchstabe); };
    auto spaet = [&] {
        fuegeHinzu(l.SpaeteSprachen, buchstabe);
        fuegeHinzu(l.SpaeteSprachFaecher, Getrimmt(zeile.FachKrz));
    };
    // Early and late by a begin-year digit: GY/GE know only 5, 6 (early) and 8 (late).
    auto ordneEin = [&](char jahr) {
        if (gyGe) {
            if (jahr == '5' || jahr == '6') frueh();
            if (jahr == '8') spaet();
        } else {
            if (jahr >= '5' && jahr <= '7') frueh();
            if (jahr == '8' || jahr == '9') spaet();
        }
    };
    if (sk.size() == 2) {
        const bool inEF1 = !IstLeer(KursartIm(zeile, Halbjahr::EF1));
        // A two-character key counts only with a digit 5 to 9 and either a course in EF.1 or an
        // entry in Sprachenfolge. Otherwise the row adds nothing, even if its begin year is
        // filled.
        if (!istZiffer5bis9(sk[1]) || !(inEF1 || !IstLeer(zeile.Sprachenfolge))) return;
        fuegeHinzu(l.SekISprachen, buchstabe);
        // At GY/GE a filled begin year outranks the key's digit: "F6" with begin year "8" is
        // sorted as late there, but as early at other school forms.
        ordneEin(gyGe && !beginn.empty() ? beginn.front() : sk[1]);
        return;
    }
    if (beginn.empty()) return;
    // Only the first character is looked at, so "10" is read as '1' and enters no list. At GY/GE a
    // 7 or 9 enters SekISprachen alone, being neither early nor late.
    if (istZiffer5bis9(beginn.front())) fuegeHinzu(l.SekISprachen, buchstabe);
    ordneEin(beginn.front());
}

// "E2" ends at half-year 2 only for WB; at other school forms it covers all six half-years, as
// does any phase other than "E1".
int LetztesHalbjahr(std::string_view schulform, std::string_view aktuellePhase) {
    if (aktuellePhase == "E1") return 1;
    if (schulform == schulform::WB && aktuellePhase == "E2") return 2;
    return 6;
}

std::string PhasenCode(int letztesHalbjahr) {
    return std::string(letztesHalbjahr <= 2 ? PhaseMarkeEPhase : PhaseMarkeGesamt);
}

std::string PruefungsErgebnisTitel(std::string_view schulform, int letztesHalbjahr) {
    if (letztesHalbjahr > 2) return "Ergebnisse der Prüfung für die Gesamtlaufbahn";
    // LetztesHalbjahr yields 2 only for WB, so the other school forms need no caption for a second
    // half-year.
    if (schulform != schulform::WB) return "Ergebnisse der Prüfung für EF.1";
    return "Ergebnisse der Prüfung für die Einführungsphase, " + std::to_string(letztesHalbjahr) +
           ". Sem.";
}

namespace {

bool istSekIJahrgang(const Pruefrahmen& rahmen, std::string_view jahrgang) {
    return std::find(rahmen.sekIJahrgaenge.begin(), rahmen.sekIJahrgaenge.end(), jahrgang) !=
           rahmen.sekIJahrgaenge.end();
}

// The student's own SPP flag is enough at any school form. Without it, only WB looks further, for
// an "N" or "P" in the Sprachenfolge of any plan row.
bool hatFeststellungspruefung(const Pruefrahmen& rahmen, const SchuelerZeile& schueler,
                              const std::vector<SchuelerFachZeile>& plan) {
    if (IstJa(schueler.SPP)) return true;
    if (rahmen.schulform != schulform::WB) return false;
    return std::any_of(plan.begin(), plan.end(), [](const auto& z) {
        const auto folge = Getrimmt(z.Sprachenfolge);
        return folge == "N" || folge == "P";
    });
}

// The first matching row in plan order decides; without one the result is empty. The year is
// looked up as it stands in the row and padded only afterwards, so "5" must be in sekIJahrgaenge
// as "5" and is returned as "05".
std::string lateinBeginn(const Pruefrahmen& rahmen, const std::vector<SchuelerFachZeile>& plan) {
    for (const auto& z : plan) {
        const auto sk = Getrimmt(z.StatistikKrz);
        const auto beginn = Getrimmt(z.FS_BeginnJg);
        if (istSprachzeile(z) && !sk.empty() && sk.front() == 'L' &&
            istSekIJahrgang(rahmen, beginn)) {
            return beginn.size() == 1 ? "0" + beginn : beginn;
        }
    }
    return {};
}

Schuelerangaben schuelerangaben(const Pruefrahmen& rahmen, const SchuelerZeile& s,
                                const std::vector<SchuelerFachZeile>& plan,
                                const Sprachlisten& listen) {
    Schuelerangaben a;
    a.SchuelerID = s.ID.value_or(0);
    a.ZweiteFSBestaetigt = IstJa(s.FS2_SekI_manuell);
    a.LateinBeginn = lateinBeginn(rahmen, plan);
    a.Feststellungspruefung = hatFeststellungspruefung(rahmen, s, plan);
    const auto bilingual = Getrimmt(s.Bilingual);
    a.Bilingual = bilingual.empty() ? "-" : bilingual;
    a.SpaeteSprachFaecher = listen.SpaeteSprachFaecher;
    a.SpaeteSprachen = listen.SpaeteSprachen;
    a.FrueheSprachen = listen.FrueheSprachen;
    a.SekISprachen = listen.SekISprachen;
    return a;
}

}  // namespace

PruefErgebnis PruefePlan(Belegpruefer& pruefer, const Pruefrahmen& rahmen,
                         const SchuelerZeile& schueler, const std::vector<SchuelerFachZeile>& plan,
                         int letztesHalbjahr) {
    PruefErgebnis e;
    e.letztesHalbjahr = letztesHalbjahr;
    e.phasenCode = PhasenCode(letztesHalbjahr);
    e.titel = PruefungsErgebnisTitel(rahmen.schulform, letztesHalbjahr);

    const auto bll = Getrimmt(schueler.BLL_Art);
    // Only the first letter of BLL_Art is passed on, and an empty one counts as "K".
    pruefer.Zuruecksetzen(bll.empty() ? "K" : bll.substr(0, 1));
    const auto pruefOrdnung = Getrimmt(schueler.PruefOrdnung);
    pruefer.SetzePruefOrdnung(pruefOrdnung);
    // A number that matches no half-year makes the checker run to Q2.2, while the result keeps the
    // number passed in.
    pruefer.SetzeLetztesHalbjahr(HalbjahrNummer(letztesHalbjahr).value_or(Halbjahr::Q22));

    Sprachlisten listen;
    for (const auto& zeile : plan) {
        if (istSprachzeile(zeile)) SprachenListen(zeile, rahmen.schulform, listen);
        pruefer.FachHinzufuegen(fachAngaben(zeile));
    }
    // The language lists are complete only after the loop over all rows, so the student data
    // cannot be set earlier.
    pruefer.SetzeSchuelerangaben(schuelerangaben(rahmen, schueler, plan, listen));
    pruefer.Pruefen();

    e.zahlen.jahresstundensumme = pruefer.Jahresstundensumme();
    e.zahlen.anrechenbareKurse = pruefer.AnrechenbareKurse();
    // Counts are fetched for every half-year, also when the check ends at EF.1, because the footer
    // is computed from the whole set.
    for (Halbjahr hj : AlleHalbjahre) {
        e.zahlen.kurse[Position(hj)] = pruefer.Kurse(hj);
        e.zahlen.stunden[Position(hj)] = pruefer.Stunden(hj);
    }
    e.fusszeile = BerechneFusszeile(e.zahlen, rahmen.schulform, pruefOrdnung);
    e.meldungen = pruefer.Meldungen();
    return e;
}

void SpeichereErgebnis(PlanModul& modul, std::int64_t schuelerId, const PruefErgebnis& e) {
    SpeicherePruefergebnis(modul.Verbindung, schuelerId, e.meldungen,
                           KurszahltexteVon(e.fusszeile, e.phasenCode));
}

// The checker is built from schulform_, so that member must stay declared before pruefer_. The
// school's offer is read once here and serves all runs of this object.
Laufbahnpruefung::Laufbahnpruefung(PlanModul& modul, const Meldungskatalog& katalog)
    : modul_(modul),
      schulform_(Getrimmt(modul.Schuldaten.SchulformKrz)),
      pruefer_(schulform_, katalog, LiesFachangebot(modul.Verbindung)) {}

Pruefrahmen Laufbahnpruefung::Rahmen() const {
    return {schulform_, modul_.SekIJahrgaenge};
}

// The student row in memory keeps what the file now holds, so that nothing needs to read it
// back; a row in edit takes the counts too, so saving it does not put back the old ones.
void Laufbahnpruefung::merkeKurszahlen(std::int64_t schuelerId, const Kurszahltexte& z) {
    auto& menge = modul_.Schuelerzeilen;
    for (auto& s : menge.Zeilen) {
        if (s.ID == schuelerId) UebernimmKurszahlen(s, z);
    }
    // The edit buffer is separate from the rows, so updating the list alone would not reach it.
    if (menge.Bearbeitet() && menge.Puffer.ID == schuelerId) UebernimmKurszahlen(menge.Puffer, z);
}

PruefErgebnis Laufbahnpruefung::FuehrePruefungAus(int letztesHalbjahr) {
    const auto& schueler = modul_.Schueler();
    auto e = PruefePlan(pruefer_, Rahmen(), schueler, modul_.Pruefplan, letztesHalbjahr);
    const auto id = schueler.ID.value_or(0);
    // Storing comes first: if it throws, the rows in memory and AbiturfachKette keep their
    // previous values.
    SpeichereErgebnis(modul_, id, e);
    merkeKurszahlen(id, KurszahltexteVon(e.fusszeile, e.phasenCode));
    // A new advanced course takes the Abitur number the plan has not used yet.
    modul_.AbiturfachKette = pruefer_.AbiturfachKette();
    return e;
}

}  // namespace wevo
