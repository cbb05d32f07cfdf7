/*
 * Turns schema changes and date values into the SQL of whichever database system a dialect name
 * stands for. Two tables drive this: one maps names to enumerators for date literals, the other
 * holds the type words with which TranslateType rewrites a column type before it enters an ALTER
 * TABLE statement. Column functions report a failed statement as false instead of throwing. SQLite
 * has no statement that changes a column's type, so there the table is built anew under a
 * temporary name, filled, and renamed into place. Dialect names are compared exactly, in capitals.
 */
#include "database/DBUtils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

namespace wevo {

namespace {

// Goes through unsigned char because std::toupper is undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// substr shortens itself to the text's length, so a text shorter than the prefix compares unequal
// instead of reading past its end.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

struct DialectName {
    std::string_view name;
    Dialect kind;
};

constexpr std::array<DialectName, 8> dialectNames{{{"MSACCESS", Dialect::MSACCESS},
                                                   {"SQLITE", Dialect::SQLITE},
                                                   {"MSSQL", Dialect::MSSQL},
                                                   {"FIREBIRD", Dialect::FIREBIRD},
                                                   {"ORACLE", Dialect::ORACLE},
                                                   {"MYSQL", Dialect::MYSQL},
                                                   {"NEXUSDB", Dialect::NEXUSDB},
                                                   {"POSTGRESQL", Dialect::POSTGRESQL}}};

// The type words of one dialect; empty means the dialect has no rule for that type.
struct TypeRules {
    std::string_view dialect;
    std::string_view numeric, charWord, date, memo, blob, autoinc, bigint, integer;
    // SQLite only: STRING(n) as VARCHAR(n). SQLite gives a column declared STRING or MEMO
    // numeric affinity, which would turn stored texts such as "05" into numbers.
    std::string_view stringWord;
};

// Rows are filled by position in the order of the fields above. All fields have the same type, so
// two swapped words would compile and give wrong column types.
constexpr std::array<TypeRules, 9> typeRules{{
    {"MSACCESS", "FLOAT", "VARCHAR", "", "", "OLEOBJECT", "AUTOINCREMENT", "INTEGER", "", ""},
    {"MSSQL", "FLOAT", "VARCHAR", "SMALLDATETIME", "TEXT", "IMAGE", "BIGINT IDENTITY", "BIGINT", "",
     ""},
    {"MSSQLCE", "FLOAT", "NVARCHAR", "DATETIME", "NTEXT", "IMAGE", "BIGINT IDENTITY", "BIGINT", "",
     ""},
    {"ORACLE", "", "VARCHAR2", "", "CLOB", "", "NUMERIC(10,0)", "NUMERIC(20,0)", "NUMERIC(10,0)",
     ""},
    {"FIREBIRD", "", "VARCHAR", "", "BLOB SUB_TYPE 1 SEGMENT SIZE 80",
     "BLOB SUB_TYPE 0 SEGMENT SIZE 80", "INTEGER", "BIGINT", "", ""},
    {"MYSQL", "", "VARCHAR", "DATETIME", "TEXT", "MEDIUMBLOB", "BIGINT AUTO_INCREMENT PRIMARY KEY",
     "BIGINT", "", ""},
    {"SQLITE", "", "VARCHAR", "DATETIME", "TEXT", "", "INTEGER PRIMARY KEY", "", "", "VARCHAR"},
    {"NEXUSDB", "", "VARCHAR", "DATETIME", "", "", "", "", "", ""},
    {"POSTGRESQL", "FLOAT", "VARCHAR", "TIMESTAMP", "TEXT", "BYTEA", "SERIAL", "BIGINT", "", ""},
}};

// The pointer leads into the constant table and stays valid; nullptr means the name has no row.
const TypeRules* rulesOf(std::string_view dialect) {
    for (const auto& r : typeRules) {
        if (r.dialect == dialect) return &r;
    }
    return nullptr;
}

// Turns an sql::Error into false; its message is dropped here. Other exceptions pass through.
bool run(sql::Connection& db, const std::string& statement) {
    try {
        db.execute(statement);
        return true;
    } catch (const sql::Error&) {
        return false;
    }
}

// "ALTER TABLE t ADD [COLUMN] c type" of the dialect; nothing for dialects without it.
std::optional<std::string> addColumnStatement(std::string_view dialect, std::string_view table,
                                              std::string_view type, std::string_view column) {
    // The type is translated here, so callers pass the neutral word. Table and column go in
    // unquoted and must be valid as plain identifiers.
    const std::string t = TranslateType(dialect, type);
    const std::string head = "ALTER TABLE " + std::string(table);
    if (dialect == "MSACCESS") return head + " ADD COLUMN " + std::string(column) + " " + t;
    for (std::string_view d : {"MSSQL", "ORACLE", "FIREBIRD", "MYSQL", "SQLITE", "NEXUSDB"}) {
        if (dialect == d) return head + " ADD " + std::string(column) + " " + t;
    }
    return std::nullopt;
}

// Doubles quotes inside the name, so a"b becomes "a""b" and cannot end the identifier early.
std::string quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

struct ColumnInfo {
    std::string name, type, defaultValue;
    bool notNull = false, hasDefault = false;
    // 0 for a column outside the primary key, otherwise its position in the key, counted from 1.
    std::int64_t pk = 0;
};

std::vector<ColumnInfo> columnsOf(sql::Connection& db, std::string_view table) {
    std::vector<ColumnInfo> cols;
    auto q = db.query("select name, type, \"notnull\", dflt_value, pk from pragma_table_info(:T)",
                      {{"T", table}});
    while (q.next()) {
        ColumnInfo c;
        c.name = q.textOr("name");
        c.type = q.textOr("type");
        c.notNull = q.integerOr("notnull", 0) != 0;
        // Kept apart from the text so that a column without a default gets no DEFAULT clause. The
        // text itself is the SQL expression, quotes included, and can be written back unchanged.
        c.hasDefault = !q.isNull("dflt_value");
        c.defaultValue = q.textOr("dflt_value");
        c.pk = q.integerOr("pk", 0);
        cols.push_back(std::move(c));
    }
    return cols;
}

std::string createStatement(std::string_view table, const std::vector<ColumnInfo>& cols) {
    std::string sql = "CREATE TABLE " + quoteIdentifier(table) + " (";
    std::vector<std::pair<std::int64_t, std::string>> keys;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const auto& c = cols[i];
        if (i) sql += ", ";
        sql += quoteIdentifier(c.name);
        if (!c.type.empty()) sql += " " + c.type;
        if (c.notNull) sql += " NOT NULL";
        if (c.hasDefault) sql += " DEFAULT " + c.defaultValue;
        if (c.pk) keys.emplace_back(c.pk, quoteIdentifier(c.name));
    }
    if (!keys.empty()) {
        // Key order may differ from column order: with columns a, b and PRIMARY KEY (b, a), b has
        // position 1 and a has 2, so sorting restores (b, a).
        std::sort(keys.begin(), keys.end());
        sql += ", PRIMARY KEY (";
        for (std::size_t i = 0; i < keys.size(); ++i) sql += (i ? ", " : "") + keys[i].second;
        sql += ")";
    }
    return sql + ")";
}

// Rebuilds an SQLite table with one column's declared type changed.
bool rebuildWithColumnType(sql::Connection& db, std::string_view table, std::string_view column,
                           const std::string& type) {
    try {
        auto cols = columnsOf(db, table);
        auto target = std::find_if(cols.begin(), cols.end(), [&](const ColumnInfo& c) {
            return upper(c.name) == upper(column);
        });
        // A table that doesn't exist also ends here, as it yields no columns.
        if (target == cols.end()) return false;
        if (upper(target->type) == upper(type)) return true;
        target->type = type;

        // Must be read before the DROP, which deletes the table's indexes and triggers along with
        // it. Indexes that SQLite makes itself for keys have no SQL text and are left out.
        std::vector<std::string> companions;  // indexes and triggers of the table
        {
            auto q = db.query(
                "select sql from sqlite_master where type in ('index','trigger') and "
                "lower(tbl_name)=lower(:T) and sql is not null",
                {{"T", table}});
            while (q.next()) companions.push_back(q.textOr("sql"));
        }
        // The same list serves INSERT and SELECT, so values are matched by column name.
        std::string names;
        for (const auto& c : cols) names += (names.empty() ? "" : ", ") + quoteIdentifier(c.name);
        const std::string temp = "wevo_rebuild_" + std::string(table);

        sql::Transaction tx(db);
        db.execute(createStatement(temp, cols));
        db.execute("INSERT INTO " + quoteIdentifier(temp) + " (" + names + ") SELECT " + names +
                   " FROM " + quoteIdentifier(table));
        db.execute("DROP TABLE " + quoteIdentifier(table));
        db.execute("ALTER TABLE " + quoteIdentifier(temp) + " RENAME TO " + quoteIdentifier(table));
        // Replayed after the rename, because their texts name the original table. An error here
        // skips the commit and gives false.
        for (const auto& s : companions) db.execute(s);
        tx.commit();
        return true;
    } catch (const sql::Error&) {
        return false;
    }
}

}  // namespace

