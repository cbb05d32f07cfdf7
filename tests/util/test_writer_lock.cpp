// One writer at a time: the lock file beside a planning file, who holds it, and the lock a killed
// process left.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/Files.h"
#include "util/PrivateFiles.h"
#include "util/WriterLock.h"

namespace wevo {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own with one plan in it, and a second process that can hold the
// lock and be killed.
class Sperre : public ::testing::Test {
  protected:
    void SetUp() override { test::writeFile(plan_, "Plan"); }

    // A process that holds the lock until it is killed; its number.
    pid_t HalterImAnderenProzess() {
        // The pipe tells when the lock is held: the child writes one byte after taking it, and the
        // parent waits in read until then. Without it the parent might try the lock before it
        // exists. The child then sleeps until a signal comes, so the caller must end it with
        // Toete.
        int rohr[2];
        EXPECT_EQ(::pipe(rohr), 0);
        const pid_t kind = ::fork();
        if (kind == 0) {
            ::close(rohr[0]);
            const WriterLock sperre(plan_);
            char ok = 1;
            if (::write(rohr[1], &ok, 1) != 1) ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        ::close(rohr[1]);
        char ok = 0;
        EXPECT_EQ(::read(rohr[0], &ok, 1), 1);
        ::close(rohr[0]);
        return kind;
    }
    // SIGKILL cannot be caught, so the process has no chance to remove its lock. Waiting for it
    // clears the zombie, whose number would otherwise still look like a running process.
    static void Toete(pid_t kind) {
        ::kill(kind, SIGKILL);
        ::waitpid(kind, nullptr, 0);
    }

    // Declared first because the two paths below are built from it, and members are initialised in
    // this order.
    test::TempDir ordner_;
    const std::string plan_ = ordner_.file("plan.wvo");
    const std::string sperrdatei_ = ordner_.file(".~lock.plan.wvo#");
};

TEST_F(Sperre, TheLockNamesWhoHoldsItAndASecondWriterIsRefused) {
    EXPECT_EQ(WriterLock::PathFor(plan_), sperrdatei_);
    {
        const WriterLock sperre(plan_);
        ASSERT_TRUE(sperre.held());
        struct stat st {};
        ASSERT_EQ(::stat(sperrdatei_.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        const auto zeile = test::fileBytes(sperrdatei_);
        // The fields are separated by commas: user, host, program, process number, time. The third
        // is test_util in this run, so the test depends on that name.
        EXPECT_NE(zeile.find("," + HostName() + ",test_util," + std::to_string(::getpid()) + ","),
                  std::string::npos)
            << zeile;
        EXPECT_EQ(zeile.back(), '\n');

        // The child inherits a copy of the lock object and must leave through _exit, or its
        // destructor would run there too. Exit code 0 means refused with the right text, 1 that
        // the lock was granted, 2 that the text was wrong.
        const pid_t halter = ::fork();
        if (halter == 0) {
            // Another process is refused at once, and told who holds the file since when.
            try {
                const WriterLock zweite(plan_);
                ::_exit(1);
            } catch (const FileLocked& e) {
                const std::string text = e.what();
                const bool nenntHalter =
                    text.find("auf dem Rechner " + HostName() +
                              " mit test_util bearbeitet (seit ") != std::string::npos;
                ::_exit(nenntHalter ? 0 : 2);
            }
        }
        int status = -1;
        ::waitpid(halter, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // The braces matter: with parentheses the statement would declare a variable named plan_
        // instead of making a lock on the path.
        EXPECT_THROW(WriterLock{plan_}, FileLocked);  // the same process a second time as well
    }
    // Leaving the scope has removed the lock file.
    EXPECT_EQ(test::filesIn(ordner_.path()), std::set<std::string>{"plan.wvo"});
}

TEST_F(Sperre, AHeldLockIsRefusedTheLockOfAKilledProcessTakenOver) {
    const pid_t halter = HalterImAnderenProzess();
    EXPECT_THROW(WriterLock{plan_}, FileLocked);
    const auto alt = test::fileBytes(sperrdatei_);
    Toete(halter);  // kill -9 leaves the lock file behind
    // Unchanged after the kill, so the writer below really meets a foreign lock.
    EXPECT_EQ(test::fileBytes(sperrdatei_), alt);
    // The half-written file the killed writer left beside the plan goes with it.
    test::writeFile(ordner_.file(".plan.wvo.a1B2c3"), "halb geschrieben");
    // The leftovers follow four patterns around the plan's name; the last one is a half-made lock
    // file that carries the number of the killed holder.
    test::writeFile(ordner_.file("plan.wvo~x9Y8z7"), "halb gepackt");
    test::writeFile(ordner_.file("plan.wvo~x9Y8z7.Ab3De5"), "halb gezippt");
    test::writeFile(ordner_.file(".~lock.plan.wvo#." + std::to_string(halter)), "halb gesperrt");
    {
        const WriterLock sperre(plan_);
        EXPECT_TRUE(sperre.held());
        // The lock now names this process, so a third writer would be told the new holder and not
        // the dead one.
        EXPECT_NE(test::fileBytes(sperrdatei_).find("," + std::to_string(::getpid()) + ","),
                  std::string::npos);
        EXPECT_EQ(test::filesIn(ordner_.path()),
                  (std::set<std::string>{".~lock.plan.wvo#", "plan.wvo"}));
    }
    EXPECT_EQ(test::filesIn(ordner_.path()), std::set<std::string>{"plan.wvo"});
}

TEST_F(Sperre, OnlyAStaleLockOfThisHostIsTakenOver) {
    // A child that ends at once and is waited for yields a number that no longer belongs to a
    // running process.
    const pid_t tot = [] {
        const pid_t kind = ::fork();
        if (kind == 0) ::_exit(0);
        ::waitpid(kind, nullptr, 0);
        return kind;
    }();
    // Each case is a lock file's content and whether it may be taken over. The number of the dead
    // process appears for the other host as well: whether it runs there cannot be seen from here,
    // so that lock has to be respected. The parent process stands in for a running holder that is
    // not this process.
    struct Fall {
        const char* was;
        std::string zeile;
        bool uebernommen;
    } faelle[] = {
        {"this host, process gone",
         "anna," + HostName() + ",wevo," + std::to_string(tot) + ",01.02.2027 08:15;\n", true},
        {"another host",
         "anna,rechner-im-lehrerzimmer,wevo," + std::to_string(tot) + ",01.02.2027 08:15;\n",
         false},
        {"this host, process runs",
         "anna," + HostName() + ",wevo," + std::to_string(::getppid()) + ",01.02.2027 08:15;\n",
         false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        test::writeFile(sperrdatei_, f.zeile);
        if (f.uebernommen) {
            const WriterLock sperre(plan_);
            EXPECT_TRUE(sperre.held());
        } else {
            try {
                const WriterLock sperre(plan_);
                // Reached only if the constructor did not throw.
                ADD_FAILURE() << "taken over";
            } catch (const FileLocked& e) {
                // User and time in the message come from the line in the lock file, not from the
                // current process.
                EXPECT_NE(std::string(e.what()).find("von anna auf dem Rechner "),
                          std::string::npos)
                    << e.what();
                EXPECT_NE(std::string(e.what()).find("(seit 01.02.2027 08:15)"), std::string::npos)
                    << e.what();
            }
            // A refused attempt must leave the holder's lock untouched, byte for byte.
            EXPECT_EQ(test::fileBytes(sperrdatei_), f.zeile);
        }
        // Clears the refused cases for the next round; after a takeover the file is already gone,
        // which fs::remove accepts.
        fs::remove(sperrdatei_);
    }
}

TEST_F(Sperre, NoLockIsTakenWhereNoFileCanBeMade) {
    // The folder fehlt does not exist, so no lock file can be made beside the plan. The
    // constructor does not throw then; callers learn of it only by asking held().
    const WriterLock sperre(ordner_.file("fehlt/plan.wvo"));
    EXPECT_FALSE(sperre.held());
}

}  // namespace
}  // namespace wevo
