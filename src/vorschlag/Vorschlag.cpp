#include "vorschlag/Vorschlag.h"

#include <algorithm>
#include <memory>
#include <queue>
#include <stdexcept>
#include <tuple>
#include <unordered_set>

#include "database/PlanRows.h"
#include "regulations/Halbjahr.h"
#include "regulations/Vocabulary.h"
#include "workstation/Kursartwahl.h"

namespace wevo {

namespace {

using Uhr = std::chrono::steady_clock;

// The cells a step may change in a row: the six course types and the Abitur subject.
struct Zellwerte {
    std::array<Text, AnzahlHalbjahre> kursarten;
    Zahl abitur;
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

// One plan of the search: the step that made it from the plan before, and how it stands.
struct Knoten {
    std::shared_ptr<const Knoten> vor;
    int zeile = -1;
    std::string schritt;
    std::string spalte;  // the column chosen: "EF.1" … "Q2.2" or "Abitur"
    Zellwerte zellen;    // the row `zeile` after the step
    Guete guete;
    int meldungen = 0;  // B/S messages
    int tiefe = 0;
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
          dm_(ap.DM()),
          pruefung_(ap.Pruefung()),
          rahmen_(pruefung_.Rahmen()),
          phase_(phase),
          grenze_(grenze),
          anfang_(Uhr::now()),
          original_(dm_.Planzeilen.Zeilen),
          originalPruefplan_(dm_.Pruefplan),
          originalKette_(dm_.AbiturfachKette),
          position_(dm_.Planzeilen.Position),
          arbeit_(original_) {
        // every command leaves the plan saved; a row in edit would be saved by the search
        if (dm_.Planzeilen.Bearbeitet()) throw std::logic_error("plan row is in edit");
        for (const auto& z : original_) originalZellen_.push_back(zellwerteVon(z));
    }

    Vorschlag Fuehre() {
        auto wurzel = std::make_shared<Knoten>();
        wurzel->meldungen = bewerte();
        besterRest_ = wurzel;
        if (wurzel->meldungen == 0) {
            bestes_ = wurzel;
        } else {
            offen_.push(wurzel);
            try {
                sucheWeiter();
            } catch (...) {
                stelleWiederHer();
                throw;
            }
        }
        stelleWiederHer();
        return ergebnis();
    }

  private:
    struct Vorrang {
        bool operator()(const KnotenPtr& a, const KnotenPtr& b) const {
            const auto schluessel = [](const KnotenPtr& k) {
                return std::tuple(k->guete.zellen + k->meldungen, k->meldungen, k->guete);
            };
            return schluessel(a) > schluessel(b);
        }
    };

    bool grenzeErreicht() const {
        return versucht_ >= grenze_.kandidaten || Uhr::now() - anfang_ >= grenze_.zeit;
    }

    void sucheWeiter() {
        while (!offen_.empty() && !grenzeErreicht()) {
            const auto k = offen_.top();
            offen_.pop();
            // a plan that needs at least one more cell cannot beat the best one found
            if (bestes_ && k->guete.zellen + 1 > bestes_->guete.zellen) continue;
            erweitere(k);
        }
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
    }

    // The plan module holds the plan of arbeit_ as a saved command leaves it: the rows, the
    // cell states and the Abitur numbers of a check run for the phase the commands check.
    void setzePlanmodul() {
        dm_.Planzeilen.Zeilen = arbeit_;
        dm_.Pruefplan = arbeit_;
        dm_.ComputeGridState();
        PruefePlan(pruefung_.Pruefer(), rahmen_, dm_.Schueler(), arbeit_,
                   LetztesHalbjahr(rahmen_.schulform, ap_.AktuellePhase()));
        dm_.AbiturfachKette = pruefung_.Pruefer().AbiturfachKette();
    }

    std::string zielphase() const {
        if (phase_ != "auto") return phase_;
        return PruefPhaseDesPlans(arbeit_, rahmen_.schulform == schulform::WB);
    }

    PruefErgebnis pruefe() {
        ++versucht_;
        return PruefePlan(pruefung_.Pruefer(), rahmen_, dm_.Schueler(), arbeit_,
                          LetztesHalbjahr(rahmen_.schulform, zielphase()));
    }

    // The number of B/S messages of the plan in arbeit_.
    int bewerte() { return static_cast<int>(belegungsfehler(pruefe().meldungen).size()); }

