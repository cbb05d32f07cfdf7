#include "vorschlag/Vorschlag.h"

#include <algorithm>
#include <memory>
#include <queue>
#include <stdexcept>
#include <tuple>
#include <unordered_set>

#include "database/Planzeilen.h"
#include "regulations/Halbjahr.h"
#include "regulations/Vokabular.h"
#include "workstation/Kursartwahl.h"

namespace wevo {

namespace {

using Uhr = std::chrono::steady_clock;

// The cells a step may change in a row: the six course types and the Abitur subject.
struct Zellwerte {
    std::array<Text, AnzahlHalbjahre> kursarten;
    Zahl abitur;
    bool operator==(const Zellwerte&) const = default;
};

Zellwerte zellwerteVon(const SchuelerFachZeile& z) {
    Zellwerte w;
    for (auto h : AlleHalbjahre) {
        const auto k = Getrimmt(z.*KursartFelder[Position(h)]);
        if (!k.empty()) w.kursarten[Position(h)] = k;
    }
    w.abitur = z.AbiturFach;
    return w;
}

void setzeZellwerte(SchuelerFachZeile& z, const Zellwerte& w) {
    for (auto h : AlleHalbjahre) z.*KursartFelder[Position(h)] = w.kursarten[Position(h)];
    z.AbiturFach = w.abitur;
}

// How much a plan asks of the student, compared in this order: the cells that differ from the
// student's plan, then the Abitur subjects and advanced courses given up, the courses removed,
// and how early the changed half-years lie.
struct Guete {
    int zellen = 0;
    int abiturUndLK = 0;
    int entfernt = 0;
    int frueh = 0;

    auto operator<=>(const Guete&) const = default;
    Guete& operator+=(const Guete& g) {
        zellen += g.zellen;
        abiturUndLK += g.abiturUndLK;
        entfernt += g.entfernt;
        frueh += g.frueh;
        return *this;
    }
    Guete& operator-=(const Guete& g) {
        zellen -= g.zellen;
        abiturUndLK -= g.abiturUndLK;
        entfernt -= g.entfernt;
        frueh -= g.frueh;
        return *this;
    }
};

Guete guete(const Zellwerte& vorher, const Zellwerte& nachher) {
    Guete g;
    for (auto h : AlleHalbjahre) {
        const auto& v = vorher.kursarten[Position(h)];
        const auto& n = nachher.kursarten[Position(h)];
        if (v == n) continue;
        ++g.zellen;
        if (v == "LK") ++g.abiturUndLK;
        if (v && !n) ++g.entfernt;
        g.frueh += static_cast<int>(AnzahlHalbjahre - 1 - Position(h));
    }
    if (vorher.abitur != nachher.abitur) {
        ++g.zellen;
        if (vorher.abitur) ++g.abiturUndLK;
        if (vorher.abitur && !nachher.abitur) ++g.entfernt;
    }
    return g;
}

// The cells in which two states of a row differ.
int abstand(const Zellwerte& a, const Zellwerte& b) {
    int n = a.abitur != b.abitur;
    for (auto h : AlleHalbjahre) n += a.kursarten[Position(h)] != b.kursarten[Position(h)];
    return n;
}

// One plan of the search: the step that made it from the plan before, and how it stands.
struct Knoten {
    std::shared_ptr<const Knoten> vor;
    int zeile = -1;
    std::string schritt;
    std::string spalte;  // the column chosen: "EF.1" … "Q2.2", "Abitur"; none for the reset column
    Zellwerte zellen;    // the row `zeile` after the step
    Guete guete;
    int meldungen = 0;  // B/S messages
    // The first of two steps on one row that the search takes as one move: a choice whose
    // follow-ups the second step takes partly back (S in Q1.1, then the advanced course again,
    // which carries it on into the half-years a breaking left), or a course type that opens the
    // Abitur number the second step chooses. Such a plan is not checked.
    bool ersterVonZwei = false;
    // What the plan's messages point to (Suche::verdaechtigeZeilen), found when the node
    // first comes out of the queue: it goes back with the cells still to be changed estimated
    // from it.
    bool untersucht = false;
    int schaetzung = 0;          // cells still to be changed, at least one per message
    std::vector<bool> verdacht;  // the rows the messages point to; empty: any row
    // The rows still to be tried after those the messages point to: the node stands in the
    // queue a second time for them, two cells later. Empty for a node not yet expanded.
    std::vector<bool> restlicheZeilen;
};
using KnotenPtr = std::shared_ptr<const Knoten>;

bool istBelegungsfehler(const Pruefmeldung& m) {
    return m.Fehlergruppe == meldungsgruppe::Belegung || m.Fehlergruppe == meldungsgruppe::Klausur;
}

std::vector<const Pruefmeldung*> belegungsfehler(const Pruefmeldungen& meldungen) {
    std::vector<const Pruefmeldung*> fehler;
    for (const auto& m : meldungen) {
        if (istBelegungsfehler(m)) fehler.push_back(&m);
    }
    return fehler;
}

std::string kursartText(char eintrag) {
    return eintrag == ' ' ? "-" : KursartAusZeichen(eintrag);
}

// The search on the shown student's plan. The plan module's rows are set to the plan being
// expanded, so the commands' own rules decide what each cell offers and what a choice changes
// with it; at the end the module holds the student's plan again.
class Suche {
  public:
    Suche(Arbeitsplatz& ap, Planbefehle& befehle, std::string_view phase, const Suchgrenze& grenze)
        : ap_(ap),
          befehle_(befehle),
          modul_(ap.Modul()),
          pruefung_(ap.Pruefung()),
          rahmen_(pruefung_.Rahmen()),
          phase_(phase),
          grenze_(grenze),
          anfang_(Uhr::now()),
          original_(modul_.Planzeilen.Zeilen),
          originalPruefplan_(modul_.Pruefplan),
          originalKette_(modul_.AbiturfachKette),
          originalErlaubt_(modul_.AenderungenErlaubt),
          position_(modul_.Planzeilen.Position),
          arbeit_(original_) {
        // every command leaves the plan saved; a row in edit would be saved by the search
        if (modul_.Planzeilen.Bearbeitet()) throw std::logic_error("plan row is in edit");
        for (const auto& z : original_) originalZellen_.push_back(zellwerteVon(z));
    }

