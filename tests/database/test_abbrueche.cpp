// Faults that strike half way through writing course types up and through compacting: a row
// refused by the database, a disk that fills up. The planning file is whole afterwards.

#include <memory>

#include "../planfile/VolleFestplatte.h"
#include "PlanFixture.h"
#include "database/Komprimierung.h"
#include "support/PlanningFiles.h"
#include "util/FileRoutines.h"

namespace wevo {
namespace {

using test::checksum;
using test::TempDir;

// Every plan row as text: equal before and after means the write-up changed nothing.
std::string PlanAbbild(sql::Connection& db) {
    std::string abbild;
    auto q = db.query("select * from ABP_SchuelerFaecher order by ID");
    while (q.next()) {
        for (int i = 0; i < q.columnCount(); ++i) {
            const auto v = q.value(i);
            abbild += std::holds_alternative<std::string>(v) ? std::get<std::string>(v)
                      : std::holds_alternative<std::int64_t>(v)
                          ? std::to_string(std::get<std::int64_t>(v))
                          : std::string("-");
            abbild += '|';
        }
        abbild += '\n';
    }
    return abbild;
}

class WriteUpAbbruch : public testing::PlanFixture {
  protected:
    void SetUp() override {
        oeffne();
        setzeKursarten("D", "S,,,,,");
        setzeKursarten("M", "S,S,,,,");
        setzeKursarten("SP", "M,,,,,");
        neuLaden();
    }
};

TEST_F(WriteUpAbbruch, ARowRefusedFirstOrLastLeavesEveryRowAsItWas) {
    ASSERT_GE(modul.Pruefplan.size(), 2u);
    const std::pair<const char*, std::int64_t> faelle[] = {
        {"first row", modul.Pruefplan.front().Id()},
        {"last row", modul.Pruefplan.back().Id()},
    };
    for (const auto& [name, id] : faelle) {
        SCOPED_TRACE(name);
        db.execute("create trigger abbruch before update on ABP_SchuelerFaecher when OLD.ID=" +
                   std::to_string(id) + " begin select raise(abort, 'gesperrt'); end");
        const auto vorher = PlanAbbild(db);
        EXPECT_THROW(modul.KursartenHochschreiben(1, Halbjahr::EF1, false, Halbjahr::Q22),
                     sql::Error);
        EXPECT_EQ(PlanAbbild(db), vorher);
        EXPECT_FALSE(db.inTransaction());
        db.execute("drop trigger abbruch");
    }
    // and without the fault the same write-up goes through
    const auto vorher = PlanAbbild(db);
    modul.KursartenHochschreiben(1, Halbjahr::EF1, false, Halbjahr::Q22);
    EXPECT_NE(PlanAbbild(db), vorher);
    EXPECT_EQ(testing::Kursartenmuster(gespeichert("D")), "S,S,S,S,S,M");
}

// The same plan in a file on disk; the disk fills up while the rows are written: when the
// journal is written, or when the changed pages go into the file at the commit.
TEST_F(WriteUpAbbruch, AFullDiskLeavesThePlanningFileAsItWas) {
    TempDir dir;
    const auto pfad = dir.file("plan.wvo");
    {
        sql::Connection datei(pfad, sql::OpenMode::Create);
        db.copyTo(datei);
    }
    const auto groesse = static_cast<rlim_t>(FileSizeOf(pfad));
    const std::pair<const char*, rlim_t> faelle[] = {
        {"journal", 1024},
        {"commit", groesse / 2},
    };
    for (const auto& [name, platz] : faelle) {
        SCOPED_TRACE(name);
        const auto vorher = checksum(pfad);
        {
            sql::Connection datei(pfad);
            PlanModul plan(datei, {sprachen, kombi, profil, zellen});
            plan.Heute = modul.Heute;
            ASSERT_TRUE(plan.LiesDateiEinstellungen());
            plan.OeffneSchueler();
            plan.SchuelerVorbereiten(1, false);
            test::VolleFestplatte platte(platz);
            EXPECT_THROW(plan.KursartenHochschreiben(1, Halbjahr::EF1, false, Halbjahr::Q22),
                         sql::Error);
        }
        // the next opening finds the plan as it was
        sql::Connection datei(pfad);
        EXPECT_EQ(test::textOf(datei, "pragma integrity_check"), "ok");
        EXPECT_EQ(PlanAbbild(datei), PlanAbbild(db));
        EXPECT_EQ(checksum(pfad), vorher);
        EXPECT_FALSE(test::fs::exists(pfad + "-journal"));
    }
}

class CompactionAbbruch : public ::testing::Test {
  protected:
    // about half the ballast deleted: the file keeps its table and has free pages between
    void SetUp() override {
        test::makeFileWithFreePages(path, 500, "delete from Ballast where x > randomblob(200)");
    }

    TempDir dir;
    std::string path = dir.file("plan.wvo");
};

// The disk fills up while the safety copy is made, or half way through the compacted file: the
// file stays as it was, a half-written file does not stay beside it.
TEST_F(CompactionAbbruch, AFullDiskLeavesTheFileAndNoHalfWrittenCopy) {
    const auto groesse = static_cast<rlim_t>(FileSizeOf(path));
    struct Fall {
        const char* name;
        rlim_t platzFuerSicherung;  // RLIM_INFINITY: room
        rlim_t platzFuerVerdichtung;
        std::set<std::string> danach;
    };
    const std::vector<Fall> faelle = {
        {"safety copy", groesse / 2, RLIM_INFINITY, {"plan.wvo"}},
        {"compacted file", RLIM_INFINITY, groesse / 4, {"plan.sav", "plan.wvo"}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto vorher = checksum(path);
        KomprimierErgebnis ergebnis;
        {
            test::VolleFestplatte platte(f.platzFuerSicherung);
            ergebnis = KomprimiereDatenbank(path, [&](const std::string& q, const std::string& z) {
                test::VolleFestplatte volleVerdichtung(f.platzFuerVerdichtung);
                VerdichteMitVacuum(q, z);
            });
        }
        EXPECT_FALSE(ergebnis.Erfolg);
        EXPECT_EQ(ergebnis.Meldung.rfind("Fehler beim Komprimieren: ", 0), 0u) << ergebnis.Meldung;
        EXPECT_EQ(checksum(path), vorher);
        EXPECT_EQ(test::filesIn(dir.path()), f.danach);
        if (test::fs::exists(dir.file("plan.sav"))) {
            EXPECT_EQ(checksum(dir.file("plan.sav")), vorher);
        }
    }
    // With room again the compaction goes through and tidies up.
    EXPECT_TRUE(KomprimiereDatenbank(path).Erfolg);
    EXPECT_EQ(test::filesIn(dir.path()), std::set<std::string>{"plan.wvo"});
    sql::Connection db(path);
    EXPECT_EQ(test::textOf(db, "select Vorname from ABP_Schueler"), "Maximiliane");
}

}  // namespace
}  // namespace wevo
