/*
 * Runs pack, unpack and reduce as a program on planning files in a temporary folder and judges
 * them by exit status, file bytes and what is left in the folder. The fixture builds a planning
 * file with the new command, and the tests keep its bytes, since unpacking must bring back exactly
 * these and a refused or broken run must not alter them. unzip, zip and python3 stand on the other
 * side of the archive format, so the program isn't only measured against itself; tests that need
 * them are skipped where they are missing.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Programmlauf.h"
#include "sql/Connection.h"
#include "support/Files.h"
#include "support/Planlesen.h"

namespace fs = std::filesystem;

namespace {

// The archive password is also spelled out in the zip and Python commands below, so change them
// together. It holds a dollar sign: single quotes keep the shell from expanding it, and inside
// double quotes it needs a backslash.
constexpr const char* kKennwort = "gHaV$Ry";

using wevo::test::Cli;
using wevo::test::fileBytes;
using wevo::test::Fuehre;
using wevo::test::Lauf;
using wevo::test::Q;

// The shell's own lookup: status 0 if the tool is found on the path.
bool Gibt(const char* werkzeug) {
    return Fuehre(std::string("command -v ") + werkzeug).status == 0;
}

// ordner_ is read from tmp_ once, so tmp_ must be declared before it, and clearing has to keep the
// folder at the same path.
class Austausch : public ::testing::Test {
  protected:
    void SetUp() override {
        tmp_.clear();  // a table of cases calls SetUp once per case
    }

    // Uses EXPECT because ASSERT needs a function returning void. If the build fails, the test is
    // marked as failed but goes on with the path.
    fs::path Demo(const std::string& name, const std::string& datei) {
        const auto ziel = ordner_ / datei;
        const auto beschreibung = fs::path(WEVO_DATA_DIR) / "demo" / (name + ".json");
        EXPECT_EQ(Cli("new " + Q(beschreibung) + " " + Q(ziel)).status, 0);
        return ziel;
    }
    // Counts every entry directly in the folder, so a leftover temporary file shows up as one too
    // many.
    std::size_t Dateien() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(ordner_), fs::directory_iterator{}));
    }

    wevo::test::TempDir tmp_;
    const fs::path ordner_ = tmp_.path();
};

}  // namespace

TEST_F(Austausch, PackedFileOpensInUnzipAndPythonAndUnpacksToTheSameDatabase) {
    if (!Gibt("unzip") || !Gibt("python3")) GTEST_SKIP() << "unzip or python3 missing";
    const auto datei = Demo("gymnasium", "Schneider.wvo");
    const auto plan = fileBytes(datei);
    ASSERT_EQ(Cli("pack " + Q(datei)).status, 0);
    // ZIP archives begin with "PK". The count of one shows that the archive took the place of the
    // planning file under the same name.
    EXPECT_EQ(fileBytes(datei).substr(0, 2), "PK");
    EXPECT_EQ(Dateien(), 1u);

    // -p sends the bare content to standard output. The bytes are compared with == inside
    // EXPECT_TRUE so that a mismatch doesn't print a whole database.
    const auto unzip =
        Fuehre("unzip -P '" + std::string(kKennwort) + "' -p " + Q(datei) + " Schneider.wvo");
    EXPECT_EQ(unzip.status, 0);
    EXPECT_TRUE(unzip.aus == plan) << "unzip gave " << unzip.aus.size() << " bytes";
    const auto python = Fuehre(
        "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
        "assert z.namelist() == ['Schneider.wvo']; "
        "sys.stdout.buffer.write(z.read('Schneider.wvo', pwd=b'gHaV\\$Ry'))\" " +
        Q(datei));
    EXPECT_EQ(python.status, 0);
    EXPECT_TRUE(python.aus == plan) << "zipfile gave " << python.aus.size() << " bytes";

    // a wrapped file is not wrapped twice
    const auto gepackt = fileBytes(datei);
    // Packing an archive is an error, whereas unpacking a plain file further down succeeds and
    // does nothing.
    EXPECT_EQ(Cli("pack " + Q(datei)).status, 2);
    EXPECT_TRUE(fileBytes(datei) == gepackt);

    EXPECT_EQ(Cli("unpack " + Q(datei)).status, 0);
    EXPECT_TRUE(fileBytes(datei) == plan);
    // a plain file stays as it is
    EXPECT_EQ(Cli("unpack " + Q(datei)).status, 0);
    EXPECT_TRUE(fileBytes(datei) == plan);
    EXPECT_EQ(Dateien(), 1u);
    EXPECT_EQ(Cli("pack " + Q(ordner_ / "fehlt.wvo")).status, 2);
}

TEST_F(Austausch, InfoZipArchiveUnpacksAndHostileArchivesChangeNothing) {
    if (!Gibt("zip") || !Gibt("python3")) GTEST_SKIP() << "zip or python3 missing";
    const auto vorlage = Demo("gymnasium", "Vorlage.wvo");
    const auto plan = fileBytes(vorlage);
    // Every case needs the folder to hold Lena.wvo alone, because the file count is checked after
    // each one.
    fs::copy_file(vorlage, ordner_ / "Lena.wvo");
    fs::remove(vorlage);

    struct Fall {
        const char* name;
        std::string bauen;  // makes Lena.zip from Lena.wvo in the folder
        int status;
    };
    // The shared start of the Python cases; each appends its own write, the close and the closing
    // quote.
    const std::string python =
        "python3 -c \"import zipfile; z = zipfile.ZipFile('Lena.zip', 'w'); ";
    // Only the first case may unpack. The last one cuts the archive to half its size, which takes
    // away the central directory that ZIP keeps at the end.
    const std::vector<Fall> faelle = {
        {"Info-ZIP with the archive password", "zip -q -P 'gHaV$Ry' Lena.zip Lena.wvo", 0},
        {"wrong password", "zip -q -P falsch Lena.zip Lena.wvo", 2},
        {"two entries", "cp Lena.wvo Zwei.wvo && zip -q -P 'gHaV$Ry' Lena.zip Lena.wvo Zwei.wvo",
         2},
        {"entry climbing out of the folder",
         python + "z.write('Lena.wvo', '../Lena.wvo'); z.close()\"", 2},
        {"absolute entry", python + "z.write('Lena.wvo', '/tmp/Lena.wvo'); z.close()\"", 2},
        {"entry that is no database", python + "z.writestr('Lena.wvo', 'kein SQLite'); z.close()\"",
         2},
        {"truncated archive",
         "zip -q -P 'gHaV$Ry' Lena.zip Lena.wvo && truncate -s $(( $(stat -c %s Lena.zip) / 2 )) "
         "Lena.zip",
         2},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto datei = ordner_ / "Lena.wvo";
        // The case before left its archive or an unpacked plan under this name, so the plan is
        // written anew. The unnamed stream closes at the end of the statement, before the shell
        // reads the file.
        std::ofstream(datei, std::ios::binary | std::ios::trunc) << plan;
        ASSERT_EQ(Fuehre("cd " + Q(ordner_) + " && " + f.bauen +
                         " && rm -f Zwei.wvo && mv Lena.zip "
                         "Lena.wvo")
                      .status,
                  0);
        const auto archiv = fileBytes(datei);
        EXPECT_EQ(Cli("unpack " + Q(datei)).status, f.status);
        // On success the plan is back; on refusal the archive must still be there byte for byte.
        EXPECT_TRUE(fileBytes(datei) == (f.status == 0 ? plan : archiv));
        EXPECT_EQ(Dateien(), 1u);
        EXPECT_FALSE(fs::exists("/tmp/Lena.wvo"));
    }
}

TEST_F(Austausch, ReduceRenamesTheCollectiveFileAfterTheStudentOrLeavesItUnchanged) {
    const auto sammel = Demo("gymnasium-sammeldatei", "Jahrgang.wvo");
    std::int64_t id = 0;
    {
        // The block closes the database before the bytes are taken and the program runs.
        wevo::test::OffenePlanungsdatei plan(sammel.string());
        auto& db = plan.db();
        id = std::get<std::int64_t>(db.scalar("select ID from ABP_Schueler where Name='Demir'"));
    }
    const auto vorher = fileBytes(sammel);
    EXPECT_EQ(Cli("reduce " + Q(sammel) + " --student 999").status, 2);
    // The name reduce will choose is taken beforehand, so the run has to refuse and leave both
    // files alone.
    const auto belegt = ordner_ / "Demir_Elif_EF b_EF.1.wvo";
    std::ofstream(belegt) << "schon da";
    EXPECT_EQ(Cli("reduce " + Q(sammel) + " --student " + std::to_string(id)).status, 2);
    EXPECT_EQ(fileBytes(belegt), "schon da");
    EXPECT_TRUE(fileBytes(sammel) == vorher);
    EXPECT_EQ(Dateien(), 2u);
    fs::remove(belegt);

    // With the name free again the same call succeeds and prints the absolute path of the new
    // file.
    const auto lauf = Cli("reduce " + Q(sammel) + " --student " + std::to_string(id));
    ASSERT_EQ(lauf.status, 0);
    EXPECT_EQ(lauf.aus, fs::absolute(belegt).string() + "\n");
    EXPECT_FALSE(fs::exists(sammel));
    EXPECT_EQ(Dateien(), 1u);
    wevo::test::OffenePlanungsdatei plan(belegt.string());
    auto& db = plan.db();
    EXPECT_EQ(db.scalar("select count(*) from ABP_Schueler"), wevo::sql::Value(std::int64_t{1}));
    // The student keeps the ID from the collective file, while the teachers are gone.
    EXPECT_EQ(db.scalar("select ID from ABP_Schueler"), wevo::sql::Value(id));
    EXPECT_EQ(db.scalar("select count(*) from ABP_Lehrer"), wevo::sql::Value(std::int64_t{0}));
}

// The disk fills up while the archive or the student file is written: either the write fails
// (the signal ignored) or the program is killed by it. Both leave the planning file as it was;
// a failing write also leaves nothing beside it, and after a kill the next run still works.
TEST_F(Austausch, AFullDiskWhileWrappingOrReducingLeavesTheFileUsable) {
    struct Fall {
        const char* name;
        const char* demo;
        const char* befehl;  // FILE is appended
        const char* optionen;
        bool signalIgnoriert;
    };
    const std::vector<Fall> faelle = {
        {"wrapping, write fails", "gymnasium", "pack", "", true},
        {"wrapping, killed", "gymnasium", "pack", "", false},
        {"reducing, write fails", "gymnasium-sammeldatei", "reduce", " --student 3", true},
        {"reducing, killed", "gymnasium-sammeldatei", "reduce", " --student 3", false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        // GoogleTest calls SetUp once per test, not per case, so what the last case left is
        // cleared by hand.
        SetUp();
        const auto datei = Demo(f.demo, "Plan.wvo");
        const auto vorher = fileBytes(datei);
        const std::string aufruf = std::string(f.befehl) + " " + Q(datei) + f.optionen;
        // ulimit caps the size of a written file, and going over it raises SIGXFSZ. By default
        // that kills the program; ignored through the trap, which survives exec, it makes the
        // write fail instead. exec replaces the inner shell by the program, so the limit and the
        // signal act on it directly.
        const auto lauf =
            Fuehre(std::string("sh -c \"") + (f.signalIgnoriert ? "trap '' XFSZ; " : "") +
                   "ulimit -f 4; exec '" + WEVO_CLI + "' " + aufruf + "\"");
        EXPECT_NE(lauf.status, 0);
        EXPECT_TRUE(fileBytes(datei) == vorher);
        // Only a program that lives on can report status 2 and tidy up; after a kill a leftover
        // file is allowed.
        if (f.signalIgnoriert) {
            EXPECT_EQ(lauf.status, 2);
            EXPECT_EQ(Dateien(), 1u);
        }
        // The same call without the limit must work, whatever the killed run left behind.
        EXPECT_EQ(Cli(aufruf).status, 0);
    }
}
