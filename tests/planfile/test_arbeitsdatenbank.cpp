// A Jet database as SQLite tables: the declared types, the values in their SQLite form, NULLs,
// column order, the planning schema's types for the columns it knows, and the record of the Jet
// definitions a planning file needs to be written back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include "database/Planungsdatenbank.h"
#include "jet/Reader.h"
#include "jet/Writer.h"
#include "planfile/Arbeitsdatenbank.h"
#include "planfile/Planungsdatei.h"
#include "sql/Connection.h"
#include "support/PlanningFiles.h"

using namespace wevo;
using jet::ColumnType;

namespace {

jet::Column Spalte(std::string name, ColumnType typ, std::uint16_t laenge = 0) {
    jet::Column c;
    c.name = std::move(name);
    c.type = typ;
    c.length = laenge;
    return c;
}

// One table with a column of every type and two rows: every value set, and every value NULL
// (a Yes/No column is never NULL).
jet::Table AlleTypen() {
    jet::Table t;
    t.name = "Alle Typen";
    t.columns = {Spalte("Text", ColumnType::Text, 20),
                 Spalte("Memo", ColumnType::Memo),
                 Spalte("Byte", ColumnType::Byte, 1),
                 Spalte("Int", ColumnType::Int, 2),
                 Spalte("Long", ColumnType::Long, 4),
                 Spalte("Single", ColumnType::Float, 4),
                 Spalte("Double", ColumnType::Double, 8),
                 Spalte("Money", ColumnType::Money, 8),
                 Spalte("Decimal", ColumnType::Numeric, 17),
                 Spalte("Datum", ColumnType::DateTime, 8),
                 Spalte("JaNein", ColumnType::Boolean, 1),
                 Spalte("Binaer", ColumnType::Binary, 4),
                 Spalte("Ole", ColumnType::Ole),
                 Spalte("Guid", ColumnType::Guid, 16)};
    jet::Guid guid;
    for (std::uint8_t i = 0; i < 16; ++i) guid.bytes[i] = i;
    t.rows.push_back({std::string("Grüße"), std::string(""), std::int64_t{255}, std::int64_t{-2},
                      std::int64_t{333333333}, 0.10000000149011612, 444.555, jet::Money{35000},
                      jet::Decimal{true, 0, 123456789012345678, 0}, jet::DateTime{27293.5}, true,
                      jet::Bytes{0x00, 0xAB}, jet::Bytes{}, guid});
    jet::Value null;
    t.rows.push_back(
        {null, null, null, null, null, null, null, null, null, null, false, null, null, null});
    return t;
}

// Each column's declared type, in column order.
std::vector<std::pair<std::string, std::string>> Typen(sql::Connection& db,
                                                       const std::string& tabelle) {
    std::vector<std::pair<std::string, std::string>> typen;
    auto q =
        db.query("select name, type from pragma_table_info(:T) order by cid", {{"T", tabelle}});
    while (q.next()) typen.emplace_back(q.textOr("name"), q.textOr("type"));
    return typen;
}

// The values of one row as SQLite's quote() writes them (texts in quotes, blobs as X'…').
std::vector<std::string> Zeile(sql::Connection& db, const std::string& tabelle,
                               const std::string& bedingung) {
    std::vector<std::string> werte;
    for (const auto& [spalte, typ] : Typen(db, tabelle)) {
        werte.push_back(test::textOf(
            db, "select quote(\"" + spalte + "\") from \"" + tabelle + "\" where " + bedingung));
    }
    return werte;
}

TEST(JetTabellen, BehaltenNamenReihenfolgeTypenUndWerte) {
    jet::Database quelle;
    quelle.tables = {AlleTypen()};
    auto db = sql::Connection::inMemory();
    SchreibeTabellen(quelle, db);

    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(Typen(db, "Alle Typen"), (std::vector<P>{{"Text", "VARCHAR(10)"},
                                                       {"Memo", "TEXT"},
                                                       {"Byte", "TINYINT"},
                                                       {"Int", "SMALLINT"},
                                                       {"Long", "INTEGER"},
                                                       {"Single", "REAL"},
                                                       {"Double", "DOUBLE"},
                                                       {"Money", "NUMERIC"},
                                                       {"Decimal", "NUMERIC"},
                                                       {"Datum", "DATETIME"},
                                                       {"JaNein", "BOOLEAN"},
                                                       {"Binaer", "BLOB"},
                                                       {"Ole", "BLOB"},
                                                       {"Guid", "TEXT"}}));
    EXPECT_EQ(Zeile(db, "Alle Typen", "JaNein = 1"),
              (std::vector<std::string>{
                  "'Grüße'", "''", "255", "-2", "333333333", "1.00000001490116119384e-01",
                  "444.555", "3.5", "-123456789012345678", "'1974-09-21 12:00:00'", "1", "X'00AB'",
                  "X''", "'{03020100-0504-0706-0809-0A0B0C0D0E0F}'"}));
    EXPECT_EQ(Zeile(db, "Alle Typen", "JaNein = 0"),
              (std::vector<std::string>{"NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL",
                                        "NULL", "NULL", "NULL", "0", "NULL", "NULL", "NULL"}));
    EXPECT_FALSE(StammtAusJet(db));
    EXPECT_EQ(test::textOf(db, "select count(*) from sqlite_master where type = 'index'"), "0");
}

TEST(JetTabellen, NamenMitAnfuehrungszeichenBleibenWieSie) {
    jet::Table t;
    t.name = "Tabelle \"A\"";
    t.columns = {Spalte("Spalte \"x\"", ColumnType::Long, 4)};
    t.rows = {{std::int64_t{1}}};
    jet::Database quelle;
    quelle.tables = {t};
    auto db = sql::Connection::inMemory();
    SchreibeTabellen(quelle, db);
    EXPECT_EQ(test::textOf(db, "select \"Spalte \"\"x\"\"\" from \"Tabelle \"\"A\"\"\""), "1");
}

// A planning file: the columns the planning schema knows get its types, whatever their Jet type;
// a column and a table it does not know are carried along with the SQLite type of their Jet
// type; the Jet definitions are recorded.
TEST(Arbeitsdatenbank, SchemaTypenFuerBekannteSpaltenUndFremdesMitJetTyp) {
    jet::Table schueler;
    schueler.name = "ABP_Schueler";
    schueler.columns = {
        Spalte("ID", ColumnType::Long, 4),         Spalte("Name", ColumnType::Text, 100),
        Spalte("Vorname", ColumnType::Text, 60),   Spalte("Geburtsdatum", ColumnType::DateTime, 8),
        Spalte("Geschlecht", ColumnType::Byte, 1), Spalte("Haarfarbe", ColumnType::Text, 20)};
    schueler.indexes = {{"PrimaryKey", {{"ID", true}}, jet::IndexKind::Primary, true}};
    schueler.rows = {{std::int64_t{7}, std::string("Ahmadi"), std::string("Yasmin"),
                      jet::DateTime{40208}, std::int64_t{4}, jet::Value{}}};
    jet::Table fremd;
    fremd.name = "Notizen";
    fremd.columns = {Spalte("Betrag", ColumnType::Money, 8)};
    fremd.rows = {{jet::Money{-125}}};
    jet::Database quelle;
    quelle.password = "WKTdmE*R";
    quelle.tables = {schueler, fremd};

    auto db = sql::Connection::inMemory();
    BaueArbeitsdatenbank(quelle, db);

    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(Typen(db, "ABP_Schueler"), (std::vector<P>{{"ID", "INTEGER"},
                                                         {"Name", "VARCHAR(50)"},
                                                         {"Vorname", "VARCHAR(50)"},
                                                         {"Geburtsdatum", "DATETIME"},
                                                         {"Geschlecht", "SMALLINT"},
                                                         {"Haarfarbe", "VARCHAR(10)"}}));
    EXPECT_EQ(Zeile(db, "ABP_Schueler", "ID = 7"),
              (std::vector<std::string>{"7", "'Ahmadi'", "'Yasmin'", "'2010-01-30 00:00:00'", "4",
                                        "NULL"}));
    EXPECT_EQ(Typen(db, "Notizen"), (std::vector<P>{{"Betrag", "NUMERIC"}}));
    EXPECT_EQ(test::textOf(db, "select quote(Betrag) from Notizen"), "-0.0125");

    ASSERT_TRUE(StammtAusJet(db));
    const auto katalog = nlohmann::json::parse(
        test::textOf(db, "select katalog from " + std::string(JetKatalogTabelle)));
    EXPECT_EQ(katalog["password"], "WKTdmE*R");
    EXPECT_EQ(katalog["tables"][0]["columns"][2]["length"], 60);
    EXPECT_EQ(katalog["tables"][0]["indexes"][0]["name"], "PrimaryKey");
    EXPECT_EQ(katalog["tables"][1]["columns"][0]["type"], static_cast<int>(ColumnType::Money));
}

TEST(Arbeitsdatenbank, ZweiTabellenGleichenNamensSindEinFehlerUndHinterlassenNichts) {
    jet::Table a;
    a.name = "ABP_Lehrer";
    a.columns = {Spalte("Name", ColumnType::Text, 100)};
    jet::Table b = a;
    b.name = "abp_lehrer";
    jet::Database quelle;
    quelle.tables = {a, b};
    auto db = sql::Connection::inMemory();
    EXPECT_THROW(BaueArbeitsdatenbank(quelle, db), sql::Error);
    EXPECT_EQ(test::textOf(db, "select count(*) from sqlite_master"), "0");
}

}  // namespace

