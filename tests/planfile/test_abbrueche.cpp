// Faults that strike half way through sending, reducing and taking back a planning file: the
// disk fills up, the mail program fails, a statement is refused on the last row. Afterwards the
// file is what it was (byte for byte) or, where the good part was done, exactly that part.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Jahrgangsdateien.h"
#include "VolleFestplatte.h"
#include "database/Beschreibung.h"
#include "planfile/Archiv.h"
#include "planfile/Einzeldatei.h"
#include "planfile/Ruecklauf.h"
#include "planfile/Versand.h"
#include "sql/Connection.h"
#include "support/Files.h"
#include "support/PlanningFiles.h"

using namespace wevo;
namespace fs = std::filesystem;

namespace {

using test::Abbild;
using test::asText;
using test::fileBytes;
using test::sameBytes;

nlohmann::json Jahrgang() {
    return nlohmann::json::parse(R"({
      "school": {"Schulnr": "WeVO0", "SchulformKrz": "GY", "Bezeichnung1": "Gymnasium am See",
                 "Beratungshalbjahr": "EF.1", "BeratungslehrerEMail": "berg@schule.example"},
      "subjects": [{"FachKrz": "D", "Bezeichnung": "Deutsch", "StatistikKrz": "D"},
                   {"FachKrz": "M", "Bezeichnung": "Mathematik", "StatistikKrz": "M"},
                   {"FachKrz": "KU", "Bezeichnung": "Kunst", "StatistikKrz": "KU"}],
      "students": [
        {"ID": 7, "Name": "Ahmadi", "Vorname": "Yasmin", "Klasse": "EF a",
         "Geburtsdatum": "2010-01-30", "plan": {"D": "S S - - - -", "M": "S S - - - -"}},
        {"ID": 9, "Name": "Becker", "Vorname": "Jonas", "Klasse": "EF a",
         "Geburtsdatum": "2010-06-11", "plan": {"D": "S S - - - -", "KU": "M M - - - -"}}
      ]})");
}

class Abbruch : public testing::Test {
  protected:
    void SetUp() override {
        tmp_.clear();  // a table of cases calls SetUp once per case
        datei_ = ordner_ / "Jahrgang.wvo";
        BaueBeratungsdatei(Jahrgang(), datei_.string());
    }

    std::vector<std::string> Dateien() const {
        std::vector<std::string> namen;
        for (const auto& e : fs::directory_iterator(ordner_)) {
            namen.push_back(e.path().filename().string());
        }
        std::sort(namen.begin(), namen.end());
        return namen;
    }

    wevo::test::TempDir tmp_;
    const fs::path ordner_ = tmp_.path();
    fs::path datei_;
};

// ------------------------------------------------------------------------------ sending

TEST_F(Abbruch, SendingThatFailsHalfWayKeepsThePlanAndTellsTheUser) {
    const auto mailer = ordner_ / "mailer.sh";
    const auto gerufen = ordner_ / "gerufen";
    struct Fall {
        const char* name;
        rlim_t platz;  // 0: the disk has room
        int mailerStatus;
        std::string mailprogramm;
        std::string meldung;  // the error box begins so; empty: none
        bool hinweis;         // the box telling where the file lies
        bool gepackt;         // the file is wrapped afterwards
    };
    const std::vector<Fall> faelle = {
        {"disk full while wrapping", 1024, 0, mailer.string(),
         "Fehler beim E-Mail-Versand: Das ZIP-Archiv kann nicht geschrieben werden: ", false,
         false},
        {"mail program fails", 0, 4, mailer.string(),
         "Fehler beim E-Mail-Versand: One or more unspecified errors occurred!", false, true},
        {"no mail program", 0, 0, (ordner_ / "fehlt").string(), "", true, true},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        SetUp();
        std::ofstream(mailer) << "#!/bin/sh\n: > '" << gerufen.string() << "'\nexit "
                              << f.mailerStatus << "\n";
        fs::permissions(mailer, fs::perms::owner_all);
        const auto plan = fileBytes(datei_);
        auto a = test::YasminsAuftrag(datei_);
        a.Mailprogramm = f.mailprogramm;

        Versandergebnis ergebnis;
        {
            test::VolleFestplatte platte(f.platz ? f.platz : RLIM_INFINITY);
            ergebnis = SendeAnBeratungslehrer(a);
        }
        if (f.meldung.empty()) {
            EXPECT_EQ(ergebnis.Fehlermeldung, "");
        } else {
            EXPECT_EQ(ergebnis.Fehlermeldung.rfind(f.meldung, 0), 0u) << ergebnis.Fehlermeldung;
        }
        EXPECT_EQ(ergebnis.Hinweis.empty(), !f.hinweis) << ergebnis.Hinweis;
        const bool mailprogrammGerufen = fs::exists(gerufen);
        fs::remove(gerufen);
        EXPECT_EQ(mailprogrammGerufen, f.mailprogramm == mailer.string() && f.platz == 0);
        EXPECT_EQ(Dateien(), (std::vector<std::string>{"Jahrgang.wvo", "mailer.sh"}));

        // The plan is there, wrapped or not, and the next opening finds it as it was.
        EXPECT_EQ(fileBytes(datei_).starts_with("PK\3\4"), f.gepackt);
        EXPECT_TRUE(EntpackeFallsGepackt(datei_.string(), a.ArchivKennwort).oeffenbar());
        EXPECT_TRUE(sameBytes(fileBytes(datei_), plan));
    }
}

