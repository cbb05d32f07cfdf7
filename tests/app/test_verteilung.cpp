// Handing out a year group's files with split and reduce: files appear only when all are
// written, keep the collective file's permissions, carry names that cannot break a terminal or a
// file system, and a full disk is named as such.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Programmlauf.h"
#include "planfile/Einzeldatei.h"
#include "sql/Connection.h"
#include "support/Beschreibungen.h"
#include "util/FileRoutines.h"

namespace fs = std::filesystem;
using namespace wevo;

namespace {

using wevo::test::Cli;
using wevo::test::Fuehre;
using wevo::test::Lauf;
using wevo::test::Q;

// With the error code a missing folder gives an empty list instead of an exception. Entries
// starting with a dot are listed too, so a working directory left behind is noticed.
std::vector<fs::path> Inhalt(const fs::path& ordner) {
    std::vector<fs::path> dateien;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(ordner, ec)) dateien.push_back(e.path());
    return dateien;
}

mode_t RechteVon(const fs::path& datei) {
    // Zeroed, so a failing stat yields 0, which matches none of the expected permissions.
    struct stat st {};
    ::stat(datei.c_str(), &st);
    // The mask drops the file type bits, so that a regular file compares equal to plain values
    // like 0600.
    return st.st_mode & 07777;
}

// A process number no process has now.
pid_t FreiePid() {
    for (pid_t pid = 4194000; pid > 1000; --pid) {
        // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH means that
        // it does not; EPERM would mean a process of another user.
        if (::kill(pid, 0) != 0 && errno == ESRCH) return pid;
    }
    return 0;
}

class Verteilung : public ::testing::Test {
  protected:
    void SetUp() override {
        sammel_ = dir_ / "jahrgang.wvo";
        test::BaueDemodatei("gymnasium-sammeldatei", sammel_.string());
    }

    // The text in vorher goes before the program's name in the shell command, so a test can set
    // environment variables for this one run.
    Lauf Teile(const std::string& vorher = "") {
        return Fuehre(vorher + "'" + WEVO_CLI + "' split " + Q(sammel_) + " --out " + Q(aus_));
    }

    wevo::test::TempDir tmp_;
    const fs::path dir_ = tmp_.path();
    const fs::path aus_ = dir_ / "aus";
    fs::path sammel_;
};

TEST_F(Verteilung, StudentFilesKeepTheCollectiveFilesPermissions) {
    // Two different modes, so that a fixed mode in split could not pass both rounds.
    for (const mode_t rechte : {0600, 0640}) {
        SCOPED_TRACE(rechte);
        // split refuses existing student files, so the second round needs an empty place.
        fs::remove_all(aus_);
        ::chmod(sammel_.c_str(), rechte);
        const auto lauf = Cli("split " + Q(sammel_) + " --out " + Q(aus_) + " --pack");
        ASSERT_EQ(lauf.status, 0) << lauf.fehler;
        ASSERT_FALSE(Inhalt(aus_).empty());
        for (const auto& datei : Inhalt(aus_)) EXPECT_EQ(RechteVon(datei), rechte) << datei;
    }
    const auto kopie = dir_ / "kopie.wvo";
    fs::copy_file(sammel_, kopie);
    ::chmod(kopie.c_str(), 0600);
    const auto lauf = Cli("reduce " + Q(kopie) + " --student 3");
    ASSERT_EQ(lauf.status, 0) << lauf.fehler;
    // The first line that reduce prints is the path of the file it made.
    EXPECT_EQ(RechteVon(lauf.aus.substr(0, lauf.aus.find('\n'))), 0600u);
}

TEST_F(Verteilung, ANewPlanningFileIsItsOwnersOnly) {
    const auto neu = dir_ / "neu.wvo";
    const auto lauf =
        Cli("new " + Q(fs::path(WEVO_DATA_DIR) / "demo" / "gymnasium.json") + " " + Q(neu));
    ASSERT_EQ(lauf.status, 0) << lauf.fehler;
    // There is no collective file here to take the permissions from, so the owner-only mode has to
    // come from the command itself.
    EXPECT_EQ(RechteVon(neu), 0600u);
}

