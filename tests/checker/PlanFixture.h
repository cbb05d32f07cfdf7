#pragma once
// Builds a school and a student's plan in memory for checker tests: a small subject table (the
// checker's offer) and plan rows given as "S S - - - -" patterns, one course type per half-year
// EF.1 … Q2.2.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "checker/Belegpruefer.h"

namespace wevo::test {
using enum Halbjahr;

// One subject of the school's subject table.
struct SchulFach {
    std::string krz;
    std::string stat;
    std::string gruppe;
    bool sprache = false;
    std::string usprache;            // language of instruction; empty = German
    std::string angebot = "JJJJJJ";  // offer flags E1 … Q4
    int qWStd = 0;
    int e1WStd = 0;
    int e2WStd = 0;
    std::string leitfach;

    SchulFach(std::string k, std::string s, std::string g, bool fs = false, std::string us = {},
              std::string an = "JJJJJJ", int q = 0, int e1 = 0, int e2 = 0, std::string lf = {})
        : krz(std::move(k)),
          stat(std::move(s)),
          gruppe(std::move(g)),
          sprache(fs),
          usprache(std::move(us)),
          angebot(std::move(an)),
          qWStd(q),
          e1WStd(e1),
          e2WStd(e2),
          leitfach(std::move(lf)) {}
};

// A GY school like the sample school of the acceptance suite, plus a language offered only in
// the E-phase (R), one offered in EF.1 only (I) and a science offered only in the E-phase (TC).
inline std::vector<SchulFach> SchuleGY() {
    return {
        {"D", "D", "D"},
        {"E", "E", "FS", true},
        {"F", "F", "FS", true},
        {"L", "L", "FS", true},
        {"R", "R", "FS", true, "", "JJNNNN"},
        {"I", "I", "FS", true, "", "JNNNNN"},
        {"S0", "S0", "FS", true},
        {"F0", "F0", "FS", true},
        {"KU", "KU", "MS"},
        {"MU", "MU", "MS"},
        {"LI", "LI", "ME", false, "", "NNJJJJ"},
        {"IV", "IV", "ME", false, "", "NNJJJJ"},
        {"GE", "GE", "GW"},
        {"GEE", "GE", "GW", false, "E"},
        {"SW", "SW", "GW"},
        {"EK", "EK", "GW"},
        {"EKF", "EK", "GW", false, "F"},
        {"PA", "PA", "GW"},
        {"PL", "PL", "GW"},
        {"M", "M", "M"},
        {"BI", "BI", "NW"},
        {"BIE", "BI", "NW", false, "E"},
        {"PH", "PH", "NW"},
        {"PH2", "PH", "NW"},
        {"CH", "CH", "NW"},
        {"IF", "IF", "WN"},
        {"TC", "TC", "WN", false, "", "JJNNNN"},
        {"KR", "KR", "RE"},
        {"ER", "ER", "RE"},
        {"SP", "SP", "SP"},
        {"VD", "VX", "VX", false, "", "JJJJNN"},
        {"VM", "VX", "VX", false, "", "JJJJNN"},
        {"PB", "PX", "PX", false, "", "NNJJJJ", 3, 0, 0, "BI"},
        {"PW", "PX", "PX", false, "", "NNJJJN", 0, 0, 0, "SW"},
    };
}

// One plan row: internal key, course-type pattern, begin year, Abitur number, language sequence.
struct Belegung {
    std::string krz;
    std::string muster;
    std::string jg = {};
    int abi = 0;
    std::string folge = {};
};

// The six course types of a pattern such as "S M - LK ZK V"; "-" is an empty cell.
inline ProHalbjahr<std::string> Kursmuster(const std::string& muster) {
    ProHalbjahr<std::string> k;
    std::istringstream in(muster);
    std::string zelle;
    for (auto& kursart : k) {
        if (!(in >> zelle)) break;
        kursart = zelle == "-" ? "" : zelle;
    }
    return k;
}

// The school's offer as the checker receives it.
inline std::vector<Fachangebot> Angebot(const std::vector<SchulFach>& faecher) {
    std::vector<Fachangebot> angebot;
    for (const auto& f : faecher) {
        Fachangebot a{f.krz, f.stat, f.sprache, {}};
        for (Halbjahr hj : AlleHalbjahre) a.Angeboten[hj] = f.angebot[Position(hj)] == 'J';
        angebot.push_back(std::move(a));
    }
    return angebot;
}

class PlanFixture {
  public:
    explicit PlanFixture(std::string schulform = "GY", std::vector<SchulFach> faecher = SchuleGY(),
                         bool mitAngebot = true)
        : faecher_(std::move(faecher)) {
        katalog.LadeKatalog(schulform);
        pruefer = std::make_unique<Belegpruefer>(
            schulform, katalog, mitAngebot ? Angebot(faecher_) : std::vector<Fachangebot>{});
    }

    const SchulFach& Fach(const std::string& krz) const {
        for (const auto& f : faecher_) {
            if (f.krz == krz) return f;
        }
        throw std::invalid_argument("no such subject in the test school: " + krz);
    }

    FachAngaben Angaben(const Belegung& b) const {
        const auto& f = Fach(b.krz);
        FachAngaben a;
        a.FachID = static_cast<long long>(&f - faecher_.data()) + 1;
        a.StatistikKrz = f.stat;
        a.FachKrz = f.krz;
        a.Fachname = "Fach " + f.krz;
        a.Fachgruppe = f.gruppe;
        a.Unterrichtssprache = f.usprache;
        a.IstSprache = f.sprache ? "J" : "N";
        a.Sprachenfolge = b.folge;
        a.Leitfach1 = f.leitfach;
        a.BeginnJg = b.jg;
        SetzeGespeicherteKursarten(a, Kursmuster(b.muster));
        a.E1_WStd = f.e1WStd;
        a.E2_WStd = f.e2WStd;
        a.Q_WStd = f.qWStd;
        a.Abiturfach = b.abi;
        return a;
    }

    // Loads a plan and runs the check.
    void Pruefe(const std::vector<Belegung>& plan, Halbjahr bis = EF1,
                Schuelerangaben schueler = {}, const std::string& bllArt = "K",
                const std::string& pruefOrdnung = "APO-GOSt(B)10/G8") {
        pruefer->Zuruecksetzen(bllArt);
        pruefer->SetzePruefOrdnung(pruefOrdnung);
        pruefer->SetzeLetztesHalbjahr(bis);
        for (const auto& b : plan) pruefer->FachHinzufuegen(Angaben(b));
        pruefer->SetzeSchuelerangaben(schueler);
        pruefer->Pruefen();
    }

    std::multiset<std::string> Codes() const {
        std::multiset<std::string> codes;
        for (const auto& m : pruefer->Meldungen()) codes.insert(m.Fehlercode);
        return codes;
    }

    Meldungskatalog katalog;
    std::unique_ptr<Belegpruefer> pruefer;

  private:
    std::vector<SchulFach> faecher_;
};

// A plan given as a base with changes: a pattern replaces a row or adds one, an empty pattern
// removes the row.
inline std::vector<Belegung> Geaendert(std::vector<Belegung> basis,
                                       const std::vector<Belegung>& aenderungen) {
    for (const auto& a : aenderungen) {
        auto it = std::find_if(basis.begin(), basis.end(),
                               [&](const Belegung& b) { return b.krz == a.krz; });
        if (a.muster.empty()) {
            if (it != basis.end()) basis.erase(it);
        } else if (it != basis.end()) {
            *it = a;
        } else {
            basis.push_back(a);
        }
    }
    return basis;
}

}  // namespace wevo::test