    Vorschlag Fuehre() {
        try {
            auto v = sucheVorschlag();
            stelleWiederHer();
            return v;
        } catch (...) {
            stelleWiederHer();
            throw;
        }
    }

  private:
    struct Vorrang {
        bool operator()(const KnotenPtr& a, const KnotenPtr& b) const {
            const auto schluessel = [](const KnotenPtr& k) {
                const bool rest = !k->restlicheZeilen.empty();
                return std::tuple(
                    k->guete.zellen + std::max(k->meldungen, k->schaetzung) + 2 * rest,
                    k->meldungen, rest, k->guete);
            };
            return schluessel(a) > schluessel(b);
        }
    };

    Vorschlag sucheVorschlag() {
        auto wurzel = std::make_shared<Knoten>();
        setzeArbeit(wurzel);
        gesehen_.insert(planschluessel(-1, {}));
        wurzel->meldungen = bewerte();
        besterRest_ = wurzel;
        if (wurzel->meldungen == 0) {
            bestes_ = wurzel;
        } else {
            offen_.push(wurzel);
            sucheWeiter();
        }
        return ergebnis();
    }

    // Besides the limit: once a plan without messages is found, the search looks for a nearer
    // one only as long again as it took to find it (and 1000 check runs more), counted in check
    // runs so that the search does not depend on the machine's speed. Proving that no nearer
    // plan exists would take the whole limit for most plans.
    bool grenzeErreicht() const {
        if (bestes_ && pruefungen_ >= 2 * gefundenNach_ + 1000) return true;
        return versucht_ >= grenze_.kandidaten || Uhr::now() - anfang_ >= grenze_.zeit;
    }

    void sucheWeiter() {
        while (!offen_.empty() && !grenzeErreicht()) {
            const auto k = offen_.top();
            offen_.pop();
            if (!kannBesserWerden(*k)) continue;
            if (k->untersucht) {
                erweitere(k);
                continue;
            }
            const auto u = untersuche(k);
            if (Vorrang{}(u, k))
                offen_.push(u);
            else
                erweitere(u);
        }
    }

