// Every genuine sample goes through read → write → read and keeps its tables, columns, indexes
// and rows; the written file passes the structural check.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "SameDatabase.h"
#include "jet/PageFormat.h"
#include "jet/Reader.h"
#include "jet/StructureCheck.h"
#include "jet/Writer.h"

using namespace wevo::jet;

namespace {

constexpr const char* kAllSamples[] = {"compIndexTestV2000",
                                       "delColTestV2000",
                                       "empty",
                                       "fixedNumericTestV2000",
                                       "overflowTestV2000",
                                       "password_V2000_with-password",
                                       "test2V2000",
                                       "testIndexPropertiesV2000",
                                       "testUnicodeCompV2003",
                                       "testV2000"};

const std::string kSamples = std::string(WEVO_SHARED_DIR) + "/jet/samples/";

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(JetWriterSamples, ReadWriteReadKeepsEverySample) {
    for (const char* name : kAllSamples) {
        SCOPED_TRACE(name);
        const Database original = readFile(kSamples + name + ".mdb");
        const Bytes image = databaseImage(original);
        EXPECT_EQ(structureProblems(image), std::vector<std::string>{});
        wevo::jet::testing::expectSameDatabase(readDatabase(image), original);
    }
}

TEST(JetWriterSamples, KeysEqualTheBytesAccessWrote) {
    // Every entry of every index Access wrote, the system tables' included, against the key the
    // writer builds from the entry's row; the text indexes hold names of Access's objects and,
    // in testUnicodeCompV2003, Cyrillic, Greek, Japanese and Chinese values.
    std::map<ColumnType, std::size_t> comparedByType;
    for (const char* name : kAllSamples) {
        SCOPED_TRACE(name);
        for (const IndexKeyAgreement& index :
             indexKeyAgreement(readBytes(kSamples + name + ".mdb"))) {
            SCOPED_TRACE(index.table + "." + index.index);
            EXPECT_EQ(index.differences, std::vector<std::string>{});
            EXPECT_EQ(index.compared, index.entries);
            for (const ColumnType type : index.columnTypes) comparedByType[type] += index.compared;
            if (std::string(name) == "testUnicodeCompV2003" && index.table == "Table" &&
                index.index == "Unicode") {
                EXPECT_EQ(index.compared, 8U);
            }
        }
    }
    EXPECT_GT(comparedByType[ColumnType::Text], 300U);
    EXPECT_GT(comparedByType[ColumnType::Long], 1000U);
}

TEST(JetWriterSamples, AccessFilesPassTheStructureCheck) {
    // Access's layout: moved rows (overflowTestV2000), prefix-compressed leaves under an
    // intermediate node (compIndexTestV2000), deleted rows, IgnoreNulls indexes and Double,
    // Date, Currency, GUID and text keys.
    for (const char* name : kAllSamples) {
        SCOPED_TRACE(name);
        EXPECT_EQ(accessFileProblems(readBytes(kSamples + name + ".mdb")),
                  std::vector<std::string>{});
    }
}

// The first leaf of the table's indexes whose entries share a prefix with the first of their
// page, and where on it the second entry starts.
struct CompressedLeaf {
    std::size_t page = 0;
    std::size_t secondEntry = 0;
};

CompressedLeaf compressedLeaf(const Bytes& file, std::uint32_t tablePage) {
    for (std::size_t at = 0; at + kPageSize <= file.size(); at += kPageSize) {
        const auto u16 = [&](std::size_t offset) {
            return file[at + offset] | file[at + offset + 1] << 8;
        };
        const std::uint32_t table =
            static_cast<std::uint32_t>(u16(kIndexTable) | u16(kIndexTable + 2) << 16);
        if (file[at] != kIndexLeafPage || table != tablePage || u16(kIndexPrefixLength) == 0)
            continue;
        for (std::size_t bit = 1; bit <= kIndexEntryRoom; ++bit) {
            if (file[at + kIndexEntryMask + bit / 8] >> (bit % 8) & 1) return {at, bit};
        }
    }
    return {};
}

TEST(JetWriterSamples, StructureCheckFindsFaultsPlantedInAccessFiles) {
    // compIndexTestV2000: Table1 on TDEF page 15, its index of 512 prefix-compressed entries;
    // overflowTestV2000: row 2 of page 27 is the pointer to a row moved to page 28.
    struct Case {
        const char* what;
        const char* sample;
        std::function<void(Bytes&)> spoil;
    };
    const Case cases[] = {
        {"a key byte behind the shared prefix", "compIndexTestV2000",
         [](Bytes& f) {
             const CompressedLeaf leaf = compressedLeaf(f, 15);
             ASSERT_NE(leaf.page, 0U);
             f[leaf.page + kIndexEntries + leaf.secondEntry] ^= 0x01;
         }},
        {"two entries run together", "compIndexTestV2000",
         [](Bytes& f) {
             const CompressedLeaf leaf = compressedLeaf(f, 15);
             ASSERT_NE(leaf.page, 0U);
             f[leaf.page + kIndexEntryMask + leaf.secondEntry / 8] &=
                 static_cast<std::uint8_t>(~(1U << (leaf.secondEntry % 8)));
         }},
        {"the row count of a user table", "compIndexTestV2000",
         [](Bytes& f) { f[15 * kPageSize + kTableRowCount] += 1; }},
        {"the pointer to a moved row deleted", "overflowTestV2000",
         [](Bytes& f) { f[27 * kPageSize + kDataRowOffsets + 2 * 2 + 1] |= 0x80; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = readBytes(kSamples + c.sample + ".mdb");
        ASSERT_EQ(accessFileProblems(file), std::vector<std::string>{});
        c.spoil(file);
        EXPECT_FALSE(accessFileProblems(file).empty());
    }
}

TEST(JetWriterSamples, TextKeysOutsideTheBasicPlaneAreRefusedNotWrittenWrong) {
    // The sample's text index holds Cyrillic, Greek and Japanese values, all of which have keys;
    // a character beyond U+FFFF has none in the General sort order.
    Database original = readFile(kSamples + "testUnicodeCompV2003.mdb");
    for (Table& table : original.tables) {
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            if (table.columns[c].name == "Unicode")
                table.rows[0][c] = std::string("Noten \U0001D11E");
        }
    }
    try {
        databaseImage(original);
        ADD_FAILURE() << "written";
    } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what()).find("Textindex"), std::string::npos) << error.what();
    }
}
