// Writing a working database back into its planning file: an SQLite planning file is its own
// working database; one read from a Jet file goes back as a Jet 4 file, and so does the student
// file reduced from a collective file read from Jet. A write that fails names the file and leaves
// the working database as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "database/Beschreibung.h"
#include "jet/Reader.h"
#include "jet/Writer.h"
#include "planfile/Arbeitsdatenbank.h"
#include "planfile/Dateiart.h"
#include "planfile/Einzeldatei.h"
#include "planfile/JetAbbild.h"
#include "planfile/Planungsdatei.h"
#include "settings/Settings.h"
#include "sql/Connection.h"
#include "support/Planlesen.h"
#include "support/PlanningFiles.h"

using namespace wevo;
namespace fs = std::filesystem;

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

TEST(Zurueckschreiben, EineAusJetGeleseneArbeitsdatenbankGehtAlsJetZurueck) {
    test::TempDir ordner;
    const auto jet = ordner.file("aus-jet.wvo");
    BaueAusJet(jet);
    SchreibePlanungsdatei(jet, jet, "/schule/jahrgang.wvo", "Kennwort");
    EXPECT_EQ(DateiartDer(jet), Dateiart::Jet4);
    const auto gelesen = jet::readFile(jet);
    EXPECT_EQ(gelesen.password, "Kennwort");
    ASSERT_EQ(gelesen.tables.size(), 1u);
    EXPECT_EQ(gelesen.tables[0].name, "ABP_Lehrer");
    ASSERT_EQ(gelesen.tables[0].rows.size(), 1u);
    EXPECT_EQ(gelesen.tables[0].rows[0].at(0), jet::Value(std::string("Frau Wagner")));
}

TEST(Zurueckschreiben, EineSqlitePlanungsdateiGehtAlsJetZurueckMitSchluesselAufJederId) {
    test::TempDir ordner;
    const auto sqlite = ordner.file("sqlite.wvo");
    test::makeCurrentFile(sqlite);
    std::vector<std::string> schueler;
    {
        sql::Connection db(sqlite, sql::OpenMode::ReadOnly);
        schueler = test::rowsOf(db, "ABP_Schueler");
    }
    SchreibePlanungsdatei(sqlite, sqlite, sqlite, DatenbankKennwort.Default);
    EXPECT_EQ(DateiartDer(sqlite), Dateiart::Jet4);
    const auto gelesen = jet::readFile(sqlite);
    EXPECT_EQ(gelesen.password, DatenbankKennwort.Default);
    for (const auto& t : gelesen.tables) {
        SCOPED_TRACE(t.name);
        const bool hatId = std::any_of(t.columns.begin(), t.columns.end(),
                                       [](const jet::Column& c) { return c.name == "ID"; });
        const bool schluessel = std::any_of(t.indexes.begin(), t.indexes.end(), [](const auto& i) {
            return i.kind == jet::IndexKind::Primary;
        });
        EXPECT_EQ(schluessel, hatId);
    }
    // Read back as every planning file is, the rows are those of the SQLite file.
    test::OffenePlanungsdatei plan(sqlite);
    EXPECT_EQ(test::rowsOf(plan.db(), "ABP_Schueler"), schueler);
}

TEST(Zurueckschreiben, EinFehlgeschlagenesSchreibenNenntDieDateiUndLaesstDieArbeitsdatenbank) {
    test::TempDir ordner;
    const auto arbeit = ordner.file("arbeit.sqlite");
    BaueAusJet(arbeit);
    const auto vorher = test::fileBytes(arbeit);
    try {
        SchreibePlanungsdatei(arbeit, ordner.file("fehlt/jahrgang.wvo"), "/schule/jahrgang.wvo",
                              "");
        FAIL() << "written into a missing folder";
    } catch (const SchreibFehler& e) {
        EXPECT_NE(std::string(e.what()).find("\"/schule/jahrgang.wvo\" kann nicht geschrieben"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(test::fileBytes(arbeit), vorher);
}

TEST(Zurueckschreiben, DieEinzeldateiEinerJetSammeldateiIstEineJetDateiNebenIhr) {
    test::TempDir ordner;
    test::TempDir arbeitsordner;
    const auto sammeldatei = ordner.file("jahrgang.wvo");
    {
        auto sammel = ErzeugeBeratungsdatenbank(nlohmann::json::parse(R"({
          "subjects": [{"FachKrz": "D", "Bezeichnung": "Deutsch", "StatistikKrz": "D"}],
          "students": [{"ID": 7, "Name": "Ahmadi", "Vorname": "Yasmin", "plan": {}},
                       {"ID": 9, "Name": "Becker", "Vorname": "Jonas", "plan": {}}]})"));
        jet::writeDatabase(JetAusArbeitsdatenbank(sammel, ""), sammeldatei);
    }
    // the window works on a working database elsewhere, read from the collective file
    const auto arbeit = arbeitsordner.file("arbeit.sqlite");
    ASSERT_TRUE(BereiteArbeitsdatenbankVor(sammeldatei, arbeit, sammeldatei, ""));
    std::string neu;
    {
        sql::Connection offen(arbeit);
        EinzeldateiAuftrag auftrag;
        auftrag.SchuelerID = 7;
        auftrag.Sammeldatei = sammeldatei;
        neu = ErzeugeEinzeldatei(offen, auftrag);
    }
    EXPECT_EQ(fs::path(neu).parent_path(), fs::absolute(ordner.path()));
    EXPECT_EQ(test::filesIn(ordner.path()), std::set<std::string>{"Ahmadi_Yasmin__EF.1.wvo"});
    ASSERT_EQ(DateiartDer(neu), Dateiart::Jet4);
    const auto gelesen = jet::readFile(neu);
    const auto schueler = std::find_if(gelesen.tables.begin(), gelesen.tables.end(),
                                       [](const auto& t) { return t.name == "ABP_Schueler"; });
    ASSERT_NE(schueler, gelesen.tables.end());
    EXPECT_EQ(schueler->rows.size(), 1u);
}

}  // namespace
