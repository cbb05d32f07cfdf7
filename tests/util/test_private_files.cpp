// The private folder of the working files, the files made in it, and what a killed run leaves.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Files.h"
#include "util/PrivateFiles.h"
#include "util/WriterLock.h"

namespace wevo {
namespace {

namespace fs = std::filesystem;

// The private folder of a test lies in a runtime folder of its own.
class PrivateFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* alt = std::getenv("XDG_RUNTIME_DIR");
        // Copied at once, because the pointer from getenv may no longer be valid after setenv.
        if (alt) alt_ = alt;
        hatteAlt_ = alt != nullptr;
        ::setenv("XDG_RUNTIME_DIR", laufzeit_.path().c_str(), 1);
    }
    void TearDown() override {
        // A variable that was not set has to be removed again; an empty value would be a different
        // environment for the tests that follow.
        if (hatteAlt_)
            ::setenv("XDG_RUNTIME_DIR", alt_.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    static mode_t modus(const std::string& pfad) {
        struct stat st {};
        // lstat does not follow a link, so the mode is that of the entry itself.
        EXPECT_EQ(::lstat(pfad.c_str(), &st), 0) << pfad;
        return st.st_mode & 0777;
    }
    // The process number of a process that has ended.
    static long beendeterProzess() {
        // The child leaves with _exit, so no destructor runs in it and the parent's temporary
        // folder stays. Waiting for it matters: until then it remains as a zombie whose number
        // still counts as an existing process.
        const pid_t kind = ::fork();
        if (kind == 0) ::_exit(0);
        ::waitpid(kind, nullptr, 0);
        return kind;
    }
    // A name as the private folder gives them, for a process of this host.
    std::string nameWieVon(const std::string& art, long pid, const std::string& endung) {
        // A real name is made and its process number exchanged: KIND-HOST-123-RANDOM.wvo with pid
        // 77 becomes KIND-HOST-77-RANDOM.wvo. The parts are found by counting hyphens, so kind and
        // host must contain none. The file itself is removed again, as just its name is wanted.
        const auto eigener = fs::path(NewPrivateFile(art, endung)).filename().string();
        RemoveDatabaseFile(PrivateFolder() + "/" + eigener);
        const auto teile = eigener.find('-', eigener.find('-') + 1);  // after KIND-HOST
        const auto zufall = eigener.find('-', teile + 1);
        return eigener.substr(0, teile + 1) + std::to_string(pid) + eigener.substr(zufall);
    }

    // Outlives TearDown, so the variable points elsewhere again before this folder is deleted.
    test::TempDir laufzeit_;
    std::string alt_;
    bool hatteAlt_ = false;
};

TEST_F(PrivateFiles, FilesAreMadeExclusivelyPrivateAndUnpredictable) {
    const auto ordner = PrivateFolder();
    EXPECT_EQ(ordner, (laufzeit_.path() / "wevo").string());
    EXPECT_EQ(modus(ordner), 0700u);
    const auto a = NewPrivateFile("arbeit", ".sqlite");
    const auto b = NewPrivateFile("arbeit", ".sqlite");
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a).parent_path(), fs::path(ordner));
    EXPECT_EQ(modus(a), 0600u);
    // The process number in the name is what later tells a leftover from a file in use.
    EXPECT_NE(a.find("-" + std::to_string(::getpid()) + "-"), std::string::npos) << a;

    // The source is made readable for everyone, so the 0600 of the copy cannot have been taken
    // over from it.
    test::writeFile(laufzeit_.file("quelle.wvo"), "Planung einer Jahrgangsstufe");
    ::chmod(laufzeit_.file("quelle.wvo").c_str(), 0644);
    const auto kopie = PrivateCopyOf(laufzeit_.file("quelle.wvo"), "kopie", ".wvo");
    EXPECT_EQ(test::fileBytes(kopie), "Planung einer Jahrgangsstufe");
    EXPECT_EQ(modus(kopie), 0600u);
    EXPECT_THROW(PrivateCopyOf(laufzeit_.file("fehlt.wvo"), "kopie", ".wvo"), UnreadableSource);
    // On Linux a folder can be opened for reading and fails only when it is read, so a failed open
    // is not enough to recognise it.
    EXPECT_THROW(PrivateCopyOf(laufzeit_.path().string(), "kopie", ".wvo"), UnreadableSource);

    // SQLite puts its rollback journal beside the database under this name; removing the database
    // must take it along.
    test::writeFile(a + "-journal", "j");
    RemoveDatabaseFile(a);
    RemoveDatabaseFile(kopie);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(a + "-journal"));
    RemoveDatabaseFile(b);
    EXPECT_TRUE(fs::is_empty(ordner));
}

TEST_F(PrivateFiles, AFolderThatIsNotTheUsersOwnIsRefused) {
    // A link planted where the private folder belongs is never followed.
    const auto woanders = laufzeit_.path() / "woanders";
    fs::create_directory(woanders);
    fs::create_directory_symlink(woanders, laufzeit_.path() / "wevo");
    EXPECT_THROW(PrivateFolder(), PrivateFolderError);
    EXPECT_THROW(NewPrivateFile("arbeit", ".sqlite"), PrivateFolderError);
    // Still empty: the refusal came before anything was written through the link.
    EXPECT_TRUE(fs::is_empty(woanders));
    // Removes the link, not the folder it points to.
    fs::remove(laufzeit_.path() / "wevo");

    // A folder open to others is closed.
    fs::create_directory(laufzeit_.path() / "wevo");
    ::chmod((laufzeit_.path() / "wevo").c_str(), 0777);
    // Unlike the link, a real folder of the user's own is not refused; its mode is tightened from
    // 0777 to 0700.
    EXPECT_EQ(modus(PrivateFolder()), 0700u);
}

