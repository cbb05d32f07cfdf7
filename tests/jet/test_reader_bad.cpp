#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "JetSamples.h"
#include "jet/Reader.h"

using namespace wevo::jet;
using namespace wevo::jet::testing;

namespace {

using File = std::vector<std::uint8_t>;

constexpr std::size_t kPage = 4096;

void putU16(File& file, std::size_t at, std::uint16_t value) {
    file.at(at) = static_cast<std::uint8_t>(value);
    file.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

void putU32(File& file, std::size_t at, std::uint32_t value) {
    putU16(file, at, static_cast<std::uint16_t>(value));
    putU16(file, at + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint16_t getU16(const File& file, std::size_t at) {
    return static_cast<std::uint16_t>(file.at(at) | file.at(at + 1) << 8);
}

std::uint32_t getU32(const File& file, std::size_t at) {
    return getU16(file, at) | static_cast<std::uint32_t>(getU16(file, at + 2)) << 16;
}

struct SpoiledCopy {
    const char* what;
    const char* sample;
    std::function<void(File&)> spoil;
    const char* message;  // a part of the German sentence the reader must give
};

// Table1 of compIndexTestV2000.mdb has its TDEF on page 15 and its first data page is 17.
// The OLE value of test2V2000.mdb runs over long-value pages 53 to 58, each row 0 at offset 20.
const SpoiledCopy kSpoiledCopies[] = {
    {"empty file", "empty.mdb", [](File& f) { f.clear(); }, "keine Access-Datenbank"},
    {"not a database", "empty.mdb", [](File& f) { std::fill(f.begin(), f.begin() + 32, 'x'); },
     "keine Access-Datenbank"},
    {"cut inside a page", "compIndexTestV2000.mdb", [](File& f) { f.resize(5 * kPage + 100); },
     "abgeschnitten: ihre Länge von 20580 Bytes"},
    {"cut at a page", "compIndexTestV2000.mdb", [](File& f) { f.resize(16 * kPage); },
     "sie verweist auf Seite"},
    {"Jet 3", "empty.mdb", [](File& f) { f[0x14] = 0; }, "Jet-3-Datenbank (Access 97)"},
    {"ACE", "empty.mdb", [](File& f) { std::copy_n("ACE", 3, f.begin() + 13); },
     "ACE-Datenbank (Access 2007 oder neuer, .accdb)"},
    // The page-encoding key lies in the RC4-masked part of page 0: flipping a stored bit flips
    // the decoded bit, so the key becomes 1.
    {"RC4 key set", "empty.mdb", [](File& f) { f[0x3E] ^= 1; }, "mit RC4 verschlüsselt"},
    {"cyclic TDEF chain", "empty.mdb", [](File& f) { putU32(f, 2 * kPage + 4, 2); },
     "Kette der Tabellendefinition läuft im Kreis"},
    {"cyclic long-value chain", "test2V2000.mdb",
     [](File& f) { putU32(f, 54 * kPage + 20, 53 << 8); },
     "Kette eines langen Werts (Memo/OLE) läuft im Kreis"},
    {"long-value chain ends early", "test2V2000.mdb",
     [](File& f) { putU32(f, 55 * kPage + 20, 0); }, "kürzer als angegeben"},
    {"row count beyond the page", "compIndexTestV2000.mdb",
     [](File& f) { putU16(f, 17 * kPage + 12, 0xFFFF); },
     "reicht über das Seitenende hinaus (Seite 17)"},
    {"column count beyond the definition", "compIndexTestV2000.mdb",
     [](File& f) { putU16(f, 15 * kPage + 45, 0xFFFF); }, "eine Anzahl ist zu groß (Seite 15)"},
    {"row offset beyond the page", "compIndexTestV2000.mdb",
     [](File& f) { putU16(f, 17 * kPage + 14, 0x1FFF); }, "ein Datensatz liegt nicht innerhalb"},
    {"usage map beyond the file", "compIndexTestV2000.mdb",
     [](File& f) { putU32(f, 15 * kPage + 55, 0x7FFFFF00); }, "sie verweist auf Seite 8388607"},
};

// Table1 of compIndexTestV2000.mdb keeps its pages in an inline usage map (a start page and a
// bitmap). The same map as a reference map: one pointer to a map page appended to the file,
// whose bitmap counts from page 0.
File withReferenceMap(std::size_t extraPointer) {
    File file = sampleBytes("compIndexTestV2000.mdb");
    const std::size_t tdef = 15 * kPage;
    const std::uint32_t pointer = getU32(file, tdef + 55);
    const std::size_t mapPage = (pointer >> 8) * kPage;
    const std::size_t row = pointer & 0xFF;
    const std::size_t start = mapPage + (getU16(file, mapPage + 14 + 2 * row) & 0x1FFF);
    const std::size_t end =
        row == 0 ? mapPage + kPage : mapPage + (getU16(file, mapPage + 12 + 2 * row) & 0x1FFF);
    EXPECT_EQ(file[start], 0) << "the sample's map is no longer inline";
    const std::uint32_t firstPage = getU32(file, start + 1);
    const auto appended = static_cast<std::uint32_t>(file.size() / kPage);
    File page(kPage, 0);
    page[0] = 0x05;
    page[1] = 0x01;
    for (std::size_t bit = 0; bit < (end - start - 5) * 8; ++bit) {
        if (file[start + 5 + bit / 8] >> (bit % 8) & 1) {
            std::size_t owned = firstPage + bit;
            page[4 + owned / 8] |= static_cast<std::uint8_t>(1 << (owned % 8));
        }
    }
    std::fill(file.begin() + static_cast<std::ptrdiff_t>(start),
              file.begin() + static_cast<std::ptrdiff_t>(end), 0);
    file[start] = 0x01;
    putU32(file, start + 1, appended);
    if (extraPointer != 0) putU32(file, start + 1 + 4 * extraPointer, appended);
    file.insert(file.end(), page.begin(), page.end());
    return file;
}

class SpoiledFile : public ::testing::TestWithParam<SpoiledCopy> {};

}  // namespace

TEST_P(SpoiledFile, IsRefusedWithASentenceNamingTheFault) {
    File file = sampleBytes(GetParam().sample);
    ASSERT_FALSE(file.empty());
    GetParam().spoil(file);
    try {
        readDatabase(file);
        FAIL() << "read without complaint";
    } catch (const FormatError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr(GetParam().message));
    }
}

INSTANTIATE_TEST_SUITE_P(JetReader, SpoiledFile, ::testing::ValuesIn(kSpoiledCopies),
                         [](const auto& fall) {
                             std::string name = fall.param.what;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                                 '_');
                             return name;
                         });

TEST(JetReader, AFileThatCannotBeOpenedIsAFormatError) {
    EXPECT_THROW(readFile((samplesDir() / "no-such-file.mdb").string()), FormatError);
}

// A moved row that is deleted keeps the deleted flag on its body and gets 0xC000 on its pointer
// slot. Readers that take 0x4000 for "deleted" and 0x8000 for "moved" show the body again.
TEST(JetReader, ADeletedMovedRowStaysDeleted) {
    File file = sampleBytes("overflowTestV2000.mdb");
    const Table original = readDatabase(file).tables.at(0);
    for (std::size_t slot : {2, 4}) file[27 * kPage + 14 + 2 * slot + 1] |= 0xC0;
    const Table spoiled = readDatabase(file).tables.at(0);
    ASSERT_EQ(original.rows.size(), 7u);
    ASSERT_EQ(spoiled.rows.size(), 5u);
    for (const auto& row : spoiled.rows) {
        EXPECT_NE(std::find(original.rows.begin(), original.rows.end(), row), original.rows.end());
    }
    // The moved rows' bodies are on pages 28 and 31; the rows that remain are those of page 27.
    EXPECT_EQ(std::count(spoiled.rows.begin(), spoiled.rows.end(), original.rows[2]), 0);
}

TEST(JetReader, AReferenceUsageMapLeadsToTheSamePages) {
    const Table inline_ = readDatabase(sampleBytes("compIndexTestV2000.mdb")).tables.at(0);
    const Table referenced = readDatabase(withReferenceMap(0)).tables.at(0);
    EXPECT_EQ(referenced.rows.size(), 512u);
    EXPECT_TRUE(referenced.rows == inline_.rows);
}

TEST(JetReader, AReferenceUsageMapNamingAMapPageTwiceIsRefused) {
    // The second pointer covers pages 32736 on; naming the first map page again would count
    // the table's pages twice.
    try {
        readDatabase(withReferenceMap(1));
        FAIL() << "read without complaint";
    } catch (const FormatError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("nennt eine Seite zweimal"));
    }
}

// Row 0 of Table1 in delColTestV2000.mdb lies on page 29 from offset 4047; its column "data" is
// variable entry 0, starting at byte 14 of the row. Moving the start of entry 1 (a deleted
// column) to byte 14 leaves "data" zero bytes long; clearing its bit (column number 3) in the
// null mask makes it NULL.
TEST(JetReader, AnEmptyTextIsNotNull) {
    File empty = sampleBytes("delColTestV2000.mdb");
    const std::size_t row = 29 * kPage + 4047;
    putU16(empty, row + 42, 14);
    File null = empty;
    null[row + 48] &= static_cast<std::uint8_t>(~(1 << 3));
    for (const auto& [file, data] :
         {std::pair{empty, Value{std::string()}}, std::pair{null, Value{std::monostate{}}}}) {
        const Table table = readDatabase(file).tables.at(0);
        ASSERT_EQ(table.columns.at(2).name, "data");
        EXPECT_EQ(table.rows.at(0).at(2), data);
        EXPECT_EQ(table.rows.at(0).at(3), Value{std::string("foo2")});
    }
}