// ----------------------------------------------------------------------------- reducing

TEST_F(Abbruch, AFullDiskWhileReducingLeavesTheCollectiveFileAndNothingBesideIt) {
    struct Fall {
        const char* name;
        rlim_t platzBeimKopieren;  // RLIM_INFINITY: the disk has room
        rlim_t platzBeimVerdichten;
        std::string meldung;  // the reason begins so
    };
    const std::vector<Fall> faelle = {
        {"while copying", 8192, RLIM_INFINITY, "Die Einzeldatei kann nicht erzeugt werden: "},
        {"while compacting", RLIM_INFINITY, 8192, "Fehler beim Komprimieren: "},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        SetUp();
        const auto vorher = fileBytes(datei_);
        const auto verdichter = [&](const std::string& quelle, const std::string& ziel) {
            test::VolleFestplatte platte(f.platzBeimVerdichten);
            VerdichteMitVacuum(quelle, ziel);
        };
        sql::Connection offen(datei_.string());
        EinzeldateiAuftrag a;
        a.SchuelerID = 7;
        try {
            test::VolleFestplatte platte(f.platzBeimKopieren);
            ErzeugeEinzeldatei(offen, a, verdichter);
            ADD_FAILURE() << "reduced";
        } catch (const EinzeldateiFehler& e) {
            EXPECT_EQ(std::string(e.what()).rfind(f.meldung, 0), 0u) << e.what();
        }
        EXPECT_TRUE(sameBytes(fileBytes(datei_), vorher));
        EXPECT_EQ(Dateien(), std::vector<std::string>{"Jahrgang.wvo"});
        EXPECT_EQ(offen.scalar("select count(*) from ABP_Schueler"), sql::Value(std::int64_t{2}));

        // Nothing left behind stands in the way once the disk has room again.
        EXPECT_EQ(ErzeugeEinzeldatei(offen, a), (ordner_ / "Ahmadi_Yasmin_EF a_EF.1.wvo").string());
    }
}

// ------------------------------------------------------------------------ taking back

// The file a student sends back, as the reduction makes it, with a plan row the collective
// file lacks (placed last) and two messages of the check run.
sql::Connection Rueckgabe(sql::Connection& sammel, std::int64_t id, const std::string& neuesFach) {
    auto db = test::Schuelerdatei(sammel, id);
    db.execute("drop trigger if exists abbruch");  // the fault strikes the collective file only
    const sql::ParamList p = {{"ID", id}};
    db.execute("update ABP_SchuelerFaecher set Kursart_E1='LK', Kursart_E2='LK' where FachKrz='D'");
    db.execute(
        "insert into ABP_SchuelerFaecher (ID, Schueler_ID, Fach_ID, FachKrz, Kursart_E1, "
        "Aufgabenfeld, Sortierung) select 100, :ID, ID, FachKrz, 'S', 9, 999 from ABP_Faecher "
        "where FachKrz=:F",
        {{"ID", id}, {"F", neuesFach}});
    db.execute("update ABP_Schueler set DatumRuecklauf='2026-12-20', AnzK_E1=11");
    db.execute(
        "insert into ABP_SchuelerFehlermeldungen (Schueler_ID, Fehlercode, Fehlertext, "
        "Fehlergruppe, Sortierung) values (:ID, 'E1.2', 'Zu wenige Kurse', 'B', 1), "
        "(:ID, 'I1', 'Hinweis', 'I', 2)",
        p);
    return db;
}

