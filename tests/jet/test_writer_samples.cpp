// Every genuine sample goes through read → write → read and keeps its tables, columns, indexes
// and rows; the written file passes the structural check.
#include <gtest/gtest.h>

#include <string>

#include "jet/Reader.h"
#include "jet/StructureCheck.h"
#include "jet/Writer.h"

using namespace wevo::jet;

namespace {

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

}  // namespace

TEST(JetWriterSamples, ReadWriteReadKeepsEverySample) {
    for (const char* name :
         {"compIndexTestV2000", "delColTestV2000", "empty", "fixedNumericTestV2000",
          "overflowTestV2000", "password_V2000_with-password", "test2V2000",
          "testIndexPropertiesV2000", "testV2000"}) {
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

TEST(JetWriterSamples, TextKeysOutsideWindows1252AreRefusedNotWrittenWrong) {
    // The sample's text index holds Cyrillic, Greek and Japanese values.
    const Database original = readFile(kSamples + "testUnicodeCompV2003.mdb");
    try {
        databaseImage(original);
        ADD_FAILURE() << "written";
    } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what()).find("Textindex"), std::string::npos) << error.what();
    }
}
