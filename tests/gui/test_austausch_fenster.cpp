// The window's file exchange driven like a student, offscreen: picking oneself out of a
// collective file, sending the file back through a stand-in mail program, printing the form.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>

#include "Bediener.h"
#include "database/Beschreibung.h"
#include "gui/Dialoge.h"
#include "gui/Hauptfenster.h"
#include "gui/SchuelerAuswahl.h"
#include "settings/Settings.h"
#include "support/Beschreibungen.h"
#include "support/Files.h"
#include "support/PlanningFiles.h"
#include "workstation/EigenerSchueler.h"

namespace fs = std::filesystem;
using namespace wevo;
using namespace wevo::gui;
using wevo::test::Bediener;

namespace {

using wevo::test::fileBytes;

// Turns each run of whitespace into one space, so that a table row from pdftotext can be searched
// without knowing its column gaps.
std::string OhneUmbrueche(const std::string& text) {
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

std::string s(const QString& text) {
    return text.toStdString();
}

// The demo files, built once per run from their descriptions, in a folder that goes with the
// test program.
fs::path demoOrdner() {
    // The folder must be declared before the flag, whose initializer writes the templates into it.
    // Both run on the first call only; later calls just return the path.
    static const test::TempDir ordner;
    static const bool gebaut = [] {
        for (const char* name : {"gymnasium", "gymnasium-sammeldatei"})
            test::BaueDemodatei(name, ordner.file(std::string(name) + ".vorlage"));
        return true;
    }();
    return gebaut ? ordner.path() : fs::path();
}

// Holds one window and one folder per test. Tests with a table of cases call neuerFall() again for
// each case, so a case starts with an empty folder, no window and no recorded box texts.
class AustauschFenster : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::SorgeFuerAnwendung(); }

    void SetUp() override {
        // The automatic mode belongs to MessageBox as a whole and outlives this test, so its value
        // is kept here and put back in TearDown.
        automatischVorher_ = MessageBox::istAutomatisch();
        MessageBox::setzeAutomatisch(false);
        neuerFall();
    }
    void TearDown() override {
        // The window goes before its folder is deleted, so that it no longer works on files in
        // there.
        fenster_.reset();
        MessageBox::setzeAutomatisch(automatischVorher_);
        ::unsetenv("MAILER");
        fs::remove_all(ordner_);
    }
    // An empty folder of the test, no window, no boxes shown.
    void neuerFall() {
        // From the second case on, the window of the case before still exists here and has to go
        // before its files do.
        fenster_.reset();
        // The path depends on the test's name alone, so it is the same for all cases of one test.
        // Expected texts built from ordner_ before the loop therefore stay right after this call.
        ordner_ = demoOrdner() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(ordner_);
        fs::create_directories(ordner_);
        MessageBox::nimmGezeigteTexte();
    }

