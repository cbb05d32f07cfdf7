/*
 * Checks how a student's planning file goes to the teacher by e-mail: optionally wrapped as an
 * archive, then handed with a prepared message to xdg-email. The fixture writes a small shell
 * script and names it in MAILER, and the tests read from the script's record which mailto URL
 * arrived. A status file decides how the script ends, so failures can be played through without a
 * real mail program. The tests at the end need no files and check the send button, the texts for
 * exit statuses and the address check.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Jahrgangsdateien.h"
#include "planfile/Versand.h"
#include "support/Files.h"

using namespace wevo;
namespace fs = std::filesystem;

namespace {

using wevo::test::fileBytes;

// xdg-email hands the prepared message to the program named in MAILER as a mailto URL; the
// stand-in writes it down and ends with the status given in its folder.
class Versand : public ::testing::Test {
  protected:
    // Also called by hand inside a loop, so it starts by clearing the folder and builds file,
    // script and status anew.
    void SetUp() override {
        ordner_ = tmp_.path() / "versand";
        fs::remove_all(ordner_);
        fs::create_directories(ordner_);
        url_ = ordner_ / "mailto";
        const auto mailer = ordner_ / "mailer.sh";
        // The script stores its first argument without a trailing newline, so the record can be
        // compared byte for byte, and reads its exit status at run time, so a test can change it
        // after SetUp.
        std::ofstream(mailer) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << url_.string()
                              << "'\nexit $(cat '" << (ordner_ / "status").string() << "')\n";
        fs::permissions(mailer, fs::perms::owner_all);
        MailerEndetMit(0);
        ::setenv("MAILER", mailer.c_str(), 1);
        datei_ = ordner_ / "Ahmadi Yasmin.wvo";
        // The length 16 keeps the zero byte that ends the SQLite header; a string made from the
        // bare literal would stop before it.
        std::ofstream(datei_, std::ios::binary) << std::string("SQLite format 3\0", 16) << "plan";
    }
    void TearDown() override {
        ::unsetenv("MAILER");
        fs::remove_all(ordner_);
    }
    void MailerEndetMit(int status) { std::ofstream(ordner_ / "status") << status; }

    Versandauftrag Auftrag() const {
        auto a = test::YasminsAuftrag(datei_);
        a.LehrerName = "Frau Berg";
        return a;
    }

    // The mail program's record lies in the test's own folder, which goes with the test.
    test::TempDir tmp_;
    fs::path ordner_, datei_, url_;
};

}  // namespace

TEST_F(Versand, WrapsTheFileAndHandsThePreparedMessageToTheMailProgram) {
    fs::remove(url_);
    const auto ergebnis = SendeAnBeratungslehrer(Auftrag());
    EXPECT_EQ(ergebnis.Fehlermeldung, "");
    EXPECT_EQ(ergebnis.Hinweis, "");
    EXPECT_EQ(fileBytes(datei_).substr(0, 2), "PK");
    // Umlauts are encoded as their UTF-8 bytes, so ä becomes %C3%A4, and the comma becomes %2C. In
    // the path only the first space is replaced, which expects a temporary folder without
    // characters that need encoding.
    const std::string vorn =
        "mailto:berg@schule.example?subject=F%C3%A4cherbelegung%20von%20Yasmin%20Ahmadi%2C%20EF%"
        "20a&body=Anbei%20meine%20F%C3%A4cherbelegung&attach=";
    auto anhang = fs::canonical(datei_).string();
    anhang.replace(anhang.find(' '), 1, "%20");
    EXPECT_EQ(fileBytes(url_), vorn + anhang);
    fs::remove(url_);
}

TEST_F(Versand, FailuresOfTheHandOverComeBackAsTheirTexts) {
    struct Fall {
        const char* name;
        int mailerStatus;
        bool komprimieren;
        bool dateiFehlt;
        std::string programm;
        std::string fehlermeldung;
        bool hinweis;
    };
    // The script's status 1 comes back through xdg-email as the text that MailFehlertext gives for
    // 4. The second case leaves wrapping off, so the hand-over meets the missing file. Without a
    // mail program there is no error but a hint with path and address, and the file is still
    // wrapped.
    const std::vector<Fall> faelle = {
        {"mail program fails", 1, true, false, "xdg-email",
         "Fehler beim E-Mail-Versand: One or more unspecified errors occurred!", false},
        {"attachment missing", 0, false, true, "xdg-email",
         "Fehler beim E-Mail-Versand: The specified attachment was not found!", false},
        {"no mail program", 0, true, false, (ordner_ / "gibt-es-nicht").string(), "", true},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        SetUp();
        MailerEndetMit(f.mailerStatus);
        if (f.dateiFehlt) fs::remove(datei_);
        auto a = Auftrag();
        a.Komprimieren = f.komprimieren;
        a.Mailprogramm = f.programm;
        const auto ergebnis = SendeAnBeratungslehrer(a);
        EXPECT_EQ(ergebnis.Fehlermeldung, f.fehlermeldung);
        if (f.hinweis) {
            EXPECT_NE(ergebnis.Hinweis.find("\"" + fs::absolute(datei_).string() + "\""),
                      std::string::npos)
                << ergebnis.Hinweis;
            EXPECT_NE(ergebnis.Hinweis.find("berg@schule.example"), std::string::npos);
            EXPECT_EQ(fileBytes(datei_).substr(0, 2), "PK");
        } else {
            EXPECT_EQ(ergebnis.Hinweis, "");
        }
    }
}

TEST_F(Versand, UnwrappedOrUnsendableFilesStayAsTheyAre) {
    const auto vorher = fileBytes(datei_);
    auto a = Auftrag();
    a.Komprimieren = false;
    EXPECT_EQ(SendeAnBeratungslehrer(a).Fehlermeldung, "");
    EXPECT_EQ(fileBytes(datei_), vorher);
    EXPECT_NE(fileBytes(url_).find("&attach="), std::string::npos);

    // The first sending left a record; without removing it the check below could not show that
    // nothing was handed over.
    fs::remove(url_);
    a.LehrerEMail.clear();  // the button reads "Beenden": only the program ends
    a.Komprimieren = true;
    const auto ergebnis = SendeAnBeratungslehrer(a);
    EXPECT_EQ(ergebnis.Fehlermeldung, "");
    EXPECT_EQ(ergebnis.Hinweis, "");
    EXPECT_EQ(fileBytes(datei_), vorher);
    EXPECT_FALSE(fs::exists(url_));

    a = Auftrag();
    a.Datei = (ordner_ / "fehlt.wvo").string();
    EXPECT_EQ(SendeAnBeratungslehrer(a).Fehlermeldung.rfind("Fehler beim E-Mail-Versand: ", 0), 0u);
    EXPECT_FALSE(fs::exists(url_));
}

TEST_F(Versand, AnAddressFromTheFileCannotAddToTheMessage) {
    auto a = Auftrag();
    a.Komprimieren = false;
    // The characters ? = / & of the address must arrive encoded, as %3F %3D %2F %26, so that the
    // first real question mark is the one after the whole address.
    a.LehrerEMail = "x@y.example?attach=/etc/passwd&cc=z@w.example";
    EXPECT_EQ(SendeAnBeratungslehrer(a).Fehlermeldung, "");
    const auto url = fileBytes(url_);
    EXPECT_EQ(url.rfind("mailto:x@y.example%3Fattach%3D%2Fetc%2Fpasswd%26cc%3Dz@w.example?", 0), 0u)
        << url;
    EXPECT_EQ(url.find("attach=/etc"), std::string::npos);
}

TEST(SendeKnopf, WithoutTeacherAddressTheButtonOnlyEnds) {
    EXPECT_EQ(SendeKnopfFuer("").Beschriftung, "Beenden");
    EXPECT_FALSE(SendeKnopfFuer("").KomprimierenSichtbar);
    EXPECT_EQ(SendeKnopfFuer("a@b.example").Beschriftung, "An Beratungslehrer senden und beenden");
    EXPECT_TRUE(SendeKnopfFuer("a@b.example").KomprimierenSichtbar);
}

TEST(MailFehlertext, ExitStatusOfTheMailHandOver) {
    // 0 and 3 both give an empty text, so the text alone cannot tell them apart; 1 and 6 fall to
    // the general one.
    const std::vector<std::pair<int, std::string>> faelle = {
        {0, ""},
        {1, "Sonstiger Fehler"},
        {2, "The specified attachment was not found!"},
        {3, ""},
        {4, "One or more unspecified errors occurred!"},
        {5, "The specified attachment could not be open!"},
        {6, "Sonstiger Fehler"},
    };
    for (const auto& [status, text] : faelle) EXPECT_EQ(MailFehlertext(status), text) << status;
}

TEST(IstMailadresse, TakesAddressesAndRefusesWhatWouldBreakTheMessage) {
    for (const char* gut : {"oberstufe@schule.example", "a.b-c+d@mail.schule.example"}) {
        EXPECT_TRUE(IstMailadresse(gut)) << gut;
    }
    // Refused are a missing, doubled or leading @, a domain without a dot or with an empty part,
    // white space, quotes, angle brackets and a comma, which in a mailto URL separates recipients.
    for (const char* schlecht :
         {"", "oberstufe", "oberstufe@schule", "@schule.example", "a@b@schule.example",
          "ober stufe@schule.example", "a@schule.example.", "a@.example", "a@schule.example\n",
          "\"a\"@schule.example", "a@schule.example,b@schule.example", "<a@schule.example>"}) {
        EXPECT_FALSE(IstMailadresse(schlecht)) << schlecht;
    }
}