TEST_F(Verteilung, LeftoversOfAKilledSplitGoAndThoseOfARunningOneStay) {
    fs::create_directories(aus_);
    const auto tot = aus_ / (".wevo-split-" + std::to_string(FreiePid()) + "-abc123");
    // The test's own process number belongs to a process that is certainly alive while split runs.
    const auto laufend = aus_ / (".wevo-split-" + std::to_string(::getpid()) + "-def456");
    for (const auto& rest : {tot, laufend}) {
        fs::create_directories(rest);
        std::ofstream(rest / "Becker_Jonas_EF a_EF.1.wvo") << "halb";
    }
    const auto lauf = Teile();
    ASSERT_EQ(lauf.status, 0) << lauf.fehler;
    EXPECT_FALSE(fs::exists(tot));
    EXPECT_TRUE(fs::exists(laufend));
    for (const auto& datei : Inhalt(aus_)) {
        // Apart from the running one's directory only planning files may remain, so split must
        // have removed its own working directory too.
        if (datei != laufend) {
            EXPECT_EQ(datei.extension(), ".wvo") << datei;
        }
    }
}

TEST_F(Verteilung, ControlCharactersInNamesAreShownEscapedAndNeverPutInFileNames) {
    std::string lang;
    // The sign takes three bytes in UTF-8. Used as both Name and Vorname it makes 300 bytes, more
    // than the 255 that common file systems allow in a file name.
    for (int i = 0; i < 50; ++i) lang += "€";  // 150 bytes
    {
        // Closed at the end of the block, before split opens the file.
        sql::Connection db(sammel_.string());
        db.execute(
            "update ABP_Schueler set Name='Zeile' || char(10) || 'neu' || char(27) || "
            "'[31m' where ID=(select min(ID) from ABP_Schueler)");
        db.execute(
            "update ABP_Schueler set Name=:N, Vorname=:N where ID=(select max(ID) from "
            "ABP_Schueler)",
            {{"N", lang}});
    }
    const auto lauf = Teile();
    ASSERT_EQ(lauf.status, 0) << lauf.fehler;
    EXPECT_EQ(lauf.aus.find('\x1B'), std::string::npos) << "raw escape sequence printed";
    // The line break and the escape character each become an underscore, while the harmless rest
    // of the sequence stays.
    EXPECT_NE(lauf.aus.find("Zeile_neu_[31m"), std::string::npos) << lauf.aus;
    std::size_t zeilen = 0;
    for (const char c : lauf.aus) zeilen += c == '\n' ? 1 : 0;
    // A raw line break in a printed name would give more lines than files.
    EXPECT_EQ(zeilen, Inhalt(aus_).size());
    for (const auto& datei : Inhalt(aus_)) {
        const auto name = datei.filename().string();
        EXPECT_LE(name.size(), kLaengsterDateiname);
        // Without the cast, bytes of UTF-8 letters would be negative where char is signed, and
        // would fail the comparison.
        for (const char c : name) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << name;
    }
}

TEST_F(Verteilung, NamesInOtherScriptsGetFileNamesInLatinLetters) {
    {
        sql::Connection db(sammel_.string());
        db.execute(
            "update ABP_Schueler set Name='Иванов', Vorname='Пётр', Klasse='EF a' where "
            "ID=(select min(ID) from ABP_Schueler)");
        db.execute(
            "update ABP_Schueler set Name='Петров', Vorname='Иван', Klasse='EF a' where "
            "ID=(select max(ID) from ABP_Schueler)");
    }
    const auto lauf = Teile();
    ASSERT_EQ(lauf.status, 0) << lauf.fehler;
    // The slash in front ties the match to the start of the file name; ё becomes ë, so Пётр gives
    // Pëtr.
    EXPECT_NE(lauf.aus.find("/Ivanov_Pëtr_EF a_"), std::string::npos) << lauf.aus;
    EXPECT_NE(lauf.aus.find("/Petrov_Ivan_EF a_"), std::string::npos) << lauf.aus;
}

TEST_F(Verteilung, AFullDiskIsNamedAsSuchAndLeavesNoStudentFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's runtime must come first, before any LD_PRELOAD library";
#else
    // Created beforehand, so the run fails while writing the student files and not for want of a
    // directory.
    fs::create_directories(aus_);
    const auto lauf =
        Teile("LD_PRELOAD=" + Q(WEVO_VOLLE_PLATTE) + " WEVO_VOLL_UNTER=" + Q(aus_) + " ");
    EXPECT_EQ(lauf.status, 2);
    EXPECT_NE(lauf.fehler.find(DiskFullText), std::string::npos) << lauf.fehler;
    // Neither the wording of a C++ filesystem exception nor SQLite's own English message may reach
    // the user.
    EXPECT_EQ(lauf.fehler.find("filesystem error"), std::string::npos) << lauf.fehler;
    EXPECT_EQ(lauf.fehler.find("disk is full"), std::string::npos) << lauf.fehler;
    // Inhalt also lists names starting with a dot, so not even a working directory may remain.
    EXPECT_TRUE(Inhalt(aus_).empty());
#endif
}

}  // namespace