TEST_F(Abbruch, AReturnedFileThatFailsHalfWayIsTakenBackWhollyOrNotAtAll) {
    struct Fall {
        const char* name;
        const char* ausloeser;  // refuses a write of student 9 only
    };
    const std::vector<Fall> faelle = {
        {"the added plan row, written last",
         "create trigger abbruch before insert on ABP_SchuelerFaecher when NEW.Schueler_ID=9 "
         "begin select raise(abort, 'Platte voll'); end"},
        {"the student row, after the plan rows",
         "create trigger abbruch before update on ABP_Schueler when NEW.ID=9 begin select "
         "raise(abort, 'Platte voll'); end"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        SetUp();
        {
            sql::Connection sammel(datei_.string());
            // subjects the school took up after the collective file was made
            sammel.execute(
                "delete from ABP_SchuelerFaecher where (Schueler_ID=9 and FachKrz='M') or "
                "(Schueler_ID=7 and FachKrz='KU')");
            sammel.execute(
                "insert into ABP_SchuelerFehlermeldungen (Schueler_ID, Fehlercode, Fehlertext, "
                "Fehlergruppe, Sortierung) values (9, 'ALT', 'alte Meldung', 'B', 1)");
            sammel.execute(f.ausloeser);
        }
        const auto vorher = fileBytes(datei_);

        // Only the failing file: the collective file stays byte for byte as it was.
        {
            sql::Connection sammel(datei_.string());
            auto rueckgabe = Rueckgabe(sammel, 9, "M");
            EXPECT_THROW(UebernimmRuecklauf(sammel, rueckgabe), RuecklaufFehler);
        }
        EXPECT_TRUE(sameBytes(fileBytes(datei_), vorher));

        // A good file before it is taken completely, the failing one not at all.
        std::string neunVorher, siebenErwartet;
        {
            sql::Connection sammel(datei_.string());
            neunVorher = Abbild(sammel, 9);
            auto gute = Rueckgabe(sammel, 7, "KU");
            auto fehlerhafte = Rueckgabe(sammel, 9, "M");
            EXPECT_EQ(UebernimmRuecklauf(sammel, gute).Planzeilen, 3);
            try {
                UebernimmRuecklauf(sammel, fehlerhafte);
                ADD_FAILURE() << "taken";
            } catch (const RuecklaufFehler& e) {
                EXPECT_EQ(std::string(e.what()),
                          "Der Plan kann nicht übernommen werden: Platte voll");
            }
        }
        sql::Connection sammel(datei_.string(), sql::OpenMode::ReadOnly);
        EXPECT_EQ(Abbild(sammel, 9), neunVorher);
        EXPECT_EQ(asText(sammel.scalar(
                      "select group_concat(FachKrz || ':' || Kursart_E1, ',') from (select * from "
                      "ABP_SchuelerFaecher where Schueler_ID=7 order by FachKrz)")),
                  "D:LK,KU:S,M:S");
        // the file's own messages are not taken: the check run computes them
        EXPECT_EQ(asText(sammel.scalar("select count(*) from ABP_SchuelerFehlermeldungen where "
                                       "Schueler_ID=7")),
                  "0");
        EXPECT_EQ(asText(sammel.scalar("select DatumRuecklauf from ABP_Schueler where ID=7")),
                  "2026-12-20");
        EXPECT_EQ(asText(sammel.scalar("pragma integrity_check")), "ok");
    }
}

}  // namespace
