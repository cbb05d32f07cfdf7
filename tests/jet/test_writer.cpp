/*
 * Builds databases in memory, has the writer store them and judges the result from several sides:
 * structureProblems and a Python script look at the pages, while the project's own reader and
 * independent ones look at the contents. Such a test calls written first and hands the path to the
 * expect functions. Other tests compare the keys of appendIndexKey with bytes Access stored or
 * with a known order, and two damage a good database or file to see that the writer or the
 * structure check objects. The files share one folder under the test directory, so reusing a name
 * overwrites the earlier file.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "IndependentReaders.h"
#include "PlanningShaped.h"
#include "jet/IndexKey.h"
#include "jet/PageFormat.h"
#include "jet/Reader.h"
#include "jet/StructureCheck.h"
#include "jet/TextCodec.h"
#include "jet/ValueText.h"
#include "jet/Writer.h"

using namespace wevo::jet;
using wevo::jet::testing::commandOutput;
using wevo::jet::testing::expectMdbReaderReads;
using wevo::jet::testing::expectMdbToolsRead;
using wevo::jet::testing::planningColumn;
using wevo::jet::testing::planningIndex;
using wevo::jet::testing::planningShapedDatabase;
using wevo::jet::testing::quoted;

namespace {

const std::string kShared = WEVO_SHARED_DIR;

// Creates the folder on first use and leaves it alone afterwards. Two tests running at the same
// time must not share a name.
std::string temporaryFile(const std::string& name) {
    const auto folder = std::filesystem::path(::testing::TempDir()) / "jet-writer";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// A file that cannot be opened gives empty Bytes and no error of its own.
Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string written(const Database& db, const std::string& name) {
    const std::string path = temporaryFile(name);
    writeDatabase(db, path);
    return path;
}

// Our reader gives back exactly the values written (the fixtures hold them in the reader's
// forms: Yes/No never NULL, Single values that a float holds exactly, Decimals in the column's
// scale).
void expectOurReaderReads(const Database& db, const std::string& path) {
    const Database read = readFile(path);
    EXPECT_EQ(read.password, db.password);
    EXPECT_EQ(read.created, db.created);
    // A failed ASSERT leaves only this function, and the calling test goes on. It is needed here
    // because the loops below index both sides with the same number.
    ASSERT_EQ(read.tables.size(), db.tables.size());
    for (std::size_t t = 0; t < db.tables.size(); ++t) {
        SCOPED_TRACE(db.tables[t].name);
        EXPECT_EQ(read.tables[t].name, db.tables[t].name);
        ASSERT_EQ(read.tables[t].columns.size(), db.tables[t].columns.size());
        for (std::size_t c = 0; c < db.tables[t].columns.size(); ++c) {
            EXPECT_EQ(read.tables[t].columns[c].name, db.tables[t].columns[c].name);
            EXPECT_EQ(read.tables[t].columns[c].type, db.tables[t].columns[c].type);
        }
        // Only the number of indexes is compared; whether their keys match the rows is left to
        // expectConsistent.
        EXPECT_EQ(read.tables[t].indexes.size(), db.tables[t].indexes.size());
        EXPECT_EQ(read.tables[t].rows, db.tables[t].rows);
    }
}

void expectConsistent(const std::string& path) {
    // Comparing with an empty list, instead of asking for empty(), makes a failure print the
    // problems found.
    EXPECT_EQ(structureProblems(readBytes(path)), std::vector<std::string>{});
    int status = 0;
    // The second opinion comes from a script whose exit status decides; its output is shown only
    // on failure. The paths are quoted because they become part of a command line.
    const std::string report = commandOutput(
        "python3 " + quoted(kShared + "/jet/tools/idxcheck.py") + " " + quoted(path), status);
    EXPECT_EQ(status, 0) << report;
}

// --- A database of every column type --------------------------------------------------------

Database everyType() {
    // One table with a column for each type and rows that sit at the edges: smallest and largest
    // numbers, empty against NULL, full-length text and binary, and long values of several pages.
    Table t;
    t.name = "Alle Typen";
    t.columns = {planningColumn("Nummer", ColumnType::Long, 4),
                 planningColumn("Ja", ColumnType::Boolean, 1),
                 planningColumn("Byte", ColumnType::Byte, 1),
                 planningColumn("Klein", ColumnType::Int, 2),
                 planningColumn("Betrag", ColumnType::Money, 8),
                 planningColumn("Einfach", ColumnType::Float, 4),
                 planningColumn("Doppelt", ColumnType::Double, 8),
                 planningColumn("Zeit", ColumnType::DateTime, 8),
                 planningColumn("Roh", ColumnType::Binary, 20),
                 planningColumn("Text", ColumnType::Text, 510),
                 planningColumn("Objekt", ColumnType::Ole, 0),
                 planningColumn("Memo", ColumnType::Memo, 0),
                 planningColumn("Kennung", ColumnType::Guid, 16),
                 planningColumn("Dezimal", ColumnType::Numeric, 17)};
    // back() is the Numeric column, so Dezimal has to stay last in the list. The Decimals in the
    // rows carry the same scale 2, because the reader returns them in the column's scale: 12345 is
    // 123.45.
    t.columns.back().precision = 18;
    t.columns.back().scale = 2;
    // Yes/No, GUID and Decimal columns are indexed both with and without the false flag, so both
    // forms of their keys are written for the same values. The rows also put NULL into indexed
    // columns.
    t.indexes = {
        planningIndex("PrimaryKey", {{"Nummer"}}, IndexKind::Primary, true),
        planningIndex("Text", {{"Text", false}}, IndexKind::Normal, false),
        planningIndex("Doppelt", {{"Doppelt"}, {"Klein", false}}, IndexKind::Normal, false),
        planningIndex("Ja", {{"Ja"}, {"Roh"}}, IndexKind::Normal, false),
        planningIndex("JaAb", {{"Ja", false}, {"Roh", false}}, IndexKind::Normal, false),
        planningIndex("Kennung", {{"Kennung"}}, IndexKind::Normal, false),
        planningIndex("KennungAb", {{"Kennung", false}}, IndexKind::Normal, false),
        planningIndex("Dezimal", {{"Dezimal"}}, IndexKind::Normal, false),
        planningIndex("DezimalAb", {{"Dezimal", false}}, IndexKind::Normal, false),
        planningIndex("EinfachAb", {{"Einfach", false}}, IndexKind::Normal, false)};
    Guid guid;
    for (std::uint8_t i = 0; i < 16; ++i) guid.bytes[i] = static_cast<std::uint8_t>(i * 17);
    // Too long for one page. The pattern repeats only after 256 bytes, so content shifted by less
    // than that shows up as a difference.
    Bytes ole(30000);
    for (std::size_t i = 0; i < ole.size(); ++i) ole[i] = static_cast<std::uint8_t>(i * 7);
    // About 74,000 characters. The running number makes each piece different, so long-value pages
    // linked in the wrong order cannot pass as the right text.
    std::string longMemo;
    for (int i = 0; i < 5000; ++i) longMemo += "Zeile " + std::to_string(i) + " äöü ";
    // The second row holds empty text and binary values and the third holds NULL in the same
    // columns; the two must stay apart. In the fourth, 20 bytes and 255 characters fill Roh and
    // Text to their declared lengths of 20 and 510 bytes.
    t.rows = {
        {std::int64_t{1}, true, std::int64_t{255}, std::int64_t{-32768}, Money{35000}, 0.5, -1e300,
         DateTime{36526.75}, Bytes{0, 1, 2, 255}, std::string("Ärger über Öl"), ole, longMemo, guid,
         Decimal{true, 0, 12345, 2}},
        {std::int64_t{-2147483647 - 1}, false, std::int64_t{0}, std::int64_t{32767},
         Money{-123456789012345}, -2.5, 0.0, DateTime{0.5}, Bytes{}, std::string(), Bytes{9, 8, 7},
         std::string("kurz"), Value{}, Decimal{false, 0, 700, 2}},
        {std::int64_t{2147483647}, false, Value{}, Value{}, Value{}, Value{}, Value{}, Value{},
         Value{}, Value{}, Value{}, std::string(3000, 'm'), Value{}, Value{}},
        {std::int64_t{7}, true, std::int64_t{17}, std::int64_t{-1}, Money{1}, 1048576.0, 1.5,
         DateTime{45000.0}, Bytes(20, 0xAB), std::string(255, 'z'), Value{}, std::string(), guid,
         Value{}},
    };
    Database db;
    // 2024-01-01 06:00.
    db.created = 45292.25;
    db.tables = {t};
    return db;
}

}  // namespace

TEST(JetWriter, PlanningShapedFileIsConsistentAndReadByMdbToolsAndMdbReader) {
    // The structure is checked first, then the same file goes through three separate readers, so
    // an error that writer and reader have in common can still be noticed.
    const Database db = planningShapedDatabase(12);
    const std::string path = written(db, "planning.mdb");
    expectConsistent(path);
    expectOurReaderReads(db, path);
    expectMdbReaderReads(db, path);
    expectMdbToolsRead(db, path);
}

TEST(JetWriter, EveryColumnTypeReadsBackWithItsValues) {
    const Database db = everyType();
    const std::string path = written(db, "types.mdb");
    expectConsistent(path);
    expectOurReaderReads(db, path);
    expectMdbReaderReads(db, path);
    expectMdbToolsRead(db, path);
}

// Texts of every kind of run, each in a Text and a Memo column that may be stored compressed and
// in a Text column whose flags (as read from a file) do not allow it.
TEST(JetWriter, TextIsStoredUnicodeCompressedWhereShorterAndReadBackByEveryReader) {
    struct Case {
        const char* text;
        // Whether the compressed form is expected to be chosen, which appendStoredForm does only
        // if it is shorter. For "ab" the two bytes of the mark and two letters make 4 bytes, no
        // fewer than the plain form.
        bool compressed;
    };
    const Case cases[] = {
        {"only ascii chars", true},
        {"ääkkösiä über Öl", true},
        {"Straße – Ωmega", true},                    // one-byte, two-byte and back
        {"Ελληνικά και Deutsch über Größe", true},   // begins with a two-byte run
        {"Привет, мир", false},                      // the switches would cost more
        {"漢字仮名交じり文", false},                 // all two-byte
        {"Āpfel und Birnen aus dem Garten", false},  // U+0100 holds a 0x00 byte
        {"ab", false},                               // not shorter
        {"\x01\x02 Steuerzeichen\t", true},
        {"", false},
    };
    Table t;
    t.name = "Texte";
    t.columns = {planningColumn("Nr", ColumnType::Long, 4),
                 planningColumn("Kurz", ColumnType::Text, 510),
                 planningColumn("Lang", ColumnType::Memo, 0),
                 planningColumn("Unkomprimiert", ColumnType::Text, 510, kColumnMayBeNull)};
    t.indexes = {planningIndex("PrimaryKey", {{"Nr"}}, IndexKind::Primary, true)};
    std::int64_t number = 0;
    // Numbers start at 1 and never repeat, as the primary key demands. Each text goes into all
    // three columns, so one row covers both the compressed and the plain form.
    for (const Case& c : cases) t.rows.push_back({++number, c.text, c.text, c.text});
    // NULL beside the empty text of the row before: the readers must tell them apart.
    t.rows.push_back({++number, Value{}, Value{}, Value{}});
    std::string longMemo;  // mixed runs over a chain of long value pages
    while (longMemo.size() < 3 * kPageSize) longMemo += "Größe Ωmega Мир 漢字 ";
    t.rows.push_back({++number, Value{}, longMemo, Value{}});
    Database db;
    db.tables = {t};
    const std::string path = written(db, "unicode.mdb");
    expectConsistent(path);
    expectOurReaderReads(db, path);
    expectMdbReaderReads(db, path);
    expectMdbToolsRead(db, path);

    const Bytes file = readBytes(path);
    // Looks for the bytes anywhere in the file, not in a given column. An empty form is found at
    // once, so for the empty text it is the readers above that decide.
    const auto stored = [&](const Bytes& form) {
        return std::search(file.begin(), file.end(), form.begin(), form.end()) != file.end();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes plain;
        appendStoredForm(utf16(c.text), false, plain);
        Bytes compressed;
        appendStoredForm(utf16(c.text), true, compressed);
        // With compression allowed, appendStoredForm falls back to the plain form where nothing is
        // gained, so a difference between the two means that compression took place.
        EXPECT_EQ(compressed != plain, c.compressed);
        if (c.compressed) {
            EXPECT_TRUE(stored(compressed));
            EXPECT_LT(compressed.size(), plain.size());
        }
        EXPECT_TRUE(stored(plain));  // the column without the flag
    }
    Bytes memo;
    appendStoredForm(utf16(longMemo), true, memo);
    // The plain form takes two bytes per UTF-16 unit. The mixed text has to stay below that
    // although it switches between one-byte and two-byte runs again and again.
    EXPECT_LT(memo.size(), 2 * utf16(longMemo).size());
}

TEST(JetWriter, ManyRowsMakeMultiLevelIndexesThatStayConsistent) {
    Database db = planningShapedDatabase(200);
    const std::string path = written(db, "collective.mdb");
    expectConsistent(path);
    int status = 0;
    const std::string count = commandOutput("mdb-count " + quoted(path) + " Belegung", status);
    // mdb-count ends its number with a line break, which belongs to the comparison.
    EXPECT_EQ(count, "6000\n");
    // A page holds at most 255 rows: the plan rows take more than one level of index pages.
    const Bytes file = readBytes(path);
    // The first byte of a page tells its kind. Node pages exist only above leaf pages, so a single
    // one proves that an index has more than one level.
    std::size_t nodePages = 0;
    for (std::size_t at = 0; at < file.size(); at += kPageSize)
        nodePages += file[at] == kIndexNodePage;
    EXPECT_GT(nodePages, 0U);
}

TEST(JetWriter, PageZeroHoldsFormatCodePageSortOrderPasswordAndDate) {
    Database db = planningShapedDatabase(1);
    db.password = "Geheim42";
    db.created = 45658.5;  // 2025-01-01 12:00
    // Both versions are written to the same path, the second over the first, and each file is
    // checked before the next one replaces it.
    for (const std::uint8_t version : {0, 1}) {
        SCOPED_TRACE(version);
        db.sortOrderVersion = version;
        const std::string path = written(db, "password.mdb");
        int status = 0;
        const std::string header = commandOutput(
            "python3 " + quoted(kShared + "/jet/tools/hdr.py") + " " + quoted(path), status);
        ASSERT_EQ(status, 0);
        // Kept in a named variable because the list below stores only a pointer to its characters.
        const std::string sort = "sort=0x409 v" + std::to_string(version);
        for (const char* fact :
             {"Jet4 (Access 2000-2003)", "encoded(db_key)=no", "codepage=1252", sort.c_str(),
              "password='Geheim42'", "created=2025-01-01 12:00:00"}) {
            EXPECT_NE(header.find(fact), std::string::npos) << fact << " in " << header;
        }
        // The header script has seen the version in the page; this shows that the reader finds it
        // too.
        EXPECT_EQ(readFile(path).sortOrderVersion, version);
        expectMdbReaderReads(db, path);
    }
}

TEST(JetWriter, TextKeysEqualThoseAccessWrote) {
    // The leaf of MSysObjects.ParentIdName in Access's empty database: ParentId, then the name.
    const Bytes file = readBytes(kShared + "/jet/samples/empty.mdb");
    const std::uint8_t* leaf = file.data() + 7 * kPageSize;
    // Stops the test if the page is no index leaf, since the offsets below would then mean
    // nothing.
    ASSERT_EQ(leaf[0], kIndexLeafPage);
    const std::vector<std::string> names = {
        "AccessLayout", "DataAccessPages",   "Databases",         "Forms",
        "Modules",      "MSysAccessObjects", "MSysACEs",          "MSysDb",
        "MSysObjects",  "MSysQueries",       "MSysRelationships", "Relationships",
        "Reports",      "Scripts",           "SummaryInfo",       "SysRel",
        "Tables",       "UserDefined"};
    // The bit mask marks where entries end: bit n is set if one ends n bytes after kIndexEntries,
    // and the next begins there. The first start, 0, has no bit, so the loop begins at 1. If the
    // first set bit were 30, the entry would take bytes 0 to 29 and its name key bytes 5 to 25.
    std::vector<Bytes> accessKeys;
    std::size_t start = 0;
    for (std::size_t bit = 1; bit <= kIndexEntryRoom; ++bit) {
        if (leaf[kIndexEntryMask + bit / 8] >> (bit % 8) & 1) {
            // Skip the 5 bytes of ParentId, drop the 4 bytes of the row pointer.
            accessKeys.emplace_back(leaf + kIndexEntries + start + 5,
                                    leaf + kIndexEntries + bit - 4);
            start = bit;
        }
    }
    std::vector<Bytes> ours;
    for (const std::string& name : names) {
        Bytes key;
        // The column is built like the name column only as far as the key needs it: a Text column
        // with ascending order.
        appendIndexKey(key, planningColumn("Name", ColumnType::Text, 510), name, true);
        ours.push_back(key);
    }
    // Access orders its leaf by ParentId before the name, and the list above is in reading order.
    // Sorting both sides leaves only the key bytes to be compared.
    std::sort(accessKeys.begin(), accessKeys.end());
    std::sort(ours.begin(), ours.end());
    EXPECT_EQ(ours, accessKeys);
}

TEST(JetWriter, TextKeysSortInTheGeneralOrder) {
    // Case and accents count only after the letters; hyphens and apostrophes not at all first.
    const std::vector<std::string> ascending = {"",      "1",      "9",       "a",   "A", "ä",
                                                "Ä",     "ab",     "Äb",      "abc", "b", "coop",
                                                "co-op", "Straße", "Strasse", "ü",   "z"};
    const auto key = [](const std::string& text) {
        Bytes out;
        appendIndexKey(out, planningColumn("T", ColumnType::Text, 510), text, true);
        return out;
    };
    for (std::size_t i = 1; i < ascending.size(); ++i) {
        // Not strictly less, because neighbours such as "a" and "A" have the same key.
        EXPECT_LE(key(ascending[i - 1]), key(ascending[i]))
            << ascending[i - 1] << " before " << ascending[i];
    }
    // The General order knows no case; ß, Œ and œ sort as the letters they stand for.
    EXPECT_EQ(key("abc"), key("ABC"));
    EXPECT_EQ(key("Straße"), key("STRASSE"));
    EXPECT_EQ(key("Œuvre"), key("oeuvre"));
    // The accent is part of the key, if only behind the letters, so the two remain different
    // values for a unique index.
    EXPECT_NE(key("Müller"), key("Muller"));
    // Every character of Windows-1252 has a key.
    std::u16string windows1252 = u"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ";
    for (char16_t c = 0x20; c < 0x100; ++c) {
        // Skips 0x7F to 0x9F: in Unicode these are control codes. The characters Windows-1252 has
        // in that range lie elsewhere in Unicode and are listed in the string above.
        if (c < 0x7F || c >= 0xA0) windows1252 += c;
    }
    for (const char16_t c : windows1252) {
        // Only the existence of a key is checked; appendIndexKey throws for a character it has no
        // code for.
        EXPECT_NO_THROW(key(utf8(std::u16string(1, c)))) << static_cast<int>(c);
    }
}

TEST(JetWriter, TextKeysOfCombiningMarksAndKanaFollowTheirCodes) {
    // Code kinds the samples' Access-written keys do not show: a combining mark (U+0301, code
    // PC) adds to the extra code of the letter before it, or starts the extra codes when no
    // letter comes first; a kana (U+304C, Z7F0A,3) writes kana flags, behind which the codes of
    // characters that do not count for the order (the hyphen, U82) follow.
    const struct {
        std::u16string text;
        // Begins with the flag 0x7F and ends with 0x00. The letter codes come first, then 0x01 and
        // the extra codes; further 0x01 bytes separate the sections behind them.
        Bytes key;
    } cases[] = {
        {u"e\u0301", {0x7F, 0x51, 0x01, 0x0E, 0x00}},  // as é: placeholder 02 + 0C
        {u"\u0301e", {0x7F, 0x51, 0x01, 0x0C, 0x00}},
        {u"\u0301-e", {0x7F, 0x51, 0x01, 0x0C, 0x01, 0x01, 0x01, 0x80, 0x07, 0x06, 0x82, 0x00}},
        {u"\u304C-",
         {0x7F, 0x7F, 0x0A, 0x01, 0x03, 0x01, 0x01, 0xFF, 0x02, 0x80, 0xFF, 0x80, 0xFF, 0x01, 0x80,
          0x0B, 0x06, 0x82, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.text));
        Bytes key;
        appendIndexKey(key, planningColumn("T", ColumnType::Text, 510), utf8(c.text), true);
        EXPECT_EQ(key, c.key);
    }
    // Both spellings of é must lead to one key, or an index would treat texts that look the same
    // as different.
    Bytes composed, decomposed;
    appendIndexKey(composed, planningColumn("T", ColumnType::Text, 510), "é", true);
    appendIndexKey(decomposed, planningColumn("T", ColumnType::Text, 510), "e\u0301", true);
    EXPECT_EQ(decomposed, composed);
}

TEST(JetWriter, BooleanGuidBinaryAndDecimalKeysSortAsJetSortsTheirValues) {
    // Each list ascends in Jet's order: Yes (-1) before No (0); a GUID by its text; binary data
    // byte by byte, a shorter value before its extensions; a Decimal by its value.
    const auto guid = [](std::uint8_t first, std::uint8_t last) {
        Guid g;
        g.bytes[3] = first;  // stored little-endian: the first byte of the text
        g.bytes[15] = last;
        return Value{g};
    };
    // The Decimals below come in several scales and are brought to the column's scale 2 before
    // they are compared: 15 at scale 1 becomes 150 and sorts before 151.
    Column decimal = planningColumn("D", ColumnType::Numeric, 17);
    decimal.scale = 2;
    struct Case {
        Column column;
        std::vector<Value> ascending;
        bool descendingToo;  // Jet 4 sorts descending Decimals with the sign unflipped
    };
    // Bytes(8, 1) against Bytes(9, 1) crosses the border of an 8-byte group, where the count byte
    // has to put the shorter value first. The first Decimal needs more than 64 bits of magnitude.
    const std::vector<Case> cases = {
        {planningColumn("B", ColumnType::Boolean, 1), {true, false}, true},
        {planningColumn("G", ColumnType::Guid, 16), {guid(0, 5), guid(1, 0), guid(1, 1)}, true},
        {planningColumn("R", ColumnType::Binary, 20),
         {Bytes{0}, Bytes(8, 1), Bytes(9, 1), Bytes{1, 2}, Bytes(20, 0xFF)},
         true},
        {decimal,
         {Decimal{true, 1, 0, 2}, Decimal{true, 0, 5, 0}, Decimal{true, 0, 1, 2}, Decimal{},
          Decimal{false, 0, 1, 2}, Decimal{false, 0, 15, 1}, Decimal{false, 0, 151, 2}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column.name);
        for (const bool ascending : {true, false}) {
            if (!ascending && !c.descendingToo) continue;
            std::vector<Bytes> keys;
            for (const Value& value : c.ascending) {
                // appendIndexKey adds to what is already there, so each value starts with an empty
                // key.
                keys.emplace_back();
                appendIndexKey(keys.back(), c.column, value, ascending);
            }
            for (std::size_t i = 1; i < keys.size(); ++i) {
                // In a descending index the order of the bytes must be reversed. "Not less" would
                // also hold for equal keys, so the next line demands that they differ.
                EXPECT_EQ(keys[i - 1] < keys[i], ascending) << i;
                EXPECT_NE(keys[i - 1], keys[i]) << i;
            }
        }
    }
    // The bytes of the format: flag, value; binary in 8-byte groups with a count byte.
    Bytes key;
    appendIndexKey(key, planningColumn("B", ColumnType::Boolean, 1), false, true);
    EXPECT_EQ(key, (Bytes{0x7F, 0xFF}));
    key.clear();
    // Descending keys are inverted: the flag 7F becomes 80 and AA becomes 55. The count byte 09
    // behind the full first group stays as it is. The second group holds one byte and seven zeros,
    // inverted to FF, and its count 1 becomes FE.
    appendIndexKey(key, planningColumn("R", ColumnType::Binary, 20), Bytes(9, 0xAA), false);
    EXPECT_EQ(key, (Bytes{0x80, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x09, 0x55, 0xFF,
                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}));
    key.clear();
    appendIndexKey(key, decimal, Decimal{true, 0, 1, 0}, true);  // -1.00: magnitude 100
    // Flag, sign byte and 16 bytes of magnitude make 18. A negative magnitude is inverted so that
    // larger ones sort first: 100 is 0x64 and ends the key as 0x9B, and the zero bytes before it
    // become FF.
    Bytes minusOne(18, 0xFF);
    minusOne[0] = 0x7F;
    minusOne[1] = 0x00;
    minusOne[17] = static_cast<std::uint8_t>(~100);
    EXPECT_EQ(key, minusOne);
}

TEST(JetWriter, RefusesWhatItCannotWriteAndLeavesTheFileAlone) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*spoil)(Database&);
    };
    // Each case changes one thing in a database that can otherwise be written, so the refusal can
    // only come from that change. Column 1 of the first table has the unique text index that
    // several cases rely on.
    const Case cases[] = {
        {"text too long", [](Database& db) { db.tables[0].rows[0][1] = std::string(11, 'x'); }},
        {"duplicate unique key",
         [](Database& db) { db.tables[0].rows[1][1] = db.tables[0].rows[0][1]; }},
        {"text key outside the Basic Multilingual Plane",
         [](Database& db) { db.tables[0].rows[0][1] = std::string("Bio\U0001D4D1"); }},
        {"text index in a sort order other than General",
         [](Database& db) { db.tables[0].columns[1].sortOrder = 0x41D; }},
        {"text index in a later version of General",
         [](Database& db) { db.tables[0].columns[1].sortOrderVersion = 1; }},
        {"reserved table name", [](Database& db) { db.tables[0].name = "MSysKurse"; }},
        {"password too long", [](Database& db) { db.password = std::string(21, 'p'); }},
        {"value of the wrong type",
         [](Database& db) { db.tables[0].rows[0][0] = std::string("1"); }},
        {"number too large", [](Database& db) { db.tables[0].rows[0][0] = std::int64_t{1} << 40; }},
        {"index on an unknown column",
         [](Database& db) { db.tables[0].indexes[0].columns = {{"Fehlt"}}; }},
        {"row with too few values", [](Database& db) { db.tables[0].rows[0].pop_back(); }},
    };
    const std::string path = temporaryFile("refused.mdb");
    Database good = planningShapedDatabase(1);
    good.tables[0].columns[1].length = 20;  // Kuerzel: at most 10 characters
    // The good file is written first, so that each refused attempt has an existing file it could
    // damage.
    writeDatabase(good, path);
    const Bytes before = readBytes(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, or the faults would pile up.
        Database bad = good;
        c.spoil(bad);
        try {
            writeDatabase(bad, path);
            ADD_FAILURE() << "written";
        } catch (const FormatError& error) {
            // The message has to be a sentence for the user, not just a short code.
            EXPECT_GT(std::string(error.what()).size(), 20U);
        }
        // The whole file is compared, so even a partial write before the refusal would be noticed.
        EXPECT_EQ(readBytes(path), before);
    }
    const auto folder = std::filesystem::path(path).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Temporary files are recognised by the target's name between two dots. The target
        // refused.mdb itself has no dot in front and does not match.
        EXPECT_EQ(entry.path().filename().string().find(".refused.mdb."), std::string::npos)
            << "a temporary file was left behind";
    }
}

TEST(JetWriter, TextColumnsWithoutIndexKeepTheirSortOrderAndItsVersion) {
    const struct {
        std::uint16_t sortOrder;
        std::uint8_t version;
    } cases[] = {{0x409, 0}, {0x409, 1}, {0x41D, 0}, {0x40A, 1}};
    // Includes orders and versions that the writer refuses for an indexed text column. They are
    // allowed here because the only index is on the number column.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sortOrder) + " v" + std::to_string(c.version));
        Table t;
        t.name = "Namen";
        t.columns = {planningColumn("Nr", ColumnType::Long, 4),
                     planningColumn("Name", ColumnType::Text, 100),
                     planningColumn("Notiz", ColumnType::Memo, 0)};
        // Column 0 is a number; only the Text and Memo columns get a sort order.
        for (std::size_t i = 1; i < t.columns.size(); ++i) {
            t.columns[i].sortOrder = c.sortOrder;
            t.columns[i].sortOrderVersion = c.version;
        }
        t.indexes = {planningIndex("PrimaryKey", {{"Nr"}}, IndexKind::Primary, true)};
        t.rows = {{std::int64_t{1}, std::string("Åsa"), std::string("Öl")}};
        Database db;
        db.tables = {t};
        // Goes through memory only: databaseImage returns the bytes that the reader takes, and no
        // file is involved.
        const Database read = readDatabase(databaseImage(db));
        ASSERT_EQ(read.tables.size(), 1U);
        for (std::size_t i = 1; i < t.columns.size(); ++i) {
            EXPECT_EQ(read.tables[0].columns[i].sortOrder, c.sortOrder);
            EXPECT_EQ(read.tables[0].columns[i].sortOrderVersion, c.version);
        }
        EXPECT_EQ(read.tables[0].rows, t.rows);
    }
}

TEST(JetWriter, UniqueIndexAdmitsAnyNumberOfNullKeys) {
    Database db = planningShapedDatabase(1);
    // Two rows with NULL in the uniquely indexed column. Two equal texts there are refused as a
    // duplicate key, but NULL equals nothing, not even another NULL.
    db.tables[0].rows[0][1] = Value{};
    db.tables[0].rows[1][1] = Value{};
    const std::string path = written(db, "unique-nulls.mdb");
    expectConsistent(path);
    expectMdbReaderReads(db, path);
}

TEST(JetWriter, StructureCheckFindsPlantedFaults) {
    const std::string path = written(planningShapedDatabase(3), "faults.mdb");
    const Bytes good = readBytes(path);
    // Without a clean start, a problem reported later would not prove that the planted fault was
    // found.
    ASSERT_TRUE(structureProblems(good).empty());
    // Gives the offset of the page of this type that comes after `skip` others, beginning with
    // page 1. `skip` goes down only at pages of the right type, because && stops at the first
    // false part. If there is no such page the result is 0, the offset of page 0. It searches the
    // undamaged file, so a planted fault cannot change the answer.
    const auto firstPage = [&](std::uint8_t type, std::size_t skip) {
        for (std::size_t at = kPageSize; at < good.size(); at += kPageSize) {
            if (good[at] == type && skip-- == 0) return at;
        }
        return std::size_t{0};
    };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
    };
    // Flipping a bit with ^= changes the byte whatever it held. The deleted flag is the top bit of
    // a two-byte row offset stored low byte first, hence the + 1.
    const Case cases[] = {
        {"row count of MSysObjects", [](Bytes& f) { f[2 * kPageSize + kTableRowCount] += 1; }},
        {"free space of a data page",
         [&](Bytes& f) { f[firstPage(kDataPage, 3) + kPageFreeSpace] ^= 0x10; }},
        {"a deleted row",
         [&](Bytes& f) { f[firstPage(kDataPage, 3) + kDataRowOffsets + 1] |= 0x80; }},
        {"a key that does not match its row",
         [&](Bytes& f) { f[firstPage(kIndexLeafPage, 0) + kIndexEntries + 4] ^= 0x01; }},
        {"a foreign page in a usage map",
         [](Bytes& f) {
             // The last page holds the usage maps; its first map gets page 1 added.
             const std::size_t page = f.size() - kPageSize;
             // The first entry of the row table, low byte first, is where the first map begins
             // within its page.
             const std::size_t record =
                 page + (f[page + kDataRowOffsets] | f[page + kDataRowOffsets + 1] << 8);
             // An inline map has a kind byte, four bytes of start page and then the bitmap, so its
             // bits begin at byte 5. Bit 1 stands for the start page plus one, which is page 1 if
             // the map starts at page 0.
             f[record + 5] |= 0x02;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes spoiled = good;
        c.spoil(spoiled);
        // Asks only that something is reported, as one fault may lead to several messages.
        EXPECT_FALSE(structureProblems(spoiled).empty());
    }
}
