#include "database/Aktualisierung.h"

#include <array>
#include <vector>

#include "database/Schema.h"

namespace wevo {

namespace {

// One added column; `fill` (when set) is written into every row after the column was added,
// with the dialect's default clause too when `withDefault`.
struct ColumnStep {
    std::string_view table, column, type;
    std::string_view fill = {};
    bool withDefault = false;
};

constexpr std::string_view Schuldaten = "ABP_Schuldaten";
constexpr std::string_view Meldungen = "ABP_SchuelerFehlermeldungen";
constexpr std::string_view Schueler = "ABP_Schueler";
constexpr std::string_view Faecher = "ABP_Faecher";
constexpr std::string_view Plan = "ABP_SchuelerFaecher";
constexpr std::string_view Sicherung = "ABP_SchuelerFaecherSicherung";
constexpr std::string_view BasisSicherung = "ABP_SchuelerFaecherBasisSicherung";
constexpr std::string_view Lehrer = "ABP_Lehrer";

const std::vector<ColumnStep> columnStepsBeforeBackup = {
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

const std::vector<ColumnStep> backupChangeColumns = {
    {Sicherung, "Aendern_E1", "STRING(2)"}, {Sicherung, "Aendern_E2", "STRING(2)"},
    {Sicherung, "Aendern_Q1", "STRING(2)"}, {Sicherung, "Aendern_Q2", "STRING(2)"},
    {Sicherung, "Aendern_Q3", "STRING(2)"}, {Sicherung, "Aendern_Q4", "STRING(2)"},
};

const std::vector<ColumnStep> mailColumns = {
    {Schuldaten, "SMTP_User", "STRING(255)"},   {Schuldaten, "SMTP_Password", "STRING(255)"},
    {Schuldaten, "SMTP_Server", "STRING(255)"}, {Schuldaten, "SMTP_Port", "INTEGER"},
    {Schuldaten, "SMTP_SSL", "STRING(1)"},      {Schuldaten, "SMTP_StartTLS", "STRING(1)"},
    {Lehrer, "SMTP_User", "STRING(255)"},       {Lehrer, "SMTP_Password", "STRING(255)"},
};

// The columns of a saved copy of plan rows after its ID, in order.
std::vector<std::pair<std::string, std::string>> backupColumns() {
    std::vector<std::pair<std::string, std::string>> cols = {{"Schueler_ID", "INTEGER"},
                                                             {"Fach_ID", "INTEGER"},
                                                             {"FachKrz", "STRING(20)"},
                                                             {"FS_BeginnJg", "STRING(2)"},
                                                             {"Sprachenfolge", "STRING(1)"}};
    for (const char* hj : {"E1", "E2", "Q1", "Q2", "Q3", "Q4"}) {
        cols.emplace_back(std::string("Kursart_") + hj, "STRING(5)");
        cols.emplace_back(std::string("Punkte_") + hj, "STRING(2)");
    }
    cols.insert(cols.end(), {{"AbiturFach", "INTEGER"},
                             {"Sortierung", "INTEGER"},
                             {"Fachgruppe", "STRING(5)"},
                             {"Aufgabenfeld", "INTEGER"}});
    return cols;
}

void tryExecute(sql::Connection& db, const std::string& statement, const sql::ParamList& params) {
    try {
        db.execute(statement, params);
    } catch (const sql::Error&) {
        // a step of the upgrade that cannot run is skipped
    }
}

void runColumnStep(sql::Connection& db, std::string_view dialect, const ColumnStep& step) {
    const bool added = step.withDefault
                           ? AddColumnWithDefault(db, dialect, step.table, step.column, step.type,
                                                  sql::quoteLiteral(step.fill))
                           : AddColumn(db, dialect, step.table, step.type, step.column);
    if (added && !step.fill.empty()) {
        tryExecute(db,
                   "update " + std::string(step.table) + " set " + std::string(step.column) + "=:W",
                   {{"W", step.fill}});
    }
}

// Creates a saved-copy table; only a table created here gets its columns. The first error
// ends the block.
void createBackupTable(sql::Connection& db, std::string_view dialect, std::string_view table) {
    try {
        db.execute("create table " + std::string(table) + " (ID INTEGER )");
    } catch (const sql::Error&) {
        return;
    }
    for (const auto& [column, type] : backupColumns()) {
        if (!AddColumn(db, dialect, table, type, column)) return;
    }
}

struct Fachgruppe {
    std::string_view fach, bezeichnung;
};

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

void insertGroup(sql::Connection& db, std::string_view fach, std::string_view bezeichnung,
                 std::string_view gruppe, int aufgabenfeld) {
    db.execute(
        "insert into ABP_Fachgruppen (Fach, Bezeichnung, FachgruppeKrz, Aufgabenfeld) "
        "values (:F, :B, :G, :A)",
        {{"F", fach}, {"B", bezeichnung}, {"G", gruppe}, {"A", aufgabenfeld}});
}

}  // namespace

std::string AktualisiereDatenbankstruktur(sql::Connection& db, std::string_view dialect) {
    for (const auto& step : columnStepsBeforeBackup) runColumnStep(db, dialect, step);
    createBackupTable(db, dialect, Sicherung);
    for (const auto& step : backupChangeColumns) runColumnStep(db, dialect, step);
    ChangeColumnType(db, dialect, Schueler, "CHAR(50)", "Vorname");
    createBackupTable(db, dialect, BasisSicherung);
    for (const auto& step : mailColumns) runColumnStep(db, dialect, step);
    try {
        db.execute("update ABP_Version set Version=:V", {{"V", AktuelleDatenbankVersion}});
    } catch (const sql::Error& e) {
        return e.cause();
    }
    return {};
}

void ErgaenzeIslamischeReligion(sql::Connection& db) {
    const auto n = db.scalar("select count(*) from ABP_Fachgruppen where Fach='IR'");
    if (std::get<std::int64_t>(n) == 0) {
        insertGroup(db, "IR", "Islamische Religionslehre", "RE", 6);
    }
}

void ErgaenzeSprachfachgruppen(sql::Connection& db) {
    sql::Transaction tx(db);
    ErgaenzeIslamischeReligion(db);
    for (const auto& g : spracheEPhase) {
        const auto n = db.scalar("select count(*) from ABP_Fachgruppen where upper(Fach)=upper(:F)",
                                 {{"F", g.fach}});
        if (std::get<std::int64_t>(n) == 0) insertGroup(db, g.fach, g.bezeichnung, "FS", 2);
    }
    tx.commit();
}

void LoescheVerwaistePlanzeilen(sql::Connection& db) {
    sql::Transaction tx(db);
    for (const char* table : {"ABP_SchuelerFaecher", "ABP_SchuelerSprachenfolge"}) {
        db.execute(std::string("delete from ") + table +
                   " where not exists (select S.ID from ABP_Schueler S where S.ID=" + table +
                   ".Schueler_ID)");
    }
    tx.commit();
}

void LeereBlankeKursarten(sql::Connection& db) {
    sql::Transaction tx(db);
    for (const char* hj : {"E1", "E2", "Q1", "Q2", "Q3", "Q4"}) {
        const std::string column = std::string("Kursart_") + hj;
        db.execute("update ABP_SchuelerFaecher set " + column + "=null where " + column + "=:L",
                   {{"L", " "}});
    }
    tx.commit();
}

}  // namespace wevo
