// Every genuine sample goes through read → write → read and keeps its tables, columns, indexes
// and rows; the written file passes the structural check.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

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

void expectSameTables(const Database& original, const Database& copy) {
    ASSERT_EQ(copy.tables.size(), original.tables.size());
    for (std::size_t t = 0; t < original.tables.size(); ++t) {
        const Table& a = original.tables[t];
        const Table& b = copy.tables[t];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(b.name, a.name);
        ASSERT_EQ(b.columns.size(), a.columns.size());
        for (std::size_t c = 0; c < a.columns.size(); ++c) {
            EXPECT_EQ(b.columns[c].name, a.columns[c].name);
            EXPECT_EQ(b.columns[c].type, a.columns[c].type);
            EXPECT_EQ(b.columns[c].length, a.columns[c].length);
            EXPECT_EQ(b.columns[c].precision, a.columns[c].precision);
            EXPECT_EQ(b.columns[c].scale, a.columns[c].scale);
        }
        ASSERT_EQ(b.indexes.size(), a.indexes.size());
        for (std::size_t i = 0; i < a.indexes.size(); ++i) {
            const Index& x = a.indexes[i];
            const Index& y = b.indexes[i];
            EXPECT_EQ(y.name, x.name);
            EXPECT_EQ(y.kind, x.kind);
            EXPECT_EQ(y.unique, x.unique);
            EXPECT_EQ(y.ignoreNulls, x.ignoreNulls);
            EXPECT_EQ(y.required, x.required);
            ASSERT_EQ(y.columns.size(), x.columns.size());
            for (std::size_t k = 0; k < x.columns.size(); ++k) {
                EXPECT_EQ(y.columns[k].column, x.columns[k].column);
                EXPECT_EQ(y.columns[k].ascending, x.columns[k].ascending);
            }
        }
        EXPECT_EQ(b.rows, a.rows);
    }
}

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
        const Database copy = readDatabase(image);
        EXPECT_EQ(copy.password, original.password);
        EXPECT_EQ(copy.codePage, original.codePage);
        EXPECT_EQ(copy.sortOrder, original.sortOrder);
        EXPECT_EQ(copy.created, original.created);
        expectSameTables(original, copy);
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
