// Bad planning files through the opening the window uses: each is refused with a German message
// naming the file and what is wrong with it, stays byte for byte as it was, and the next file
// opens. Wrong values in a file that opens are read as no value, and the check still runs. A
// file deleted or replaced while it is open loses no plan and overwrites no other file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "database/Beschreibung.h"
#include "planfile/Archiv.h"
#include "support/Beschreibungen.h"
#include "support/Planlesen.h"
#include "support/PlanningFiles.h"
#include "workstation/Arbeitskopie.h"
#include "workstation/Arbeitsplatz.h"

namespace fs = std::filesystem;
using namespace wevo;

namespace {

using test::checksum;
using test::fileBytes;
using test::filesIn;
using test::fileState;
using test::runSql;

// The text stops after the opening bracket, where the detail begins. Cases with a known detail
// append it with the closing bracket; the others compare only this beginning.
constexpr const char* kBeschaedigt =
    "Die Datei ist beschädigt oder keine vollständige Beratungsdatei (";

void Kuerze(const fs::path& datei, std::uintmax_t groesse) {
    fs::resize_file(datei, groesse);
}

// Overwrites the first bytes of a table's b-tree page with bytes no page starts with.
void BeschaedigeSeite(const fs::path& datei, const std::string& tabelle) {
    // The page number and page size come from the database itself. The block closes the connection
    // before the file is changed behind SQLite's back.
    std::int64_t seite = 0, groesse = 0;
    {
        sql::Connection db(datei.string(), sql::OpenMode::ReadOnly);
        seite = std::get<std::int64_t>(
            db.scalar("select rootpage from sqlite_master where name=:T", {{"T", tabelle}}));
        groesse = std::get<std::int64_t>(db.scalar("pragma page_size"));
    }
    // Opening for both reading and writing keeps the existing content; writing alone would cut the
    // file to zero length.
    std::fstream f(datei, std::ios::binary | std::ios::in | std::ios::out);
    // SQLite numbers its pages from 1, so page 5 with a page size of 4096 begins at byte 16384.
    f.seekp((seite - 1) * groesse);
    f.write(std::string(32, '\xff').data(), 32);
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Each draw is cut
// down to its low byte.
std::string Zufallsbytes(std::size_t n) {
    std::mt19937 zufall(4711);
    std::string bytes(n, '\0');
    for (auto& b : bytes) b = static_cast<char>(zufall());
    return bytes;
}

// Keeps a sound file, heil_, beside the copy that a test spoils, so the copy can be renewed
// without building the demo again. One workstation serves all cases of a test, so anything a
// refused file leaves behind in it would disturb the next opening.
class BoeseDateien : public ::testing::Test {
  protected:
    void SetUp() override {
        test::BaueDemodatei("gymnasium", heil_.string());
        fs::copy_file(heil_, datei_);
    }

    // The message of the refusal; empty when the file opened.
    std::string Ablehnung(const fs::path& datei) {
        // Only DateiAbgelehnt is turned into text; any other exception leaves the helper and fails
        // the test. On success the file stays open, and closing it is up to the caller.
        try {
            ap_.OeffneBeratungsdatei(datei.string());
        } catch (const DateiAbgelehnt& e) {
            EXPECT_FALSE(ap_.DateiGeoeffnet());
            return e.what();
        }
        return {};
    }

    // Needs an open file with at least one student. A student without an ID makes value() throw.
    std::int64_t ErsterSchueler() { return ap_.Modul().Schuelerzeilen.Zeilen.front().ID.value(); }

    test::TempDir ordner_;
    fs::path heil_ = ordner_.file("heil.wvo");
    fs::path datei_ = ordner_.file("plan.wvo");
    Arbeitsplatz ap_{std::string(StandardArchivKennwort), std::string(DatenbankKennwort.Default)};
};

// One way to spoil a file and the message it must lead to. With nurAnfang set, the message need
// only begin with the expected text.
struct Fall {
    const char* was;
    std::function<void(const fs::path&)> verderbe;
    std::string ursache;  // after "Fehler beim Öffnen der Datei "…": "
    bool nurAnfang = false;
};

TEST_F(BoeseDateien, AreRefusedInGermanLeftAsTheyWereAndTheNextFileOpens) {
    // Taken from the sound file before any case runs; the lambda that halves the file refers to
    // it.
    const auto groesse = fs::file_size(heil_);
    const Fall faelle[] = {
        {"cut inside the database header", [](auto& d) { Kuerze(d, 50); }, kBeschaedigt, true},
        {"cut after the header", [](auto& d) { Kuerze(d, 100); }, kBeschaedigt, true},
        {"only the first page", [](auto& d) { Kuerze(d, 4096); }, kBeschaedigt, true},
        {"cut inside a page", [](auto& d) { Kuerze(d, 4096 + 1000); }, kBeschaedigt, true},
        {"cut at half its size", [&](auto& d) { Kuerze(d, groesse / 2); }, kBeschaedigt, true},
        {"damaged page of the students", [](auto& d) { BeschaedigeSeite(d, "ABP_Schueler"); },
         kBeschaedigt, true},
        {"random bytes", [](auto& d) { test::writeFile(d, Zufallsbytes(65536)); },
         "Die Datei ist keine Datenbank."},
        {"zero bytes", [](auto& d) { Kuerze(d, 0); }, "Die Datei ist leer."},
        {"a folder",
         [](auto& d) {
             // Removed first, because a directory cannot be created where a file of that name
             // exists.
             fs::remove(d);
             fs::create_directory(d);
         },
         "Das ist ein Ordner, keine Datei."},
        {"missing", [](auto& d) { fs::remove(d); }, "Die Datei wurde nicht gefunden."},
        {"database of another program",
         [](auto& d) {
             fs::remove(d);
             // The connection is a temporary, so it is closed at the end of this statement and the
             // new file is complete before its state is recorded.
             sql::Connection(d.string(), sql::OpenMode::Create)
                 .execute("create table Kunden (ID integer, Name text)");
         },
         "Die Datei ist keine Beratungsdatei, ihr fehlt die Tabelle ABP_Schuldaten."},
        {"without the language sequences",
         [](auto& d) { runSql(d, "drop table ABP_SchuelerSprachenfolge"); },
         "Die Datei ist keine Beratungsdatei, ihr fehlt die Tabelle ABP_SchuelerSprachenfolge."},
        {"plan rows without a course type column",
         [](auto& d) { runSql(d, "alter table ABP_SchuelerFaecher drop column Kursart_E1"); },
         std::string(kBeschaedigt) + "ihr fehlt die Spalte ABP_SchuelerFaecher.Kursart_E1)."},
        {"students without a name",
         [](auto& d) { runSql(d, "alter table ABP_Schueler drop column Name"); },
         std::string(kBeschaedigt) + "ihr fehlt die Spalte ABP_Schueler.Name)."},
        {"old file whose upgrade cannot add the missing column",
         [](auto& d) {
             // Two columns are dropped, but the message names only AbiturFach. NurMuendlich is one
             // the upgrade can add, as a later test shows, so the refusal comes from the column it
             // cannot restore.
             runSql(
                 d,
                 "drop table ABP_Version; alter table ABP_SchuelerFaecher drop column AbiturFach;"
                 "alter table ABP_Faecher drop column NurMuendlich");
         },
         std::string(kBeschaedigt) + "ihr fehlt die Spalte ABP_SchuelerFaecher.AbiturFach)."},
        {"a student whose key is text",
         [](auto& d) { runSql(d, "update ABP_Schueler set ID='eins'"); },
         std::string(kBeschaedigt) + "ein Schüler hat keine gültige ID)."},
        {"a student without a key", [](auto& d) { runSql(d, "update ABP_Schueler set ID=NULL"); },
         std::string(kBeschaedigt) + "ein Schüler hat keine gültige ID)."},
        {"a subject without a key",
         [](auto& d) { runSql(d, "update ABP_Faecher set ID=NULL where FachKrz='D'"); },
         std::string(kBeschaedigt) + "ein Fach hat keine gültige ID)."},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        // The previous case may have left a damaged file, a folder or nothing at all under this
        // name; remove_all handles each without an error.
        fs::remove_all(datei_);
        fs::copy_file(heil_, datei_);
        f.verderbe(datei_);
        // The state is recorded after the damage and before the opening, so a difference can come
        // only from the opening itself.
        const auto vorher = fileState(datei_);
        const auto dateienVorher = filesIn(ordner_.path());

        const auto meldung = Ablehnung(datei_);
        const std::string erwartet =
            "Fehler beim Öffnen der Datei \"" + datei_.string() + "\": " + f.ursache;
        // rfind with position 0 looks only at the start of the text, so a result of 0 means that
        // the message begins with the expected words.
        if (f.nurAnfang) {
            EXPECT_EQ(meldung.rfind(erwartet, 0), 0u) << meldung;
        } else {
            EXPECT_EQ(meldung, erwartet);
        }
        EXPECT_EQ(meldung.find('\n'), std::string::npos) << meldung;
        EXPECT_EQ(fileState(datei_), vorher);
        EXPECT_EQ(filesIn(ordner_.path()), dateienVorher);  // no journal or copy left behind
        // The next file opens; its closing writes it as Jet, so it is a copy of the sound one.
        const auto naechste = ordner_.file("naechste.wvo");
        fs::copy_file(heil_, naechste, fs::copy_options::overwrite_existing);
        // The same workstation that just refused a file must open this one. It is closed before
        // the file is removed, so the next case starts with nothing open.
        EXPECT_EQ(Ablehnung(naechste), "");
        ap_.SchliesseDatenbank();
        fs::remove(naechste);
    }
}

TEST_F(BoeseDateien, WriteProtectionIsNamed) {
    struct Schutz {
        const char* was;
        bool ordner;
        const char* ursache;
    } faelle[] = {{"read-only file", false, "Die Datei ist schreibgeschützt."},
                  {"read-only folder", true, "Im Ordner der Datei kann nicht geschrieben werden."}};
    // The protected folder is enough for a refusal even though the file itself is not protected.
    // Both cases use the same intact copy, since a refusal must not change it.
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        const auto vorher = checksum(datei_.string());
        test::ReadOnly schutz(f.ordner ? ordner_.path().string() : datei_.string());
        // Without working protection the file would simply open, so the whole test is skipped
        // rather than failed.
        if (!schutz.ok()) GTEST_SKIP() << "root here cannot write-protect files (no chattr)";
        EXPECT_EQ(Ablehnung(datei_),
                  "Fehler beim Öffnen der Datei \"" + datei_.string() + "\": " + f.ursache);
        // The protection is lifted before the next case, which must meet only its own kind.
        schutz.undo();
        EXPECT_EQ(checksum(datei_.string()), vorher);
    }
}

TEST_F(BoeseDateien, CurrentFileLackingColumnsOfTheUpgradeIsUpgradedAndUsable) {
    // Removes two columns that opening must add again and the rows of Mathematics, which only the
    // choice of a student brings back.
    runSql(datei_,
           "alter table ABP_SchuelerFaecher drop column Aendern_E1;"
           "alter table ABP_Faecher drop column NurMuendlich;"
           "delete from ABP_SchuelerFaecher where FachKrz='M'");  // the student is given it again
    ASSERT_EQ(Ablehnung(datei_), "");
    auto& db = ap_.Modul().Verbindung;
    EXPECT_TRUE(db.columnExists("ABP_SchuelerFaecher", "Aendern_E1"));
    // Null is asked for separately because in SQL a comparison with null is neither true nor
    // false, so the second condition alone would pass over such rows.
    EXPECT_EQ(
        std::get<std::int64_t>(db.scalar(
            "select count(*) from ABP_Faecher where NurMuendlich is null or NurMuendlich<>'N'")),
        0);
    // The rows of Mathematics were deleted above, so the count of 1 shows that choosing the
    // student added the subject exactly once.
    ap_.WaehleSchueler(ErsterSchueler());
    EXPECT_EQ(std::get<std::int64_t>(
                  db.scalar("select count(*) from ABP_SchuelerFaecher where FachKrz='M'")),
              1);
    EXPECT_NO_THROW(ap_.PruefeLaufbahn());
}

// The value a plan row of the first student read for a subject.
const SchuelerFachZeile* ZeileVon(Arbeitsplatz& ap, const std::string& fach) {
    // The short name is trimmed before the comparison, so padding in the file does not matter. The
    // pointer leads into the plan's own rows and must not be used after they are loaded again.
    for (const auto& z : ap.Modul().Planzeilen.Zeilen) {
        if (Getrimmt(z.FachKrz) == fach) return &z;
    }
    return nullptr;
}

TEST_F(BoeseDateien, WrongValueTypesReadAsNoValueAndTheCheckRuns) {
    // One spoiled value, the statement that writes it, and a look at the row of German. Where that
    // look is absent, it is enough that the student loads and the check runs.
    struct Wert {
        const char* was;
        const char* befehl;
        std::function<void(const SchuelerFachZeile&)> pruefe;  // the row of German
    } faelle[] = {
        {"text as Abitur subject", "update ABP_SchuelerFaecher set AbiturFach='drei' where ID=1",
         [](auto& z) { EXPECT_FALSE(z.AbiturFach); }},
        {"bytes as Abitur subject", "update ABP_SchuelerFaecher set AbiturFach=x'00ff' where ID=1",
         [](auto& z) { EXPECT_FALSE(z.AbiturFach); }},
        {"real beyond every whole number",
         "update ABP_SchuelerFaecher set AbiturFach=1e300 where ID=1",
         [](auto& z) { EXPECT_FALSE(z.AbiturFach); }},
        {"largest whole number",
         "update ABP_SchuelerFaecher set AbiturFach=9223372036854775807 where ID=1",
         [](auto& z) { EXPECT_EQ(z.AbiturFach, INT64_MAX); }},
        {"negative Abitur subject", "update ABP_SchuelerFaecher set AbiturFach=-1 where ID=1",
         [](auto& z) { EXPECT_EQ(z.AbiturFach, -1); }},
        {"number as course type", "update ABP_SchuelerFaecher set Kursart_E1=42 where ID=1",
         [](auto& z) { EXPECT_EQ(z.Kursart_E1, "42"); }},
        {"bytes as course type", "update ABP_SchuelerFaecher set Kursart_Q1=x'00' where ID=1",
         [](auto& z) { EXPECT_EQ(z.Kursart_Q1, std::string(1, '\0')); }},
        {"weekly hours as text, huge and negative",
         "update ABP_Faecher set E1_WStd='drei', E2_WStd=-5, Q_WStd=1e300 where FachKrz='D'",
         [](auto& z) {
             // What has no meaning as a whole number, such as 'drei' or 1e300, becomes empty,
             // while -5 is kept: the reading judges the type, not whether the number makes sense.
             EXPECT_FALSE(z.E1_WStd);
             EXPECT_EQ(z.E2_WStd, -5);
             EXPECT_FALSE(z.Q_WStd);
         }},
        {"plan row of a student key as text",
         "update ABP_SchuelerFaecher set Schueler_ID='eins' where ID=2", nullptr},
        {"plan row without a subject", "update ABP_SchuelerFaecher set Fach_ID=NULL where ID=2",
         nullptr},
        {"student fields of the wrong type",
         "update ABP_Schueler set Geschlecht='w', Zeitstempel='gestern', DatumBeratung=12, "
         "AnzK_E1='viele'",
         nullptr},
        {"school form and regulation as numbers",
         "update ABP_Schuldaten set SchulformKrz=12, PruefOrdnung=3.5", nullptr},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        fs::remove(datei_);
        fs::copy_file(heil_, datei_);
        runSql(datei_, f.befehl);
        ASSERT_EQ(Ablehnung(datei_), "");
        ASSERT_NO_THROW(ap_.WaehleSchueler(ErsterSchueler()));
        // An entry given as nullptr makes an empty std::function, which counts as false here;
        // calling it would throw.
        if (f.pruefe) {
            const auto* deutsch = ZeileVon(ap_, "D");
            ASSERT_TRUE(deutsch);
            f.pruefe(*deutsch);
        }
        ASSERT_NO_THROW({
            const auto ergebnis = ap_.PruefeLaufbahn();
            EXPECT_EQ(ergebnis.zahlen.kurse.size(), 6u);
        });
    }
}

TEST_F(BoeseDateien, TextsWithSqlCharactersAndBrokenUtf8ComeBackAsTheyWere) {
    // Each "ä" takes two bytes in UTF-8, so the loop stops at 12002 bytes. Cutting back to 12001
    // leaves the first byte of the last character without its second.
    std::string lang;
    while (lang.size() < 12001) lang += "ä";
    lang.resize(12001);  // ends inside a character
    // Holds quotes, a comment mark, wildcards, a backslash and a zero byte. The zero byte is
    // appended as a character because a literal would end there, and the "x" after it shows
    // whether the text is cut at that point.
    const std::string name = std::string("O'Brien\"; drop table ABP_Schueler; --%_\\") + '\0' + "x";
    const std::string fach = "D';--%";
    {
        sql::Connection db(datei_.string());
        // The values are bound as parameters, so their quotes and semicolons are data and never
        // part of the statement.
        db.execute("update ABP_Schueler set Name=:N, Vorname=:V, Klasse=:K",
                   {{"N", name}, {"V", lang}, {"K", "%"}});
        // The short name is changed in the subject list and in the plan rows alike, so that the
        // two still agree when the file is opened.
        db.execute("update ABP_Faecher set FachKrz=:F where FachKrz='D'", {{"F", fach}});
        db.execute("update ABP_SchuelerFaecher set FachKrz=:F where FachKrz='D'", {{"F", fach}});
    }
    ASSERT_EQ(Ablehnung(datei_), "");
    ap_.WaehleSchueler(ErsterSchueler());
    const auto& s = ap_.Modul().Schueler();
    EXPECT_EQ(s.Name, name);
    EXPECT_EQ(s.Vorname, lang);
    ASSERT_TRUE(ZeileVon(ap_, fach));
    EXPECT_FALSE(ZeileVon(ap_, "D"));
    EXPECT_NO_THROW(ap_.PruefeLaufbahn());
}

// ------------------------------------------------ a file deleted or replaced while it is open

struct Verschwinden {
    const char* was;
    // Receives the open planning file and a second file that can take its place.
    std::function<void(const fs::path& datei, const fs::path& fremd)> tue;
    bool zurueck;  // the plan comes back under the file's own name
    const char* hinweisteil;
};

// Both tests below go through these two cases. Renaming onto an existing file replaces it, so
// afterwards the foreign file exists only under the plan's name.
const Verschwinden kVerschwinden[] = {
    {"deleted", [](auto& d, auto&) { fs::remove(d); }, true, "gelöscht"},
    {"replaced", [](auto& d, auto& f) { fs::rename(f, d); }, false, "ersetzt"},
};

// Reads the comment from a file on disk and not from the workstation, so it shows what was really
// saved. The query names no student, as the tests give all of them the same comment.
std::string KommentarIn(const fs::path& datei) {
    test::OffenePlanungsdatei plan(datei.string());
    return test::textOf(plan.db(), "select Kommentar from ABP_Schueler");
}

TEST_F(BoeseDateien, PlanOfAFileDeletedOrReplacedWhileOpenIsSavedBesideAnyOtherFile) {
    const auto fremd = ordner_.path() / "fremd.bin";
    for (const auto& f : kVerschwinden) {
        SCOPED_TRACE(f.was);
        // Written anew in each pass, because the "replaced" case moves it away.
        test::writeFile(fremd.string(), "eine Datei eines anderen Programms");
        ASSERT_EQ(Ablehnung(datei_), "");
        ap_.WaehleSchueler(ErsterSchueler());
        ap_.PruefeLaufbahn();
        // Written through the open connection after the file was loaded. Finding this comment in
        // the saved file proves that the edited plan was kept, not just the state at opening.
        ap_.Modul().Verbindung.execute("update ABP_Schueler set Kommentar='meine Planung'");
        f.tue(datei_, fremd);

        // Closing returns a notice when the plan could not simply go back to its file, and from
        // then on Dateiname() gives the place where it was saved. The user must learn both, so the
        // notice has to contain that name.
        const auto hinweis = ap_.SchliesseDatenbank();
        EXPECT_NE(hinweis.find(f.hinweisteil), std::string::npos) << hinweis;
        EXPECT_NE(hinweis.find(ap_.Dateiname()), std::string::npos) << hinweis;
        // A deleted file leaves its name free, so the plan returns there. After a replacement the
        // foreign content must stay untouched and the plan gets another name.
        if (f.zurueck) {
            EXPECT_EQ(ap_.Dateiname(), datei_.string());
        } else {
            EXPECT_EQ(fileBytes(datei_.string()), "eine Datei eines anderen Programms");
            EXPECT_NE(ap_.Dateiname(), datei_.string());
        }
        EXPECT_EQ(KommentarIn(ap_.Dateiname()), "meine Planung");
        EXPECT_EQ(Ablehnung(ap_.Dateiname()), "");  // the saved plan is a planning file
        ap_.SchliesseDatenbank();
        // Restores the starting state for the next case. In the "deleted" case the saved plan is
        // datei_ itself, so the later removal finds nothing, which fs::remove does not treat as an
        // error.
        fs::remove(ap_.Dateiname());
        fs::remove(fremd);
        fs::remove(datei_);
        fs::copy_file(heil_, datei_);
    }
    ASSERT_EQ(Ablehnung(datei_), "");
    EXPECT_EQ(ap_.SchliesseDatenbank(), "");  // a file where it belongs is just closed
    // Looks at the whole folder, so a rescued plan or a working file left behind by any pass would
    // show up here.
    EXPECT_EQ(filesIn(ordner_.path()), (std::set<std::string>{"heil.wvo", "plan.wvo"}));
}

TEST_F(BoeseDateien, WorkingCopyIsNotWrittenOverAFileReplacedMeanwhile) {
    const auto fremd = ordner_.path() / "fremd.bin";
    for (const auto& f : kVerschwinden) {
        SCOPED_TRACE(f.was);
        test::writeFile(fremd.string(), "eine Datei eines anderen Programms");
        {
            // The change goes into the working copy and reaches the original only through
            // Uebernehmen(). In between, the original is deleted or replaced. The block ends the
            // copy's life before the folder is listed below.
            Arbeitskopie kopie(datei_.string(), true);
            runSql(kopie.pfad(), "update ABP_Schueler set Kommentar='geprüft'");
            f.tue(datei_, fremd);
            try {
                kopie.Uebernehmen();
                // Reached only when nothing was thrown, which is right for a deleted file and
                // wrong for a replaced one; the handler checks the opposite.
                EXPECT_TRUE(f.zurueck) << "written over the other file";
            } catch (const DateiAbgelehnt& e) {
                EXPECT_FALSE(f.zurueck) << e.what();
                EXPECT_EQ(std::string(e.what()),
                          "Die Datei \"" + datei_.string() +
                              "\" wurde inzwischen von einem anderen Programm ersetzt oder "
                              "geändert; sie wird nicht überschrieben. Das Ergebnis steht in \"" +
                              ordner_.file("plan (gerettet).wvo") + "\".");
            }
        }
        if (f.zurueck) {
            // In both cases the changed plan must exist afterwards: under its own name when that
            // was free, otherwise beside it as "plan (gerettet).wvo", with the foreign file
            // unchanged.
            EXPECT_EQ(KommentarIn(datei_), "geprüft");
        } else {
            EXPECT_EQ(fileBytes(datei_.string()), "eine Datei eines anderen Programms");
            EXPECT_EQ(KommentarIn(ordner_.file("plan (gerettet).wvo")), "geprüft");
        }
        // This file exists only after the "replaced" case; otherwise the call does nothing. It
        // must go before the folder is compared with its two expected files.
        fs::remove(ordner_.file("plan (gerettet).wvo"));
        fs::remove(fremd);
        fs::remove(datei_);
        fs::copy_file(heil_, datei_);
        EXPECT_EQ(filesIn(ordner_.path()), (std::set<std::string>{"heil.wvo", "plan.wvo"}));
    }
}

}  // namespace