namespace {

// Every row of a table as SQLite's quote() writes its values, in rowid order.
std::vector<std::vector<std::string>> Zeilen(sql::Connection& db, const std::string& tabelle) {
    std::vector<std::vector<std::string>> zeilen;
    const auto anzahl = std::stoi(test::textOf(db, "select count(*) from \"" + tabelle + "\""));
    for (int i = 1; i <= anzahl; ++i)
        zeilen.push_back(Zeile(db, tabelle, "rowid = " + std::to_string(i)));
    return zeilen;
}

// A Jet file of the table of every type, and a page of its rows found by a text in them.
struct JetDatei {
    explicit JetDatei(const test::TempDir& ordner) : pfad(ordner.file("alle.mdb")) {
        jet::Table t = AlleTypen();
        t.rows[1][0] = std::string("Marke");
        // rows of nothing but NULL, and a table without rows
        jet::Table nichts;
        nichts.name = "Nichts";
        nichts.columns = {Spalte("A", ColumnType::Long, 4), Spalte("B", ColumnType::Text, 20)};
        nichts.rows = {{jet::Value{}, jet::Value{}}, {jet::Value{}, jet::Value{}}};
        jet::Table leer = nichts;
        leer.name = "Leer";
        leer.rows.clear();
        quelle.tables = {t, nichts, leer};
        jet::writeDatabase(quelle, pfad);
    }
    // The number of the page whose bytes hold `text` as Jet stores it (UCS-2 or compressed).
    std::size_t SeiteMit(const std::string& text) const {
        const auto bytes = test::fileBytes(pfad);
        std::string ucs2;
        for (char c : text) ucs2 += std::string{c, '\0'};
        for (const auto& gesucht : {ucs2, text}) {
            const auto stelle = bytes.find(gesucht);
            if (stelle != std::string::npos) return stelle / 4096;
        }
        return 0;
    }
    jet::Database quelle;
    std::string pfad;
};

}  // namespace

