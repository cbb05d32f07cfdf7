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
    std::string spalte;  // the column chosen: "EF.1" … "Q2.2", "Abitur"; none for the reset column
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
                return std::tuple(k->guete.zellen + k->meldungen, k->meldungen, k->guete);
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
    // one only twice as long again as it took to find it (and 2000 plans more). Proving that no
    // nearer plan exists would take the whole limit for most plans.
    bool grenzeErreicht() const {
        if (bestes_ && versucht_ >= 3 * gefundenNach_ + 2000) return true;
        return versucht_ >= grenze_.kandidaten || Uhr::now() - anfang_ >= grenze_.zeit;
    }

    void sucheWeiter() {
        while (!offen_.empty() && !grenzeErreicht()) {
            const auto k = offen_.top();
            offen_.pop();
            if (!kannBesserWerden(*k)) continue;
            erweitere(k);
        }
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
        PruefePlan(pruefung_.Pruefer(), rahmen_, modul_.Schueler(), arbeit_,
                   LetztesHalbjahr(rahmen_.schulform, ap_.AktuellePhase()));
        modul_.AbiturfachKette = pruefung_.Pruefer().AbiturfachKette();
    }

    std::string zielphase() const {
        if (phase_ != "auto") return phase_;
        return PruefPhaseDesPlans(arbeit_, rahmen_.schulform == schulform::WB);
    }

    PruefErgebnis pruefe() {
        return PruefePlan(pruefung_.Pruefer(), rahmen_, modul_.Schueler(), arbeit_,
                          LetztesHalbjahr(rahmen_.schulform, zielphase()));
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

    void erweitere(const KnotenPtr& k) {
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
            if (const auto zeile = befehle_.ProbeEntfernen(i))
                pruefeKind(k, i, krz + ":entfernen", "", *zeile);
            for (char c : befehle_.AngeboteneAbiturfaecher(i)) {
                const auto zeile = befehle_.ProbeAbiturfach(i, c);
                if (!zeile) continue;
                pruefeKind(k, i, krz + ":abi=" + (c == ' ' ? std::string("0") : std::string(1, c)),
                           "Abitur", *zeile);
            }
        }
    }

    // Whether a step on the way to `k` chose this cell already: a second choice there would
    // only replace the first one.
    static bool schonGewaehlt(const Knoten& k, int zeile, const std::string& spalte) {
        for (const Knoten* n = &k; n && n->zeile >= 0; n = n->vor.get()) {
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
        kind->tiefe = k->tiefe + 1;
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
            if (!bestes_) gefundenNach_ = versucht_;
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
    long long gefundenNach_ = 0;  // plans checked when the first plan without messages was found
};

}  // namespace

Vorschlag SucheVorschlag(Arbeitsplatz& ap, Planbefehle& befehle, std::string_view phase,
                         const Suchgrenze& grenze) {
    return Suche(ap, befehle, phase, grenze).Fuehre();
}

}  // namespace wevo