    // Node `k` with what its messages point to.
    KnotenPtr untersuche(const KnotenPtr& k) {
        auto u = std::make_shared<Knoten>(*k);
        setzeArbeit(k);
        const auto v = verdaechtigeZeilen();
        u->untersucht = true;
        u->verdacht = v.zeilen;
        u->schaetzung = v.schaetzung;
        return u;
    }

    // Every step changes at least one more cell: once a plan without messages is found, only a
    // plan with at least two cells fewer can lead to a nearer one. Among plans with as many
    // cells the preferences choose while they are found.
    bool kannBesserWerden(const Knoten& k) const {
        return !bestes_ || k.guete.zellen + 1 < bestes_->guete.zellen;
    }

    // The plan of node `k` in arbeit_; the rows of other plans are the student's.
    void setzeArbeit(const KnotenPtr& k) {
        arbeit_ = original_;
        std::vector<bool> gesetzt(original_.size(), false);
        for (const Knoten* n = k.get(); n && n->zeile >= 0; n = n->vor.get()) {
            if (gesetzt[n->zeile]) continue;
            gesetzt[n->zeile] = true;
            setzeZellwerte(arbeit_[n->zeile], n->zellen);
        }
        zeilenschluessel_.clear();
        for (const auto& z : arbeit_)
            zeilenschluessel_.push_back(zeilenschluessel(zellwerteVon(z)));
    }

    // The plan module holds the plan of arbeit_ as a saved command leaves it: the rows, the
    // cell states and the Abitur numbers of a check run for the phase the commands check.
    void setzePlanmodul() {
        modul_.Planzeilen.Zeilen = arbeit_;
        modul_.Pruefplan = arbeit_;
        modul_.BerechneZellzustaende();
        pruefeFuer(ap_.AktuellePhase());
        modul_.AbiturfachKette = pruefung_.Pruefer().AbiturfachKette();
    }

    std::string zielphase() const {
        if (phase_ != "auto") return phase_;
        return PruefPhaseDesPlans(arbeit_, rahmen_.schulform == schulform::WB);
    }

    PruefErgebnis pruefe() { return pruefeFuer(zielphase()); }

    // The check of arbeit_ as far as `phase` reaches.
    PruefErgebnis pruefeFuer(const std::string& phase) {
        ++pruefungen_;
        return PruefePlan(pruefung_.Pruefer(), rahmen_, modul_.Schueler(), arbeit_,
                          LetztesHalbjahr(rahmen_.schulform, phase));
    }

    // The number of B/S messages of the plan in arbeit_, one more plan the search checked.
    int bewerte() {
        ++versucht_;
        return static_cast<int>(belegungsfehler(pruefe().meldungen).size());
    }

    // The plan of arbeit_ with row `i` holding `zellen`, as a key of the plans already seen.
    std::string planschluessel(int i, const Zellwerte& zellen) const {
        std::string s;
        for (int j = 0; j < static_cast<int>(zeilenschluessel_.size()); ++j)
            s += j == i ? zeilenschluessel(zellen) : zeilenschluessel_[j];
        return s;
    }

    static std::string zeilenschluessel(const Zellwerte& w) {
        std::string s;
        for (const auto& k : w.kursarten) s += k.value_or("") + ',';
        s += w.abitur ? char('0' + *w.abitur) : '-';
        return s;
    }

    // Whether wevo-cli edit finds this row by its key: the first row with it.
    bool perSchluesselErreichbar(int zeile) const {
        const auto krz = Getrimmt(original_[zeile].FachKrz);
        if (krz.empty()) return false;
        for (int i = 0; i < zeile; ++i) {
            if (Getrimmt(original_[i].FachKrz) == krz) return false;
        }
        return true;
    }

    // A step the plan module's plan offers: its text for wevo-cli edit, the column chosen and
    // the row after it.
    struct Angebot {
        std::string schritt;
        std::string spalte;
        SchuelerFachZeile zeile;
    };

