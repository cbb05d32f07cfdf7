// wevo-cli export: every shared Jet 4 sample written as SQLite tables and compared with the
// contents its JSON gives — declared types, column order, NULLs and every value — and what the
// command refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Programmlauf.h"
#include "sql/Connection.h"
#include "support/PlanningFiles.h"

namespace fs = std::filesystem;
using nlohmann::json;
using wevo::test::Q;

namespace {

const fs::path kSamples = fs::path(WEVO_SHARED_DIR) / "jet" / "samples";

// TEXT is the one type that carries its length: TEXT with 50 becomes VARCHAR(50). A type not in
// the table makes at() throw, so a sample with a new type fails the test until it is added here.
std::string SqliteTyp(const std::string& jetTyp, int laenge) {
    static const std::map<std::string, std::string> typen = {
        {"MEMO", "TEXT"},       {"BYTE", "TINYINT"},    {"INT", "SMALLINT"},
        {"LONG", "INTEGER"},    {"FLOAT", "REAL"},      {"DOUBLE", "DOUBLE"},
        {"MONEY", "NUMERIC"},   {"NUMERIC", "NUMERIC"}, {"SHORT_DATE_TIME", "DATETIME"},
        {"BOOLEAN", "BOOLEAN"}, {"BINARY", "BLOB"},     {"OLE", "BLOB"},
        {"GUID", "TEXT"}};
    if (jetTyp == "TEXT") return "VARCHAR(" + std::to_string(laenge) + ")";
    return typen.at(jetTyp);
}

// A value in one form for both sides: numbers by value, texts and hex bytes as they are.
std::string Zahl(double d) {
    char puffer[40];
    // 17 significant digits tell any two doubles apart, so equal text means equal value. The
    // prefix keeps the number 1, "n:1", apart from the text "1", "s:1".
    std::snprintf(puffer, sizeof puffer, "n:%.17g", d);
    return puffer;
}

// typ is the Jet type, needed because JSON gives bytes as hex text that looks like any other
// string. Booleans become 1 or 0, since SQLite stores them as integers.
std::string AusJson(const json& wert, const std::string& typ) {
    if (wert.is_null()) return "null";
    if (wert.is_boolean()) return Zahl(wert.get<bool>() ? 1 : 0);
    if (wert.is_number()) return Zahl(wert.get<double>());
    const bool bytes = typ == "BINARY" || typ == "OLE";
    return (bytes ? "b:" : "s:") + wert.get<std::string>();
}

// art is what typeof() said of the single value, not the column's declared type. A NUMERIC column
// may hold 5 as an integer where the JSON says 5.0; both end up as "n:5".
std::string AusSqlite(const std::string& art, const std::string& text) {
    if (art == "null") return "null";
    if (art == "integer" || art == "real") return Zahl(std::stod(text));
    return (art == "blob" ? "b:" : "s:") + text;
}

// The common form of both sides: Erwartet fills it from the JSON, Gelesen from the SQLite file,
// and the test compares the two field by field.
struct Inhalt {
    std::vector<std::string> spalten;              // "name type" in column order
    std::vector<std::vector<std::string>> zeilen;  // sorted
};

// A column is an array of name, type and length. The types are kept by position because the rows
// are bare arrays, so a row must not be longer than the column list.
Inhalt Erwartet(const json& tabelle) {
    Inhalt inhalt;
    std::vector<std::string> typen;
    for (const auto& c : tabelle["columns"]) {
        inhalt.spalten.push_back(c[0].get<std::string>() + " " +
                                 SqliteTyp(c[1].get<std::string>(), c[2].get<int>()));
        typen.push_back(c[1].get<std::string>());
    }
    for (const auto& zeile : tabelle["rows"]) {
        std::vector<std::string> werte;
        for (std::size_t i = 0; i < zeile.size(); ++i) werte.push_back(AusJson(zeile[i], typen[i]));
        inhalt.zeilen.push_back(werte);
    }
    // Rows come out of a table in no promised order, so both sides are sorted. Duplicates stay and
    // must occur equally often.
    std::sort(inhalt.zeilen.begin(), inhalt.zeilen.end());
    return inhalt;
}

// Quoting lets names with spaces or SQL keywords through; the name itself must hold no double
// quote.
std::string Bezeichner(const std::string& name) {
    return "\"" + name + "\"";
}

Inhalt Gelesen(wevo::sql::Connection& db, const std::string& tabelle) {
    Inhalt inhalt;
    std::vector<std::string> namen;
    auto q =
        db.query("select name, type from pragma_table_info(:T) order by cid", {{"T", tabelle}});
    while (q.next()) {
        inhalt.spalten.push_back(q.textOr("name") + " " + q.textOr("type"));
        namen.push_back(q.textOr("name"));
    }
    std::string auswahl;
    for (const auto& n : namen) {
        // Asks for two results per column, its storage type and its value. For A that is
        // typeof("A"), case typeof("A") when 'blob' then lower(hex("A")) else "A" end. hex()
        // writes capitals, hence lower() to match the JSON.
        auswahl += (auswahl.empty() ? "" : ", ") + std::string("typeof(") + Bezeichner(n) +
                   "), case typeof(" + Bezeichner(n) + ") when 'blob' then lower(hex(" +
                   Bezeichner(n) + ")) else " + Bezeichner(n) + " end";
    }
    auto zeilen = db.query("select " + auswahl + " from " + Bezeichner(tabelle));
    while (zeilen.next()) {
        std::vector<std::string> werte;
        for (std::size_t i = 0; i < namen.size(); ++i) {
            // Column i has its type at 2i and its value at 2i+1, so the second column is read from
            // 2 and 3.
            const auto art = std::get<std::string>(zeilen.value(static_cast<int>(2 * i)));
            const auto wert = zeilen.value(static_cast<int>(2 * i + 1));
            std::string text;
            // At most one of the three branches applies. For NULL none does and text stays empty,
            // which is harmless because AusSqlite returns on "null" before it parses a number.
            if (const auto* s = std::get_if<std::string>(&wert)) text = *s;
            if (const auto* n = std::get_if<std::int64_t>(&wert)) text = std::to_string(*n);
            if (const auto* d = std::get_if<double>(&wert)) {
                char puffer[40];
                // Enough digits for std::stod to get the same double back.
                std::snprintf(puffer, sizeof puffer, "%.17g", *d);
                text = puffer;
            }
            werte.push_back(AusSqlite(art, text));
        }
        inhalt.zeilen.push_back(werte);
    }
    std::sort(inhalt.zeilen.begin(), inhalt.zeilen.end());
    return inhalt;
}

std::vector<std::string> Tabellen(wevo::sql::Connection& db) {
    std::vector<std::string> namen;
    // SQLite orders names by their bytes, as std::sort does with the expected names, so the two
    // lists can be compared directly.
    auto q = db.query("select name from sqlite_master where type = 'table' order by name");
    while (q.next()) namen.push_back(q.textOr("name"));
    return namen;
}

class Export : public ::testing::Test {
  protected:
    wevo::test::TempDir ordner_;
};

TEST_F(Export, JedesMusterWieSeinJson) {
    int muster = 0;
    for (const auto& eintrag : fs::directory_iterator(kSamples)) {
        if (eintrag.path().extension() != ".mdb") continue;
        ++muster;
        const auto name = eintrag.path().stem().string();
        SCOPED_TRACE(name);
        // Each sample has its expected contents beside it under the same stem.
        std::ifstream jsonDatei(kSamples / (name + ".json"));
        const auto erwartet = json::parse(jsonDatei);
        const auto ziel = ordner_.file(name + ".sqlite");
        // Kept to show that an export only reads its source.
        const auto vorher = wevo::test::fileBytes(eintrag.path().string());

        const auto lauf = wevo::test::Cli("export " + Q(eintrag.path()) + " " + Q(ziel));
        // ASSERT leaves the whole test, so after a failed export the remaining samples are not
        // tried.
        ASSERT_EQ(lauf.status, 0) << lauf.fehler;
        EXPECT_EQ(wevo::test::fileBytes(eintrag.path().string()), vorher);

        wevo::sql::Connection db(ziel, wevo::sql::OpenMode::ReadOnly);
        std::vector<std::string> tabellen;
        for (const auto& [tabelle, inhalt] : erwartet["tables"].items()) {
            tabellen.push_back(tabelle);
            SCOPED_TRACE(tabelle);
            const auto soll = Erwartet(inhalt);
            const auto ist = Gelesen(db, tabelle);
            EXPECT_EQ(ist.spalten, soll.spalten);
            EXPECT_EQ(ist.zeilen, soll.zeilen);
        }
        std::sort(tabellen.begin(), tabellen.end());
        // Equality in both directions: no table may be missing, and none may be added, such as a
        // system table of the source.
        EXPECT_EQ(Tabellen(db), tabellen);
        // The export writes tables only. An index SQLite makes by itself for a primary key or
        // unique column would be counted here too.
        EXPECT_EQ(wevo::test::textOf(db, "select count(*) from sqlite_master where type='index'"),
                  "0");
    }
    // Guards against a loop that found nothing to test; the number has to follow when samples are
    // added or removed.
    EXPECT_EQ(muster, 10);
}

TEST_F(Export, EineVorhandeneZieldateiNurMitForce) {
    const auto quelle = (kSamples / "testV2000.mdb").string();
    const auto ziel = ordner_.file("aus.sqlite");
    // The target needn't be a database: any existing file is refused without --force and keeps its
    // content.
    wevo::test::writeFile(ziel, "schon da");
    const auto ohne = wevo::test::Cli("export " + Q(quelle) + " " + Q(ziel));
    EXPECT_EQ(ohne.status, 2);
    EXPECT_NE(ohne.fehler.find("gibt es schon"), std::string::npos) << ohne.fehler;
    EXPECT_EQ(wevo::test::fileBytes(ziel), "schon da");

    const auto mit = wevo::test::Cli("export " + Q(quelle) + " " + Q(ziel) + " --force");
    EXPECT_EQ(mit.status, 0) << mit.fehler;
    wevo::sql::Connection db(ziel, wevo::sql::OpenMode::ReadOnly);
    EXPECT_EQ(wevo::test::textOf(db, "select count(*) from Table1"), "2");
    // After replacing the target, no temporary file may remain beside it.
    EXPECT_EQ(wevo::test::filesIn(ordner_.path()), std::set<std::string>{"aus.sqlite"});
}

TEST_F(Export, WasKeineDatenbankIstWirdAbgelehntOhneZiel) {
    struct Fall {
        const char* name;
        std::string inhalt;
        const char* grund;
    };
    const auto jet4 = wevo::test::fileBytes((kSamples / "testV2000.mdb").string());
    // One page of a Jet 4 file is 4096 bytes. The Jet 3 case is that first page with its version
    // byte set to 0, so it is recognised by its header alone.
    std::string jet3 = jet4.substr(0, 4096);
    jet3[0x14] = 0;
    // Each case is refused for its own reason: no database header at all, a header of the older
    // format, and a valid header with the pages behind it gone.
    const std::vector<Fall> faelle = {
        {"text", "Name;Vorname\n", "keine Datenbank"},
        {"Jet 3", jet3, "Access-97-Datenbank (Jet 3)"},
        {"Jet 4 cut after page 0", jet4.substr(0, 4096), "Fehler beim Öffnen der Datei"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto datei = ordner_.file("kaputt.mdb");
        wevo::test::writeFile(datei, f.inhalt);
        const auto lauf = wevo::test::Cli("export " + Q(datei) + " " + Q(ordner_.file("aus")));
        EXPECT_EQ(lauf.status, 2);
        EXPECT_NE(lauf.fehler.find(f.grund), std::string::npos) << lauf.fehler;
        EXPECT_NE(lauf.fehler.find(datei), std::string::npos) << lauf.fehler;
        // The refused run must not leave a started target: the folder holds only the source, which
        // the next case overwrites.
        EXPECT_EQ(wevo::test::filesIn(ordner_.path()), std::set<std::string>{"kaputt.mdb"});
    }
}

}  // namespace
