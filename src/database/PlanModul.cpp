// The plan module's school row and student rows, its lookup tables and grade lists.

#include "database/PlanModul.h"

#include <chrono>
#include <ctime>

#include "regulations/Vokabular.h"

namespace wevo {

namespace {

std::vector<Auswahl> sprachenfolgeAuswahl() {
    std::vector<Auswahl> tabelle;
    for (std::string_view eintrag :
         {"-;kein Eintrag", "1;1. Fremdsprache", "2;2. Fremdsprache", "3;3. Fremdsprache",
          "4;4. Fremdsprache", "P;Sprachprüfung", "N;Nachweis"}) {
        // Splits at the first semicolon: "P;Sprachprüfung" gives the key "P" and the text
        // "Sprachprüfung".
        const auto trenner = eintrag.find(';');
        tabelle.push_back(
            {std::string(eintrag.substr(0, trenner)), std::string(eintrag.substr(trenner + 1))});
    }
    return tabelle;
}

std::vector<Auswahl> beginnJahrgangAuswahl() {
    std::vector<Auswahl> tabelle;
    for (const char* jg : {"-", "5", "6", "7", "8", "9"}) tabelle.push_back({jg, jg});
    // The one entry whose key and text differ; SchulformJahrgaengeSetzen finds it by its text and
    // changes the key.
    tabelle.push_back({"10", "EF"});
    return tabelle;
}

std::string heuteLokal() {
    const std::time_t jetzt =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm t{};
    localtime_r(&jetzt, &t);
    // Ten characters for "YYYY-MM-DD" and the closing NUL.
    char text[11];
    std::strftime(text, sizeof text, "%Y-%m-%d", &t);
    return text;
}

}  // namespace

// Heute holds the function, not its result, so the date is worked out anew at each call. The grade
// lists start in the form for schools other than the adult school, until SchulformJahrgaengeSetzen
// is called.
PlanModul::PlanModul(sql::Connection& con, PlanPartner partner)
    : Verbindung(con),
      Heute(heuteLokal),
      SprachenfolgeAuswahl(sprachenfolgeAuswahl()),
      BeginnJahrgangAuswahl(beginnJahrgangAuswahl()),
      SekIJahrgaenge{"5", "6", "7", "8", "9"},
      SpaetbeginnJahrgaenge{"10", "11"},
      Partner(partner) {}

std::string PlanModul::schulformKrz() const {
    return Getrimmt(Schuldaten.SchulformKrz);
}

// ---------------------------------------------------------------------------- school row

void PlanModul::OeffneSchuldaten() {
    Schuldaten = LiesSchuldaten(Verbindung);
}

bool PlanModul::LiesDateiEinstellungen() {
    OeffneSchuldaten();
    if (!IstSchuelerdatei(Schuldaten)) return false;
    const std::string schulnr = *Schuldaten.Schulnr;
    // The fifth character of the school number carries the mode: "WeVO1" gives 1. A missing
    // character or one that is no digit gives 0.
    const char modus = schulnr.size() > 4 ? schulnr[4] : ' ';
    Sprachfolgemodus = (modus >= '0' && modus <= '9') ? modus - '0' : 0;
    AenderungenErlaubt = Schuldaten.AenderungenErlauben.value_or("");
    // A missing or empty entry opens all six half-years.
    if (AenderungenErlaubt.empty()) AenderungenErlaubt = "123456";
    return true;
}

// ---------------------------------------------------------------------------- student rows

void PlanModul::OeffneSchueler() {
    Schuelerzeilen.Oeffne(LiesSchueler(Verbindung));
}

void PlanModul::SchuelerBearbeiten() {
    // A row already in edit keeps its buffer; copying the current row again would lose the changes
    // not yet saved.
    if (Schuelerzeilen.Bearbeitet()) return;
    Schuelerzeilen.Puffer = Schuelerzeilen.Aktuell();
    Schuelerzeilen.Zustand = Zeilenzustand::Bearbeiten;
}

void PlanModul::SchuelerEinfuegen() {
    // Pending changes are saved before the buffer is emptied. If that save throws, the new row is
    // not begun and the old edit stays open.
    if (Schuelerzeilen.Bearbeitet()) SchuelerSpeichern();
    Schuelerzeilen.Puffer = SchuelerZeile{};
    Schuelerzeilen.Zustand = Zeilenzustand::Einfuegen;
}

// Only the state changes: edits were made in the buffer, so the row in Zeilen still has its old
// values, and the next edit or insert refills the buffer.
void PlanModul::SchuelerVerwerfen() {
    Schuelerzeilen.Zustand = Zeilenzustand::Lesen;
}

// Must run inside the transaction of SchuelerSpeichern, because for a new student it deletes rows
// and picks the key that the following insert uses. The points are checked first, so a refused
// value leaves the database untouched.
void PlanModul::pruefeSchuelerzeile() {
    auto& row = Schuelerzeilen.Puffer;
    if (row.BLL_Punkte && (*row.BLL_Punkte < 0 || *row.BLL_Punkte > 15))
        throw EingabeFehler("Falsche Punktzahl: " + std::to_string(*row.BLL_Punkte));
    if (Schuelerzeilen.Zustand != Zeilenzustand::Einfuegen) return;
    // A new key may have belonged to a student deleted earlier: remove what is left of that
    // student before the key is given out again.
    const auto id = NaechsteId(Verbindung, "ABP_Schueler");
    for (const char* table :
         {"ABP_SchuelerFaecher", "ABP_SchuelerFehlermeldungen", "ABP_SchuelerSprachenfolge"}) {
        Verbindung.execute(std::string("delete from ") + table + " where Schueler_ID=:ID",
                           {{"ID", id}});
    }
    row.ID = id;
}

void PlanModul::SchuelerSpeichern() {
    if (!Schuelerzeilen.Bearbeitet()) return;
    const bool neu = Schuelerzeilen.Zustand == Zeilenzustand::Einfuegen;
    // Clean-up, key and row belong to one transaction. An exception skips the commit and the
    // change of state below, so the row stays in edit.
    sql::Transaction t(Verbindung);
    pruefeSchuelerzeile();
    const auto& row = Schuelerzeilen.Puffer;
    // The row in memory is the one the file holds: only what changed is written.
    if (neu)
        FuegeSchuelerZeileEin(Verbindung, row);
    else
        SchreibeGeaenderteSpalten(Verbindung, Schuelerzeilen.Zeilen.at(Schuelerzeilen.Position),
                                  row);
    t.commit();

    // A new row has no earlier version in Zeilen, so alt then simply refers to the buffer.
    const auto& alt = neu ? row : Schuelerzeilen.Zeilen.at(Schuelerzeilen.Position);
    // A new student or a changed name can alter the place in the list, so the rows are then read
    // again; otherwise replacing the one row in memory is enough.
    const bool reihenfolgeGleich = !neu && alt.Name == row.Name && alt.Vorname == row.Vorname;
    // Copied before the reload, because row refers to the buffer inside Schuelerzeilen, which
    // OeffneSchueler opens anew.
    const auto id = row.ID.value_or(0);
    if (reihenfolgeGleich) {
        Schuelerzeilen.Zeilen[Schuelerzeilen.Position] = row;
        Schuelerzeilen.Zustand = Zeilenzustand::Lesen;
    } else {
        OeffneSchueler();
        Schuelerzeilen.GeheZuId(id);
    }
}

// ------------------------------------------------------------------------------ grade lists

void PlanModul::SchulformJahrgaengeSetzen(std::string_view kuerzel) {
    const bool wb = kuerzel == schulform::WB;
    // In the adult school a language begun in the first year is recorded as "1", not "10":
    // the choice "EF" of the "ab Jg." column stands for it.
    for (auto& a : BeginnJahrgangAuswahl) {
        // Found by its text because the key is what changes; this also sets it back to "10" when a
        // file of another school form follows.
        if (a.Klartext == "EF") a.Krz = wb ? "1" : "10";
    }
    if (!wb) {
        SpaetbeginnJahrgaenge = {"10", "11"};
        return;
    }
    // Applies to the rows of all students. With the key now "1", a row still holding "10" would
    // find no entry in BeginnJahrgangText and show as empty.
    Verbindung.execute("update ABP_SchuelerFaecher set FS_BeginnJg=:Neu where FS_BeginnJg=:Alt",
                       {{"Neu", "1"}, {"Alt", "10"}});
    SpaetbeginnJahrgaenge = {"1", "2", "10", "11"};
}

// Goes from the stored key to the shown text: "10" gives "EF", or in the adult school "1" does.
// The key is trimmed first, so blanks around it do not prevent a match.
std::string PlanModul::BeginnJahrgangText(const SchuelerFachZeile& row) const {
    const auto jg = Getrimmt(row.FS_BeginnJg);
    for (const auto& a : BeginnJahrgangAuswahl) {
        if (a.Krz == jg) return a.Klartext;
    }
    return {};
}

}  // namespace wevo
