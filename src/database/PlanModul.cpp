// The data module's school row and student rows, its lookup tables and grade lists.

#include "database/PlanModul.h"

#include <chrono>
#include <ctime>

#include "regulations/Vocabulary.h"

namespace wevo {

namespace {

std::vector<Auswahl> sprachenfolgeAuswahl() {
    std::vector<Auswahl> tabelle;
    for (std::string_view eintrag :
         {"-;kein Eintrag", "1;1. Fremdsprache", "2;2. Fremdsprache", "3;3. Fremdsprache",
          "4;4. Fremdsprache", "P;Sprachprüfung", "N;Nachweis"}) {
        const auto trenner = eintrag.find(';');
        tabelle.push_back(
            {std::string(eintrag.substr(0, trenner)), std::string(eintrag.substr(trenner + 1))});
    }
    return tabelle;
}

std::vector<Auswahl> beginnJahrgangAuswahl() {
    std::vector<Auswahl> tabelle;
    for (const char* jg : {"-", "5", "6", "7", "8", "9"}) tabelle.push_back({jg, jg});
    tabelle.push_back({"10", "EF"});
    return tabelle;
}

std::string heuteLokal() {
    const std::time_t jetzt =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm t{};
    localtime_r(&jetzt, &t);
    char text[11];
    std::strftime(text, sizeof text, "%Y-%m-%d", &t);
    return text;
}

}  // namespace

PlanModul::PlanModul(sql::Connection& con, PlanPartner partner)
    : conABP(con),
      Heute(heuteLokal),
      mdSprachenfolge(sprachenfolgeAuswahl()),
      mdSprJg(beginnJahrgangAuswahl()),
      SekIJahrgaenge{"5", "6", "7", "8", "9"},
      SpaetbeginnJahrgaenge{"10", "11"},
      Partner(partner) {}

std::string PlanModul::schulformKrz() const {
    return Getrimmt(qrySchuldaten.SchulformKrz);
}

// ---------------------------------------------------------------------------- school row

void PlanModul::OeffneSchuldaten() {
    qrySchuldaten = LiesSchuldaten(conABP);
}

bool PlanModul::LiesDateiEinstellungen() {
    OeffneSchuldaten();
    if (!IstSchuelerdatei(qrySchuldaten)) return false;
    const std::string schulnr = *qrySchuldaten.Schulnr;
    const char modus = schulnr.size() > 4 ? schulnr[4] : ' ';
    Sprachfolgemodus = (modus >= '0' && modus <= '9') ? modus - '0' : 0;
    AenderungenErlaubt = qrySchuldaten.AenderungenErlauben.value_or("");
    if (AenderungenErlaubt.empty()) AenderungenErlaubt = "123456";
    return true;
}

// ---------------------------------------------------------------------------- student rows

void PlanModul::OeffneSchueler() {
    qrySchueler.Oeffne(LiesSchueler(conABP));
}

void PlanModul::SchuelerBearbeiten() {
    if (qrySchueler.Bearbeitet()) return;
    qrySchueler.Puffer = qrySchueler.Aktuell();
    qrySchueler.Zustand = Zeilenzustand::Bearbeiten;
    schuelerAlteId_ = qrySchueler.Puffer.ID.value_or(0);
}

void PlanModul::SchuelerEinfuegen() {
    if (qrySchueler.Bearbeitet()) SchuelerSpeichern();
    qrySchueler.Puffer = SchuelerZeile{};
    qrySchueler.Zustand = Zeilenzustand::Einfuegen;
}

void PlanModul::SchuelerVerwerfen() {
    qrySchueler.Zustand = Zeilenzustand::Lesen;
}

void PlanModul::qrySchuelerBeforePost() {
    auto& row = qrySchueler.Puffer;
    if (row.BLL_Punkte && (*row.BLL_Punkte < 0 || *row.BLL_Punkte > 15))
        throw EingabeFehler("Falsche Punktzahl: " + std::to_string(*row.BLL_Punkte));
    if (qrySchueler.Zustand != Zeilenzustand::Einfuegen) return;
    // A new key may have belonged to a student deleted earlier: remove what is left of that
    // student before the key is given out again.
    const auto id = NaechsteId(conABP, "ABP_Schueler");
    for (const char* table :
         {"ABP_SchuelerFaecher", "ABP_SchuelerFehlermeldungen", "ABP_SchuelerSprachenfolge"}) {
        conABP.execute(std::string("delete from ") + table + " where Schueler_ID=:ID",
                       {{"ID", id}});
    }
    row.ID = id;
}

void PlanModul::SchuelerSpeichern() {
    if (!qrySchueler.Bearbeitet()) return;
    const bool neu = qrySchueler.Zustand == Zeilenzustand::Einfuegen;
    sql::Transaction t(conABP);
    qrySchuelerBeforePost();
    const auto& row = qrySchueler.Puffer;
    if (neu)
        FuegeSchuelerZeileEin(conABP, row);
    else
        SchreibeSchuelerZeile(conABP, row, schuelerAlteId_);
    t.commit();

    const auto& alt = neu ? row : qrySchueler.Zeilen.at(qrySchueler.Position);
    const bool reihenfolgeGleich = !neu && alt.Name == row.Name && alt.Vorname == row.Vorname;
    const auto id = row.ID.value_or(0);
    if (reihenfolgeGleich) {
        qrySchueler.Zeilen[qrySchueler.Position] = row;
        qrySchueler.Zustand = Zeilenzustand::Lesen;
    } else {
        OeffneSchueler();
        qrySchueler.GeheZuId(id);
    }
}

void PlanModul::qrySchuelerBeforeClose() {
    if (qrySchueler.Bearbeitet()) SchuelerSpeichern();
}

void PlanModul::SchliesseSchueler() {
    qrySchuelerBeforeClose();
    qrySchueler.Oeffne({});
}

// ------------------------------------------------------------------------------ grade lists

void PlanModul::SetSchoolFormGrades(std::string_view schoolForm) {
    if (schoolForm != schulform::WB) {
        SpaetbeginnJahrgaenge = {"10", "11"};
        return;
    }
    // In the adult school a language begun in the first year is recorded as "1", not "10".
    conABP.execute("update ABP_SchuelerFaecher set FS_BeginnJg=:Neu where FS_BeginnJg=:Alt",
                   {{"Neu", "1"}, {"Alt", "10"}});
    SpaetbeginnJahrgaenge = {"1", "2", "10", "11"};
}

std::string PlanModul::FS_BeginnJgLookup(const SchuelerFachZeile& row) const {
    const auto jg = Getrimmt(row.FS_BeginnJg);
    for (const auto& a : mdSprJg) {
        if (a.Krz == jg) return a.Klartext;
    }
    return {};
}

}  // namespace wevo
