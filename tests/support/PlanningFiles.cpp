/*
 * Builds planning files in different states for the tests and reads their tables back as text.
 * makeCurrentFile is the base: the makers of files with free pages and of old files call it first,
 * then open the file again and alter it. makeOldFile drops what upgradeColumns lists, so that list
 * and the schema have to fit together. The reading functions work on a connection the caller keeps
 * open and turn values into text through asText or asSqlText.
 */
#include "support/PlanningFiles.h"

#include <cstdint>
#include <variant>

#include "database/DBUtils.h"
#include "database/Schema.h"

namespace wevo::test {

void runSql(const std::string& path, const std::string& statements) {
    // The connection is a temporary and ends with this statement, so the file is not held open by
    // it afterwards.
    sql::Connection(path).execute(statements);
}

void makeCurrentFile(const std::string& path) {
    sql::Connection db(path, sql::OpenMode::Create);
    ErzeugeSchema(db);
    db.execute(
        "insert into ABP_Schuldaten (Schulnr, SchulformKrz) values ('WeVO1', 'GY');"
        "insert into ABP_Fachgruppen (Fach, Bezeichnung, FachgruppeKrz, Aufgabenfeld) values "
        "('D', 'Deutsch', 'D', 1), ('M', 'Mathematik', 'M', 3);"
        "insert into ABP_Faecher (ID, FachKrz, Bezeichnung, StatistikKrz, Sortierung) values "
        "(1, 'D', 'Deutsch', 'D', 10), (2, 'M', 'Mathematik', 'M', 20);"
        "insert into ABP_Schueler (ID, Name, Vorname) values (1, 'Muster', 'Maximiliane');"
        "insert into ABP_SchuelerFaecher (ID, Schueler_ID, Fach_ID, FachKrz, Kursart_E1, "
        "AbiturFach) values (1, 1, 1, 'D', 'S', 0), (2, 1, 2, 'M', 'M', 2)");
}

void makeFileWithFreePages(const std::string& path, int rows, const std::string& removal) {
    makeCurrentFile(path);
    sql::Connection db(path);
    db.execute("create table Ballast (x)");
    // The recursive query counts from 1 up to N: rows = 3 gives 1, 2, 3. The first row comes
    // before the test of i, so 0 or a negative number still writes one row.
    db.execute(
        "with recursive n(i) as (select 1 union all select i+1 from n where i<:N) "
        "insert into Ballast select randomblob(200) from n",
        {{"N", rows}});
    // Without auto-vacuum SQLite keeps the pages emptied here in the file and puts them on its
    // free list, so the file does not shrink.
    db.execute(removal);
}

const std::multimap<std::string, std::string>& upgradeColumns() {
    // Built once, on the first call, so the returned reference stays valid. A multimap, because
    // one table has many columns; they come out grouped by table.
    static const std::multimap<std::string, std::string> cols = [] {
        std::multimap<std::string, std::string> m;
        for (const char* c : {"BeratungsText", "MailText", "FS_NurMitSF", "Komprimieren",
                              "AenderungenErlauben", "AutoPruefModus", "SMTP_User", "SMTP_Password",
                              "SMTP_Server", "SMTP_Port", "SMTP_SSL", "SMTP_StartTLS"})
            m.emplace("ABP_Schuldaten", c);
        for (const char* c : {"Fehlergruppe", "Sortierung"})
            m.emplace("ABP_SchuelerFehlermeldungen", c);
        for (const char* c :
             {"AnzK_E1",     "AnzK_E2",    "AnzK_Q1",         "AnzK_Q2",         "AnzK_Q3",
              "AnzK_Q4",     "AnzS_E1",    "AnzS_E2",         "AnzS_Q1",         "AnzS_Q2",
              "AnzS_Q3",     "AnzS_Q4",    "AnzS_Summe",      "AnzK_Summe",      "PruefPhase",
              "Zeitstempel", "Gliederung", "Konfession",      "Einsprachler_S1", "BLL_Art",
              "Zulassung",   "BLL_Punkte", "FS2_SekI_manuell"})
            m.emplace("ABP_Schueler", c);
        for (const char* c : {"E1_WStd", "E2_WStd", "E1_S_M", "E2_S_M", "Q_WStd", "E_ExportKursart",
                              "NurMuendlich"})
            m.emplace("ABP_Faecher", c);
        for (const char* c :
             {"Aendern_E1", "Aendern_E2", "Aendern_Q1", "Aendern_Q2", "Aendern_Q3", "Aendern_Q4",
              "Markiert_Q1", "Markiert_Q2", "Markiert_Q3", "Markiert_Q4", "AbiPruefErgebnis",
              "MdlPflichtPruefung", "MdlPruefErgebnis"})
            m.emplace("ABP_SchuelerFaecher", c);
        for (const char* c : {"SMTP_User", "SMTP_Password"}) m.emplace("ABP_Lehrer", c);
        return m;
    }();
    return cols;
}

void makeOldFile(const std::string& path) {
    makeCurrentFile(path);
    sql::Connection db(path);
    db.execute(
        "drop table ABP_Version; drop table ABP_SchuelerFaecherSicherung;"
        "drop table ABP_SchuelerFaecherBasisSicherung");
    for (const auto& [table, column] : upgradeColumns()) {
        // SQLite refuses to drop a column that does not exist or that an index uses, so each pair
        // in the list must name a plain column of the current schema.
        db.execute("alter table " + table + " drop column " + column);
    }
    // SQLite does not enforce the length in CHAR(30); what changes for a reader of the schema is
    // the declared type.
    ChangeColumnType(db, "SQLITE", "ABP_Schueler", "CHAR(30)", "Vorname");
}

std::map<std::string, std::map<std::string, std::string>> schemaOf(sql::Connection& db) {
    std::map<std::string, std::map<std::string, std::string>> schema;
    // Indexes and views are left out by the type; SQLite's own tables, such as sqlite_sequence,
    // would be listed if the file has them.
    auto tables = db.query("select name from sqlite_master where type='table' order by name");
    while (tables.next()) {
        const std::string table = tables.textOr("name");
        auto cols = db.query("select name, type from pragma_table_info(:T)", {{"T", table}});
        while (cols.next()) schema[table][cols.textOr("name")] = cols.textOr("type");
    }
    return schema;
}

std::string asText(const sql::Value& v) {
    if (const auto* t = std::get_if<std::string>(&v)) return *t;
    if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    // std::to_string writes six decimals: 2.5 becomes "2.500000".
    if (const auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return "<null>";
}

std::string textOf(sql::Connection& db, const std::string& sql) {
    return asText(db.scalar(sql));
}

std::string asSqlText(const sql::Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return "'" + *s + "'";
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    // Six decimals here too, so expected texts need "2.500000" for 2.5, and differences beyond the
    // sixth decimal do not show.
    if (const auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return "NULL";
}

std::vector<std::string> rowsInFileOrder(sql::Connection& db, const std::string& table) {
    std::vector<std::string> zeilen;
    // The rowid gives the order of storage without needing an ID column; a table made WITHOUT
    // ROWID cannot be read this way.
    auto q = db.query("select * from \"" + table + "\" order by rowid");
    while (q.next()) {
        std::string zeile = table;
        for (int i = 0; i < q.columnCount(); ++i) zeile += "|" + asSqlText(q.value(i));
        zeilen.push_back(std::move(zeile));
    }
    return zeilen;
}

std::vector<std::string> rowsOf(sql::Connection& db, const std::string& table) {
    std::vector<std::string> zeilen;
    // Needs a column ID, and a table name that is valid SQL without quotes.
    auto q = db.query("select * from " + table + " order by ID");
    while (q.next()) {
        std::string zeile;
        for (int i = 0; i < q.columnCount(); ++i)
            zeile += q.columnName(i) + "=" + asSqlText(q.value(i)) + " ";
        zeilen.push_back(zeile);
    }
    return zeilen;
}

}  // namespace wevo::test
