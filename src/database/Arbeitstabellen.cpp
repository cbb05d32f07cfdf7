/*
 * Creates, fills and reads back the tables of a working database, pasting table and column names
 * into the SQL as quoted identifiers and passing values separately. Column types come either from
 * the caller or from the planning schema, which is built once in memory and looked up by
 * lower-case names. A marker table both records the Jet definitions and, by existing at all, tells
 * where the database came from. A Neuaufbau object brackets the bulk work: it changes the
 * connection's settings while it lives and puts the former ones back when it ends.
 */
#include "database/Arbeitstabellen.h"

#include <map>
#include <utility>

#include "database/Schema.h"
#include "util/TextAndNumbers.h"

namespace wevo {

namespace {

// The declared type of every column of the planning schema, by lower-case table and column.
using Schematypen = std::map<std::pair<std::string, std::string>, std::string, std::less<>>;

// The map is built on the first call by running ErzeugeSchema on a throwaway in-memory database,
// so the types follow the schema code and need no second list. Later calls return the same map.
const Schematypen& planungsSchema() {
    static const Schematypen typen = [] {
        auto schema = sql::Connection::inMemory();
        ErzeugeSchema(schema);
        Schematypen t;
        auto q = schema.query(
            "select m.name as tabelle, p.name as spalte, p.type as typ from sqlite_master m, "
            "pragma_table_info(m.name) p where m.type = 'table'");
        while (q.next())
            t[{LowerCaseAscii(q.textOr("tabelle")), LowerCaseAscii(q.textOr("spalte"))}] =
                q.textOr("typ");
        return t;
    }();
    return typen;
}

}  // namespace

std::string SqlBezeichner(std::string_view name) {
    std::string out = "\"";
    // A quote inside the name would otherwise end the identifier early: a"b becomes "a""b".
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + '"';
}

std::optional<std::string> SchemaTypDer(std::string_view tabelle, std::string_view spalte) {
    const auto& schema = planungsSchema();
    const auto bekannt = schema.find({LowerCaseAscii(tabelle), LowerCaseAscii(spalte)});
    if (bekannt == schema.end()) return std::nullopt;
    return bekannt->second;
}

void LegeTabelleAn(sql::Connection& db, std::string_view name,
                   std::span<const Spaltenerklaerung> spalten) {
    std::string liste;
    for (const auto& s : spalten)
        liste += (liste.empty() ? "" : ", ") + SqlBezeichner(s.name) + " " + s.typ;
    db.execute("CREATE TABLE " + SqlBezeichner(name) + " (" + liste + ")");
}

std::vector<Spaltenerklaerung> SpaltenDer(sql::Connection& db, std::string_view name) {
    std::vector<Spaltenerklaerung> spalten;
    // As an argument of the table-valued function the name can be bound as a parameter and needs
    // no quoting. A table that does not exist yields no rows, hence an empty list.
    auto q = db.query("select name, type from pragma_table_info(:T) order by cid",
                      {{"T", std::string(name)}});
    while (q.next()) spalten.push_back({q.textOr("name"), q.textOr("type")});
    return spalten;
}

void FuelleTabelle(sql::Connection& db, std::string_view name, std::span<const std::string> spalten,
                   Zeilenquelle& quelle, std::span<const FesteSpalte> feste) {
    std::vector<std::string> bezeichner;
    bezeichner.reserve(spalten.size());
    for (const auto& s : spalten) bezeichner.push_back(SqlBezeichner(s));
    std::vector<sql::FixedColumn> fest;
    fest.reserve(feste.size());
    for (const auto& f : feste) fest.push_back({SqlBezeichner(f.name), f.wert});
    sql::insertRows(db, SqlBezeichner(name), bezeichner, quelle, fest);
}

void SpeichereJetKatalog(sql::Connection& db, std::string_view katalog) {
    db.execute("CREATE TABLE " + std::string(JetKatalogTabelle) + " (katalog TEXT)");
    db.execute("insert into " + std::string(JetKatalogTabelle) + " values (:K)",
               {{"K", std::string(katalog)}});
}

std::optional<std::string> LiesJetKatalog(sql::Connection& db) {
    // Without this test the select below would fail on a database that lacks the table.
    if (!StammtAusJet(db)) return std::nullopt;
    const auto katalog = db.scalar("select katalog from " + std::string(JetKatalogTabelle));
    if (const auto* text = std::get_if<std::string>(&katalog)) return *text;
    // The table exists but holds no text: an empty string still tells the caller that the database
    // came from a Jet file.
    return std::string();
}

bool StammtAusJet(sql::Connection& db) {
    return db.tableExists(JetKatalogTabelle);
}

void EntferneJetKatalog(sql::Connection& db) {
    db.execute("DROP TABLE IF EXISTS " + std::string(JetKatalogTabelle));
}

std::vector<std::string> ArbeitstabellenDer(sql::Connection& db) {
    std::vector<std::string> namen;
    // In LIKE a bare underscore matches any one character, so it is escaped to exclude just names
    // that begin with "sqlite_".
    auto q = db.query(
        "select name from sqlite_master where type = 'table' and name not like 'sqlite\\_%' "
        "escape '\\' and name <> :K order by rowid",
        {{"K", std::string(JetKatalogTabelle)}});
    while (q.next()) namen.push_back(q.textOr("name"));
    return namen;
}

void JedeErgebniszeile(sql::Connection& db, const std::string& abfrage,
                       const sql::ParamList& parameter,
                       const std::function<void(std::span<const Tabellenwert>)>& zeile) {
    auto q = db.query(abfrage, parameter);
    std::vector<Tabellenwert> werte;
    while (q.next()) {
        // One vector serves all rows, so the span handed to the callback holds good only until the
        // callback returns.
        werte.clear();
        for (int i = 0; i < q.columnCount(); ++i) werte.push_back(q.value(i));
        zeile(werte);
    }
}

void JedeZeileDer(sql::Connection& db, std::string_view name,
                  const std::function<void(std::span<const Tabellenwert>)>& zeile) {
    JedeErgebniszeile(db, "select * from " + SqlBezeichner(name), {}, zeile);
}

// Both settings are read in the initialiser list, before the body overwrites them.
Neuaufbau::Neuaufbau(sql::Connection& db)
    : db_(db),
      journal_(std::get<std::string>(db.scalar("PRAGMA journal_mode"))),
      synchron_(std::get<std::int64_t>(db.scalar("PRAGMA synchronous"))) {
    db_.execute("PRAGMA journal_mode = MEMORY");
    db_.execute("PRAGMA synchronous = OFF");
}

Neuaufbau::~Neuaufbau() {
    try {
        db_.execute("PRAGMA synchronous = " + std::to_string(synchron_));
        db_.execute("PRAGMA journal_mode = " + journal_);
    } catch (const sql::Error&) {
        // A connection that cannot take its settings back is closed by its owner anyway.
    }
}

}  // namespace wevo