    // Every step on row `i` of the plan the plan module holds: a course type or a blank in
    // each half-year, the reset column, an Abitur number.
    std::vector<Angebot> angeboteIn(int i) {
        std::vector<Angebot> angebote;
        const auto krz = Getrimmt(modul_.Planzeilen.Zeilen[i].FachKrz);
        for (auto h : AlleHalbjahre) {
            auto eintraege = befehle_.AngeboteneKursarten(i, h);
            if (eintraege.empty()) continue;
            if (eintraege.find(' ') == std::string::npos) eintraege += ' ';
            const auto spalte = std::string(Anzeigename(h));
            for (char c : eintraege) {
                if (auto zeile = befehle_.ProbeKursart(i, h, c))
                    angebote.push_back({krz + ":" + spalte + "=" + kursartText(c), spalte, *zeile});
            }
        }
        if (auto zeile = befehle_.ProbeEntfernen(i))
            angebote.push_back({krz + ":entfernen", "", *zeile});
        for (char c : befehle_.AngeboteneAbiturfaecher(i)) {
            if (auto zeile = befehle_.ProbeAbiturfach(i, c))
                angebote.push_back(
                    {krz + ":abi=" + (c == ' ' ? std::string("0") : std::string(1, c)), "Abitur",
                     *zeile});
        }
        return angebote;
    }

    // The plans one step or one move of two steps on a row away from `k`: first on the rows
    // its messages point to, when each of them points to some; the node comes back for the
    // other rows after the plans two cells farther.
    void erweitere(const KnotenPtr& k) {
        setzeArbeit(k);
        if (!k->restlicheZeilen.empty()) return erweitereIn(k, k->restlicheZeilen);
        const auto& zeilen = k->verdacht;
        if (std::find(zeilen.begin(), zeilen.end(), false) != zeilen.end()) {
            auto rest = std::make_shared<Knoten>(*k);
            rest->restlicheZeilen = zeilen;
            rest->restlicheZeilen.flip();
            offen_.push(rest);
        }
        erweitereIn(k, zeilen);
    }

    struct Verdacht {
        std::vector<bool> zeilen;
        int schaetzung = 0;
    };

    // The rows of arbeit_ that the messages of its check point to: for each message, rows
    // whose courses must go for the message to go, found by emptying every row and then filling
    // them again one by one, each kept empty when it brings the message back. A message that
    // stays with every row empty (a course that is missing) points to no row: any row may clear
    // it, and the rows are none then. Each row pointed to and each message of the other kind
    // is at least one cell still to be changed.
    Verdacht verdaechtigeZeilen() {
        const auto phase = zielphase();
        const auto plan = arbeit_;
        std::vector<bool> verdaechtig(plan.size(), false);
        int fehlend = 0;
        const auto pruefung = pruefe();
        for (const auto* m : belegungsfehler(pruefung.meldungen)) {
            for (auto& z : arbeit_) setzeZellwerte(z, {});
            if (meldet(*m, phase)) {
                ++fehlend;
                arbeit_ = plan;
                continue;
            }
            for (std::size_t i = 0; i < plan.size(); ++i) {
                if (zellwerteVon(plan[i]) == Zellwerte{}) continue;
                arbeit_[i] = plan[i];
                if (!meldet(*m, phase)) continue;
                setzeZellwerte(arbeit_[i], {});
                verdaechtig[i] = true;
            }
            arbeit_ = plan;
        }
        const int zeilen =
            static_cast<int>(std::count(verdaechtig.begin(), verdaechtig.end(), true));
        if (fehlend > 0) verdaechtig.clear();
        return {std::move(verdaechtig), zeilen + fehlend};
    }

    // Whether the check of arbeit_ for `phase` lists message `m`.
    bool meldet(const Pruefmeldung& m, const std::string& phase) {
        const auto p = pruefeFuer(phase);
        return std::any_of(p.meldungen.begin(), p.meldungen.end(),
                           [&](const Pruefmeldung& t) { return t.Fehlercode == m.Fehlercode; });
    }

