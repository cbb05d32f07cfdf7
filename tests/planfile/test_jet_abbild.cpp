// The way back from the working database to Jet values: a database read from
// Jet comes back with its tables, columns, indexes and values; one that never
// was Jet gets the Jet types of its SQLite types and a primary key on every ID.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "database/Schema.h"
#include "jet/ValueText.h"
#include "planfile/Arbeitsdatenbank.h"
#include "planfile/JetAbbild.h"
#include "sql/Connection.h"

using namespace wevo;
using jet::ColumnType;

namespace {

// Fills the fields the tests care about and leaves flags, precision, scale and sort order at the
// defaults of jet::Column. Text lengths are in bytes, two per character.
jet::Column Spalte(std::string name, ColumnType typ, std::uint16_t nummer,
                   std::uint16_t laenge = 0) {
    jet::Column c;
    c.name = std::move(name);
    c.type = typ;
    c.number = nummer;
    c.length = laenge;
    return c;
}

// Sends one table with many column types through BaueArbeitsdatenbank and back through
// JetAusArbeitsdatenbank. Expected values are taken from the source objects, so a column added to
// the table needs a value in both rows as well.
TEST(JetAbbild, EineAusJetGeleseneDatenbankKommtWieSieWarZurueck) {
    jet::Table t;
    t.name = "Alle Typen";
    t.columns = {
        Spalte("Text", ColumnType::Text, 0, 20),       Spalte("Memo", ColumnType::Memo, 1),
        Spalte("Byte", ColumnType::Byte, 2, 1),        Spalte("Int", ColumnType::Int, 3, 2),
        Spalte("Long", ColumnType::Long, 4, 4),        Spalte("Single", ColumnType::Float, 5, 4),
        Spalte("Double", ColumnType::Double, 6, 8),    Spalte("Money", ColumnType::Money, 7, 8),
        Spalte("Decimal", ColumnType::Numeric, 8, 17), Spalte("Datum", ColumnType::DateTime, 9, 8),
        Spalte("JaNein", ColumnType::Boolean, 10, 1),  Spalte("Binaer", ColumnType::Binary, 11, 4),
        Spalte("Guid", ColumnType::Guid, 12, 16)};
    t.indexes = {{"PrimaryKey", {{"Long", true}}, jet::IndexKind::Primary, true},
                 {"Texte", {{"Text", false}, {"Int", true}}, jet::IndexKind::Normal, false, true}};
    jet::Guid guid;
    // Gives 0, 17, 34 up to 255: sixteen different bytes, so a swapped or dropped one shows in the
    // comparison.
    for (std::uint8_t i = 0; i < 16; ++i) guid.bytes[i] = static_cast<std::uint8_t>(i * 17);
    // Values chosen to break on a careless conversion: an empty text that must not turn into null,
    // the exact double of a single-precision 0.1, an 18-digit decimal beyond what a double holds
    // exactly, and a negative date.
    t.rows.push_back({std::string("Grüße"), std::string(""), std::int64_t{255}, std::int64_t{-2},
                      std::int64_t{333333333}, 0.10000000149011612, 444.555, jet::Money{35000},
                      jet::Decimal{true, 0, 123456789012345678, 0}, jet::DateTime{-1.25}, true,
                      jet::Bytes{0x00, 0xAB}, guid});
    jet::Value null;
    // Null wherever the column allows it. Long is the primary key and needs a value, and a Jet
    // Boolean knows no null, so it holds false.
    t.rows.push_back(
        {null, null, null, null, std::int64_t{1}, null, null, null, null, null, false, null, null});
    jet::Database quelle;
    quelle.format = jet::FileFormat::Access2002;
    // Differs from the password passed on the way back, and the result must carry the passed one.
    quelle.password = "alt";
    quelle.tables = {t};

    auto db = sql::Connection::inMemory();
    BaueArbeitsdatenbank(quelle, db);
    const auto zurueck = JetAusArbeitsdatenbank(db, "WKTdmE*R");

    // ASSERT rather than EXPECT, because the lines below index into the vector and must not run on
    // a wrong size.
    ASSERT_EQ(zurueck.tables.size(), 1u);
    const auto& z = zurueck.tables[0];
    EXPECT_EQ(z.name, t.name);
    ASSERT_EQ(z.columns.size(), t.columns.size());
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        EXPECT_EQ(z.columns[i].name, t.columns[i].name);
        EXPECT_EQ(z.columns[i].type, t.columns[i].type) << t.columns[i].name;
        EXPECT_EQ(z.columns[i].length, t.columns[i].length) << t.columns[i].name;
    }
    ASSERT_EQ(z.indexes.size(), 2u);
    EXPECT_EQ(z.indexes[1].name, "Texte");
    EXPECT_FALSE(z.indexes[1].columns[0].ascending);
    // Compares the rows as whole values, so a value that returned as another type would fail even
    // if it looked alike.
    EXPECT_EQ(z.rows, t.rows);
    EXPECT_EQ(zurueck.format, jet::FileFormat::Access2002);
    EXPECT_EQ(zurueck.password, "WKTdmE*R");
}

