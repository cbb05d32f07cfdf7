// Compacting a planning database: the temporary target beside the file, the safety copy, and
// the replacement of the file only by a complete compacted file.

#include <gtest/gtest.h>

#include "database/Komprimierung.h"
#include "support/PlanningFiles.h"
#include "util/FileRoutines.h"

namespace wevo {
namespace {

using test::checksum;
using test::TempDir;

class Compaction : public ::testing::Test {
  protected:
    // Filling a table and dropping it leaves free pages in the file. Without them compacting would
    // save nothing and the size comparison could not hold.
    void SetUp() override { test::makeFileWithFreePages(path, 2000, "drop table Ballast"); }

    // Must stay declared before `path`: members are initialised in this order and `path` is built
    // from the directory.
    TempDir dir;
    std::string path = dir.file("plan.wvo");
};

TEST_F(Compaction, ReplacesTheFileByItsCompactedCopyAndRemovesTheSafetyCopy) {
    // A safety copy left from an earlier run must not get in the way, and it is gone too after a
    // success, when the directory holds nothing but the database.
    test::writeFile(dir.file("plan.sav"), "alte Sicherung");
    const auto before = FileSizeOf(path);
    const auto ergebnis = KomprimiereDatenbank(path);
    EXPECT_TRUE(ergebnis.Erfolg);
    EXPECT_EQ(ergebnis.Meldung, "");
    EXPECT_LT(FileSizeOf(path), before);
    EXPECT_EQ(test::filesIn(dir.path()), std::set<std::string>{"plan.wvo"});
    sql::Connection db(path);
    EXPECT_EQ(test::textOf(db, "select Vorname from ABP_Schueler"), "Maximiliane");
    EXPECT_EQ(test::textOf(db, "pragma integrity_check"), "ok");
}

TEST_F(Compaction, TakesTheFirstFreeTemporaryNameAndLeavesOthersAlone) {
    test::writeFile(dir.file("TMP1.mdb"), "fremd");
    std::string benutzt;
    // The compacting step can be passed in. Here it notes the target name it was given and then
    // does the real work, which shows that TMP1.mdb was skipped because it was taken.
    const auto ergebnis =
        KomprimiereDatenbank(path, [&](const std::string& q, const std::string& z) {
            benutzt = z;
            VerdichteMitVacuum(q, z);
        });
    EXPECT_TRUE(ergebnis.Erfolg);
    EXPECT_EQ(benutzt, dir.file("TMP2.mdb"));
    EXPECT_EQ(test::fileBytes(dir.file("TMP1.mdb")), "fremd");
}

TEST_F(Compaction, AnEmptyOrFailedResultKeepsTheFileAndItsSafetyCopy) {
    const auto vorher = checksum(path);
    // The step returns normally but leaves an empty file. That counts as a failure as well;
    // otherwise the plan would be replaced by nothing.
    const auto leer = KomprimiereDatenbank(
        path, [](const std::string&, const std::string& z) { test::writeFile(z, ""); });
    EXPECT_FALSE(leer.Erfolg);
    EXPECT_EQ(checksum(path), vorher);
    // After a failure the safety copy stays beside the file with the same content, unlike after a
    // success, where it is removed.
    EXPECT_EQ(checksum(dir.file("plan.sav")), vorher);

    const auto fehler = KomprimiereDatenbank(path, [](const std::string&, const std::string&) {
        throw sql::Error("disk I/O error", "VACUUM INTO :Z");
    });
    EXPECT_FALSE(fehler.Erfolg);
    // The message carries only the error text, not the statement that was given to the exception.
    EXPECT_EQ(fehler.Meldung, "Fehler beim Komprimieren: disk I/O error");
    EXPECT_EQ(checksum(path), vorher);
    EXPECT_EQ(checksum(dir.file("plan.sav")), vorher);
}

TEST_F(Compaction, AFileThatCannotBeCompactedIsReported) {
    test::writeFile(path, "keine Datenbank");
    const auto ergebnis = KomprimiereDatenbank(path);
    EXPECT_FALSE(ergebnis.Erfolg);
    // rfind with position 0 tests for the beginning of the text only; the rest is the database's
    // own wording and is left open.
    EXPECT_EQ(ergebnis.Meldung.rfind("Fehler beim Komprimieren: ", 0), 0u);
    EXPECT_EQ(test::fileBytes(path), "keine Datenbank");

    EXPECT_FALSE(KomprimiereDatenbank(dir.file("fehlt.wvo")).Erfolg);
    // Without a source file no safety copy may appear either.
    EXPECT_FALSE(test::fs::exists(dir.file("fehlt.sav")));
}

TEST(CompactionNames, SafetyCopyAndTemporaryTarget) {
    // The extension is replaced by .sav, and a name without one gets it appended, so both paths
    // lead to the same copy.
    EXPECT_EQ(SicherungskopieVon("/a/b/plan.wvo"), "/a/b/plan.sav");
    EXPECT_EQ(SicherungskopieVon("/a/b/plan"), "/a/b/plan.sav");
    TempDir dir;
    EXPECT_EQ(TemporaeresZielFuer(dir.file("plan.wvo")), dir.file("TMP1.mdb"));
}

}  // namespace
}  // namespace wevo