    std::string planschluessel() const {
        std::string s;
        for (const auto& z : arbeit_) {
            for (auto feld : KursartFelder) s += Getrimmt(z.*feld) + ',';
            s += z.AbiturFach ? char('0' + *z.AbiturFach) : '-';
        }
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

    void erweitere(const KnotenPtr& k) {
        if (k->tiefe == 0) wurzelErweitert_ = true;
        setzeArbeit(k);
        setzePlanmodul();
        for (int i = 0; i < static_cast<int>(arbeit_.size()) && !grenzeErreicht(); ++i) {
            if (!perSchluesselErreichbar(i)) continue;
            const auto krz = Getrimmt(arbeit_[i].FachKrz);
            for (auto h : AlleHalbjahre) {
                auto eintraege = befehle_.AngeboteneKursarten(i, h);
                if (eintraege.empty()) continue;
                if (eintraege.find(' ') == std::string::npos) eintraege += ' ';
                for (char c : eintraege) {
                    const auto zeile = befehle_.ProbeKursart(i, h, c);
                    if (!zeile) continue;
                    pruefeKind(k, i, krz + ":" + std::string(Anzeigename(h)) + "=" + kursartText(c),
                               std::string(Anzeigename(h)), *zeile);
                }
            }
            for (char c : befehle_.AngeboteneAbiturfaecher(i)) {
                const auto zeile = befehle_.ProbeAbiturfach(i, c);
                if (!zeile) continue;
                pruefeKind(k, i, krz + ":abi=" + (c == ' ' ? std::string("0") : std::string(1, c)),
                           "Abitur", *zeile);
            }
        }
    }

    void pruefeKind(const KnotenPtr& k, int i, std::string schritt, std::string spalte,
                    const SchuelerFachZeile& zeile) {
        if (k->tiefe == 0) ++wurzelZuege_;
        auto kind = std::make_shared<Knoten>();
        kind->vor = k;
        kind->zeile = i;
        kind->schritt = std::move(schritt);
        kind->spalte = std::move(spalte);
        kind->zellen = zellwerteVon(zeile);
        kind->tiefe = k->tiefe + 1;
        const auto vorher = zellwerteVon(arbeit_[i]);
        kind->guete = k->guete;
        kind->guete -= guete(originalZellen_[i], vorher);
        kind->guete += guete(originalZellen_[i], kind->zellen);
        if (bestes_ && kind->guete >= bestes_->guete) return;

        setzeZellwerte(arbeit_[i], kind->zellen);
        const bool neu = gesehen_.insert(planschluessel()).second;
        if (neu) kind->meldungen = bewerte();
        setzeZellwerte(arbeit_[i], vorher);
        if (!neu) return;

        if (kind->meldungen == 0) {
            bestes_ = kind;
            return;
        }
        if (std::tie(kind->meldungen, kind->guete) <
            std::tie(besterRest_->meldungen, besterRest_->guete))
            besterRest_ = kind;
        if (!bestes_ || kind->guete.zellen + 1 <= bestes_->guete.zellen) offen_.push(kind);
    }

    void stelleWiederHer() {
        dm_.Planzeilen.Zeilen = original_;
        dm_.Pruefplan = originalPruefplan_;
        dm_.ComputeGridState();
        // the checker as the last check run of the shown plan left it
        PruefePlan(pruefung_.Pruefer(), rahmen_, dm_.Schueler(), originalPruefplan_,
                   LetztesHalbjahr(rahmen_.schulform, ap_.AktuellePhase()));
        dm_.AbiturfachKette = originalKette_;
        if (position_ >= 0 && position_ < static_cast<int>(original_.size())) {
            befehle_.KursartAenderbar(position_, Halbjahr::EF1);
            dm_.Planzeilen.Position = position_;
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

    // Why a message of the proposed plan (in arbeit_) stays: it already stands in the check of
    // EF.1 (at an adult school also EF.2) alone, and the student may change nothing there; or
    // the school offers no course the student may still choose.
    std::string grundFuer(const Pruefmeldung& m) {
        const auto erlaubt = Getrimmt(dm_.AenderungenErlaubt);
        const auto gesperrt = [&](int nummer) {
            return erlaubt.find(char('0' + nummer)) == std::string::npos;
        };
        const int bisEPhase = rahmen_.schulform == schulform::WB ? 2 : 1;
        for (int letztes = 1; letztes <= bisEPhase && gesperrt(letztes); ++letztes) {
            const auto teil =
                PruefePlan(pruefung_.Pruefer(), rahmen_, dm_.Schueler(), arbeit_, letztes);
            const bool dabei =
                std::any_of(teil.meldungen.begin(), teil.meldungen.end(),
                            [&](const Pruefmeldung& t) { return t.Fehlercode == m.Fehlercode; });
            if (dabei) {
                const auto h = HalbjahrNummer(letztes).value_or(Halbjahr::EF1);
                return "Die Meldung betrifft " + std::string(Anzeigename(h)) +
                       ", das nicht mehr geändert werden darf.";
            }
        }
        if (wurzelErweitert_ && wurzelZuege_ == 0)
            return "Keine Zelle der Planung kann noch geändert werden.";
        return {};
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
        v.versucht = versucht_;
        v.ms = std::chrono::duration<double, std::milli>(Uhr::now() - anfang_).count();
        return v;
    }

    Arbeitsplatz& ap_;
    Planbefehle& befehle_;
    PlanModul& dm_;
    Laufbahnpruefung& pruefung_;
    Pruefrahmen rahmen_;
    std::string phase_;
    Suchgrenze grenze_;
    Uhr::time_point anfang_;
    const std::vector<SchuelerFachZeile> original_;
    const std::vector<SchuelerFachZeile> originalPruefplan_;
    const std::string originalKette_;
    const int position_;
    std::vector<Zellwerte> originalZellen_;
    std::vector<SchuelerFachZeile> arbeit_;
    std::priority_queue<KnotenPtr, std::vector<KnotenPtr>, Vorrang> offen_;
    std::unordered_set<std::string> gesehen_;
    KnotenPtr bestes_;
    KnotenPtr besterRest_;
    long long versucht_ = 0;
    bool wurzelErweitert_ = false;
    int wurzelZuege_ = 0;  // the steps the student's own plan allows
};

}  // namespace

Vorschlag SucheVorschlag(Arbeitsplatz& ap, Planbefehle& befehle, std::string_view phase,
                         const Suchgrenze& grenze) {
    return Suche(ap, befehle, phase, grenze).Fuehre();
}

}  // namespace wevo
