// Writing course types up: for every subject of a student the course type of one half-year is
// copied into the following half-years up to an end half-year, following the continuation
// rules of a single edit. All rows of one write-up are written in one transaction.

#include <algorithm>

#include "database/PlanModul.h"
#include "regulations/Vokabular.h"

namespace wevo {

namespace {

Text kursart(const SchuelerFachZeile& row, Halbjahr h) {
    return row.*KursartFelder[Position(h)];
}

std::string spalte(Halbjahr h) {
    return Spaltenname("Kursart_", h);
}

// At the end of a write-up, also after an error, the plan rows in memory of the student take
// what the file now holds, and the check plan and the cell states are recomputed from them.
class Gruppenabschluss {
  public:
    Gruppenabschluss(PlanModul& modul, std::int64_t schuelerId, bool ohneNeuberechnung)
        : modul_(modul), schuelerId_(schuelerId), ohneNeuberechnung_(ohneNeuberechnung) {}
    ~Gruppenabschluss() {
        try {
            auto plan = LiesPlan(modul_.Verbindung, schuelerId_);
            auto& zeilen = modul_.Planzeilen;
            if (!zeilen.Bearbeitet() && !zeilen.Leer() &&
                zeilen.Zeilen.front().Schueler_ID == schuelerId_) {
                const int position = zeilen.Position;
                zeilen.Oeffne(plan);
                if (position < static_cast<int>(zeilen.Zeilen.size())) zeilen.Position = position;
            }
            if (ohneNeuberechnung_) return;
            modul_.Pruefplan = std::move(plan);
            modul_.BerechneZellzustaende();
        } catch (...) {
            // the error that ended the write-up is the one the caller hears of
        }
    }
    Gruppenabschluss(const Gruppenabschluss&) = delete;
    Gruppenabschluss& operator=(const Gruppenabschluss&) = delete;