Dialect DialectKind(std::string_view name) {
    for (const auto& d : dialectNames) {
        if (d.name == name) return d.kind;
    }
    // An unknown name is treated as Access.
    return Dialect::MSACCESS;
}

std::string DateLiteralOfKind(Dialect kind, DateTimeValue value) {
    using namespace std::chrono;
    // floor rounds towards the past, so times before 1970 keep their own day: one second before
    // the epoch is 1969-12-31 with 23:59:59, not a negative time.
    const auto day = floor<days>(value);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> tod{value - day};
    const bool withTime = tod.to_duration().count() != 0;

    char date[16];
    // SQL Server reads the undashed form alike under every language setting; the dashed one can
    // depend on it.
    const char* dateFormat = kind == Dialect::MSSQL ? "%04d%02d%02d" : "%04d-%02d-%02d";
    std::snprintf(date, sizeof date, dateFormat, static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", static_cast<int>(tod.hours().count()),
                  static_cast<int>(tod.minutes().count()), static_cast<int>(tod.seconds().count()));

    std::string text = date;
    // For 2024-03-01 at midnight NEXUSDB gets "2024-03-01 00:00:00" and MSSQL "20240301"; at 10:30
    // MSSQL gets "20240301 10:30:00". FIREBIRD receives the day alone in both cases.
    if (kind == Dialect::NEXUSDB) {
        text += std::string(" ") + (withTime ? time : "00:00:00");
    } else if (withTime && kind != Dialect::FIREBIRD) {
        text += std::string(" ") + time;
    }
    const std::string quoted = sql::quoteLiteral(text);
    if (kind == Dialect::MSACCESS) return "{date " + quoted + "}";
    if (kind == Dialect::NEXUSDB) return "timestamp " + quoted;
    return quoted;
}