// Built from the pages of the file row by row, the working database holds what it holds when
// built from the file read whole.
TEST(Arbeitsdatenbank, AusDenSeitenGebautWieAusDerGanzGelesenenDatei) {
    test::TempDir ordner;
    const JetDatei datei(ordner);
    auto ganz = sql::Connection::inMemory();
    BaueArbeitsdatenbank(jet::readFile(datei.pfad), ganz);
    const auto bytes = jet::readFileBytes(datei.pfad);
    const jet::DatabaseReader leser(bytes);
    auto seitenweise = sql::Connection::inMemory();
    BaueArbeitsdatenbank(leser, seitenweise);
    EXPECT_EQ(Typen(seitenweise, "Alle Typen"), Typen(ganz, "Alle Typen"));
    EXPECT_EQ(Zeilen(seitenweise, "Alle Typen"), Zeilen(ganz, "Alle Typen"));
    EXPECT_EQ(Zeilen(seitenweise, "Alle Typen")[0].at(0), "'Grüße'");
    for (auto* db : {&ganz, &seitenweise}) {
        EXPECT_EQ(Zeilen(*db, "Nichts"),
                  (std::vector<std::vector<std::string>>(2, {"NULL", "NULL"})));
        EXPECT_EQ(test::textOf(*db, "select count(*) from Leer"), "0");
    }
    EXPECT_EQ(test::textOf(seitenweise, "select katalog from " + std::string(JetKatalogTabelle)),
              test::textOf(ganz, "select katalog from " + std::string(JetKatalogTabelle)));
}

