// Editing a plan row: the edit cycle of Planzeilen, the rules that run before and after
// a row is saved, and the change rules that carry a Q-phase course type into later half-years.

#include <stdexcept>

#include "database/PlanModul.h"
#include "regulations/Vokabular.h"

namespace wevo {

namespace {

// The mark of a Q-phase half-year.
PlanTextFeld markiertFeld(Halbjahr h) {
    return MarkiertFelder[Position(h) - Position(Halbjahr::Q11)];
}

}  // namespace

// A cell a rule changes along with the edited one; a cell the student could not change by hand
// keeps its value.
void PlanModul::setzeFolgezelle(SchuelerFachZeile& row, Halbjahr h, const Text& wert) {
    if (zelleGesperrt(row.FachKrz.value_or(""), h)) return;
    KursartIm(row, h) = wert;
}

// Every "LK" of the Q-phase outside half-year `ausser` becomes empty.
void PlanModul::entferneLK(SchuelerFachZeile& row, Halbjahr ausser) {
    for (auto h : QPhase) {
        if (h != ausser && KursartIm(row, h) == "LK") setzeFolgezelle(row, h, std::nullopt);
    }
}

// The Abitur number an advanced course chosen in Q1.1 brings needs the course to reach Q2.2:
// not when a locked Q2.2 keeps another course type.
bool PlanModul::lkReichtBisQ22(const SchuelerFachZeile& row) const {
    return KursartIm(row, Halbjahr::Q22) == "LK" ||
           !zelleGesperrt(row.FachKrz.value_or(""), Halbjahr::Q22);
}

// ------------------------------------------------------------------------------ edit cycle

void PlanModul::OeffnePlan(std::int64_t schuelerId) {
    Planzeilen.Oeffne(LiesPlan(Verbindung, schuelerId));
}

void PlanModul::OeffnePruefPlan(std::int64_t schuelerId) {
    Pruefplan = LiesPlan(Verbindung, schuelerId);
}

void PlanModul::PlanBearbeiten() {
    if (Planzeilen.Bearbeitet()) return;
    Planzeilen.Puffer = Planzeilen.Aktuell();
    Planzeilen.Zustand = Zeilenzustand::Bearbeiten;
    planAlteId_ = Planzeilen.Puffer.Id();
    hebeSchreibschutzAuf();
}

void PlanModul::PlanVerwerfen() {
    if (!Planzeilen.Bearbeitet()) return;
    stelleSchreibschutzWiederHer();
    Planzeilen.Zustand = Zeilenzustand::Lesen;
}

void PlanModul::SetzeKursart(Halbjahr h, Text wert) {
    if (!Planzeilen.Bearbeitet()) throw std::logic_error("plan row is not being edited");
    if (NurLesen(h))
        throw EingabeFehler("Die Kursart in " + std::string(Anzeigename(h)) +
                            " kann nicht geändert werden.");
    auto& zelle = KursartIm(Planzeilen.Puffer, h);
    // A course type set to what the cell holds already is no change, and a stay abroad ("AT")
    // leaves the later half-years as they are: no rule follows. The rules write the cells they
    // change directly, so none of them sets off another.
    const bool gleich = Getrimmt(zelle) == Getrimmt(wert);
    zelle = std::move(wert);
    if (gleich || Getrimmt(zelle) == "AT") return;
    if (h == Halbjahr::Q11)
        folgeKursartQ11();
    else if (h > Halbjahr::Q11)
        wendeKursartAenderungAn(h);
}

void PlanModul::SetzeFeld(PlanTextFeld feld, Text wert) {
    for (auto h : AlleHalbjahre) {
        if (feld == KursartFelder[Position(h)]) return SetzeKursart(h, std::move(wert));
    }
    if (!Planzeilen.Bearbeitet()) throw std::logic_error("plan row is not being edited");
    if (feld == &SchuelerFachZeile::FachKrz || !IstPlanSpalte(feld))
        throw std::logic_error("subject columns are read only in the plan");
    if (feld == &SchuelerFachZeile::FS_BeginnJg && NurLesen(PlanFeld::FS_BeginnJg))
        throw EingabeFehler("Der Beginn der Sprache kann nicht geändert werden.");
    Planzeilen.Puffer.*feld = std::move(wert);
}

void PlanModul::SetzeAbiturFach(Zahl wert) {
    if (!Planzeilen.Bearbeitet()) throw std::logic_error("plan row is not being edited");
    if (NurLesen(PlanFeld::AbiturFach))
        throw EingabeFehler("Das Abiturfach kann nicht geändert werden.");
    Planzeilen.Puffer.AbiturFach = wert;
}

void PlanModul::hebeSchreibschutzAuf() {
    gemerkterSchreibschutz_ = schreibschutz_;
    schreibschutz_ = {};
}

void PlanModul::stelleSchreibschutzWiederHer() {
    schreibschutz_ = gemerkterSchreibschutz_;
}

namespace {

// What a save may change of the student rows: the cursor and the row of the plan's student.
// The other rows stay as they are, so they are not copied.
class Schuelerstand {
  public:
    Schuelerstand(const Zeilenmenge<SchuelerZeile>& menge, std::int64_t schuelerId)
        : position_(menge.Position), zustand_(menge.Zustand), puffer_(menge.Puffer) {
        for (std::size_t i = 0; i < menge.Zeilen.size(); ++i) {
            if (menge.Zeilen[i].ID != schuelerId) continue;
            index_ = i;
            zeile_ = menge.Zeilen[i];
        }
    }

