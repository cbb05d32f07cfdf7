/*
 * Brings an existing planning database up to the structure this program works with, and repairs or
 * completes some of its rows. The structural upgrade is driven by tables of column descriptions:
 * each entry passes through one helper that adds the column and, where wanted, fills it, while the
 * two saved-copy tables are created from a shared column list. Its order matters, because a
 * saved-copy table must exist before further columns are added to it, and the version number is
 * written last. The remaining functions work on rows alone; those that open a transaction apply
 * their changes together or not at all.
 */
#include "database/Aktualisierung.h"

#include <array>
#include <vector>

#include "database/Schema.h"

namespace wevo {

namespace {

// One added column; `fuellwert` (when set) is written into every row after the column was
// added, with the dialect's default clause too when `mitVorgabe`.
struct NeueSpalte {
    // These are views, not copies, so an entry must be built from text that outlives it, such as
    // the string literals used below.
    std::string_view tabelle, spalte, typ;
    // Empty means no fill: existing rows are then not touched by the update that follows the
    // adding of a column.
    std::string_view fuellwert = {};
    bool mitVorgabe = false;
};

constexpr std::string_view Schuldaten = "ABP_Schuldaten";
constexpr std::string_view Meldungen = "ABP_SchuelerFehlermeldungen";
constexpr std::string_view Schueler = "ABP_Schueler";
constexpr std::string_view Faecher = "ABP_Faecher";
constexpr std::string_view Plan = "ABP_SchuelerFaecher";
constexpr std::string_view Sicherung = "ABP_SchuelerFaecherSicherung";
constexpr std::string_view BasisSicherung = "ABP_SchuelerFaecherBasisSicherung";
constexpr std::string_view Lehrer = "ABP_Lehrer";

// Columns for tables that must already exist when the upgrade starts. A third value such as "N" is
// written into the existing rows; a closing true also makes it the column's default, so BLL_Art
// gets K in old rows and as the default for later inserts.
const std::vector<NeueSpalte> spaltenVorDerSicherung = {
    {Schuldaten, "BeratungsText", "MEMO"},
    {Schuldaten, "MailText", "MEMO"},
    {Meldungen, "Fehlergruppe", "CHAR(2)"},
    {Meldungen, "Sortierung", "INTEGER"},
    {Schueler, "AnzK_E1", "INTEGER"},
    {Schueler, "AnzK_E2", "INTEGER"},
    {Schueler, "AnzK_Q1", "INTEGER"},
    {Schueler, "AnzK_Q2", "INTEGER"},
    {Schueler, "AnzK_Q3", "INTEGER"},
    {Schueler, "AnzK_Q4", "INTEGER"},
    {Schueler, "AnzS_E1", "INTEGER"},
    {Schueler, "AnzS_E2", "INTEGER"},
    {Schueler, "AnzS_Q1", "INTEGER"},
    {Schueler, "AnzS_Q2", "INTEGER"},
    {Schueler, "AnzS_Q3", "INTEGER"},
    {Schueler, "AnzS_Q4", "INTEGER"},
    {Schueler, "AnzS_Summe", "CHAR(5)"},
    {Schueler, "AnzK_Summe", "CHAR(5)"},
    {Schueler, "PruefPhase", "CHAR(1)"},
    {Schuldaten, "FS_NurMitSF", "CHAR(1)", "N"},
    {Schueler, "Zeitstempel", "DATE"},
    {Schueler, "Gliederung", "CHAR(3)"},
    {Faecher, "E1_WStd", "INTEGER"},
    {Faecher, "E2_WStd", "INTEGER"},
    {Faecher, "E1_S_M", "CHAR(1)"},
    {Faecher, "E2_S_M", "CHAR(1)"},
    {Faecher, "Q_WStd", "INTEGER"},
    {Faecher, "E_ExportKursart", "CHAR(5)"},
    {Faecher, "NurMuendlich", "CHAR(1)", "N"},
    {Schuldaten, "Komprimieren", "CHAR(1)", "N"},
    {Schuldaten, "AenderungenErlauben", "CHAR(6)"},
    {Plan, "Aendern_E1", "CHAR(1)"},
    {Plan, "Aendern_E2", "CHAR(1)"},
    {Plan, "Aendern_Q1", "CHAR(1)"},
    {Plan, "Aendern_Q2", "CHAR(1)"},
    {Plan, "Aendern_Q3", "CHAR(1)"},
    {Plan, "Aendern_Q4", "CHAR(1)"},
    {Plan, "Markiert_Q1", "CHAR(1)"},
    {Plan, "Markiert_Q2", "CHAR(1)"},
    {Plan, "Markiert_Q3", "CHAR(1)"},
    {Plan, "Markiert_Q4", "CHAR(1)"},
    {Schueler, "Konfession", "CHAR(2)"},
    {Schueler, "Einsprachler_S1", "CHAR(1)", "N", true},
    {Schueler, "BLL_Art", "CHAR(1)", "K", true},
    {Schueler, "Zulassung", "CHAR(1)", "?", true},
    {Schueler, "BLL_Punkte", "INTEGER"},
    {Plan, "AbiPruefErgebnis", "INTEGER"},
    {Plan, "MdlPflichtPruefung", "CHAR(1)", "?", true},
    {Plan, "MdlPruefErgebnis", "INTEGER"},
    {Schuldaten, "AutoPruefModus", "CHAR(1)", "J", true},
    {Schueler, "FS2_SekI_manuell", "CHAR(1)", "N", true},
};

// Kept out of the shared column list because that list is applied only to a table created in the
// same run. As separate entries these columns are also attempted on a saved-copy table that was
// there before.
const std::vector<NeueSpalte> aendernSpaltenDerSicherung = {
    {Sicherung, "Aendern_E1", "STRING(2)"}, {Sicherung, "Aendern_E2", "STRING(2)"},
    {Sicherung, "Aendern_Q1", "STRING(2)"}, {Sicherung, "Aendern_Q2", "STRING(2)"},
    {Sicherung, "Aendern_Q3", "STRING(2)"}, {Sicherung, "Aendern_Q4", "STRING(2)"},
};

const std::vector<NeueSpalte> mailSpalten = {
    {Schuldaten, "SMTP_User", "STRING(255)"},   {Schuldaten, "SMTP_Password", "STRING(255)"},
    {Schuldaten, "SMTP_Server", "STRING(255)"}, {Schuldaten, "SMTP_Port", "INTEGER"},
    {Schuldaten, "SMTP_SSL", "STRING(1)"},      {Schuldaten, "SMTP_StartTLS", "STRING(1)"},
    {Lehrer, "SMTP_User", "STRING(255)"},       {Lehrer, "SMTP_Password", "STRING(255)"},
};

// The columns of a saved copy of plan rows after its ID, in order.
std::vector<std::pair<std::string, std::string>> sicherungsspalten() {
    // ID is missing here because the create statement already supplies it.
    std::vector<std::pair<std::string, std::string>> spalten = {{"Schueler_ID", "INTEGER"},
                                                                {"Fach_ID", "INTEGER"},
                                                                {"FachKrz", "STRING(20)"},
                                                                {"FS_BeginnJg", "STRING(2)"},
                                                                {"Sprachenfolge", "STRING(1)"}};
    // Each half-year yields a pair, for example Kursart_E1 followed by Punkte_E1. With five
    // columns before the loop and four after it, the list comes to 5 + 12 + 4 = 21.
    for (const char* hj : {"E1", "E2", "Q1", "Q2", "Q3", "Q4"}) {
        spalten.emplace_back(std::string("Kursart_") + hj, "STRING(5)");
        spalten.emplace_back(std::string("Punkte_") + hj, "STRING(2)");
    }
    spalten.insert(spalten.end(), {{"AbiturFach", "INTEGER"},
                                   {"Sortierung", "INTEGER"},
                                   {"Fachgruppe", "STRING(5)"},
                                   {"Aufgabenfeld", "INTEGER"}});
    return spalten;
}

// Only database errors are swallowed; any other exception still reaches the caller.
void fuehreAusFallsMoeglich(sql::Connection& db, const std::string& anweisung,
                            const sql::ParamList& parameter) {
    try {
        db.execute(anweisung, parameter);
    } catch (const sql::Error&) {
        // a step of the upgrade that cannot run is skipped
    }
}

void fuegeSpalteHinzu(sql::Connection& db, std::string_view dialekt, const NeueSpalte& neu) {
    // The two helpers take their arguments in different orders: the one with a default expects
    // column then type, the plain one type then column. All are strings, so the compiler would not
    // notice a swap.
    const bool hinzugefuegt = neu.mitVorgabe
                                  ? AddColumnWithDefault(db, dialekt, neu.tabelle, neu.spalte,
                                                         neu.typ, sql::quoteLiteral(neu.fuellwert))
                                  : AddColumn(db, dialekt, neu.tabelle, neu.typ, neu.spalte);
    // The fill depends on the column having just been added, because the update has no where
    // clause and would otherwise overwrite values already stored in every row.
    if (hinzugefuegt && !neu.fuellwert.empty()) {
        fuehreAusFallsMoeglich(
            db, "update " + std::string(neu.tabelle) + " set " + std::string(neu.spalte) + "=:W",
            {{"W", neu.fuellwert}});
    }
}

// Creates a saved-copy table; only a table created here gets its columns. The first error
// ends the block.
void legeSicherungstabelleAn(sql::Connection& db, std::string_view dialekt,
                             std::string_view tabelle) {
    try {
        db.execute("create table " + std::string(tabelle) + " (ID INTEGER )");
    } catch (const sql::Error&) {
        // Creation also fails when the table exists already; its columns are then left as they
        // are.
        return;
    }
    for (const auto& [spalte, typ] : sicherungsspalten()) {
        if (!AddColumn(db, dialekt, tabelle, typ, spalte)) return;
    }
}

// Holds only what differs between the language entries; the group and the Aufgabenfeld are the
// same for all of them and are passed at the insert.
struct Fachgruppe {
    std::string_view fach, bezeichnung;
};

// The size must follow the number of entries: a larger number would compile and leave empty
// elements at the end, which the insert loop would process like real ones.
constexpr std::array<Fachgruppe, 17> spracheEPhase{{
    {"A0", "Arabisch, Beginn in der Einführungsphase"},
    {"Z0", "Neugriechisch, Beginn in der Einführungsphase"},
    {"U0", "Rumänisch, Beginn in der Einführungsphase"},
    {"T0", "Türkisch, Beginn in der Einführungsphase"},
    {"S0", "Spanisch, Beginn in der Einführungsphase"},
    {"R0", "Russisch, Beginn in der Einführungsphase"},
    {"P0", "Polnisch, Beginn in der Einführungsphase"},
    {"O0", "Portugiesisch, Beginn in der Einführungsphase"},
    {"N0", "Niederländisch, Beginn in der Einführungsphase"},
    {"L0", "Lateinisch, Beginn in der Einführungsphase"},
    {"F0", "Französisch, Beginn in der Einführungsphase"},
    {"K0", "Japanisch, Beginn in der Einführungsphase"},
    {"I0", "Italienisch, Beginn in der Einführungsphase"},
    {"H0", "Hebräisch, Beginn in der Einführungsphase"},
    {"G0", "Griechisch, Beginn in der Einführungsphase"},
    {"E0", "Englisch, Beginn in der Einführungsphase"},
    {"C0", "Chinesisch, Beginn in der Einführungsphase"},
}};

// Does not look for an existing row, so callers count first. An error is passed on, which lets a
// surrounding transaction end without its commit.
void fuegeFachgruppeEin(sql::Connection& db, std::string_view fach, std::string_view bezeichnung,
                        std::string_view gruppe, int aufgabenfeld) {
    db.execute(
        "insert into ABP_Fachgruppen (Fach, Bezeichnung, FachgruppeKrz, Aufgabenfeld) "
        "values (:F, :B, :G, :A)",
        {{"F", fach}, {"B", bezeichnung}, {"G", gruppe}, {"A", aufgabenfeld}});
}

}  // namespace

// The returned text is empty on success and otherwise the cause of a failed version write; it says
// nothing about the individual column steps.
std::string AktualisiereDatenbankstruktur(sql::Connection& db, std::string_view dialekt) {
    for (const auto& neu : spaltenVorDerSicherung) fuegeSpalteHinzu(db, dialekt, neu);
    legeSicherungstabelleAn(db, dialekt, Sicherung);
    for (const auto& neu : aendernSpaltenDerSicherung) fuegeSpalteHinzu(db, dialekt, neu);
    // The type comes before the column name here too.
    ChangeColumnType(db, dialekt, Schueler, "CHAR(50)", "Vorname");
    legeSicherungstabelleAn(db, dialekt, BasisSicherung);
    for (const auto& neu : mailSpalten) fuegeSpalteHinzu(db, dialekt, neu);
    try {
        db.execute("update ABP_Version set Version=:V", {{"V", AktuelleDatenbankVersion}});
    } catch (const sql::Error& e) {
        return e.cause();
    }
    return {};
}

// Opens no transaction of its own, so it can run alone or inside the one of
// ErgaenzeSprachfachgruppen. Repeated calls add nothing once the row exists.
void ErgaenzeIslamischeReligion(sql::Connection& db) {
    const auto n = db.scalar("select count(*) from ABP_Fachgruppen where Fach='IR'");
    if (std::get<std::int64_t>(n) == 0) {
        fuegeFachgruppeEin(db, "IR", "Islamische Religionslehre", "RE", 6);
    }
}

void ErgaenzeSprachfachgruppen(sql::Connection& db) {
    sql::Transaction tx(db);
    ErgaenzeIslamischeReligion(db);
    for (const auto& g : spracheEPhase) {
        // Both sides are put in upper case, so a stored "a0" counts as "A0" and no second row is
        // added.
        const auto n = db.scalar("select count(*) from ABP_Fachgruppen where upper(Fach)=upper(:F)",
                                 {{"F", g.fach}});
        if (std::get<std::int64_t>(n) == 0) fuegeFachgruppeEin(db, g.fach, g.bezeichnung, "FS", 2);
    }
    tx.commit();
}

// A row is orphaned when no student has its Schueler_ID. A null Schueler_ID matches no student
// either, so such rows are deleted as well.
void LoescheVerwaistePlanzeilen(sql::Connection& db) {
    sql::Transaction tx(db);
    for (const char* tabelle : {"ABP_SchuelerFaecher", "ABP_SchuelerSprachenfolge"}) {
        // The table name qualifies Schueler_ID to tie the subquery to the row being tested. Names
        // cannot be bound as parameters, so they are joined in from the fixed list.
        db.execute(std::string("delete from ") + tabelle +
                   " where not exists (select S.ID from ABP_Schueler S where S.ID=" + tabelle +
                   ".Schueler_ID)");
    }
    tx.commit();
}

// Turns a stored single blank into null. The plan rules often test only whether a course cell has
// a value, so a blank would pass for a chosen course; bereinigePlanzeile does the same for a row
// about to be saved.
void LeereBlankeKursarten(sql::Connection& db) {
    sql::Transaction tx(db);
    for (const char* hj : {"E1", "E2", "Q1", "Q2", "Q3", "Q4"}) {
        const std::string spalte = std::string("Kursart_") + hj;
        db.execute("update ABP_SchuelerFaecher set " + spalte + "=null where " + spalte + "=:L",
                   {{"L", " "}});
    }
    tx.commit();
}

}  // namespace wevo
