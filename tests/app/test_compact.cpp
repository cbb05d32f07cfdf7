// wevo-cli compact: a genuine Access-written database written anew keeps every user table with
// its columns, indexes and rows; what is no Jet 4 database stays as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Programmlauf.h"
#include "jet/Reader.h"
#include "jet/SameDatabase.h"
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
    wevo::jet::testing::expectSameDatabase(wevo::jet::readFile(datei.string()), vorherGelesen);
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
