// wevo-cli compact: a genuine Access-written database written anew keeps every user table with
// its columns, indexes and rows; what is no Jet 4 database stays as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "Programmlauf.h"
#include "jet/Reader.h"
#include "support/Files.h"

namespace fs = std::filesystem;

namespace {

using wevo::test::Cli;
using wevo::test::fileBytes;
using wevo::test::Fuehre;
using wevo::test::Q;

// Every table of an exported SQLite file as SQL text, in a stable order.
std::string Inhalt(const fs::path& sqlite) {
    return Fuehre(
               "python3 -c 'import sqlite3, sys; "
               "print(*sorted(sqlite3.connect(sys.argv[1]).iterdump()), sep=\"\\n\")' " +
               Q(sqlite))
        .aus;
}

// What our reader sees of a database: page 0's facts, every table's columns with their stored
// definition (flags, sort order and code page included), indexes and rows. Left out: column
// numbers, as compaction closes the gaps deleted columns left, and the format, as every file is
// written in the Access 2000 format.
void ErwarteGleicheDatenbank(const wevo::jet::Database& nachher,
                             const wevo::jet::Database& vorher) {
    EXPECT_EQ(nachher.password, vorher.password);
    EXPECT_EQ(nachher.created, vorher.created);
    EXPECT_EQ(nachher.codePage, vorher.codePage);
    EXPECT_EQ(nachher.sortOrder, vorher.sortOrder);
    ASSERT_EQ(nachher.tables.size(), vorher.tables.size());
    for (std::size_t t = 0; t < vorher.tables.size(); ++t) {
        const auto& a = vorher.tables[t];
        const auto& b = nachher.tables[t];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(b.name, a.name);
        ASSERT_EQ(b.columns.size(), a.columns.size());
        for (std::size_t c = 0; c < a.columns.size(); ++c) {
            const auto& x = a.columns[c];
            const auto& y = b.columns[c];
            EXPECT_EQ(std::tie(y.name, y.type, y.length, y.flags, y.precision, y.scale, y.sortOrder,
                               y.codePage),
                      std::tie(x.name, x.type, x.length, x.flags, x.precision, x.scale, x.sortOrder,
                               x.codePage))
                << x.name;
        }
        ASSERT_EQ(b.indexes.size(), a.indexes.size());
        for (std::size_t i = 0; i < a.indexes.size(); ++i) {
            const auto& x = a.indexes[i];
            const auto& y = b.indexes[i];
            EXPECT_EQ(std::tie(y.name, y.kind, y.unique, y.ignoreNulls, y.required),
                      std::tie(x.name, x.kind, x.unique, x.ignoreNulls, x.required));
            ASSERT_EQ(y.columns.size(), x.columns.size());
            for (std::size_t k = 0; k < x.columns.size(); ++k) {
                EXPECT_EQ(y.columns[k].column, x.columns[k].column);
                EXPECT_EQ(y.columns[k].ascending, x.columns[k].ascending);
            }
        }
        EXPECT_EQ(b.rows, a.rows);
    }
}

// Every sample, the one with Cyrillic, Greek and Japanese text keys and the empty one included.
class Verdichten : public ::testing::TestWithParam<const char*> {};

TEST_P(Verdichten, KeepsEveryTableColumnAndRow) {
    if (Fuehre("command -v python3").status != 0) GTEST_SKIP() << "python3 missing";
    wevo::test::TempDir ordner;
    const auto muster = fs::path(WEVO_SHARED_DIR) / "jet" / "samples" / GetParam();
    const auto datei = ordner.path() / "db.mdb";
    fs::copy_file(muster, datei);
    ASSERT_EQ(Cli("export " + Q(datei) + " " + Q(ordner.path() / "vorher.sqlite")).status, 0);
    const auto vorherGelesen = wevo::jet::readFile(datei.string());

    const auto lauf = Cli("compact " + Q(datei));
    ASSERT_EQ(lauf.status, 0) << lauf.fehler;
    EXPECT_EQ(lauf.aus, "verdichtet: " + datei.string() + "\n");
    ErwarteGleicheDatenbank(wevo::jet::readFile(datei.string()), vorherGelesen);
    ASSERT_EQ(Cli("export " + Q(datei) + " " + Q(ordner.path() / "nachher.sqlite")).status, 0);
    const auto vorher = Inhalt(ordner.path() / "vorher.sqlite");
    EXPECT_FALSE(vorher.empty());
    EXPECT_EQ(Inhalt(ordner.path() / "nachher.sqlite"), vorher);
}

INSTANTIATE_TEST_SUITE_P(Muster, Verdichten,
                         ::testing::Values("compIndexTestV2000.mdb", "delColTestV2000.mdb",
                                           "empty.mdb", "fixedNumericTestV2000.mdb",
                                           "overflowTestV2000.mdb", "test2V2000.mdb",
                                           "testIndexPropertiesV2000.mdb",
                                           "testUnicodeCompV2003.mdb", "testV2000.mdb",
                                           "password_V2000_with-password.mdb"));

TEST(VerdichtenAbgelehnt, WhatIsNoJet4DatabaseStaysAsItIs) {
    wevo::test::TempDir ordner;
    const auto datei = ordner.path() / "plan.wvo";
    wevo::test::writeFile(datei.string(), std::string("SQLite format 3\0", 16) + "rest");
    const auto vorher = fileBytes(datei);
    const auto lauf = Cli("compact " + Q(datei));
    EXPECT_EQ(lauf.status, 2);
    EXPECT_NE(lauf.fehler.find("ist keine Jet-4-Datenbank"), std::string::npos) << lauf.fehler;
    EXPECT_EQ(fileBytes(datei), vorher);
}

}  // namespace
