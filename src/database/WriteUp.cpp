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

// Clears the write-up flags and recomputes the cell states at the end, also after an error.
class Gruppenabschluss {
  public:
    Gruppenabschluss(PlanModul& dm, std::int64_t schuelerId, bool skipRecompute)
        : dm_(dm), schuelerId_(schuelerId), skip_(skipRecompute) {}
    ~Gruppenabschluss() {
        dm_.Gruppenaenderung = false;
        dm_.Aenderungsquelle.clear();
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
    Gruppenaenderung = true;
    Aenderungsquelle = "HS";
    pendingColumns_.clear();
    pendingValues_.clear();

    const bool geQ12 = HatQ12Belegung(studentId, "GE");
    const bool swQ12 = HatQ12Belegung(studentId, "SW");
    OeffnePruefPlan(studentId);
    LoadCombinationRules();

    sql::Transaction t(Verbindung);
    for (const auto& row : Pruefplan) {
        if (quelle == "Kursart_E1") {
            const bool fortsetzen =
                row.StatistikKrz != "VX" && !IstLeer(row.Kursart_E1) && IstJa(row.E2);
            SetPending("Kursart_E2", fortsetzen ? sql::toValue(row.Kursart_E1) : nullptr);
        }
        for (int n = 3; n <= AnzahlHalbjahre; ++n) {
            if (spalteNr(n) > quelle) SetPending(spalteNr(n), nullptr);
        }
        WriteUpSubject(row, fromKey, geQ12, swQ12, toKey);
        FlushPending(row.Id());
    }
    t.commit();
}

void PlanModul::WriteUpSubject(const SchuelerFachZeile& row, std::string_view fromKey, bool geQ12,
                               bool swQ12, std::string_view toKey) {
    const int src = quellNummer(fromKey);
    int dst = zielNummer(toKey);
    Aenderungsquelle = fromKey;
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

    // How far the course type is carried.
    int letztes = 0;
    if (src >= 1 && src <= 3) {
        const bool endetInQ12 = (IstEinerVon(fg, {"RE", "MS", "ME"}) && v == "M") ||
                                (IstEinerVon(sk, {"GE", "SW"}) && v == "ZK") || sk == "VX";
        letztes = endetInQ12 ? 4 : 5;
    }
    letztes = std::min(letztes, dst);
    if (letztes + 1 < dst) dst = letztes;

    if (!v.empty()) {
        for (int n = src + 1; n <= letztes; ++n) {
            const auto c = spalteNr(n);
            bool ok = Getrimmt(row.*AngebotFelder[n - 1]).starts_with('J');
            if (sk == "VX" && n > 2) ok = false;
            if (zelleGesperrt(fachKrz, n)) ok = false;
            if (!ok) {
                SetPending(c, nullptr);
            } else if (sk != "PX") {
                if (n >= 3 && bilingualeSprache) {
                    SetPending(c, "LK");
                    lkGesetzt = true;
                } else {
                    SetPending(c, v);
                }
            } else if (n == 3 && imBereich("Kursart_Q2")) {
                // A project course takes two half-years: it ends in the last pair the range
                // allows.
                SetPending("Kursart_Q2", v);
                SetPending("Kursart_Q3", nullptr);
                SetPending("Kursart_Q4", nullptr);
            } else if (n == 4 && imBereich("Kursart_Q3")) {
                SetPending("Kursart_Q1", nullptr);
                SetPending("Kursart_Q3", v);
                SetPending("Kursart_Q4", nullptr);
            } else if (n == 5 && imBereich("Kursart_Q4")) {
                SetPending("Kursart_Q1", nullptr);
                SetPending("Kursart_Q2", nullptr);
                SetPending("Kursart_Q4", v);
            }
        }
    }

    if (dst == 6) {
        // A locked Q2.2 cannot take the course either, like every other locked cell.
        if (!IstJa(row.Q4) || v.empty() || zelleGesperrt(fachKrz, 6)) {
            SetPending("Kursart_Q4", nullptr);
        } else if (bilingualeSprache || v == "LK") {
            SetPending("Kursart_Q4", "LK");
            lkGesetzt = true;
        } else if (v == "S") {
            SetPending("Kursart_Q4", row.AbiturFach == 3 ? "S" : "M");
        } else if (v == "M" || v == "ZK") {
            SetPending("Kursart_Q4", v);
        }
    }

    // Additional courses in history or social sciences for students who dropped the subject.
    if ((sk == "GE" || sk == "SW") && v.empty() && row.USprache == "D") {
        const auto& beginn = sk == "GE" ? Schuldaten.ZK_Beginn_GE : Schuldaten.ZK_Beginn_SW;
        const bool hatQ12 = sk == "GE" ? geQ12 : swQ12;
        if (Getrimmt(beginn) == "Q3" && !hatQ12) {
            if (imBereich("Kursart_Q3")) SetPending("Kursart_Q3", "ZK");
            if (imBereich("Kursart_Q4")) SetPending("Kursart_Q4", "ZK");
        }
    }

    if (lkGesetzt && !IstLeer(row.Kursart_E1) && !IstLeer(row.Kursart_E2) && !row.AbiturFach)
        SetPending("AbiturFach", lkAbiturfach(row));
    Aenderungsquelle = "HS";
}

}  // namespace wevo
