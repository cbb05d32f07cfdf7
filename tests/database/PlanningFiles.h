#pragma once
// Planning files for the tests of the data module: current ones from the schema, older ones
// without the upgrade's columns and tables, and helpers for folders, bytes and write protection.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "database/DBUtils.h"
#include "database/Schema.h"
#include "sql/Connection.h"

namespace wevo::test {

namespace fs = std::filesystem;

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "wevo-db-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares file contents without printing kilobytes of binary on a mismatch.
inline ::testing::AssertionResult sameBytes(const std::string& ist, const std::string& soll) {
    if (ist == soll) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "content differs: " << ist.size() << " bytes instead of " << soll.size();
}

// A checksum of the file's bytes (FNV-1a); a missing file gives the checksum of no bytes.
inline std::uint64_t checksum(const std::string& path) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : fileBytes(path)) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The checksum of a file's bytes; 0 for a folder or nothing.
inline std::uint64_t fileState(const fs::path& pfad) {
    return fs::is_regular_file(pfad) ? checksum(pfad.string()) : 0;
}

// The names of what lies in a folder, in order.
inline std::set<std::string> filesIn(const fs::path& ordner) {
    std::set<std::string> namen;
    for (const auto& e : fs::directory_iterator(ordner)) namen.insert(e.path().filename());
    return namen;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs SQL statements on the database in a file, as another program would.
inline void runSql(const std::string& path, const std::string& statements) {
    sql::Connection(path).execute(statements);
}

// A current planning file with a school row, two subjects, one student and their plan rows.
inline void makeCurrentFile(const std::string& path) {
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

// makeCurrentFile's file with free pages for compaction to drop: `rows` rows of ballast are
// written, then `removal` takes them away again, all or some.
inline void makeFileWithFreePages(const std::string& path, int rows, const std::string& removal) {
    makeCurrentFile(path);
    sql::Connection db(path);
    db.execute("create table Ballast (x)");
    db.execute(
        "with recursive n(i) as (select 1 union all select i+1 from n where i<:N) "
        "insert into Ballast select randomblob(200) from n",
        {{"N", rows}});
    db.execute(removal);
}

// The columns that files written before the upgrade lack.
inline const std::multimap<std::string, std::string>& upgradeColumns() {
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

// A file as an old version wrote it: no version table, no saved plan rows, none of the
// upgrade's columns, first names of at most 30 characters; its data as makeCurrentFile's.
inline void makeOldFile(const std::string& path) {
    makeCurrentFile(path);
    sql::Connection db(path);
    db.execute(
        "drop table ABP_Version; drop table ABP_SchuelerFaecherSicherung;"
        "drop table ABP_SchuelerFaecherBasisSicherung");
    for (const auto& [table, column] : upgradeColumns()) {
        db.execute("alter table " + table + " drop column " + column);
    }
    ChangeColumnType(db, "SQLITE", "ABP_Schueler", "CHAR(30)", "Vorname");
}

// Every table with its columns' names and declared types.
inline std::map<std::string, std::map<std::string, std::string>> schemaOf(sql::Connection& db) {
    std::map<std::string, std::map<std::string, std::string>> schema;
    auto tables = db.query("select name from sqlite_master where type='table' order by name");
    while (tables.next()) {
        const std::string table = tables.textOr("name");
        auto cols = db.query("select name, type from pragma_table_info(:T)", {{"T", table}});
        while (cols.next()) schema[table][cols.textOr("name")] = cols.textOr("type");
    }
    return schema;
}

// A value of a row as text; NULL as "<null>".
inline std::string asText(const sql::Value& v) {
    if (const auto* t = std::get_if<std::string>(&v)) return *t;
    if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    if (const auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return "<null>";
}

inline std::string textOf(sql::Connection& db, const std::string& sql) {
    return asText(db.scalar(sql));
}

// Write-protects a file or folder, also for root (immutable flag); false when neither works.
// ReadOnly::undo lifts the protection again.
class ReadOnly {
  public:
    explicit ReadOnly(std::string path) : path_(std::move(path)) {
        if (geteuid() != 0) {
            const bool folder = fs::is_directory(path_);
            fs::permissions(path_, folder ? fs::perms(0555) : fs::perms(0444));
            ok_ = true;
        } else {
            ok_ = std::system(("chattr +i '" + path_ + "' 2>/dev/null").c_str()) == 0;
        }
    }
    ~ReadOnly() { undo(); }
    void undo() {
        if (!ok_) return;
        if (geteuid() != 0) {
            fs::permissions(path_, fs::perms(0755));
        } else {
            std::system(("chattr -i '" + path_ + "' 2>/dev/null").c_str());
        }
        ok_ = false;
    }
    bool ok() const { return ok_; }

  private:
    std::string path_;
    bool ok_ = false;
};

}  // namespace wevo::test