    // Tests change, wrap or delete the file they open, so they get a copy under the name they need
    // and the template stays as built. copy_file throws when the target exists, which the emptied
    // folder rules out unless a test copies to one name twice.
    fs::path kopiere(const char* demo, const char* name) {
        const auto ziel = ordner_ / name;
        fs::copy_file(demoOrdner() / (std::string(demo) + ".vorlage"), ziel);
        return ziel;
    }
    bool oeffne(const fs::path& datei) {
        // The window is kept even when Starte() returns false, so that a test can still ask it
        // about its state; it is shown only when a file is open.
        fenster_ = std::make_unique<Hauptfenster>(einstellungen_);
        const bool offen = fenster_->Starte(QString::fromStdString(datei.string()));
        if (offen) fenster_->show();
        return offen;
    }
    template <class W>
    W* kind(const char* name) const {
        // The name is the widget's objectName. A missing widget is reported under that name, but
        // the test goes on and the caller receives the null pointer.
        auto* w = fenster_->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    fs::path ordner_;
    bool automatischVorher_ = false;
    MemorySettingsStore einstellungen_;
    // Declared after the settings it is constructed with, so it is destroyed before them.
    std::unique_ptr<Hauptfenster> fenster_;
};

// A choice in the student list: the row to pick, or none for Cancel; then the answer to the
// question that follows the pick.
struct Wahl {
    std::optional<int> zeile;
    // Stays NoButton for a cancelled list, where no question follows and no answer is queued.
    QMessageBox::StandardButton antwort = QMessageBox::NoButton;
};

Bediener::Schritt waehleInListe(const Wahl& wahl) {
    // The choice is captured by value because the step usually runs later, from the Bediener's
    // timer, when the caller's object may be gone.
    return [wahl](QWidget* dialog) {
        auto* auswahl = qobject_cast<SchuelerAuswahlDialog*>(dialog);
        // A failed ASSERT leaves only this lambda, not the test; the dialog then stays open.
        ASSERT_NE(auswahl, nullptr) << s(dialog->metaObject()->className());
        EXPECT_EQ(auswahl->windowTitle(), QStringLiteral("Schüler-Auswahl"));
        auto* knoepfe = auswahl->findChild<QDialogButtonBox*>();
        if (!wahl.zeile) {
            knoepfe->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        auswahl->findChild<QTableWidget*>()->setCurrentCell(*wahl.zeile, 0);
        // The answer is queued before the click, so that it is already there when the question
        // follows the pick.
        MessageBox::setzeNaechsteAntwort(wahl.antwort);
        knoepfe->button(QDialogButtonBox::Ok)->click();
    };
}

}  // namespace

TEST_F(AustauschFenster, TheStudentListShowsTheStudentsAndGivesTheChosenOne) {
    const auto zeile = [](std::int64_t id, const char* name, const char* vorname,
                          const char* klasse) {
        SchuelerZeile z;
        z.ID = id;
        z.Name = name;
        z.Vorname = vorname;
        z.Klasse = klasse;
        return z;
    };
    const std::vector<SchuelerZeile> schueler{zeile(7, "Ahmadi", "Yasmin", "EF a"),
                                              zeile(3, "Becker", "Jonas", "EF b")};
    SchuelerAuswahlDialog liste(schueler, nullptr);
    auto* tabelle = liste.findChild<QTableWidget*>();
    ASSERT_NE(tabelle, nullptr);
    ASSERT_EQ(tabelle->rowCount(), 2);
    QStringList titel, zweite;
    for (int sp = 0; sp < tabelle->columnCount(); ++sp) {
        titel << tabelle->horizontalHeaderItem(sp)->text();
        zweite << tabelle->item(1, sp)->text();
    }
    EXPECT_EQ(titel, QStringList({"Name", "Vorname", "Klasse"}));
    EXPECT_EQ(zweite, QStringList({"Becker", "Jonas", "EF b"}));
    EXPECT_GT(tabelle->columnWidth(0), tabelle->columnWidth(1));  // 25 against 15 characters
    EXPECT_EQ(liste.Gewaehlt(), 7);                               // starts at the first student
    // The click goes to the last column on purpose: the choice follows the row, here the second
    // with ID 3, whichever of its cells is current.
    tabelle->setCurrentCell(1, 2);
    EXPECT_EQ(liste.Gewaehlt(), 3);
}

TEST_F(AustauschFenster, AStudentPicksHimselfOutOfTheCollectiveFile) {
    const std::string frageDemir =
        "Sind Sie wirklich \"Elif Demir, Klasse EF b\"? Alle anderen Daten werden gelöscht!";
    const std::string frageBecker =
        "Sind Sie wirklich \"Jonas Becker, Klasse EF a\"? Alle anderen Daten werden gelöscht!";
    struct Fall {
        const char* name;
        std::vector<Wahl> wahlen;  // students by name: Ahmadi, Becker, Demir, …
        std::vector<std::string> fragen;
        bool reduziert;
    };
    const std::vector<Fall> faelle = {
        {"No shows the list again, Yes reduces",
         {{2, QMessageBox::No}, {1, QMessageBox::Yes}},
         {frageDemir, frageBecker},
         true},
        {"Cancel in the list", {{std::nullopt}}, {}, false},
        {"Cancel in the question", {{2, QMessageBox::Cancel}}, {frageDemir}, false},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        neuerFall();
        const auto sammel = kopiere("gymnasium-sammeldatei", "jahrgang.wvo");
        const auto vorher = fileBytes(sammel);
        // The name the reduced file is expected to get: name, first name, class and half-year of
        // the student in row 1.
        const auto eigene = ordner_ / "Becker_Jonas_EF a_EF.1.wvo";
        bool offen = false;
        {
            // The inner block ends the Bediener before the results are checked. Its destructor
            // fails the test if a planned list never appeared, so the first case proves that the
            // list comes twice.
            Bediener bediener;
            for (const auto& w : f.wahlen) bediener.dann(waehleInListe(w));
            MessageBox::setzeNaechsteAntwort(QMessageBox::Ok);  // the hint before the list
            offen = oeffne(sammel);
        }
        EXPECT_EQ(offen, f.reduziert);
        EXPECT_EQ(fenster_->DateiGeoeffnet(), f.reduziert);
        // The hint is expected once, followed by one question per confirmed pick. In the first
        // case that makes three texts, so the hint does not return when the list is shown again
        // after No.
        std::vector<std::string> texte{
            "Bitte suchen Sie in der anschließend dargestellten Liste Ihren Namen aus"};
        texte.insert(texte.end(), f.fragen.begin(), f.fragen.end());
        std::vector<std::string> gezeigt;
        for (const auto& t : MessageBox::nimmGezeigteTexte()) gezeigt.push_back(s(t));
        EXPECT_EQ(gezeigt, texte);
        // Exactly one of the two files exists at the end: after a reduction the student's own,
        // after a cancel the collective one.
        EXPECT_EQ(fs::exists(eigene), f.reduziert);
        EXPECT_EQ(fs::exists(sammel), !f.reduziert);
        if (f.reduziert) {
            auto& modul = fenster_->Platz().Modul();
            ASSERT_EQ(modul.Schuelerzeilen.Zeilen.size(), 1u);
            EXPECT_EQ(Getrimmt(modul.Schueler().Name), "Becker");
            EXPECT_EQ(fenster_->Platz().AktuelleSchuelerID(), modul.Schueler().ID.value_or(-1));
            EXPECT_EQ(fenster_->Platz().Dateiname(), eigene.string());
            EXPECT_EQ(fenster_->windowTitle(), QStringLiteral("WeVO (Becker_Jonas_EF a_EF.1.wvo)"));
            EXPECT_TRUE(kind<QWidget>("PlanBereich")->isVisible());
            EXPECT_GT(kind<QTableView>("Plan")->model()->rowCount(), 0);
        } else {
            // A cancel must not even touch the collective file, so its bytes are compared and not
            // just its existence.
            EXPECT_EQ(fileBytes(sammel), vorher);
        }
    }
}

TEST_F(AustauschFenster, TheSendButtonHandsTheFileToTheMailProgramAndEnds) {
    // The subject is expected percent-encoded as UTF-8, so ä is %C3%A4 and the comma %2C. The
    // closing & makes sure the subject ends there and another parameter follows.
    const std::string betreff = "subject=F%C3%A4cherbelegung%20von%20Lena%20Schneider%2C%20EF%20a&";
    // The plan goes into the file as Jet 4, whatever the file was when it was opened.
    const std::string kJet4("\0\x01\0\0Standard Jet DB", 19);
    struct Fall {
        const char* name;
        bool mitAdresse;
        bool komprimieren;
        int mailerStatus;
        const char* beschriftung;
        std::string dateiBeginn;  // of the file after the click
        bool mailGeoeffnet;
        std::vector<std::string> texte;
    };
    // A wrapped file begins with PK, the signature of a ZIP archive. Without a teacher's address
    // the file stays unwrapped even though the case ticks the compression box, and no mail program
    // is started.
    const std::vector<Fall> faelle = {
        {"wrapped", true, true, 0, "An Beratungslehrer senden und beenden", "PK", true, {}},
        {"plain", true, false, 0, "An Beratungslehrer senden und beenden", kJet4, true, {}},
        {"mail program fails",
         true,
         true,
         1,
         "An Beratungslehrer senden und beenden",
         "PK",
         true,
         {"Fehler beim E-Mail-Versand: One or more unspecified errors occurred!\n\nDie Datei "
          "wurde nicht gesendet. Bitte senden Sie die Datei\n" +
          (ordner_ / "Schneider_Lena.wvo").string() +
          "\nselbst an\nFrau Dr. Wagner <oberstufe@gymnasium-stadtpark.example>"}},
        {"no teacher address", false, true, 0, "Beenden", kJet4, false, {}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        neuerFall();
        const std::string frage = "Die Datei\n" + (ordner_ / "Schneider_Lena.wvo").string() +
                                  "\nwird an\nFrau Dr. Wagner "
                                  "<oberstufe@gymnasium-stadtpark.example>\ngesendet. Danach wird "
                                  "WeVO beendet.\n\nJetzt senden?";
        const auto url = ordner_ / "mailto";
        const auto mailer = ordner_ / "mailer.sh";
        std::ofstream(mailer) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << url.string() << "'\nexit "
                              << f.mailerStatus << "\n";
        // The script needs the execute right to be started as a program through MAILER.
        fs::permissions(mailer, fs::perms::owner_all);
        ::setenv("MAILER", mailer.c_str(), 1);
        const auto datei = kopiere("gymnasium", "Schneider_Lena.wvo");
        if (!f.mitAdresse) {
            // The connection lives in this block only, so the file is closed again before the
            // window opens it.
            sql::Connection db(datei.string());
            db.execute("update ABP_Schuldaten set BeratungslehrerEMail=null");
        }
        ASSERT_TRUE(oeffne(datei));
        auto* senden = kind<QPushButton>("Senden");
        auto* komprimieren = kind<QCheckBox>("Komprimieren");
        EXPECT_EQ(s(senden->text()), f.beschriftung);
        // isVisible() is true only for a widget whose window is shown too, which oeffne() has
        // taken care of.
        EXPECT_EQ(komprimieren->isVisible(), f.mitAdresse);
        komprimieren->setChecked(f.komprimieren);
        MessageBox::nimmGezeigteTexte();
        // Answers are used up in the order they are queued: Yes for the question before sending,
        // then Ok for the error box if the case expects one.
        if (f.mitAdresse) MessageBox::setzeNaechsteAntwort(QMessageBox::Yes);
        if (!f.texte.empty()) MessageBox::setzeNaechsteAntwort(QMessageBox::Ok);
        {
            // With no step planned, a modal dialog it meets during the click is a failure and gets
            // closed, so the click cannot wait for a user.
            Bediener keinDialog;
            senden->click();
        }

        std::vector<std::string> gezeigt;
        for (const auto& t : MessageBox::nimmGezeigteTexte()) gezeigt.push_back(s(t));
        auto texte = f.texte;
        // The question comes before any error text, and it is absent when there is no address to
        // send to.
        if (f.mitAdresse) texte.insert(texte.begin(), frage);
        EXPECT_EQ(gezeigt, texte);
        EXPECT_FALSE(fenster_->isVisible());
        if (f.mitAdresse) {  // the database was closed for wrapping and sending
            EXPECT_FALSE(fenster_->DateiGeoeffnet());
            EXPECT_THROW(fenster_->Platz().Modul(), std::logic_error);
        }
        // Only as many bytes as the expected beginning has are compared: 2 for PK, 19 for the Jet
        // header. After a failed mail the file is still the wrapped one.
        EXPECT_EQ(fileBytes(datei).substr(0, f.dateiBeginn.size()), f.dateiBeginn);
        EXPECT_EQ(fs::exists(url), f.mailGeoeffnet);
        if (f.mailGeoeffnet) {
            const auto mailto = fileBytes(url);
            // rfind from position 0 can match only at the start, so this tests a prefix.
            EXPECT_EQ(mailto.rfind("mailto:oberstufe@gymnasium-stadtpark.example?", 0), 0u)
                << mailto;
            EXPECT_NE(mailto.find(betreff), std::string::npos) << mailto;
        }
    }
}

TEST_F(AustauschFenster, ThePrintButtonPreviewsTheFormOfTheShownStudent) {
    const auto datei = kopiere("gymnasium", "Schneider_Lena.wvo");
    ASSERT_TRUE(oeffne(datei));
    // The form shows what a check run finds now, not what is stored (here: nothing), and the
    // run stores nothing, neither in the file nor in the working database.
    const auto vorher = fileBytes(datei);
    auto& arbeit = fenster_->Platz().Modul().Verbindung;
    // The stored results are emptied in the open working database, not in the file, so whatever
    // the form shows of them must come from a new check run.
    arbeit.execute("delete from ABP_SchuelerFehlermeldungen");
    arbeit.execute("update ABP_Schueler set AnzK_E1=null, AnzK_Summe=null, PruefPhase=null");
    // Puts the number of stored messages and one stored course count into one string, enough to
    // notice if printing wrote check results back.
    const auto gespeichert = [&] {
        return test::asSqlText(arbeit.scalar("select count(*) from ABP_SchuelerFehlermeldungen")) +
               test::asSqlText(arbeit.scalar("select AnzK_E1 from ABP_Schueler"));
    };
    const auto gespeichertVorher = gespeichert();
    auto* drucken = kind<QPushButton>("Drucken");
    ASSERT_TRUE(drucken->isEnabled());
    int seiten = 0;
    {
        Bediener bediener;
        // The step runs while click() is still waiting in the preview. It reads the page count
        // before it closes the dialog, which lets click() return.
        bediener.dann([&](QWidget* dialog) {
            ASSERT_NE(qobject_cast<QPrintPreviewDialog*>(dialog), nullptr);
            seiten = dialog->findChild<QPrintPreviewWidget*>()->pageCount();
            dialog->close();
        });
        drucken->click();
    }
    EXPECT_EQ(seiten, 1);
    EXPECT_TRUE(MessageBox::nimmGezeigteTexte().isEmpty());

    // "Nur belegte Fächer zeigen" leaves subjects without any course type off the form.
    const auto text = [&](bool nurBelegte) {
        kind<QCheckBox>("NurBelegteFaecher")->setChecked(nurBelegte);
        const auto pdf = ordner_ / (nurBelegte ? "belegt.pdf" : "alle.pdf");
        {
            // The writer must be destroyed before the PDF is read, because the document is
            // completed only then. Hence the inner block.
            QPdfWriter schreiber(QString::fromStdString(pdf.string()));
            fenster_->ZeichneWahlbogen(schreiber);
        }
        EXPECT_EQ(fileBytes(pdf).substr(0, 5), "%PDF-");
        // The -layout option keeps the cells of a table row on one line, which the search for the
        // row of course counts relies on.
        const auto befehl = "pdftotext -layout '" + pdf.string() + "' '" + pdf.string() + ".txt'";
        EXPECT_EQ(std::system(befehl.c_str()), 0);
        return fileBytes(pdf.string() + ".txt");
    };
    const auto alle = text(false);
    const auto belegt = text(true);
    for (const auto* t : {&alle, &belegt}) {
        EXPECT_NE(t->find("Wahlbogen für das Halbjahr EF.1 von"), std::string::npos);
        EXPECT_NE(t->find("Schneider, Lena"), std::string::npos);
        EXPECT_NE(t->find("Deutsch"), std::string::npos);
    }
    // A subject without any course type: it must be on the full form and missing from the reduced
    // one.
    EXPECT_NE(alle.find("Instrumentalpraktischer Grundkurs"), std::string::npos);
    EXPECT_EQ(belegt.find("Instrumentalpraktischer Grundkurs"), std::string::npos);
    // AnzK_E1 and AnzK_Summe were set to null above, so these figures are computed for the form
    // and not read from the stored columns.
    EXPECT_NE(OhneUmbrueche(alle).find("Kurse 12 12 10 10 10 10 40"), std::string::npos) << alle;
    EXPECT_NE(alle.find("Sonstige Hinweise zur Gesamtlaufbahn"), std::string::npos);
    // Compared with the state after the emptying, so it also fails if the preview or either PDF
    // stored its findings.
    EXPECT_EQ(gespeichert(), gespeichertVorher);
    EXPECT_TRUE(fileBytes(datei) == vorher);
}

TEST_F(AustauschFenster, APlanWhoseFileWentAwayIsSavedAndThatFileIsSent) {
    struct Fall {
        const char* name;
        bool ersetzt;  // another program's file took the place, else the file was deleted
        const char* gesendet;
    };
    // A deleted file leaves its name free, so the plan is saved under it again. Where another file
    // has taken the name, the plan goes beside it with "(gerettet)" added.
    for (const auto& f : {Fall{"deleted", false, "Schneider_Lena.wvo"},
                          Fall{"replaced", true, "Schneider_Lena (gerettet).wvo"}}) {
        SCOPED_TRACE(f.name);
        neuerFall();
        const auto url = ordner_ / "mailto";
        const auto mailer = ordner_ / "mailer.sh";
        std::ofstream(mailer) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << url.string() << "'\n";
        fs::permissions(mailer, fs::perms::owner_all);
        ::setenv("MAILER", mailer.c_str(), 1);
        const auto datei = kopiere("gymnasium", "Schneider_Lena.wvo");
        ASSERT_TRUE(oeffne(datei));
        // The file disappears while the window has the plan open; the plan must now come from what
        // the window still holds.
        fs::remove(datei);
        if (f.ersetzt) std::ofstream(datei) << "eine andere Datei";
        kind<QCheckBox>("Komprimieren")->setChecked(true);
        MessageBox::nimmGezeigteTexte();
        // Yes answers the question before sending, Ok the notice that the plan was saved.
        MessageBox::setzeNaechsteAntwort(QMessageBox::Yes);
        MessageBox::setzeNaechsteAntwort(QMessageBox::Ok);
        {
            Bediener keinDialog;
            kind<QPushButton>("Senden")->click();
        }

        const auto gezeigt = MessageBox::nimmGezeigteTexte();
        // Has to be an ASSERT, since the lines below index both texts.
        ASSERT_EQ(gezeigt.size(), 2u);
        EXPECT_EQ(s(gezeigt[0]).rfind("Die Datei\n", 0), 0u) << s(gezeigt[0]);
        EXPECT_NE(s(gezeigt[1]).find("während der Beratung"), std::string::npos) << s(gezeigt[1]);
        const auto gesendet = ordner_ / f.gesendet;
        EXPECT_EQ(fileBytes(gesendet).substr(0, 2), "PK") << "the saved plan, wrapped for sending";
        if (f.ersetzt) {
            // The other program's file must be left as it is, neither overwritten nor wrapped.
            EXPECT_EQ(fileBytes(datei), "eine andere Datei");
        }
        // The URL is decoded first, so that the path with its spaces and brackets can be compared
        // as plain text. The attachment must be the saved file, not the name first opened.
        const auto mailto = s(QUrl::fromPercentEncoding(QByteArray::fromStdString(fileBytes(url))));
        EXPECT_NE(mailto.find("&attach=" + gesendet.string()), std::string::npos) << mailto;
    }
}

// The question before sending: No leaves the window open and the file unsent.
TEST_F(AustauschFenster, ADeclinedSendKeepsTheWindowOpen) {
    const auto url = ordner_ / "mailto";
    const auto mailer = ordner_ / "mailer.sh";
    std::ofstream(mailer) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << url.string() << "'\n";
    fs::permissions(mailer, fs::perms::owner_all);
    ::setenv("MAILER", mailer.c_str(), 1);
    const auto datei = kopiere("gymnasium", "Schneider_Lena.wvo");
    ASSERT_TRUE(oeffne(datei));
    MessageBox::nimmGezeigteTexte();
    MessageBox::setzeNaechsteAntwort(QMessageBox::No);
    {
        Bediener keinDialog;
        kind<QPushButton>("Senden")->click();
    }
    EXPECT_EQ(MessageBox::nimmGezeigteTexte().size(), 1);
    EXPECT_TRUE(fenster_->isVisible());
    EXPECT_TRUE(fenster_->DateiGeoeffnet());
    EXPECT_TRUE(kind<QWidget>("PlanBereich")->isVisible());
    EXPECT_FALSE(fs::exists(url));
    // The file still begins as the SQLite database it was. Sending would have turned it into a ZIP
    // archive or a Jet 4 file, so No must come before either step.
    EXPECT_EQ(fileBytes(datei).substr(0, 6), "SQLite");
}

// A student who chose himself before finds his file: it is offered instead of a dead end, and
// the collective file stays as it is.
TEST_F(AustauschFenster, AStudentWhoseOwnFileExistsIsOfferedToOpenIt) {
    struct Fall {
        const char* name;
        QMessageBox::StandardButton antwort;
        bool offen;
    };
    for (const auto& f : {Fall{"Yes opens it", QMessageBox::Yes, true},
                          Fall{"Cancel ends", QMessageBox::Cancel, false}}) {
        SCOPED_TRACE(f.name);
        neuerFall();
        const auto sammel = kopiere("gymnasium-sammeldatei", "jahrgang.wvo");
        // Only the name matters here: it is the one the reduction would write for row 1, so the
        // window finds it taken. The content is another demo plan.
        const auto eigene = kopiere("gymnasium", "Becker_Jonas_EF a_EF.1.wvo");
        const auto vorher = fileBytes(sammel);
        bool offen = false;
        {
            Bediener bediener;
            bediener.dann([&](QWidget* dialog) {
                // The list step is built and run at once; it queues Yes for the identity question.
                // The answer about the existing file is queued after it, because answers are used
                // in that order.
                waehleInListe({1, QMessageBox::Yes})(dialog);
                MessageBox::setzeNaechsteAntwort(
                    f.antwort);  // the question about the existing file
            });
            MessageBox::setzeNaechsteAntwort(QMessageBox::Ok);  // the hint before the list
            offen = oeffne(sammel);
        }
        EXPECT_EQ(offen, f.offen);
        const auto gezeigt = MessageBox::nimmGezeigteTexte();
        // The three texts are the hint, the identity question and the offer to open the existing
        // file. The ASSERT guards the index below.
        ASSERT_EQ(gezeigt.size(), 3);
        EXPECT_EQ(s(gezeigt[2]), FrageVorhandeneDateiOeffnen(eigene.string()));
        // Holds in both cases: opening the existing file must not reduce the collective one
        // either.
        EXPECT_EQ(fileBytes(sammel), vorher);
        if (f.offen) {
            EXPECT_EQ(fenster_->Platz().Dateiname(), eigene.string());
        }
    }
}