    // The plans one step or one move of two steps away from `k` (in arbeit_) on the rows
    // `zeilen` marks, on every row when it is empty.
    void erweitereIn(const KnotenPtr& k, const std::vector<bool>& zeilen) {
        setzePlanmodul();
        std::vector<ErsterVonZwei> ersteVonZwei;
        for (int i = 0; i < static_cast<int>(arbeit_.size()) && !grenzeErreicht(); ++i) {
            if (!zeilen.empty() && !zeilen[i]) continue;
            if (!perSchluesselErreichbar(i)) continue;
            for (auto& a : angeboteIn(i)) {
                const bool mitFolgen = abstand(zellwerteVon(arbeit_[i]), zellwerteVon(a.zeile)) > 1;
                const bool oeffnet = a.spalte != "Abitur" && oeffnetAbiturfach(arbeit_[i], a.zeile);
                if (mitFolgen || oeffnet) {
                    if (auto erster = ersterVonZwei(k, i, a))
                        ersteVonZwei.push_back({erster, oeffnet});
                }
                pruefeKind(k, i, std::move(a.schritt), std::move(a.spalte), a.zeile);
            }
        }
        for (const auto& erster : ersteVonZwei) {
            if (grenzeErreicht()) break;
            erweitereUmZweiten(erster);
        }
    }

    // Whether row `nachher` offers an Abitur number that row `vorher` does not offer, as the
    // plan module's Abitur numbers stand: a written course carried through Q2.2 makes the
    // subject one the student may take in the Abitur.
    bool oeffnetAbiturfach(const SchuelerFachZeile& vorher,
                           const SchuelerFachZeile& nachher) const {
        const auto jetzt = AbiturfachFolge(vorher, modul_.AbiturfachKette);
        const auto dann = AbiturfachFolge(nachher, modul_.AbiturfachKette);
        return std::any_of(dann.begin(), dann.end(),
                           [&](char c) { return c != ' ' && jetzt.find(c) == std::string::npos; });
    }

    // The first step of a move of two and whether it opens the Abitur cell to a number.
    struct ErsterVonZwei {
        KnotenPtr knoten;
        bool oeffnetAbiturfach = false;
    };

    // The first of two steps: a step with follow-ups or one that opens the Abitur cell, not
    // checked on its own; none when it chooses a cell chosen on the way to `k` already.
    KnotenPtr ersterVonZwei(const KnotenPtr& k, int i, const Angebot& a) {
        if (schonGewaehlt(*k, i, a.spalte)) return nullptr;
        auto erster = std::make_shared<Knoten>();
        erster->vor = k;
        erster->zeile = i;
        erster->schritt = a.schritt;
        erster->spalte = a.spalte;
        erster->zellen = zellwerteVon(a.zeile);
        erster->guete = k->guete;
        erster->guete -= guete(originalZellen_[i], zellwerteVon(arbeit_[i]));
        erster->guete += guete(originalZellen_[i], erster->zellen);
        erster->ersterVonZwei = true;
        return erster;
    }

    // The second steps on the row of the first one that take back part of its follow-ups (the
    // row after them differs from the row before the first step in fewer cells than after it)
    // or choose the Abitur number it opened.
    void erweitereUmZweiten(const ErsterVonZwei& erster) {
        const int i = erster.knoten->zeile;
        const auto vorher = zellwerteVon(arbeit_[i]);
        const int nachErstem = abstand(vorher, erster.knoten->zellen);
        setzeZellwerte(arbeit_[i], erster.knoten->zellen);
        setzePlanmodul();
        for (auto& a : angeboteIn(i)) {
            const int nachZweitem = abstand(vorher, zellwerteVon(a.zeile));
            const bool nimmtZurueck = nachZweitem > 0 && nachZweitem < nachErstem;
            const bool waehltAbiturfach = erster.oeffnetAbiturfach && a.spalte == "Abitur";
            if (!nimmtZurueck && !waehltAbiturfach) continue;
            pruefeKind(erster.knoten, i, std::move(a.schritt), std::move(a.spalte), a.zeile);
        }
        setzeZellwerte(arbeit_[i], vorher);
    }

    // Whether a step on the way to `k` chose this cell already: a second choice there would
    // only replace the first one. The second of two steps on a row may choose the cell of the
    // first again: it takes back the first one's follow-ups.
    static bool schonGewaehlt(const Knoten& k, int zeile, const std::string& spalte) {
        const Knoten* anfang = k.ersterVonZwei ? k.vor.get() : &k;
        for (const Knoten* n = anfang; n && n->zeile >= 0; n = n->vor.get()) {
            if (n->zeile == zeile && n->spalte == spalte) return true;
        }
        return false;
    }

