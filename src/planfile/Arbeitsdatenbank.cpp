#include "planfile/Arbeitsdatenbank.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "database/Schema.h"
#include "jet/ValueText.h"

namespace wevo {

namespace {

using jet::ColumnType;

// The SQLite type a Jet column keeps when no schema says otherwise.
std::string sqliteTypDer(const jet::Column& spalte) {
    switch (spalte.type) {
        case ColumnType::Text:
            return "VARCHAR(" + std::to_string(spalte.length / 2) + ")";
        case ColumnType::Memo:
            return "TEXT";
        case ColumnType::Byte:
            return "TINYINT";
        case ColumnType::Int:
            return "SMALLINT";
        case ColumnType::Long:
            return "INTEGER";
        case ColumnType::Float:
            return "REAL";
        case ColumnType::Double:
            return "DOUBLE";
        case ColumnType::Money:
        case ColumnType::Numeric:
            return "NUMERIC";
        case ColumnType::DateTime:
            return "DATETIME";
        case ColumnType::Boolean:
            return "BOOLEAN";
        case ColumnType::Binary:
        case ColumnType::Ole:
            return "BLOB";
        case ColumnType::Guid:
            return "TEXT";
    }
    return "BLOB";
}

// The declared type of every column of the planning schema, by lower-case table and column.
using Schematypen = std::map<std::pair<std::string, std::string>, std::string>;

const Schematypen& planungsSchema() {
    static const Schematypen typen = [] {
        auto schema = sql::Connection::inMemory();
        ErzeugeSchema(schema);
        Schematypen t;
        auto q = schema.query(
            "select m.name as tabelle, p.name as spalte, p.type as typ from sqlite_master m, "
            "pragma_table_info(m.name) p where m.type = 'table'");
        while (q.next())
            t[{NameKlein(q.textOr("tabelle")), NameKlein(q.textOr("spalte"))}] = q.textOr("typ");
        return t;
    }();
    return typen;
}

using Spaltentyp = std::function<std::string(const jet::Table&, const jet::Column&)>;

std::string tabellenErklaerung(const jet::Table& tabelle, const Spaltentyp& typ) {
    std::string spalten;
    for (const auto& spalte : tabelle.columns) {
        spalten +=
            (spalten.empty() ? "" : ", ") + SqlBezeichner(spalte.name) + " " + typ(tabelle, spalte);
    }
    return "CREATE TABLE " + SqlBezeichner(tabelle.name) + " (" + spalten + ")";
}

void binde(sql::RowStatement& befehl, int index, const jet::Value& wert) {
    std::visit(
        [&](const auto& w) {
            using T = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                befehl.bindNull(index);
            } else if constexpr (std::is_same_v<T, bool>) {
                befehl.bind(index, std::int64_t{w ? 1 : 0});
            } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double> ||
                                 std::is_same_v<T, std::string> || std::is_same_v<T, jet::Bytes>) {
                befehl.bind(index, w);
            } else if constexpr (std::is_same_v<T, jet::Money>) {
                befehl.bind(index, jet::moneyText(w));
            } else if constexpr (std::is_same_v<T, jet::Decimal>) {
                befehl.bind(index, jet::decimalText(w));
            } else if constexpr (std::is_same_v<T, jet::DateTime>) {
                befehl.bind(index, jet::dateTimeText(w));
            } else {
                befehl.bind(index, jet::guidText(w));
            }
        },
        wert);
}

void fuelle(sql::Connection& db, const jet::Table& tabelle) {
    std::string platzhalter;
    for (std::size_t i = 0; i < tabelle.columns.size(); ++i) platzhalter += i ? ", ?" : "?";
    sql::RowStatement einfuegen(
        db, "INSERT INTO " + SqlBezeichner(tabelle.name) + " VALUES (" + platzhalter + ")");
    for (const auto& zeile : tabelle.rows) {
        for (std::size_t i = 0; i < tabelle.columns.size(); ++i) {
            binde(einfuegen, static_cast<int>(i + 1), i < zeile.size() ? zeile[i] : jet::Value{});
        }
        einfuegen.run();
    }
}

// What writing the file back needs of it: everything but the rows.
nlohmann::json katalog(const jet::Database& quelle) {
    auto tabellen = nlohmann::json::array();
    for (const auto& t : quelle.tables) {
        auto spalten = nlohmann::json::array();
        for (const auto& c : t.columns) {
            spalten.push_back({{"name", c.name},
                               {"type", static_cast<int>(c.type)},
                               {"number", c.number},
                               {"length", c.length},
                               {"flags", c.flags},
                               {"precision", c.precision},
                               {"scale", c.scale},
                               {"sortOrder", c.sortOrder},
                               {"codePage", c.codePage}});
        }
        auto indizes = nlohmann::json::array();
        for (const auto& i : t.indexes) {
            auto schluessel = nlohmann::json::array();
            for (const auto& k : i.columns) {
                schluessel.push_back({{"column", k.column}, {"ascending", k.ascending}});
            }
            indizes.push_back({{"name", i.name},
                               {"columns", schluessel},
                               {"kind", static_cast<int>(i.kind)},
                               {"unique", i.unique},
                               {"ignoreNulls", i.ignoreNulls},
                               {"required", i.required}});
        }
        tabellen.push_back({{"name", t.name}, {"columns", spalten}, {"indexes", indizes}});
    }
    return {{"format", quelle.format == jet::FileFormat::Access2002 ? 2002 : 2000},
            {"codePage", quelle.codePage},
            {"sortOrder", quelle.sortOrder},
            {"password", quelle.password},
            {"created", quelle.created},
            {"tables", tabellen}};
}

void schreibe(const jet::Database& quelle, sql::Connection& ziel, const Spaltentyp& typ,
              bool mitKatalog) {
    sql::Transaction tx(ziel);
    for (const auto& tabelle : quelle.tables) {
        ziel.execute(tabellenErklaerung(tabelle, typ));
        fuelle(ziel, tabelle);
    }
    if (mitKatalog) {
        ziel.execute("CREATE TABLE " + std::string(JetKatalogTabelle) + " (katalog TEXT)");
        ziel.execute("insert into " + std::string(JetKatalogTabelle) + " values (:K)",
                     {{"K", katalog(quelle).dump()}});
    }
    tx.commit();
}

}  // namespace

void BaueArbeitsdatenbank(const jet::Database& quelle, sql::Connection& ziel) {
    const auto& schema = planungsSchema();
    schreibe(
        quelle, ziel,
        [&](const jet::Table& t, const jet::Column& c) {
            const auto bekannt = schema.find({NameKlein(t.name), NameKlein(c.name)});
            return bekannt == schema.end() ? sqliteTypDer(c) : bekannt->second;
        },
        true);
}

void SchreibeTabellen(const jet::Database& quelle, sql::Connection& ziel) {
    schreibe(
        quelle, ziel, [](const jet::Table&, const jet::Column& c) { return sqliteTypDer(c); },
        false);
}

bool StammtAusJet(sql::Connection& db) {
    return db.tableExists(JetKatalogTabelle);
}

void EntferneJetKatalog(sql::Connection& db) {
    db.execute("DROP TABLE IF EXISTS " + std::string(JetKatalogTabelle));
}

std::string NameKlein(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string SqlBezeichner(std::string_view name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + '"';
}

}  // namespace wevo