std::string DateLiteral(std::string_view dialectName, DateTimeValue value) {
    return DateLiteralOfKind(DialectKind(dialectName), value);
}

// The result is in capitals even when no rule applies. NUMERIC is replaced together with its size,
// CHAR and STRING keep theirs: for MSSQL "numeric(10,2)" becomes FLOAT, while for ORACLE
// "char(20)" becomes VARCHAR2(20) and NUMERIC(10,2) stays.
std::string TranslateType(std::string_view dialectName, std::string_view type) {
    const std::string t = upper(type);
    const TypeRules* r = rulesOf(dialectName);
    if (!r) return t;
    if (startsWith(t, "NUMERIC")) return r->numeric.empty() ? t : std::string(r->numeric);
    if (!r->charWord.empty() && startsWith(t, "CHAR"))
        return std::string(r->charWord) + t.substr(4);
    if (!r->stringWord.empty() && startsWith(t, "STRING"))
        return std::string(r->stringWord) + t.substr(6);
    // These words must match the entire type; one with a size or suffix falls through unchanged.
    const std::pair<std::string_view, std::string_view> whole[] = {
        {"DATE", r->date},       {"MEMO", r->memo},     {"BLOB", r->blob},
        {"AUTOINC", r->autoinc}, {"BIGINT", r->bigint}, {"INTEGER", r->integer}};
    for (const auto& [name, word] : whole) {
        if (t == name && !word.empty()) return std::string(word);
    }
    return t;
}

// True also when the dialect has no statement, in which case the database isn't touched. The type
// comes before the column here, the reverse of AddColumnWithDefault, and the compiler can't notice
// a swap.
bool AddColumn(sql::Connection& db, std::string_view dialectName, std::string_view table,
               std::string_view type, std::string_view column) {
    const auto statement = addColumnStatement(dialectName, table, type, column);
    return !statement || run(db, *statement);
}

bool AddColumnWithDefault(sql::Connection& db, std::string_view dialectName, std::string_view table,
                          std::string_view column, std::string_view type,
                          std::string_view defaultValue) {
    auto statement = addColumnStatement(dialectName, table, type, column);
    if (!statement) return true;
    // The default is inserted as raw SQL, so a text value must bring its own quotes. Under
    // MSACCESS the column is added without it.
    if (dialectName != "MSACCESS") *statement += " DEFAULT " + std::string(defaultValue);
    return run(db, *statement);
}

// Each dialect has its own wording for the change. One without a branch gives true and leaves the
// column as it was.
bool ChangeColumnType(sql::Connection& db, std::string_view dialectName, std::string_view table,
                      std::string_view type, std::string_view column) {
    const std::string t = TranslateType(dialectName, type);
    const std::string tab(table), col(column);
    if (dialectName == "MSACCESS")
        return run(db, "ALTER TABLE " + tab + " ALTER COLUMN " + col + " " + t);
    if (dialectName == "MSSQL")
        return run(db, "ALTER TABLE [" + tab + "] ALTER COLUMN [" + col + "] " + t);
    if (dialectName == "FIREBIRD" || dialectName == "POSTGRESQL")
        return run(db, "ALTER TABLE " + tab + " ALTER COLUMN " + col + " TYPE " + t);
    if (dialectName == "MYSQL") return run(db, "ALTER TABLE " + tab + " MODIFY " + col + " " + t);
    if (dialectName == "SQLITE") return rebuildWithColumnType(db, table, column, t);
    return true;
}

std::int64_t NextKey(sql::Connection& db, std::string_view table, std::string_view keyColumn) {
    auto q =
        db.query("select Max(" + std::string(keyColumn) + ") as MaxID from " + std::string(table));
    // Max over an empty table still yields a row, holding NULL; the fallback 0 is meant for that
    // and makes the first key 1. With a highest key of 41 the result is 42. The number isn't
    // reserved: a second call before the insert returns it again.
    if (!q.next()) return 1;
    return q.integerOr("MaxID", 0) + 1;
}

}  // namespace wevo