    void pruefeKind(const KnotenPtr& k, int i, std::string schritt, std::string spalte,
                    const SchuelerFachZeile& zeile) {
        if (grenzeErreicht() || schonGewaehlt(*k, i, spalte)) return;
        auto kind = std::make_shared<Knoten>();
        kind->vor = k;
        kind->zeile = i;
        kind->schritt = std::move(schritt);
        kind->spalte = std::move(spalte);
        kind->zellen = zellwerteVon(zeile);
        const auto vorher = zellwerteVon(arbeit_[i]);
        kind->guete = k->guete;
        kind->guete -= guete(originalZellen_[i], vorher);
        kind->guete += guete(originalZellen_[i], kind->zellen);
        if (bestes_ && kind->guete >= bestes_->guete) return;

        if (!gesehen_.insert(planschluessel(i, kind->zellen)).second) return;
        setzeZellwerte(arbeit_[i], kind->zellen);
        kind->meldungen = bewerte();
        setzeZellwerte(arbeit_[i], vorher);

        if (kind->meldungen == 0) {
            if (!bestes_) gefundenNach_ = pruefungen_;
            bestes_ = kind;
            return;
        }
        if (std::tie(kind->meldungen, kind->guete) <
            std::tie(besterRest_->meldungen, besterRest_->guete))
            besterRest_ = kind;
        if (kannBesserWerden(*kind)) offen_.push(kind);
    }

    void stelleWiederHer() {
        modul_.AenderungenErlaubt = originalErlaubt_;
        modul_.Planzeilen.Zeilen = original_;
        modul_.Pruefplan = originalPruefplan_;
        modul_.BerechneZellzustaende();
        // the checker as the last check run of the shown plan left it
        PruefePlan(pruefung_.Pruefer(), rahmen_, modul_.Schueler(), originalPruefplan_,
                   LetztesHalbjahr(rahmen_.schulform, ap_.AktuellePhase()));
        modul_.AbiturfachKette = originalKette_;
        if (position_ >= 0 && position_ < static_cast<int>(original_.size())) {
            befehle_.KursartAenderbar(position_, Halbjahr::EF1);
            modul_.Planzeilen.Position = position_;
        }
    }

    // The steps from the student's plan to node `k`, each with every cell it changes, the one
    // chosen first.
    std::vector<Vorschlagsschritt> schritteBis(const KnotenPtr& k) {
        std::vector<const Knoten*> weg;
        for (const Knoten* n = k.get(); n && n->zeile >= 0; n = n->vor.get()) weg.push_back(n);
        std::reverse(weg.begin(), weg.end());
        auto plan = original_;
        std::vector<Vorschlagsschritt> schritte;
        for (const Knoten* n : weg) {
            const auto vorher = plan[n->zeile];
            setzeZellwerte(plan[n->zeile], n->zellen);
            auto geaendert = GeaenderteZellen({vorher}, {plan[n->zeile]});
            std::stable_partition(geaendert.begin(), geaendert.end(),
                                  [&](const Zellaenderung& a) { return a.spalte == n->spalte; });
            schritte.push_back({n->schritt, std::move(geaendert)});
        }
        return schritte;
    }

    std::vector<OffeneMeldung> offeneMeldungen(const PruefErgebnis& p) {
        std::vector<OffeneMeldung> offen;
        for (const auto* m : belegungsfehler(p.meldungen))
            offen.push_back({m->Fehlercode, m->Fehlertext, grundFuer(*m)});
        return offen;
    }

    // Why a message of the proposed plan (in arbeit_) stays: one step would clear it if the
    // student could still change a half-year (AenderungenErlaubt) or the school offered the
    // subject there. Decided by trying every course type of every such cell once, with the
    // half-years opened and the offer completed; empty when no such step clears it.
    std::string grundFuer(const Pruefmeldung& m) {
        const auto plan = arbeit_;
        const auto erlaubt = modul_.AenderungenErlaubt;
        modul_.AenderungenErlaubt = "123456";
        for (auto& z : arbeit_) {
            for (auto feld : AngebotFelder) z.*feld = JaNein::Ja();
        }
        setzePlanmodul();
        auto grund = gesperrterSchritt(m, plan, erlaubt);
        modul_.AenderungenErlaubt = erlaubt;
        arbeit_ = plan;
        return grund;
    }