    // Puts them back after a failed save; rows that were read anew in between (a name changed
    // with the save) are read again from the file, which the failed save left as it was.
    void StelleWiederHer(PlanModul& modul) const {
        auto& menge = modul.Schuelerzeilen;
        if (zeile_ && (index_ >= menge.Zeilen.size() || menge.Zeilen[index_].ID != zeile_->ID))
            modul.OeffneSchueler();
        else if (zeile_)
            menge.Zeilen[index_] = *zeile_;
        menge.Position = position_;
        menge.Zustand = zustand_;
        menge.Puffer = puffer_;
    }

  private:
    int position_;
    Zeilenzustand zustand_;
    SchuelerZeile puffer_;
    std::size_t index_ = 0;
    std::optional<SchuelerZeile> zeile_;
};

}  // namespace

void PlanModul::PlanSpeichern(AutomatischeDaten daten,
                              const std::optional<std::string>& zeitstempel) {
    auto& menge = Planzeilen;
    if (!menge.Bearbeitet()) return;
    bereinigePlanzeile();
    const Schuelerstand schuelerVorher(Schuelerzeilen, menge.Puffer.Schueler_ID.value_or(0));
    const auto planVorher = menge.Zeilen;
    try {
        sql::Transaction t(Verbindung);
        folgenDesSpeicherns(daten, zeitstempel);
        menge.Zeilen.at(menge.Position) = menge.Puffer;
        // The rows in memory before the save are those the file holds: only what changed is
        // written.
        for (std::size_t i = 0; i < menge.Zeilen.size(); ++i)
            SchreibeGeaenderteSpalten(Verbindung, planVorher[i], menge.Zeilen[i]);
        t.commit();
    } catch (...) {
        // Nothing was written: the row stays in edit, and what the rules computed in memory
        // from the unsaved row is put back to what the database holds.
        schuelerVorher.StelleWiederHer(*this);
        menge.Zeilen = planVorher;
        if (!Pruefplan.empty()) {
            OeffnePruefPlan(menge.Puffer.Schueler_ID.value_or(0));
            BerechneZellzustaende();
        }
        throw;
    }
    menge.Zustand = Zeilenzustand::Lesen;
}

// ------------------------------------------------------------- before and after a save

void PlanModul::bereinigePlanzeile() {
    auto& row = Planzeilen.Puffer;

    if (Getrimmt(row.FS_BeginnJg) == "-") row.FS_BeginnJg.reset();
    if (Getrimmt(row.Sprachenfolge) == "-") {
        row.Sprachenfolge.reset();
        row.FS_BeginnJg.reset();
    }
    // A language in the sequence whose key carries its start grade gets that grade.
    const auto sk = row.StatistikKrz.value_or("");
    if (!IstLeer(row.Sprachenfolge) && IstLeer(row.FS_BeginnJg) && sk.size() >= 2 && sk[1] >= '5' &&
        sk[1] <= '9')
        row.FS_BeginnJg = std::string(1, sk[1]);

    for (auto feld : KursartFelder) {
        if (row.*feld && IstLeer(row.*feld)) (row.*feld).reset();
    }

    // A language whose start is unknown cannot be planned: its changeable courses go. A
    // half-year the student may not change keeps its course.
    if (!HatBekanntenSprachbeginn(row)) {
        const auto gesperrt = gesperrteHalbjahre(row);
        for (auto h : AlleHalbjahre) {
            if (KursartIm(row, h) && row.*AendernFelder[Position(h)] != "N" && !gesperrt[h])
                KursartIm(row, h).reset();
        }
        if (!KursartIm(row, Halbjahr::Q11) && !KursartIm(row, Halbjahr::Q12) &&
            !KursartIm(row, Halbjahr::Q21) && !KursartIm(row, Halbjahr::Q22))
            row.AbiturFach.reset();
    }

    // An empty cell has no conflict and no mark (also a cell emptied just above).
    for (auto h : QPhase) {
        if (!KursartIm(row, h)) {
            (row.*markiertFeld(h)).reset();
            row.*KonfliktFelder[Position(h)] = "N";
        }
    }
    for (auto h : EPhase) {
        if (!KursartIm(row, h)) row.*KonfliktFelder[Position(h)] = "N";
    }
    if (!row.AbiturFach) row.Konflikt_AF = "N";
}

void PlanModul::folgenDesSpeicherns(AutomatischeDaten daten,
                                    const std::optional<std::string>& zeitstempel) {
    auto& row = Planzeilen.Puffer;
    meldeBelegung(row);
    stelleSchreibschutzWiederHer();
    // Any change of the plan makes the Abitur results void, in every row of the student.
    for (auto& r : Planzeilen.Zeilen) vergissAbiturergebnisse(r);
    vergissAbiturergebnisse(row);

    const auto schuelerId = row.Schueler_ID.value_or(0);
    const bool schuelerDa = Schuelerzeilen.GeheZuId(schuelerId);
    // The plan as it now stands: the rows in memory with the saved one in its place, not read
    // again.
    Pruefplan = Planzeilen.Zeilen;
    Pruefplan.at(Planzeilen.Position) = row;
    BerechneZellzustaende();
    if (!schuelerDa) {
        if (zeitstempel) speichereZeitstempel(schuelerId, *zeitstempel);
        return;
    }
    // The student row takes the automatic dates, the void admission and the time stamp in one
    // write.
    auto s = Schuelerzeilen.Aktuell();
    FolgeAutomatischenDaten(s, daten);
    SchuelerBearbeiten();
    auto& puffer = Schuelerzeilen.Puffer;
    puffer.DatumBeratung = s.DatumBeratung;
    puffer.DatumRuecklauf = s.DatumRuecklauf;
    puffer.Zulassung = "N";
    if (zeitstempel) puffer.Zeitstempel = *zeitstempel;
    SchuelerSpeichern();
}

// The time stamp of a student the plan module holds no row of.
void PlanModul::speichereZeitstempel(std::int64_t schuelerId, const std::string& zeitstempel) {
    Verbindung.execute("update ABP_Schueler set Zeitstempel=:Z where ID=:ID",
                       {{"Z", zeitstempel}, {"ID", schuelerId}});
}

bool PlanModul::FolgeAutomatischenDaten(SchuelerZeile& s, AutomatischeDaten daten) const {
    const auto heute = Heute();
    bool geaendert = false;
    const auto folge = [&](Text& datum, bool automatisch) {
        if (automatisch && datum.value_or("").substr(0, 10) != heute) {
            datum = heute;
            geaendert = true;
        }
    };
    folge(s.DatumBeratung, daten.Beratung);
    folge(s.DatumRuecklauf, daten.Ruecklauf);
    return geaendert;
}

// What the saved plan row and the file forget on every plan change, kept in step in memory.
void PlanModul::vergissAbiturergebnisse(SchuelerFachZeile& row) {
    row.AbiPruefErgebnis.reset();
    row.MdlPflichtPruefung = "?";
    row.MdlPruefErgebnis.reset();
    for (auto feld : MarkiertFelder) (row.*feld).reset();
}

bool PlanModul::ZeileSichtbar(const SchuelerFachZeile& row) const {
    if (!NurBelegteFaecher) return true;
    for (auto feld : KursartFelder) {
        if (!IstLeer(row.*feld)) return true;
    }
    return false;
}

// ------------------------------------------------------------------- field change rules

void PlanModul::wendeKursartAenderungAn(Halbjahr h) {
    auto& row = Planzeilen.Puffer;
    const bool leer = IstLeer(KursartIm(row, h));
    const bool projekt = row.StatistikKrz == "PX";
    const auto folgendes = Folgehalbjahr(h);

    if (folgendes || leer) row.AbiturFach.reset();
    if (leer && (!projekt || !folgendes)) return entferneLK(row, h);
    // A project course runs over two half-years: the following one takes the same type.
    if (!leer && projekt && folgendes && AngebotenIm(row, *folgendes))
        setzeFolgezelle(row, *folgendes, KursartIm(row, h));
}

void PlanModul::folgeKursartQ11() {
    auto& row = Planzeilen.Puffer;
    const Text v = KursartIm(row, Halbjahr::Q11);
    const auto sk = row.StatistikKrz.value_or("");
    const auto fg = row.Fachgruppe.value_or("");

    row.AbiturFach.reset();
    if (IstLeer(v)) {
        if (sk != "PX") {
            for (auto h : VonBis(Halbjahr::Q12, Halbjahr::Q22))
                setzeFolgezelle(row, h, std::nullopt);
        }
        return;
    }
    if (sk == "VX") return;
    if (sk == "PX") {
        setzeFolgezelle(row, Halbjahr::Q12, v);
        return;
    }

    // How far the course type is carried: religion and the arts taken orally, and the
    // additional course in history or social sciences, end after Q1.2.
    const bool endetInQ12 = (IstEinerVon(fg, {"RE", "MS", "ME"}) && v == "M") ||
                            (IstEinerVon(sk, {"GE", "SW"}) && v == "ZK");
    const auto letztes = endetInQ12 ? Halbjahr::Q12 : Halbjahr::Q21;
    for (auto h : VonBis(Halbjahr::Q12, letztes))
        setzeFolgezelle(row, h, AngebotenIm(row, h) ? v : std::nullopt);
    if (!endetInQ12) {
        if (!AngebotenIm(row, Halbjahr::Q22))
            setzeFolgezelle(row, Halbjahr::Q22, std::nullopt);
        else if (v == "LK")
            setzeFolgezelle(row, Halbjahr::Q22, "LK");
        else if (v == "S" || v == "M")
            setzeFolgezelle(row, Halbjahr::Q22, "M");
    }
    if (IstEinerVon(sk, {"GE", "SW"}) && KursartIm(row, Halbjahr::Q11) == "ZK") {
        setzeFolgezelle(row, Halbjahr::Q21, std::nullopt);
        setzeFolgezelle(row, Halbjahr::Q22, std::nullopt);
    }
    if (v == "LK" && !IstLeer(KursartIm(row, Halbjahr::EF1)) &&
        !IstLeer(KursartIm(row, Halbjahr::EF2)) && lkReichtBisQ22(row))
        row.AbiturFach = lkAbiturfach(row);
}

// An advanced course begun in Q1.1 after a full E-phase is Abitur subject 1 when it may be
// the first one and no other subject is, otherwise 2.
int PlanModul::lkAbiturfach(const SchuelerFachZeile& row) const {
    const bool erstesVergeben = AbiturfachKette.find('1') != std::string::npos;
    return KannErstesAbiturfachSein(row) && !erstesVergeben ? 1 : 2;
}

}  // namespace wevo