  private:
    PlanModul& modul_;
    std::int64_t schuelerId_;
    bool ohneNeuberechnung_;
};

}  // namespace

void PlanModul::MerkeAenderung(std::string_view spaltenname, sql::Value wert) {
    const auto it = std::find(gemerkteSpalten_.begin(), gemerkteSpalten_.end(), spaltenname);
    if (it != gemerkteSpalten_.end()) {
        gemerkteWerte_[it - gemerkteSpalten_.begin()] = std::move(wert);
        return;
    }
    gemerkteSpalten_.emplace_back(spaltenname);
    gemerkteWerte_.push_back(std::move(wert));
}

void PlanModul::SchreibeGemerkteAenderungen(std::int64_t zeilenId) {
    if (gemerkteSpalten_.empty()) return;
    std::string sqlText = "update ABP_SchuelerFaecher set ";
    sql::ParamList params;
    for (std::size_t i = 0; i < gemerkteSpalten_.size(); ++i) {
        if (i) sqlText += ",";
        sqlText += gemerkteSpalten_[i] + "=:" + gemerkteSpalten_[i];
        params.emplace_back(gemerkteSpalten_[i], std::move(gemerkteWerte_[i]));
    }
    sqlText += " where ID=:ID";
    params.emplace_back("ID", zeilenId);
    gemerkteSpalten_.clear();
    gemerkteWerte_.clear();
    Verbindung.execute(sqlText, params);
}

std::string PlanModul::bilingualeSpracheVon(std::int64_t schuelerId) const {
    for (const auto& s : Schuelerzeilen.Zeilen) {
        if (s.ID == schuelerId) return Getrimmt(s.Bilingual);
    }
    return {};
}

bool PlanModul::HatQ12Belegung(std::int64_t schuelerId, std::string_view statistikKrz) {
    auto q = Verbindung.query(
        "select SF.Kursart_Q1, SF.Kursart_Q2 from ABP_SchuelerFaecher SF "
        "join ABP_Faecher F on F.ID = SF.Fach_ID where SF.Schueler_ID=:ID and F.StatistikKrz=:SKRZ",
        {{"ID", schuelerId}, {"SKRZ", statistikKrz}});
    while (q.next()) {
        const auto q11 = OhneRandzeichen(q.textOr("Kursart_Q1"));
        const auto q12 = OhneRandzeichen(q.textOr("Kursart_Q2"));
        if (!q11.empty() && !q12.empty() && q11 != "ZK" && q12 != "ZK") return true;
    }
    return false;
}

void PlanModul::KursartenHochschreiben(std::int64_t schuelerId, Halbjahr von,
                                       bool ohneNeuberechnung, Halbjahr bis) {
    Gruppenabschluss abschluss(*this, schuelerId, ohneNeuberechnung);
    gemerkteSpalten_.clear();
    gemerkteWerte_.clear();

    bool geQ12 = HatQ12Belegung(schuelerId, "GE");
    bool swQ12 = HatQ12Belegung(schuelerId, "SW");
    OeffnePruefPlan(schuelerId);
    KombinationsregelnLaden();

    sql::Transaction t(Verbindung);
    for (const auto& row : Pruefplan) {
        if (von == Halbjahr::EF1) {
            const bool fortsetzen = row.StatistikKrz != "VX" &&
                                    !IstLeer(KursartIm(row, Halbjahr::EF1)) && row.E2.IstJa();
            setzeHochgeschrieben(
                row, Halbjahr::EF2,
                fortsetzen ? sql::toValue(KursartIm(row, Halbjahr::EF1)) : nullptr);
        }
        for (auto h : QPhase) {
            if (h > von) setzeHochgeschrieben(row, h, nullptr);
        }
        FachHochschreiben(row, von, bis);
        SchreibeGemerkteAenderungen(row.Id());
    }
    // Additional courses go only to a student who took the subject in Q1.1 and Q1.2 neither
    // before the write-up nor after it (a bilingual history course written up is history too).
    geQ12 = geQ12 || HatQ12Belegung(schuelerId, "GE");
    swQ12 = swQ12 || HatQ12Belegung(schuelerId, "SW");
    for (const auto& row : Pruefplan) {
        ZusatzkursHochschreiben(row, von, geQ12, swQ12, bis);
        SchreibeGemerkteAenderungen(row.Id());
    }
    t.commit();
}

// A cell the write-up sets; a cell the student could not change by hand keeps its value.
void PlanModul::setzeHochgeschrieben(const SchuelerFachZeile& row, Halbjahr h, sql::Value wert) {
    if (zelleGesperrt(row.FachKrz.value_or(""), h)) return;
    MerkeAenderung(spalte(h), std::move(wert));
}

void PlanModul::ZusatzkursHochschreiben(const SchuelerFachZeile& row, Halbjahr von, bool geQ12,
                                        bool swQ12, Halbjahr bis) {
    const auto sk = Getrimmt(row.StatistikKrz);
    if ((sk != "GE" && sk != "SW") || row.USprache != "D") return;
    const auto v = Getrimmt(kursart(row, von));
    const auto& beginn = sk == "GE" ? Schuldaten.ZK_Beginn_GE : Schuldaten.ZK_Beginn_SW;
    if (!v.empty() || Getrimmt(beginn) != "Q3" || (sk == "GE" ? geQ12 : swQ12)) return;
    for (auto h : {Halbjahr::Q21, Halbjahr::Q22}) {
        if (h > von && h <= bis && AngebotenIm(row, h)) setzeHochgeschrieben(row, h, "ZK");
    }
}

void PlanModul::FachHochschreiben(const SchuelerFachZeile& row, Halbjahr von, Halbjahr bis) {
    const auto imBereich = [&](Halbjahr h) { return h > von && h <= bis; };

    const auto v = Getrimmt(kursart(row, von));
    bool lkGesetzt = v == "LK";
    const auto fg = Getrimmt(row.Fachgruppe);
    const auto sk = Getrimmt(row.StatistikKrz);
    const auto fachKrz = row.FachKrz.value_or("");
    // A bilingual student takes the language of the bilingual track as an advanced course.
    const auto bilingual = bilingualeSpracheVon(row.Schueler_ID.value_or(0));
    const bool bilingualeSprache =
        IstJa(row.IstFS) && !bilingual.empty() && bilingual == sk.substr(0, 1);

    // How far the course type is carried: religion and the arts taken orally, additional
    // courses and deepening courses begun before Q1.2 end there; from Q1.2 and Q2.1 the course
    // type goes into every later half-year, into Q2.2 by the rules below; from Q2.2 there is
    // nothing after it.
    const bool endetInQ12 =
        von < Halbjahr::Q12 && ((IstEinerVon(fg, {"RE", "MS", "ME"}) && v == "M") ||
                                (IstEinerVon(sk, {"GE", "SW"}) && v == "ZK") || sk == "VX");
    const auto folgendes = Folgehalbjahr(von);
    const auto letztes = std::min(endetInQ12 ? Halbjahr::Q12 : Halbjahr::Q21, bis);
    const bool bisQ22 = folgendes && !endetInQ12 && bis == Halbjahr::Q22;

    if (!v.empty() && folgendes) {
        for (auto h : VonBis(*folgendes, letztes)) {
            bool ok = AngebotenIm(row, h);
            if (sk == "VX" && IstQPhase(h)) ok = false;
            const auto zweites = Folgehalbjahr(h);
            if (!ok) {
                setzeHochgeschrieben(row, h, nullptr);
            } else if (sk != "PX") {
                if (IstQPhase(h) && bilingualeSprache) {
                    setzeHochgeschrieben(row, h, "LK");
                    lkGesetzt = true;
                } else {
                    setzeHochgeschrieben(row, h, v);
                }
            } else if (IstQPhase(h) && zweites && imBereich(*zweites)) {
                // A project course takes two half-years: it ends in the last pair the range
                // allows, every other Q-phase half-year is emptied.
                for (auto q : QPhase) {
                    if (q != h)
                        setzeHochgeschrieben(row, q, q == *zweites ? sql::Value(v) : nullptr);
                }
            }
        }
    }

    const bool q22Gesperrt = zelleGesperrt(fachKrz, Halbjahr::Q22);
    if (bisQ22) {
        if (!AngebotenIm(row, Halbjahr::Q22) || v.empty()) {
            setzeHochgeschrieben(row, Halbjahr::Q22, nullptr);
        } else if (bilingualeSprache || v == "LK") {
            setzeHochgeschrieben(row, Halbjahr::Q22, "LK");
            lkGesetzt = true;
        } else if (v == "S") {
            setzeHochgeschrieben(row, Halbjahr::Q22, row.AbiturFach == 3 ? "S" : "M");
        } else if (v == "M" || v == "ZK") {
            setzeHochgeschrieben(row, Halbjahr::Q22, v);
        }
    }

    // An advanced course is an Abitur subject only when it reaches Q2.2: not when a locked
    // Q2.2 keeps another course type.
    const bool lkBisQ22 = !q22Gesperrt || KursartIm(row, Halbjahr::Q22) == "LK";
    if (lkGesetzt && lkBisQ22 && !IstLeer(KursartIm(row, Halbjahr::EF1)) &&
        !IstLeer(KursartIm(row, Halbjahr::EF2)) && !row.AbiturFach)
        MerkeAenderung("AbiturFach", lkAbiturfach(row));
}

}  // namespace wevo