    // The reason of the first step on a blocked cell that clears message `m` from arbeit_ (the
    // plan with every cell open); `plan` is the plan as it is, `erlaubt` the half-years the
    // student may change.
    std::string gesperrterSchritt(const Pruefmeldung& m, const std::vector<SchuelerFachZeile>& plan,
                                  const std::string& erlaubt) {
        for (int i = 0; i < static_cast<int>(arbeit_.size()); ++i) {
            for (auto h : AlleHalbjahre) {
                const bool halbjahrGesperrt =
                    erlaubt.find(char('1' + Position(h))) == std::string::npos;
                const bool nichtAngeboten = (plan[i].*AngebotFelder[Position(h)]).IstNein();
                if (!halbjahrGesperrt && !nichtAngeboten) continue;
                auto eintraege = befehle_.AngeboteneKursarten(i, h);
                if (eintraege.empty()) continue;
                eintraege += ' ';
                for (char c : eintraege) {
                    const auto zeile = befehle_.ProbeKursart(i, h, c);
                    if (!zeile || !behebt(m, i, *zeile)) continue;
                    const auto fach = Getrimmt(plan[i].FachBez);
                    const auto hj = std::string(Anzeigename(h));
                    if (halbjahrGesperrt)
                        return "Nur eine Änderung in " + hj + " (" + fach +
                               ") würde sie beheben, " + hj +
                               " darf aber nicht mehr geändert werden.";
                    return "Nur ein Kurs " + fach + " in " + hj +
                           " würde sie beheben, die Schule bietet ihn dort aber nicht an.";
                }
            }
        }
        return {};
    }

    // Whether row `i` replaced by `zeile` leaves message `m` out of the check of arbeit_.
    bool behebt(const Pruefmeldung& m, int i, const SchuelerFachZeile& zeile) {
        const auto vorher = arbeit_[i];
        arbeit_[i] = zeile;
        const auto p = pruefe();
        arbeit_[i] = vorher;
        return std::none_of(p.meldungen.begin(), p.meldungen.end(),
                            [&](const Pruefmeldung& t) { return t.Fehlercode == m.Fehlercode; });
    }

    Vorschlag ergebnis() {
        const auto k = bestes_ ? bestes_ : besterRest_;
        Vorschlag v;
        v.schritte = schritteBis(k);
        setzeArbeit(k);
        v.plan = arbeit_;
        v.phase = zielphase();
        v.zellen = k->guete.zellen;
        const auto p = pruefe();
        v.offen = offeneMeldungen(p);
        setzeArbeit(k);
        v.versucht = versucht_;
        v.ms = std::chrono::duration<double, std::milli>(Uhr::now() - anfang_).count();
        return v;
    }

    Arbeitsplatz& ap_;
    Planbefehle& befehle_;
    PlanModul& modul_;
    Laufbahnpruefung& pruefung_;
    Pruefrahmen rahmen_;
    std::string phase_;
    Suchgrenze grenze_;
    Uhr::time_point anfang_;
    const std::vector<SchuelerFachZeile> original_;
    const std::vector<SchuelerFachZeile> originalPruefplan_;
    const std::string originalKette_;
    const std::string originalErlaubt_;
    const int position_;
    std::vector<Zellwerte> originalZellen_;
    std::vector<SchuelerFachZeile> arbeit_;
    std::vector<std::string> zeilenschluessel_;  // of the rows of arbeit_
    std::priority_queue<KnotenPtr, std::vector<KnotenPtr>, Vorrang> offen_;
    std::unordered_set<std::string> gesehen_;
    KnotenPtr bestes_;
    KnotenPtr besterRest_;
    long long versucht_ = 0;
    long long pruefungen_ = 0;    // check runs, of the plans and of what their messages point to
    long long gefundenNach_ = 0;  // check runs until the first plan without messages was found
};

}  // namespace

Vorschlag SucheVorschlag(Arbeitsplatz& ap, Planbefehle& befehle, std::string_view phase,
                         const Suchgrenze& grenze) {
    return Suche(ap, befehle, phase, grenze).Fuehre();
}

}  // namespace wevo
