// Writing course types up: for every subject of a student the course type of one half-year is
// copied into the following half-years up to an end half-year, following the continuation
// rules of a single edit. All rows of one write-up are written in one transaction.

#include <algorithm>
#include <stdexcept>

#include "database/PlanModul.h"
#include "regulations/Vocabulary.h"

namespace wevo {

namespace {

std::string spalte(std::string_view key) {
    return "Kursart_" + std::string(key);
}

// Half-year number of a source key (E1 … Q3 = 1 … 5, Q4 = 0) and of an end key
// (E2 … Q4 = 2 … 6, E1 = 0).
int nummerVonKey(std::string_view key) {
    const auto h = HalbjahrAusSchluessel(key);
    return h ? Nummer(*h) : 0;
}
int quellNummer(std::string_view key) {
    const int n = nummerVonKey(key);
    return n == 6 ? 0 : n;
}
int zielNummer(std::string_view key) {
    const int n = nummerVonKey(key);
    return n == 1 ? 0 : n;
}

std::string spalteNr(int n) {
    return spalte(Schluessel(HalbjahrNummer(n).value()));
}

// Recomputes the cell states at the end of a write-up, also after an error.
class Gruppenabschluss {
  public:
    Gruppenabschluss(PlanModul& dm, std::int64_t schuelerId, bool skipRecompute)
        : dm_(dm), schuelerId_(schuelerId), skip_(skipRecompute) {}
    ~Gruppenabschluss() {
        if (skip_) return;
        try {
            dm_.OeffnePruefPlan(schuelerId_);
            dm_.ComputeGridState();
        } catch (...) {
            // the error that ended the write-up is the one the caller hears of
        }
    }
    Gruppenabschluss(const Gruppenabschluss&) = delete;
    Gruppenabschluss& operator=(const Gruppenabschluss&) = delete;