// A working database of part of a file: the tables named are created with their planning
// schema types, only those named for it get their rows, the others are left out, and nothing
// is recorded for writing back.
TEST(Arbeitsdatenbank, EinAuszugHatNurDieGenanntenTabellenUndZeilen) {
    test::TempDir ordner;
    const JetDatei datei(ordner);
    const auto bytes = jet::readFileBytes(datei.pfad);
    const jet::DatabaseReader leser(bytes);
    constexpr std::string_view tabellen[] = {"alle typen", "Nichts"};
    constexpr std::string_view mitZeilen[] = {"Alle Typen"};
    auto auszug = sql::Connection::inMemory();
    BaueAuszug(leser, auszug, {tabellen, mitZeilen});
    auto ganz = sql::Connection::inMemory();
    BaueArbeitsdatenbank(leser, ganz);

    EXPECT_EQ(Typen(auszug, "Alle Typen"), Typen(ganz, "Alle Typen"));
    EXPECT_EQ(Zeilen(auszug, "Alle Typen"), Zeilen(ganz, "Alle Typen"));
    EXPECT_EQ(Typen(auszug, "Nichts"), Typen(ganz, "Nichts"));
    EXPECT_EQ(test::textOf(auszug, "select count(*) from Nichts"), "0");
    EXPECT_FALSE(auszug.tableExists("Leer"));
    EXPECT_FALSE(StammtAusJet(auszug));
}

