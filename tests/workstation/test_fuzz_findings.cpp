// Planning files the fuzzer found to escape the opening's refusal: a database that passes the
// version check but is damaged, or lacks a column, where the opening reads the tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "database/Description.h"
#include "planfile/Archiv.h"
#include "sql/Connection.h"
#include "workstation/Arbeitsplatz.h"

namespace fs = std::filesystem;
using namespace wevo;

namespace {

// Overwrites the b-tree page of a table with bytes no page starts with.
void BeschaedigeSeite(const fs::path& datei, const std::string& tabelle) {
    // The position of the table's root page is asked from the database itself, so the damage hits
    // the intended table whatever the layout of the file.
    std::int64_t seite = 0, groesse = 0;
    {
        // The block closes this connection before the file is written to directly.
        sql::Connection db(datei.string(), sql::OpenMode::ReadOnly);
        seite = std::get<std::int64_t>(
            db.scalar("select rootpage from sqlite_master where name=:T", {{"T", tabelle}}));
        groesse = std::get<std::int64_t>(db.scalar("pragma page_size"));
    }
    // Opening with both in and out keeps the existing content; out alone would empty the file.
    std::fstream f(datei, std::ios::binary | std::ios::in | std::ios::out);
    // SQLite numbers pages from 1: with a page size of 4096, page 5 starts at byte 16384.
    f.seekp((seite - 1) * groesse);
    const std::string muell(64, '\xff');
    f.write(muell.data(), static_cast<std::streamsize>(muell.size()));
}

// The connection ends with the function, so the file is closed again before the test opens it.
void AendereSchema(const fs::path& datei, const std::string& sql) {
    sql::Connection db(datei.string());
    db.execute(sql);
}

struct Fall {
    const char* was;
    std::function<void(const fs::path&)> verderbe;
};

}  // namespace

TEST(OeffnenNachFuzzerfund, DamagedOrIncompleteDatabaseIsRefusedAndTheNextFileOpens) {
    const auto ordner = fs::temp_directory_path() / ("wevo-fuzzfund-" + std::to_string(::getpid()));
    fs::create_directories(ordner);
    const auto heil = ordner / "heil.wvo";
    const auto datei = ordner / "verdorben.wvo";
    BaueBeratungsdatei(LiesBeschreibungsdatei(std::string(WEVO_DATA_DIR) + "/demo/gymnasium.json"),
                       heil.string());
    const Fall faelle[] = {
        {"damaged page of the subjects",
         [](const fs::path& d) { BeschaedigeSeite(d, "ABP_Faecher"); }},
        {"damaged page of the students",
         [](const fs::path& d) { BeschaedigeSeite(d, "ABP_Schueler"); }},
        {"subjects without their name",
         [](const fs::path& d) {
             AendereSchema(d, "alter table ABP_Faecher rename column Bezeichnung to Name");
         }},
        {"plan rows without a course type column",
         [](const fs::path& d) {
             AendereSchema(d, "alter table ABP_SchuelerFaecher drop column Kursart_Q3");
         }},
    };
    // One Arbeitsplatz serves all cases, so anything a refused file left behind would disturb the
    // next opening.
    Arbeitsplatz ap{std::string(StandardArchivKennwort), std::string(DatenbankKennwort.Default)};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        // Each case starts from an intact copy; damage from the case before is overwritten.
        fs::copy_file(heil, datei, fs::copy_options::overwrite_existing);
        f.verderbe(datei);
        try {
            ap.OeffneBeratungsdatei(datei.string());
            // Reached only if the opening did not throw. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "opened";
        } catch (const DateiAbgelehnt& e) {
            // rfind with position 0 tests for a prefix: the text in the brackets may differ from
            // case to case.
            EXPECT_EQ(
                std::string(e.what()).rfind("Fehler beim Öffnen der Datei \"" + datei.string() +
                                                "\": Die Datei ist beschädigt oder keine "
                                                "vollständige Beratungsdatei (",
                                            0),
                0u)
                << e.what();
        }
        // From the second case on, the intact file was open before the attempt, so this also shows
        // that a refused opening leaves no earlier file open.
        EXPECT_FALSE(ap.DateiGeoeffnet());
        ap.OeffneBeratungsdatei(heil.string());
        EXPECT_TRUE(ap.DateiGeoeffnet());
    }
    fs::remove_all(ordner);
}