  private:
    PlanModul& dm_;
    std::int64_t schuelerId_;
    bool skip_;
};

}  // namespace

void PlanModul::SetPending(std::string_view column, sql::Value value) {
    const auto it = std::find(pendingColumns_.begin(), pendingColumns_.end(), column);
    if (it != pendingColumns_.end()) {
        pendingValues_[it - pendingColumns_.begin()] = std::move(value);
        return;
    }
    pendingColumns_.emplace_back(column);
    pendingValues_.push_back(std::move(value));
}

void PlanModul::FlushPending(std::int64_t rowId) {
    if (pendingColumns_.empty()) return;
    std::string sqlText = "update ABP_SchuelerFaecher set ";
    sql::ParamList params;
    for (std::size_t i = 0; i < pendingColumns_.size(); ++i) {
        if (i) sqlText += ",";
        sqlText += pendingColumns_[i] + "=:" + pendingColumns_[i];
        params.emplace_back(pendingColumns_[i], std::move(pendingValues_[i]));
    }
    sqlText += " where ID=:ID";
    params.emplace_back("ID", rowId);
    pendingColumns_.clear();
    pendingValues_.clear();
    Verbindung.execute(sqlText, params);
}

std::string PlanModul::bilingualeSpracheVon(std::int64_t schuelerId) const {
    for (const auto& s : Schuelerzeilen.Zeilen) {
        if (s.ID == schuelerId) return Getrimmt(s.Bilingual);
    }
    return {};
}

bool PlanModul::HatQ12Belegung(std::int64_t studentId, std::string_view statistikKrz) {
    auto q = Verbindung.query(
        "select SF.Kursart_Q1, SF.Kursart_Q2 from ABP_SchuelerFaecher SF "
        "join ABP_Faecher F on F.ID = SF.Fach_ID where SF.Schueler_ID=:ID and F.StatistikKrz=:SKRZ",
        {{"ID", studentId}, {"SKRZ", statistikKrz}});
    while (q.next()) {
        const auto q1 = Trim(q.textOr("Kursart_Q1"));
        const auto q2 = Trim(q.textOr("Kursart_Q2"));
        if (!q1.empty() && !q2.empty() && q1 != "ZK" && q2 != "ZK") return true;
    }
    return false;
}

void PlanModul::WriteUpCourseTypes(std::int64_t studentId, std::string_view fromKey,
                                   bool skipRecompute, std::string_view toKey) {
    if (!HalbjahrAusSchluessel(fromKey) || !HalbjahrAusSchluessel(toKey))
        throw std::invalid_argument("no half-year range " + std::string(fromKey) + " to " +
                                    std::string(toKey));
    const auto quelle = spalte(fromKey);
    Gruppenabschluss abschluss(*this, studentId, skipRecompute);
    pendingColumns_.clear();
    pendingValues_.clear();

    bool geQ12 = HatQ12Belegung(studentId, "GE");
    bool swQ12 = HatQ12Belegung(studentId, "SW");
    OeffnePruefPlan(studentId);
    LoadCombinationRules();

    sql::Transaction t(Verbindung);
    for (const auto& row : Pruefplan) {
        if (quelle == "Kursart_E1") {
            const bool fortsetzen =
                row.StatistikKrz != "VX" && !IstLeer(row.Kursart_E1) && IstJa(row.E2);
            setzeHochgeschrieben(row, 2, fortsetzen ? sql::toValue(row.Kursart_E1) : nullptr);
        }
        for (int n = 3; n <= AnzahlHalbjahre; ++n) {
            if (spalteNr(n) > quelle) setzeHochgeschrieben(row, n, nullptr);
        }
        WriteUpSubject(row, fromKey, toKey);
        FlushPending(row.Id());
    }
    // Additional courses go only to a student who took the subject in Q1.1 and Q1.2 neither
    // before the write-up nor after it (a bilingual history course written up is history too).
    geQ12 = geQ12 || HatQ12Belegung(studentId, "GE");
    swQ12 = swQ12 || HatQ12Belegung(studentId, "SW");
    for (const auto& row : Pruefplan) {
        WriteUpAdditionalCourse(row, fromKey, geQ12, swQ12, toKey);
        FlushPending(row.Id());
    }
    t.commit();
}

// A cell the write-up sets; a cell the student could not change by hand keeps its value.
void PlanModul::setzeHochgeschrieben(const SchuelerFachZeile& row, int halbjahr, sql::Value wert) {
    if (zelleGesperrt(row.FachKrz.value_or(""), halbjahr)) return;
    SetPending(spalteNr(halbjahr), std::move(wert));
}

void PlanModul::WriteUpAdditionalCourse(const SchuelerFachZeile& row, std::string_view fromKey,
                                        bool geQ12, bool swQ12, std::string_view toKey) {
    const auto sk = Getrimmt(row.StatistikKrz);
    if ((sk != "GE" && sk != "SW") || row.USprache != "D") return;
    const auto v = Getrimmt(row.*KursartFelder[Position(HalbjahrAusSchluessel(fromKey).value())]);
    const auto& beginn = sk == "GE" ? Schuldaten.ZK_Beginn_GE : Schuldaten.ZK_Beginn_SW;
    if (!v.empty() || Getrimmt(beginn) != "Q3" || (sk == "GE" ? geQ12 : swQ12)) return;
    const auto quelle = spalte(fromKey);
    const auto ende = spalte(toKey);
    for (int n : {5, 6}) {
        const auto c = spalteNr(n);
        if (c > quelle && c <= ende && IstJa(row.*AngebotFelder[n - 1]))
            setzeHochgeschrieben(row, n, "ZK");
    }
}

void PlanModul::WriteUpSubject(const SchuelerFachZeile& row, std::string_view fromKey,
                               std::string_view toKey) {
    const int src = quellNummer(fromKey);
    int dst = zielNummer(toKey);
    const auto quelle = spalte(fromKey);
    const auto ende = spalte(toKey);
    const auto imBereich = [&](std::string_view c) { return c > quelle && c <= ende; };

    const auto v = Getrimmt(
        row.*KursartFelder[Position(HalbjahrAusSchluessel(fromKey).value_or(Halbjahr::EF1))]);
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
    // type goes into every later half-year; from Q2.2 there is nothing after it.
    int letztes = 0;
    if (src >= 1) {
        const bool endetInQ12 =
            src < 4 && ((IstEinerVon(fg, {"RE", "MS", "ME"}) && v == "M") ||
                        (IstEinerVon(sk, {"GE", "SW"}) && v == "ZK") || sk == "VX");
        letztes = endetInQ12 ? 4 : 5;
    }
    letztes = std::min(letztes, dst);
    if (letztes + 1 < dst) dst = letztes;

    if (!v.empty()) {
        for (int n = src + 1; n <= letztes; ++n) {
            const auto c = spalteNr(n);
            bool ok = Getrimmt(row.*AngebotFelder[n - 1]).starts_with('J');
            if (sk == "VX" && n > 2) ok = false;
            if (!ok) {
                setzeHochgeschrieben(row, n, nullptr);
            } else if (sk != "PX") {
                if (n >= 3 && bilingualeSprache) {
                    setzeHochgeschrieben(row, n, "LK");
                    lkGesetzt = true;
                } else {
                    setzeHochgeschrieben(row, n, v);
                }
            } else if (n == 3 && imBereich("Kursart_Q2")) {
                // A project course takes two half-years: it ends in the last pair the range
                // allows.
                setzeHochgeschrieben(row, 4, v);
                setzeHochgeschrieben(row, 5, nullptr);
                setzeHochgeschrieben(row, 6, nullptr);
            } else if (n == 4 && imBereich("Kursart_Q3")) {
                setzeHochgeschrieben(row, 3, nullptr);
                setzeHochgeschrieben(row, 5, v);
                setzeHochgeschrieben(row, 6, nullptr);
            } else if (n == 5 && imBereich("Kursart_Q4")) {
                setzeHochgeschrieben(row, 3, nullptr);
                setzeHochgeschrieben(row, 4, nullptr);
                setzeHochgeschrieben(row, 6, v);
            }
        }
    }

    const bool q22Gesperrt = zelleGesperrt(fachKrz, 6);
    if (dst == 6) {
        if (!IstJa(row.Q4) || v.empty()) {
            setzeHochgeschrieben(row, 6, nullptr);
        } else if (bilingualeSprache || v == "LK") {
            setzeHochgeschrieben(row, 6, "LK");
            lkGesetzt = true;
        } else if (v == "S") {
            setzeHochgeschrieben(row, 6, row.AbiturFach == 3 ? "S" : "M");
        } else if (v == "M" || v == "ZK") {
            setzeHochgeschrieben(row, 6, v);
        }
    }

    // An advanced course is an Abitur subject only when it reaches Q2.2: not when a locked
    // Q2.2 keeps another course type.
    const bool lkBisQ22 = !q22Gesperrt || row.Kursart_Q4 == "LK";
    if (lkGesetzt && lkBisQ22 && !IstLeer(row.Kursart_E1) && !IstLeer(row.Kursart_E2) &&
        !row.AbiturFach)
        SetPending("AbiturFach", lkAbiturfach(row));
}

}  // namespace wevo
