// Writing a working database back into its planning file: an SQLite planning file is its own
// working database; one read from a Jet file is refused, naming the file, until WeVO writes Jet,
// and so is the reduction of a collective file read from Jet — the file stays as it was.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "database/Description.h"
#include "planfile/Arbeitsdatenbank.h"
#include "planfile/Einzeldatei.h"
#include "planfile/Planungsdatei.h"
#include "sql/Connection.h"
#include "support/PlanningFiles.h"

using namespace wevo;

namespace {

// A working database read from Jet: a table of the file and the record of its Jet definitions.
void BaueAusJet(const std::string& pfad) {
    jet::Table lehrer;
    lehrer.name = "ABP_Lehrer";
    lehrer.columns = {jet::Column{"Name", jet::ColumnType::Text, 0, 100}};
    lehrer.rows = {{std::string("Frau Wagner")}};
    jet::Database db;
    db.tables = {lehrer};
    sql::Connection arbeit(pfad, sql::OpenMode::Create);
    BaueArbeitsdatenbank(db, arbeit);
}

TEST(Zurueckschreiben, EineAusJetGeleseneArbeitsdatenbankWirdNichtAlsSqliteZurueckgeschrieben) {
    test::TempDir ordner;
    const auto jet = ordner.file("aus-jet.wvo");
    BaueAusJet(jet);
    const auto vorher = test::fileBytes(jet);
    try {
        SchreibePlanungsdatei(jet, jet, "/schule/jahrgang.wvo");
        FAIL() << "written back";
    } catch (const SchreibFehler& e) {
        EXPECT_NE(std::string(e.what()).find("\"/schule/jahrgang.wvo\" ist eine Access-Datenbank"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(test::fileBytes(jet), vorher);

    const auto sqlite = ordner.file("sqlite.wvo");
    test::makeCurrentFile(sqlite);
    EXPECT_NO_THROW(SchreibePlanungsdatei(sqlite, sqlite, sqlite));
}

TEST(Zurueckschreiben, DieEinzeldateiEinerAusJetGelesenenSammeldateiWirdAbgelehnt) {
    test::TempDir ordner;
    const auto pfad = ordner.file("jahrgang.wvo");
    {
        auto sammel = ErzeugeBeratungsdatenbank(nlohmann::json::parse(R"({
          "subjects": [{"FachKrz": "D", "Bezeichnung": "Deutsch", "StatistikKrz": "D"}],
          "students": [{"ID": 7, "Name": "Ahmadi", "Vorname": "Yasmin", "plan": {}},
                       {"ID": 9, "Name": "Becker", "Vorname": "Jonas", "plan": {}}]})"));
        sql::Connection datei(pfad, sql::OpenMode::Create);
        sammel.copyTo(datei);
        datei.execute("CREATE TABLE " + std::string(JetKatalogTabelle) + " (katalog TEXT)");
    }
    const auto vorher = test::fileBytes(pfad);
    sql::Connection offen(pfad);
    EinzeldateiAuftrag auftrag;
    auftrag.SchuelerID = 7;
    EXPECT_THROW(ErzeugeEinzeldatei(offen, auftrag), EinzeldateiFehler);
    EXPECT_EQ(test::fileBytes(pfad), vorher);
    EXPECT_EQ(test::filesIn(ordner.path()), std::set<std::string>{"jahrgang.wvo"});
}

}  // namespace