TEST_F(PrivateFiles, AnotherUserCanNeitherReadNorPlantAnything) {
    // Only root may switch to another user number, so the test is skipped for everyone else.
    if (::geteuid() != 0) GTEST_SKIP() << "acting as a second local user needs root";
    ::chmod(laufzeit_.path().c_str(), 0755);  // the runtime folder itself is open to look into
    // The source of this test serves as the file to copy, so its compiled-in path must resolve
    // from the working folder.
    const auto kopie = PrivateCopyOf(__FILE__, "kopie", ".wvo");
    const auto ordner = PrivateFolder();
    // The attempts run in a child because giving up root cannot be undone. The child changes its
    // group before its user, since after setuid it would lack the right to, and it reports through
    // its exit code alone.
    const pid_t kind = ::fork();
    if (kind == 0) {
        // nobody: another local user
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const bool liest = ::open(kopie.c_str(), O_RDONLY) >= 0 || ::opendir(ordner.c_str());
        // A new file and a link both count as planted; if reading worked as well, the exit code
        // reports the reading.
        const bool legtAn =
            ::open((ordner + "/kopie-gepflanzt.wvo").c_str(), O_CREAT | O_WRONLY, 0666) >= 0 ||
            ::symlink("/etc/passwd", (ordner + "/arbeit-link.sqlite").c_str()) == 0;
        ::_exit(liest ? 1 : legtAn ? 2 : 0);
    }
    int status = -1;
    ::waitpid(kind, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 read, 2 planted, 3 could not become another user";
    RemoveDatabaseFile(kopie);
    // Checked from the parent too, so an entry would be noticed whatever the child reported.
    EXPECT_TRUE(fs::is_empty(ordner));
}

TEST_F(PrivateFiles, LeftoversOfGoneProcessesGoAtTheNextStartButWhatIsKeptForRecovery) {
    const auto ordner = laufzeit_.path() / "wevo";
    fs::create_directory(ordner);
    ::chmod(ordner.c_str(), 0700);
    // Ended and waited for, so the number stands for a process that is gone.
    const long tot = beendeterProzess();
    // Names are made as the folder makes them; the folder is then set up anew for this run.
    const auto weg = nameWieVon("kopie", tot, ".wvo");
    // A journal without its database is a leftover in its own right and has to go by its own name.
    const auto wegJournal = nameWieVon("arbeit", tot, ".sqlite") + "-journal";
    const auto lebt = nameWieVon("kopie", ::getpid(), ".wvo");
    // The prefix exempts the file from the tidying although its process is gone.
    const auto behalten = "keep-" + nameWieVon("fenster", tot, ".sqlite");
    const auto fremd = "notizen.txt";
    for (const auto& name : {weg, wegJournal, lebt, behalten, std::string(fremd)})
        test::writeFile((ordner / name).string(), "x");
    ::setenv("XDG_RUNTIME_DIR", (laufzeit_.path() / "anderswo").c_str(), 1);
    fs::create_directory(laufzeit_.path() / "anderswo");
    // nameWieVon has already used the first folder in this process. The detour through a second
    // one makes the next call meet a changed path, as a new start would.
    PrivateFolder();
    ::setenv("XDG_RUNTIME_DIR", laufzeit_.path().c_str(), 1);
    PrivateFolder();

    // Left are the file of a running process, the one kept for recovery and the one whose name
    // does not follow the pattern.
    EXPECT_EQ(test::filesIn(ordner), (std::set<std::string>{lebt, behalten, fremd}));
    // The result holds full paths and is filtered by the ending, so the same kept file is not
    // found under .wvo below.
    EXPECT_EQ(RecoverableFiles(".sqlite"), std::vector<std::string>{(ordner / behalten).string()});
    EXPECT_TRUE(RecoverableFiles(".wvo").empty());
}

TEST_F(PrivateFiles, ASignalRemovesTheRunsFilesAndLockAndEndsTheProcess) {
    test::TempDir planOrdner;
    const auto plan = planOrdner.file("plan.wvo");
    test::writeFile(plan, "Plan");
    // Called before the fork, so the folder exists and its path is known to the parent for the
    // check afterwards.
    const auto ordner = PrivateFolder();
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const pid_t kind = ::fork();
        if (kind == 0) {
            ::signal(signal, SIG_DFL);  // a test run in the background ignores SIGINT
            // The signal ends the child without running destructors, so neither this lock nor the
            // files can be cleaned up by leaving the scope; that must happen while the signal is
            // handled.
            const WriterLock sperre(plan);
            const auto datei = NewPrivateFile("arbeit", ".sqlite");
            test::writeFile(datei + "-journal", "j");
            ::raise(signal);
            ::_exit(0);  // not reached: the signal ends the process
        }
        int status = 0;
        ::waitpid(kind, &status, 0);
        // True only if the signal itself ended the process. A handler that cleaned up and then
        // called exit would fail here, and a calling shell could not tell that the run was
        // interrupted.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(fs::is_empty(ordner));
        EXPECT_EQ(test::filesIn(planOrdner.path()), std::set<std::string>{"plan.wvo"});
    }
}

}  // namespace
}  // namespace wevo