// The record of the Jet definitions keeps every field of them, also names with quotes,
// backslashes, control characters and umlauts, and the creation date to the last digit.
TEST(JetAbbild, DieAufgezeichnetenDefinitionenKommenFeldFuerFeldZurueck) {
    jet::Column c = Spalte("Note \"gut\" \\ A\tB\x01 ä", ColumnType::Numeric, 1, 17);
    // Unusual values throughout, so that a field lost on the way and refilled with a default is
    // noticed.
    c.flags = 0x1234;
    c.precision = 18;
    c.scale = 4;
    c.sortOrder = 0x407;
    c.sortOrderVersion = 1;
    jet::Table t;
    t.name = "Tab\"el\\le";
    t.columns = {Spalte("Lfd", ColumnType::Long, 0, 4), c};
    // The index refers to its columns by name, so the awkward column name has to survive here too,
    // along with the descending order of the first column.
    t.indexes = {{"Schl\"üssel",
                  {{c.name, false}, {"Lfd", true}},
                  jet::IndexKind::ForeignKey,
                  true,
                  true,
                  true}};
    t.rows = {{std::int64_t{1}, jet::Decimal{false, 0, 25, 4}}};
    jet::Database quelle;
    quelle.codePage = 1250;
    quelle.sortOrder = 0x40C;
    quelle.sortOrderVersion = 1;
    // The comparison below is exact, so a record that wrote this number with fewer digits than a
    // double needs would fail.
    quelle.created = 45291.123456789012;
    quelle.tables = {t};

    auto db = sql::Connection::inMemory();
    BaueArbeitsdatenbank(quelle, db);
    const auto zurueck = JetAusArbeitsdatenbank(db, "");

    ASSERT_EQ(zurueck.tables.size(), 1u);
    const auto& z = zurueck.tables[0];
    EXPECT_EQ(z.name, t.name);
    ASSERT_EQ(z.columns.size(), 2u);
    const auto& zc = z.columns[1];
    // std::tie compares the fields in one go without copying them; a field added to jet::Column
    // has to be added on both sides.
    EXPECT_EQ(std::tie(zc.name, zc.type, zc.number, zc.length, zc.flags, zc.precision, zc.scale,
                       zc.sortOrder, zc.sortOrderVersion),
              std::tie(c.name, c.type, c.number, c.length, c.flags, c.precision, c.scale,
                       c.sortOrder, c.sortOrderVersion));
    ASSERT_EQ(z.indexes.size(), 1u);
    const auto& i = z.indexes[0];
    EXPECT_EQ(i.name, t.indexes[0].name);
    ASSERT_EQ(i.columns.size(), 2u);
    EXPECT_EQ(i.columns[0].column, c.name);
    EXPECT_FALSE(i.columns[0].ascending);
    EXPECT_EQ(std::tie(i.kind, i.unique, i.ignoreNulls, i.required),
              std::tie(t.indexes[0].kind, t.indexes[0].unique, t.indexes[0].ignoreNulls,
                       t.indexes[0].required));
    EXPECT_EQ(
        std::tie(zurueck.codePage, zurueck.sortOrder, zurueck.sortOrderVersion, zurueck.created),
        std::tie(quelle.codePage, quelle.sortOrder, quelle.sortOrderVersion, quelle.created));
    EXPECT_EQ(z.rows, t.rows);
}

// Columns the upgrade added to a file read from Jet, and a file that never was
// Jet.
TEST(JetAbbild, NeueSpaltenUndTabellenBekommenDenJetTypIhresSqliteTyps) {
    // Covers two sources without Jet definitions: first a column and a table added after the
    // import, then a database made by ErzeugeSchema alone. In both the Jet type must come from the
    // declared SQLite type.
    jet::Table schueler;
    schueler.name = "ABP_Schueler";
    schueler.columns = {Spalte("ID", ColumnType::Long, 0, 4),
                        Spalte("Vorname", ColumnType::Text, 1, 60)};
    schueler.rows = {{std::int64_t{7}, std::string("Yasmin")}};
    jet::Database quelle;
    quelle.tables = {schueler};
    auto db = sql::Connection::inMemory();
    BaueArbeitsdatenbank(quelle, db);
    // Run after BaueArbeitsdatenbank, so the definitions recorded there cannot know this column or
    // the table created below.
    db.execute("ALTER TABLE ABP_Schueler ADD COLUMN Zeitstempel DATETIME");
    db.execute("UPDATE ABP_Schueler SET Zeitstempel = '2024-02-29 08:15:00'");
    db.execute("CREATE TABLE ABP_Version (Version VARCHAR(8))");

    const auto jet = JetAusArbeitsdatenbank(db, "");
    ASSERT_EQ(jet.tables.size(), 2u);
    const auto& s = jet.tables[0];
    EXPECT_EQ(s.columns[1].length, 100);  // widened to the schema's 50 characters
    EXPECT_EQ(s.columns[2].type, ColumnType::DateTime);
    // The working database holds the date as text; on the way back it must become a Jet date, not
    // stay a string.
    EXPECT_EQ(s.rows[0][2], jet::Value(*jet::parseDateTime("2024-02-29 08:15:00")));
    EXPECT_EQ(jet.tables[1].name, "ABP_Version");
    // VARCHAR(8) becomes 16 bytes, as Jet counts two bytes per character.
    EXPECT_EQ(jet.tables[1].columns[0].length, 16);

    auto neu = sql::Connection::inMemory();
    ErzeugeSchema(neu);
    for (const auto& t : JetAusArbeitsdatenbank(neu, "").tables) {
        const bool mitId = std::any_of(t.columns.begin(), t.columns.end(),
                                       [](const jet::Column& c) { return c.name == "ID"; });
        // A table with a column named exactly ID gets one index, any other table none. The
        // assertion also guards the access to the first index below.
        ASSERT_EQ(t.indexes.size(), mitId ? 1u : 0u) << t.name;
        if (mitId) {
            EXPECT_EQ(t.indexes[0].kind, jet::IndexKind::Primary) << t.name;
        }
    }
}

}  // namespace