// A row found damaged only while the working database is built: the file is named with the
// damage, and neither a working database nor a piece of one is left; one there before stays.
TEST(Arbeitsdatenbank, EinBeschaedigterDatensatzHinterlaesstKeineArbeitsdatenbank) {
    test::TempDir ordner;
    const JetDatei datei(ordner);
    auto bytes = test::fileBytes(datei.pfad);
    const auto seite = datei.SeiteMit("Marke");
    ASSERT_GT(seite, 0u);
    bytes[seite * 4096 + 14] = 0x01;  // the first row's offset: inside the page's header
    bytes[seite * 4096 + 15] = 0x00;
    test::writeFile(datei.pfad, bytes);
    test::TempDir arbeitsordner;
    const auto arbeit = arbeitsordner.file("arbeit.sqlite");
    test::writeFile(arbeit, "vorher");
    try {
        BereiteArbeitsdatenbankVor(datei.pfad, arbeit, "/schule/alle.wvo", "");
        FAIL() << "a damaged row was read";
    } catch (const OeffnenFehler& e) {
        EXPECT_NE(std::string(e.what()).find("/schule/alle.wvo"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("beschädigt"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::filesIn(arbeitsordner.path()), std::set<std::string>{"arbeit.sqlite"});
    EXPECT_EQ(test::fileBytes(arbeit), "vorher");
}

// Columns whose value is the same in many rows, read from the pages: each comes into every row
// as the file holds it, also where one row breaks the sameness, and in a table whose every
// filled column keeps one value.
TEST(Arbeitsdatenbank, WerteGleichInVielenZeilenKommenInJedeZeileWieInDerDatei) {
    const jet::Value null;
    const auto text = [](const char* t) { return jet::Value{std::string(t)}; };
    const auto zahl = [](std::int64_t z) { return jet::Value{z}; };
    struct Fall {
        jet::Column spalte;
        std::vector<jet::Value> werte;  // one per row
        std::vector<std::string> gelesen;
    };
    const std::vector<Fall> faelle = {
        {Spalte("kurz", ColumnType::Text, 10),
         {text("M"), text("M"), text("M"), text("M")},
         {"'M'", "'M'", "'M'", "'M'"}},
        {Spalte("lang", ColumnType::Text, 40),
         {text("Grüße"), text("Grüße"), text("Grüße"), text("Grüße")},
         {"'Grüße'", "'Grüße'", "'Grüße'", "'Grüße'"}},
        {Spalte("zahl", ColumnType::Long, 4),
         {zahl(7), zahl(7), zahl(7), zahl(7)},
         {"7", "7", "7", "7"}},
        {Spalte("ja", ColumnType::Boolean, 1), {true, true, true, true}, {"1", "1", "1", "1"}},
        {Spalte("einmalNull", ColumnType::Text, 10),
         {text("J"), null, text("J"), text("J")},
         {"'J'", "NULL", "'J'", "'J'"}},
        {Spalte("ersteNull", ColumnType::Int, 2),
         {null, zahl(3), zahl(3), zahl(3)},
         {"NULL", "3", "3", "3"}},
        {Spalte("zahlZuletztAnders", ColumnType::Byte, 1),
         {zahl(1), zahl(1), zahl(1), zahl(2)},
         {"1", "1", "1", "2"}},
        {Spalte("textZuletztAnders", ColumnType::Text, 10),
         {text("a"), text("a"), text("a"), text("b")},
         {"'a'", "'a'", "'a'", "'b'"}},
        {Spalte("leerGleich", ColumnType::Text, 10),
         {text(""), text(""), text(""), text("")},
         {"''", "''", "''", "''"}},
    };
    jet::Table gemischt;
    gemischt.name = "Gemischt";
    for (const auto& f : faelle) gemischt.columns.push_back(f.spalte);
    for (std::size_t z = 0; z < 4; ++z) {
        gemischt.rows.emplace_back();
        for (const auto& f : faelle) gemischt.rows.back().push_back(f.werte[z]);
    }
    jet::Table alleGleich;
    alleGleich.name = "Alle gleich";
    alleGleich.columns = {Spalte("A", ColumnType::Text, 10), Spalte("B", ColumnType::Long, 4),
                          Spalte("C", ColumnType::Text, 10)};
    alleGleich.rows.assign(3, {text("x"), zahl(5), null});
    jet::Database quelle;
    quelle.tables = {gemischt, alleGleich};
    test::TempDir ordner;
    const auto pfad = ordner.file("gleich.mdb");
    jet::writeDatabase(quelle, pfad);
    const auto bytes = jet::readFileBytes(pfad);
    const jet::DatabaseReader leser(bytes);
    auto db = sql::Connection::inMemory();
    BaueArbeitsdatenbank(leser, db);

    const auto zeilen = Zeilen(db, "Gemischt");
    ASSERT_EQ(zeilen.size(), 4u);
    for (std::size_t s = 0; s < faelle.size(); ++s) {
        SCOPED_TRACE(faelle[s].spalte.name);
        for (std::size_t z = 0; z < 4; ++z) EXPECT_EQ(zeilen[z].at(s), faelle[s].gelesen[z]);
    }
    EXPECT_EQ(Zeilen(db, "Alle gleich"),
              (std::vector<std::vector<std::string>>(3, {"'x'", "5", "NULL"})));
}
