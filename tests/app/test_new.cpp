/*
 * Builds planning files from JSON descriptions with wevo-cli new and inspects what lands on disk.
 * Each demo description has to give a Jet 4 file, which is read back twice: straight from the file
 * by the Jet reader, and through the working database that OffenePlanungsdatei opens. The expected
 * columns come from a schema freshly created in memory, so no list of them is kept here. The
 * second test covers broken and missing descriptions and a target that already exists.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Programmlauf.h"
#include "database/Schema.h"
#include "jet/Reader.h"
#include "planfile/Arbeitsdatenbank.h"
#include "planfile/Dateiart.h"
#include "sql/Connection.h"
#include "support/Planlesen.h"

namespace fs = std::filesystem;

namespace {

using wevo::test::Q;

// wevo-cli new; what it wrote to stderr is in `fehler`.
wevo::test::Lauf Neu(const std::string& argumente) {
    return wevo::test::Cli("new " + argumente);
}

// name|type of every column, per table, in declaration order. (A Jet file keeps no NOT NULL of
// SQLite: the working database read from it has the schema's types without them.)
std::map<std::string, std::vector<std::string>> Spalten(wevo::sql::Connection& db) {
    std::map<std::string, std::vector<std::string>> out;
    auto t = db.query("select name from sqlite_master where type='table'");
    std::vector<std::string> tabellen;
    while (t.next()) tabellen.push_back(t.textOr("name"));
    for (const auto& tabelle : tabellen) {
        auto q = db.query("select name, type from pragma_table_info(:T)", {{"T", tabelle}});
        while (q.next()) out[tabelle].push_back(q.textOr("name") + "|" + q.textOr("type"));
    }
    return out;
}

class NewCommand : public ::testing::Test {
  protected:
    // Must stay above dir_: members are initialised in declaration order, and dir_ is taken from
    // tmp_.
    wevo::test::TempDir tmp_;
    const fs::path dir_ = tmp_.path();
};

}  // namespace

TEST_F(NewCommand, EveryDemoDescriptionBuildsAStudentFileWithTheWholeSchema) {
    auto leer = wevo::sql::Connection::inMemory();
    wevo::ErzeugeSchema(leer);
    const auto schema = Spalten(leer);
    int anzahl = 0;
    for (const auto& eintrag : fs::directory_iterator(fs::path(WEVO_DATA_DIR) / "demo")) {
        if (eintrag.path().extension() != ".json") continue;
        ++anzahl;
        SCOPED_TRACE(eintrag.path().string());
        const auto ziel = dir_ / (eintrag.path().stem().string() + ".wvo");
        const auto lauf = Neu(Q(eintrag.path()) + " " + Q(ziel));
        ASSERT_EQ(lauf.status, 0) << lauf.fehler;
        EXPECT_EQ(lauf.fehler, "");

        // Jet 4, with the tables and columns of the schema and a primary key on every ID.
        EXPECT_EQ(wevo::DateiartDer(ziel.string()), wevo::Dateiart::Jet4);
        for (const auto& t : wevo::jet::readFile(ziel.string()).tables) {
            SCOPED_TRACE(t.name);
            const bool hatId = std::any_of(t.columns.begin(), t.columns.end(),
                                           [](const auto& c) { return c.name == "ID"; });
            const bool schluessel =
                std::any_of(t.indexes.begin(), t.indexes.end(), [](const auto& i) {
                    return i.kind == wevo::jet::IndexKind::Primary && i.columns.size() == 1;
                });
            // Holds in both directions: a table with an ID column needs a one-column primary key,
            // and a table without one must not have such a key.
            EXPECT_EQ(schluessel, hatId);
        }
        wevo::test::OffenePlanungsdatei plan(ziel.string());
        auto& db = plan.db();
        auto spalten = Spalten(db);
        // The working database of a Jet file carries this extra table, which the plain schema
        // lacks; left in, the maps could not be equal.
        spalten.erase(std::string(wevo::JetKatalogTabelle));
        EXPECT_EQ(spalten, schema);
        auto v = db.scalar("select Schulnr from ABP_Schuldaten");
        ASSERT_TRUE(std::holds_alternative<std::string>(v));
        const auto schulnr = std::get<std::string>(v);
        // Five characters, WeVO and a digit, such as WeVO0; the length is tested first so that
        // index 4 exists.
        EXPECT_TRUE(schulnr.size() == 5 && schulnr.rfind("WeVO", 0) == 0 &&
                    std::isdigit(schulnr[4]))
            << schulnr;
        // One row per pair of student and subject: 2 students and 10 subjects would need 20 rows.
        EXPECT_EQ(db.scalar("select count(*) from ABP_SchuelerFaecher"),
                  db.scalar("select (select count(*) from ABP_Schueler) * "
                            "(select count(*) from ABP_Faecher)"));
        EXPECT_EQ(db.scalar("select count(*) from ABP_Schueler where PruefOrdnung is null"),
                  wevo::sql::Value(std::int64_t{0}));
    }
    // Keeps the test from passing on an empty demo folder, where the loop would check nothing.
    EXPECT_GE(anzahl, 4);
}

TEST_F(NewCommand, BrokenDescriptionOrExistingTargetLeavesNoFileAndExitsTwo) {
    const auto beschreibung = dir_ / "kaputt.json";
    // The plan names XY while the only subject is D. The unnamed stream closes at the end of the
    // statement, so the text is written out before the program reads it.
    std::ofstream(beschreibung) << R"({"subjects": [{"FachKrz": "D", "Bezeichnung": "Deutsch",
        "StatistikKrz": "D"}], "students": [{"Name": "A", "Vorname": "B", "plan": {"XY": "S"}}]})";
    const auto ziel = dir_ / "out.wvo";
    auto lauf = Neu(Q(beschreibung) + " " + Q(ziel));
    EXPECT_EQ(lauf.status, 2);
    EXPECT_NE(lauf.fehler.find("students[0].plan.XY: no subject with this key"), std::string::npos)
        << lauf.fehler;
    EXPECT_EQ(std::count(lauf.fehler.begin(), lauf.fehler.end(), '\n'), 1);
    EXPECT_FALSE(fs::exists(ziel));
    EXPECT_FALSE(fs::exists(ziel.string() + ".tmp"));

    lauf = Neu(Q(dir_ / "fehlt.json") + " " + Q(ziel));
    EXPECT_EQ(lauf.status, 2);
    EXPECT_NE(lauf.fehler.find("fehlt.json"), std::string::npos) << lauf.fehler;

    const auto gut = fs::path(WEVO_DATA_DIR) / "demo" / "gymnasium.json";
    std::ofstream(ziel) << "alt";
    lauf = Neu(Q(gut) + " " + Q(ziel));
    EXPECT_EQ(lauf.status, 2);
    EXPECT_NE(lauf.fehler.find("--force"), std::string::npos) << lauf.fehler;
    // Still the three bytes of "alt", so the refused run did not overwrite the target.
    EXPECT_EQ(fs::file_size(ziel), 3u);
    EXPECT_EQ(Neu(Q(gut) + " " + Q(ziel) + " --force").status, 0);
    EXPECT_GT(fs::file_size(ziel), 3u);
}
