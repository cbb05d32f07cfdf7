// The window driven like a student: clicks and keys on a demo planning file, offscreen.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>

#include "gui/Dialoge.h"
#include "gui/Hauptfenster.h"
#include "gui/Hochschreiben.h"
#include "gui/PlanGrid.h"
#include "planfile/Dateiart.h"
#include "support/Beschreibungen.h"
#include "support/Files.h"
#include "support/Planlesen.h"
#include "support/PlanningFiles.h"
#include "util/PrivateFiles.h"
#include "workstation/Arbeitskopie.h"
#include "workstation/Wiederherstellung.h"

// Readable failures.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace fs = std::filesystem;
using namespace wevo;
using namespace wevo::gui;

namespace {

// Holds the one QApplication that the windows of all tests share. GoogleTest calls SetUp before
// the first test and TearDown after the last, so no window is built without an application behind
// it.
class QtUmgebung : public ::testing::Environment {
  public:
    void SetUp() override {
        // Qt picks its platform plugin while the QApplication is constructed, so the variable has
        // to be set before the next line. With "offscreen" the tests need no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
        // From here on the tests lay down an answer with setzeNaechsteAntwort before the action
        // that asks, and read the texts afterwards with nimmGezeigteTexte, which also empties the
        // list.
        MessageBox::setzeAutomatisch(true);
        MessageBox::setzeAufzeichnung(true);
    }
    // The application is destroyed here, while main is still running, and not during the teardown
    // of static objects.
    void TearDown() override { app_.reset(); }

  private:
    // QApplication keeps a reference to argc and the argv pointer, so both must outlive it. They
    // are members declared before app_ and are therefore destroyed after it.
    int argc_ = 1;
    char name_[8] = "test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};
// GoogleTest takes ownership of the environment, which is why the bare new has no delete. The
// initialiser runs before main, in time for the test run; the variable itself is not read.
[[maybe_unused]] auto* const umgebung = ::testing::AddGlobalTestEnvironment(new QtUmgebung);

// The demo files every test copies, built once in a folder of the run that goes at its end.
struct Demodateien {
    test::TempDir ordner;
    // The folder member is constructed before this body runs, so its path is ready when the two
    // files are built into it.
    Demodateien() {
        for (const char* name : {"gymnasium", "weiterbildungskolleg"}) {
            test::BaueDemodatei(name, ordner.file(std::string(name) + ".wvo"));
        }
    }
};

// The function-local static is built at the first call. A run of only the FensterStart tests does
// not build the demo files at all.
fs::path demoOrdner() {
    static const Demodateien demo;
    return demo.ordner.path();
}

// Gives each test its own copy of the demo file and helpers that address a cell by subject
// abbreviation and column. The window is not opened in SetUp: a test first changes the file or the
// settings, then calls oeffne, then clicks and compares the grid (zelle, zeilenText) with the
// database (gespeichert).
class FensterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The copy is named after the running test, so tests do not share a file. Overwriting lets
        // the same test run again in one process, where the demo folder still exists.
        datei_ =
            demoOrdner() /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".wvo");
        fs::copy_file(demoOrdner() / "gymnasium.wvo", datei_, fs::copy_options::overwrite_existing);
        // Throws away texts left over from an earlier test; otherwise the exact comparisons of
        // message lists below would see them.
        MessageBox::nimmGezeigteTexte();
    }
    // The window goes before its file, so nothing it does while closing meets a missing file. It
    // also goes before einstellungen_, to which it still writes on closing.
    void TearDown() override {
        fenster_.reset();
        fs::remove(datei_);
    }

    // Changes the file before the window opens it.
    void aendereDatei(const std::string& sql) {
        // The connection lives only for this call, so it is gone before oeffne hands the same file
        // to the window.
        sql::Connection db(datei_.string());
        db.execute(sql);
    }

    // Starts the window on the test's file. A failed ASSERT returns from this helper only, not
    // from the test that called it, and it needs the void return type.
    void oeffne() {
        fenster_ = std::make_unique<Hauptfenster>(einstellungen_);
        // The fixed clock is set before Starte, so every time stamp of the session is predictable:
        // 2027-02-01 10:30:00.
        fenster_->Jetzt = [] { return QDateTime(QDate(2027, 2, 1), QTime(10, 30)); };
        ASSERT_TRUE(fenster_->Starte(QString::fromStdString(datei_.string())));
        fenster_->show();
        // The grid belongs to the window. The pointer is only borrowed and dangles once fenster_
        // is reset or replaced.
        grid_ = fenster_->findChild<PlanGrid*>(QStringLiteral("Plan"));
        ASSERT_NE(grid_, nullptr);
    }

    // Searches the rows as the grid shows them now. The row is looked up on each use and not kept,
    // since the filter for taken subjects changes the rows.
    int zeile(const char* fachKrz) const {
        auto* m = grid_->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, SpFachKrz).data().toString() == QLatin1String(fachKrz)) return r;
        }
        // The test is marked as failed but goes on with row 0, because a fatal ASSERT cannot be
        // used in a function that returns a value.
        ADD_FAILURE() << "no row " << fachKrz;
        return 0;
    }
    QString zelle(const char* fachKrz, int spalte) const {
        return grid_->model()->index(zeile(fachKrz), spalte).data().toString();
    }
    // Joins the six half-years and the Abitur number as shown, for example "M|M|LK|LK|LK|LK|2".
    // The loop relies on the column constants from SpEF1 to SpAbiturFach being consecutive.
    // gespeichert gives the same layout from the database, so the two can be compared with the
    // same strings.
    QString zeilenText(const char* fachKrz) const {
        QStringList t;
        for (int s = SpEF1; s <= SpAbiturFach; ++s) t << zelle(fachKrz, s);
        return t.join(QLatin1Char('|'));
    }
    void rechtsklick(const char* fachKrz, int spalte) {
        const auto index = grid_->model()->index(zeile(fachKrz), spalte);
        // visualRect is in viewport coordinates, so a cell scrolled out of view would give a point
        // outside the viewport. Scrolling has to come first.
        grid_->scrollTo(index);
        // Item views receive their mouse events on the viewport, not on the view itself.
        QTest::mouseClick(grid_->viewport(), Qt::RightButton, {},
                          grid_->visualRect(index).center());
    }
    void linksklick(const char* fachKrz, int spalte) {
        const auto index = grid_->model()->index(zeile(fachKrz), spalte);
        grid_->scrollTo(index);
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, grid_->visualRect(index).center());
    }
    // Makes the cell current without a click, so that no click action, such as a question or a
    // list opening, mixes with the effect of the key.
    void taste(const char* fachKrz, int spalte, Qt::Key key) {
        grid_->setCurrentIndex(grid_->model()->index(zeile(fachKrz), spalte));
        QTest::keyClick(grid_, key);
    }
    template <class T>
    T* kind(const char* name) const {
        // Finds the control by object name at any depth below the window. The type must match too,
        // so a control whose class changed counts as missing.
        auto* w = fenster_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString feld(const char* name) const { return kind<QLineEdit>(name)->text(); }
    // The stored course types of a subject, E1 … Q4 and the Abitur number.
    std::string gespeichert(const char* fachKrz) const {
        auto& db = fenster_->Platz().Modul().Verbindung;  // every click is committed there
        // In SQL, joining anything with null gives null, so one empty half-year would blank the
        // whole string without coalesce. Null and the empty string therefore look alike here; a
        // test that must tell them apart reads the column itself.
        auto q = db.query(
            "select coalesce(sf.Kursart_E1,'')||'|'||coalesce(sf.Kursart_E2,'')||'|'||"
            "coalesce(sf.Kursart_Q1,'')||'|'||coalesce(sf.Kursart_Q2,'')||'|'||"
            "coalesce(sf.Kursart_Q3,'')||'|'||coalesce(sf.Kursart_Q4,'')||'|'||"
            "coalesce(sf.AbiturFach,'') as Belegung from ABP_SchuelerFaecher sf join ABP_Faecher f "
            "on "
            "f.ID=sf.Fach_ID where f.FachKrz=:K",
            {{"K", std::string(fachKrz)}});
        return q.next() ? q.text("Belegung").value_or("") : std::string("<none>");
    }
    void klickeKnopf(const char* name) {
        QTest::mouseClick(kind<QPushButton>(name), Qt::LeftButton);
    }

    // Declared before fenster_ and so destroyed after it, because the window writes settings back
    // when it closes.
    MemorySettingsStore einstellungen_;
    fs::path datei_;
    std::unique_ptr<Hauptfenster> fenster_;
    PlanGrid* grid_ = nullptr;
};

}  // namespace

// Pins the untouched demo plan that the other tests start from: 12 courses in the first half-year,
// and an EF.2 phase button that is disabled for this kind of school.
TEST_F(FensterTest, OpensTheStudentWithTheWholeCourseCheckedAndTheFooterFilled) {
    oeffne();
    EXPECT_EQ(fenster_->windowTitle(),
              QStringLiteral("Lena Schneider, Klasse: EF a, Prüfungsordnung: APO-GOSt(B)10/G8"));
    EXPECT_EQ(fenster_->AktuellePhase(), QStringLiteral("G"));
    EXPECT_TRUE(kind<QPushButton>("PhaseGesamt")->isChecked());
    EXPECT_FALSE(kind<QPushButton>("PhaseEF2")->isEnabled());
    EXPECT_EQ(kind<QLabel>("PruefungsErgebnis")->text(),
              QStringLiteral("Ergebnisse der Prüfung für die Gesamtlaufbahn"));
    EXPECT_EQ(feld("Kurse1"), QStringLiteral("12"));
    EXPECT_EQ(feld("Stunden3"), QStringLiteral("34"));
    EXPECT_EQ(feld("DurchschnittQPhase"), QStringLiteral("Q-Phase: 34"));
    // Green goes with the 12 courses of the full plan. The reset from EF.1 leaves 2 courses and
    // turns the same field red.
    EXPECT_EQ(kind<QLineEdit>("Kurse1")->palette().color(QPalette::Base), QColor(0, 255, 0));
    // Opening an ordinary file must show no message box, otherwise a student would have to dismiss
    // one at each start.
    EXPECT_TRUE(MessageBox::nimmGezeigteTexte().isEmpty());
}

TEST_F(FensterTest, APlanReachingOnlyEF1OpensInThePhaseEF1) {
    // Only the EF.1 courses stay, so the window has to derive the phase from the plan: "E1" here,
    // against "G" for the complete plan of the test before.
    aendereDatei(
        "update ABP_SchuelerFaecher set Kursart_E2=null, Kursart_Q1=null, Kursart_Q2=null, "
        "Kursart_Q3=null, Kursart_Q4=null, AbiturFach=null");
    oeffne();
    EXPECT_EQ(fenster_->AktuellePhase(), QStringLiteral("E1"));
    EXPECT_TRUE(kind<QPushButton>("PhaseEF1")->isChecked());
    EXPECT_EQ(kind<QLabel>("PruefungsErgebnis")->text(),
              QStringLiteral("Ergebnisse der Prüfung für EF.1"));
    // The phase buttons decide from now on.
    klickeKnopf("PhaseGesamt");
    EXPECT_EQ(fenster_->AktuellePhase(), QStringLiteral("G"));
    // Judged over the whole course, a plan that ends after EF.1 lacks courses, so the list must
    // hold messages.
    EXPECT_GT(kind<QTableWidget>("Belegungsmeldungen")->rowCount(), 0);
}

TEST_F(FensterTest, RightClicksCycleACellAndAnAdvancedCourseFillsTheLaterHalfYears) {
    oeffne();
    // The starting row is asserted because each later expectation is one more step of the cycle
    // from it.
    ASSERT_EQ(zeilenText("PH"), QStringLiteral("M|M|M|M|M|M|"));
    // M becomes S in Q1.1, and Q1.2 and Q2.1 follow. Q2.2 keeps its M.
    rechtsklick("PH", SpQ11);
    EXPECT_EQ(zeilenText("PH"), QStringLiteral("M|M|S|S|S|M|"));
    // S becomes LK. An advanced course runs to the end, so this time Q2.2 changes as well, and the
    // subject receives the Abitur number 2.
    rechtsklick("PH", SpQ11);
    EXPECT_EQ(zeilenText("PH"), QStringLiteral("M|M|LK|LK|LK|LK|2"));
    EXPECT_EQ(gespeichert("PH"), "M|M|LK|LK|LK|LK|2");
    // Three advanced courses break the plan: the lists and the memo show it.
    auto* b = kind<QTableWidget>("Belegungsmeldungen");
    ASSERT_GT(b->rowCount(), 0);
    // The memo line repeats the first message of the list and ends with a space, which is part of
    // the comparison.
    EXPECT_EQ(kind<QLabel>("Hinweiszeile")->text(), b->item(0, 0)->text() + QLatin1Char(' '));
    // The step after LK is empty. It clears the later half-years and the Abitur number too, but
    // leaves both EF half-years alone.
    rechtsklick("PH", SpQ11);
    EXPECT_EQ(zeilenText("PH"), QStringLiteral("M|M|||||"));
    EXPECT_EQ(feld("Kurse3"), QStringLiteral("9"));
    EXPECT_EQ(gespeichert("PH"), "M|M|||||");
    // A double click does what the right button does.
    const auto index = grid_->model()->index(zeile("PH"), SpQ11);
    // No scrolling is needed, as the right clicks above have already brought this cell into view.
    // The cycle starts again from empty, which leads to M.
    QTest::mouseDClick(grid_->viewport(), Qt::LeftButton, {}, grid_->visualRect(index).center());
    EXPECT_EQ(zelle("PH", SpQ11), QStringLiteral("M"));
}

TEST_F(FensterTest, AbiturNumbersAlreadyGivenAreNotOffered) {
    oeffne();
    ASSERT_EQ(zelle("D", SpAbiturFach), QStringLiteral("3"));
    // Takes the 3 away from Deutsch, which makes it free for the next subject.
    rechtsklick("D", SpAbiturFach);
    EXPECT_EQ(zelle("D", SpAbiturFach), QString());
    rechtsklick("M", SpAbiturFach);  // S S S M in the Q phase: 4 and 3 are candidates, 4 is taken
    EXPECT_EQ(zelle("M", SpAbiturFach), QStringLiteral("3"));
    // The 3 has just gone to Mathematik and 4 belongs to Geschichte, so this click finds no number
    // for Deutsch and the cell stays empty.
    rechtsklick("D", SpAbiturFach);
    EXPECT_EQ(zelle("D", SpAbiturFach), QString());
    EXPECT_EQ(gespeichert("M"), "S|S|S|S|S|M|3");
    EXPECT_EQ(gespeichert("D"), "S|S|S|S|S|S|");
}

TEST_F(FensterTest, LockedCellsRefuseClicksAndKeys) {
    oeffne();
    // The stored row is kept for comparison, so the test shows that the database did not change
    // and not merely that the cell looks the same.
    const auto vorher = gespeichert("L");
    rechtsklick("L", SpQ11);
    taste("VD", SpQ21, Qt::Key_Delete);
    rechtsklick("VD", SpQ21);
    EXPECT_EQ(zelle("L", SpQ11), QString());
    EXPECT_EQ(gespeichert("L"), vorher);
    EXPECT_EQ(zelle("VD", SpQ21), QString());
    // A letter in a locked cell, or one the cell does not offer, changes nothing; the memo
    // line says what the cell offers.
    taste("L", SpQ11, Qt::Key_S);
    EXPECT_EQ(gespeichert("L"), vorher);
    EXPECT_EQ(kind<QLabel>("Hinweiszeile")->text(),
              QStringLiteral("Latein, Q1.1: Dieses Feld ist gesperrt."));
    // Neither letter is among the values this cell offers. The M must survive both keys, and the
    // hint lists what would have been accepted.
    taste("GE", SpQ22, Qt::Key_V);
    taste("GE", SpQ22, Qt::Key_X);
    EXPECT_EQ(zelle("GE", SpQ22), QStringLiteral("M"));
    EXPECT_EQ(kind<QLabel>("Hinweiszeile")->text(),
              QStringLiteral("Geschichte, Q2.2: Wählbar ist hier M, S, leer."));
}

TEST_F(FensterTest, TheLanguageCellsTakeNoKeysWhileTheSchoolFixesThem) {
    oeffne();  // the demo school fixes the language columns
    // The same two keys do work in the tests that first set another Schulnr; here both have to be
    // swallowed.
    taste("F", SpSprachenfolge, Qt::Key_Delete);
    taste("F", SpBeginnJg, Qt::Key_F4);
    // Uses findChild directly, because the helper kind would report the missing combo box as a
    // failure, and missing is what is expected.
    EXPECT_EQ(grid_->findChild<QComboBox*>(QStringLiteral("lcbxBeginnJg")), nullptr);
    EXPECT_EQ(zelle("F", SpSprachenfolge), QStringLiteral("2"));
    // the course types take their keys all the same
    taste("KU", SpEF2, Qt::Key_Backspace);
    // Only EF.2 is emptied; the M in Q1.1 and Q1.2 stay, unlike an advanced course whose removal
    // clears what follows.
    EXPECT_EQ(gespeichert("KU"), "M||M|M|||");
}

// Keyboard only: the letters, Space and the digits plan a course; Tab leaves the grid; every
// cell tells a screen reader what it holds.
TEST_F(FensterTest, TheKeyboardPlansACourse) {
    oeffne();
    taste("PH", SpQ11, Qt::Key_L);  // an advanced course carries into the later half-years
    EXPECT_EQ(gespeichert("PH"), "M|M|LK|LK|LK|LK|2");
    // Going back from LK undoes its effects: Q1.2 and Q2.1 become S, Q2.2 returns to M and the
    // Abitur number 2 disappears.
    taste("PH", SpQ11, Qt::Key_S);
    EXPECT_EQ(zeilenText("PH"), QStringLiteral("M|M|S|S|S|M|"));
    // Goes to the current cell, which is still Q1.1 of Physik from the key before.
    QTest::keyClick(grid_, Qt::Key_Space);  // as a right click: S → LK
    EXPECT_EQ(zelle("PH", SpQ11), QStringLiteral("LK"));
    taste("PH", SpQ12, Qt::Key_M);
    EXPECT_EQ(zelle("PH", SpQ12), QStringLiteral("M"));
    taste("PH", SpQ12, Qt::Key_Delete);
    EXPECT_EQ(zelle("PH", SpQ12), QString());
    // Emptying a cell must not move the current cell, or the next key of a keyboard user would hit
    // another course.
    EXPECT_EQ(grid_->currentIndex(), grid_->model()->index(zeile("PH"), SpQ12));
    // the Abitur cell: a free number, not one another subject has; 0 empties it
    ASSERT_EQ(zelle("D", SpAbiturFach), QStringLiteral("3"));
    taste("D", SpAbiturFach, Qt::Key_4);  // Geschichte has 4
    EXPECT_EQ(zelle("D", SpAbiturFach), QStringLiteral("3"));
    taste("D", SpAbiturFach, Qt::Key_0);
    EXPECT_EQ(gespeichert("D"), "S|S|S|S|S|S|");
    taste("D", SpAbiturFach, Qt::Key_3);
    EXPECT_EQ(gespeichert("D"), "S|S|S|S|S|S|3");
    // Empties the cell for the screen reader text "leer" below, and makes it the current cell that
    // the last line of this test expects to find again.
    taste("D", SpAbiturFach, Qt::Key_Delete);

    // The text names subject, column and value. An empty cell says "leer" and a locked one adds
    // "gesperrt", which could otherwise be known only by sight.
    EXPECT_EQ(grid_->model()->index(zeile("E"), SpQ11).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Englisch, Q1.1, LK"));
    EXPECT_EQ(
        grid_->model()->index(zeile("D"), SpAbiturFach).data(Qt::AccessibleTextRole).toString(),
        QStringLiteral("Deutsch, Abiturfach, leer"));
    EXPECT_EQ(grid_->model()->index(zeile("L"), SpQ11).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Latein, Q1.1, leer, gesperrt"));

    fenster_->activateWindow();
    // Keyboard focus exists only in an active window, and activation arrives through the event
    // loop, so the test has to wait for it before it can check hasFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenster_.get()));
    grid_->setFocus();
    ASSERT_TRUE(grid_->hasFocus());
    // Tab must go to the next control and not to the next cell, otherwise a keyboard user would
    // have to pass through the whole table.
    QTest::keyClick(grid_, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), kind<QPushButton>("KurseHochschreiben"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(grid_->hasFocus());
    // Leaving and coming back keeps the current cell, so work goes on where it stopped.
    EXPECT_EQ(grid_->currentIndex(), grid_->model()->index(zeile("D"), SpAbiturFach));
}

TEST_F(FensterTest, DeleteAndBackspaceEmptyACell) {
    // With this Schulnr the language cells can be edited, which the last step with F needs.
    aendereDatei("update ABP_Schuldaten set Schulnr='WeVO0'");
    oeffne();
    // Without a course in Q2.2 the subject cannot stay an Abitur subject, so the 4 goes as well:
    // "S|S|S|S|S|M|4" becomes "S|S|S|S|S||".
    taste("GE", SpQ22, Qt::Key_Delete);
    EXPECT_EQ(zelle("GE", SpQ22), QString());
    EXPECT_EQ(gespeichert("GE"), "S|S|S|S|S||");  // no longer an Abitur subject
    taste("KU", SpEF2, Qt::Key_Backspace);
    EXPECT_EQ(gespeichert("KU"), "M||M|M|||");
    // The footer follows at once: 12 courses in EF.2 less the one just removed.
    EXPECT_EQ(feld("Kurse2"), QStringLiteral("11"));
    taste("F", SpSprachenfolge, Qt::Key_Delete);
    EXPECT_EQ(zelle("F", SpSprachenfolge), QString());
    auto& db = fenster_->Platz().Modul().Verbindung;  // every click is committed there
    // Asks for the column itself, because an emptied cell must be stored as null and not as an
    // empty string.
    EXPECT_EQ(db.scalar("select sf.Sprachenfolge from ABP_SchuelerFaecher sf join ABP_Faecher f "
                        "on f.ID=sf.Fach_ID where f.FachKrz='F'"),
              sql::Value(nullptr));
}

TEST_F(FensterTest, TheResetColumnEmptiesTheRowAfterAsking) {
    oeffne();
    // The answer is set before the click, because the box opens and is answered while the click is
    // still being handled.
    MessageBox::setzeNaechsteAntwort(QMessageBox::No);
    linksklick("GE", SpReset);
    EXPECT_EQ(gespeichert("GE"), "S|S|S|S|S|M|4");
    MessageBox::setzeNaechsteAntwort(QMessageBox::Yes);
    linksklick("GE", SpReset);
    // Reading the list once at the end shows that the question came both times, for the refused
    // click and for the confirmed one.
    EXPECT_EQ(MessageBox::nimmGezeigteTexte(),
              QStringList({QStringLiteral("Kursbelegungen für \"Geschichte\" entfernen?"),
                           QStringLiteral("Kursbelegungen für \"Geschichte\" entfernen?")}));
    EXPECT_EQ(gespeichert("GE"), "||||||");
    EXPECT_EQ(feld("Kurse1"), QStringLiteral("11"));
}

TEST_F(FensterTest, ResetFromQ11AndWriteUpFromEF2) {
    oeffne();
    // The second entry is the range from Q1.1 to Q2.2, as the question below confirms. The EF
    // half-years must survive it.
    kind<QComboBox>("LoeschBereich")->setCurrentIndex(1);
    MessageBox::setzeNaechsteAntwort(QMessageBox::Yes);
    klickeKnopf("BelegungLoeschen");
    EXPECT_EQ(
        MessageBox::nimmGezeigteTexte(),
        QStringList(QStringLiteral("Wirklich alle Belegungen von Q1.1 bis Q2.2 zurücksetzen?")));
    EXPECT_EQ(gespeichert("E"), "S|S|||||");
    EXPECT_EQ(gespeichert("D"), "S|S|||||");
    EXPECT_EQ(feld("Kurse3"), QStringLiteral("0"));
    EXPECT_EQ(feld("Kurse2"), QStringLiteral("12"));

    // The second entry writes up from EF.2: the S that Deutsch still has there is carried into the
    // emptied half-years. No question is asked, as the empty message list shows.
    kind<QComboBox>("HochschreibBereich")->setCurrentIndex(1);
    klickeKnopf("KurseHochschreiben");
    EXPECT_TRUE(MessageBox::nimmGezeigteTexte().isEmpty());
    EXPECT_EQ(zelle("D", SpQ21), QStringLiteral("S"));
    EXPECT_NE(feld("Kurse3"), QStringLiteral("0"));
    // The first eight characters are four half-years with their separators, EF.1 to Q1.2. Q2.1 is
    // checked in the grid above.
    EXPECT_EQ(gespeichert("D").substr(0, 8), "S|S|S|S|");
}

TEST_F(FensterTest, ResetFromEF1KeepsGermanAndMathematicsWritten) {
    oeffne();
    MessageBox::setzeNaechsteAntwort(QMessageBox::Yes);
    // The range is left at its first entry, from EF.1. Deutsch and Mathematik keep their S in
    // EF.1, and these two are the 2 courses that the footer counts.
    klickeKnopf("BelegungLoeschen");
    EXPECT_EQ(gespeichert("D"), "S||||||");
    EXPECT_EQ(gespeichert("M"), "S||||||");
    EXPECT_EQ(gespeichert("BI"), "||||||");
    EXPECT_EQ(feld("Kurse1"), QStringLiteral("2"));
    EXPECT_EQ(kind<QLineEdit>("Kurse1")->palette().color(QPalette::Base), QColor(255, 0, 0));
}

TEST_F(FensterTest, WriteUpOutsideTheChangeableHalfYearsIsRefused) {
    // Under this setting the delete button is disabled, while the write-up button can still be
    // clicked and answers with a message.
    aendereDatei("update ABP_Schuldaten set AenderungenErlauben='3456'");
    oeffne();
    EXPECT_FALSE(kind<QPushButton>("BelegungLoeschen")->isEnabled());
    const auto vorher = gespeichert("PH");
    klickeKnopf("KurseHochschreiben");
    EXPECT_EQ(MessageBox::nimmGezeigteTexte(),
              QStringList(QStringLiteral("Die ausgewählte Hochschreibungsart ist nicht erlaubt.")));
    EXPECT_EQ(gespeichert("PH"), vorher);
}

TEST_F(FensterTest, TheFreeRangeDialogRefusesAnEndBeforeItsStartAndIsRemembered) {
    oeffne();
    kind<QComboBox>("HochschreibBereich")->setCurrentIndex(2);
    QStringList vorauswahl;
    // Queues the work on the dialog first and then clicks. The click does not return until the
    // dialog closes, so code placed after it could not operate the dialog; the timer fires inside
    // the dialog's own event loop.
    const auto bediene = [&](int von, int bis, bool ok) {
        QTimer::singleShot(0, [&, von, bis, ok] {
            auto* d = qobject_cast<HochschreibBereichDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // Read before anything is changed, so it records what the dialog proposes on opening,
            // such as "E1Q4" for the whole range.
            const auto b = d->Bereich();
            vorauswahl << QString::fromStdString(std::string(Schluessel(b.von)) +
                                                 std::string(Schluessel(b.bis)));
            EXPECT_FALSE(d->findChild<QWidget*>(QStringLiteral("NotenHochschreiben"))->isVisible());
            d->findChild<QComboBox*>(QStringLiteral("VonHalbjahr"))->setCurrentIndex(von);
            // Puts the end at the first entry of its list, which does not fit the chosen start, to
            // provoke the refusal before the valid end is set.
            d->findChild<QComboBox*>(QStringLiteral("BisHalbjahr"))->setCurrentIndex(0);
            MessageBox::setzeNaechsteAntwort(QMessageBox::Ok);
            d->accept();  // end before start: refused, the dialog stays open
            EXPECT_TRUE(d->isVisible());
            d->findChild<QComboBox*>(QStringLiteral("BisHalbjahr"))->setCurrentIndex(bis);
            // Ends the dialog in either case; otherwise the click that opened it would not return
            // and the test would hang.
            ok ? d->accept() : d->reject();
        });
        klickeKnopf("KurseHochschreiben");
    };
    bediene(2, 3, true);  // from Q1.1 up to Q2.1
    EXPECT_EQ(MessageBox::nimmGezeigteTexte(), QStringList(QStringLiteral("Falsche Angaben")));
    // The first opening proposes the whole course, since no range has been chosen yet.
    EXPECT_EQ(vorauswahl, QStringList(QStringLiteral("E1Q4")));
    // This opening is cancelled. What counts is its proposal, "Q1Q3", the range accepted the time
    // before.
    bediene(1, 4, false);
    EXPECT_EQ(vorauswahl.last(), QStringLiteral("Q1Q3"));
}

TEST_F(FensterTest, OnlyTakenSubjectsAndTheInfoButtons) {
    oeffne();
    const int alle = grid_->model()->rowCount();
    QTest::mouseClick(kind<QCheckBox>("NurBelegteFaecher"), Qt::LeftButton);
    EXPECT_LT(grid_->model()->rowCount(), alle);
    for (int r = 0; r < grid_->model()->rowCount(); ++r) {
        QString belegt;
        // Joins the six half-years of a row; an empty result would be a subject without a course
        // that the filter let through.
        for (int s = SpEF1; s <= SpQ22; ++s)
            belegt += grid_->model()->index(r, s).data().toString();
        EXPECT_FALSE(belegt.isEmpty()) << r;
    }
    QTest::mouseClick(grid_->InfoKnopf(), Qt::LeftButton);
    ASSERT_EQ(MessageBox::nimmGezeigteTexte().size(), 1);
    klickeKnopf("AnrechenbareKurseInfo");
    EXPECT_EQ(MessageBox::nimmGezeigteTexte(),
              QStringList(QStringLiteral(
                  "Dies ist die Anzahl der anrechenbaren Kurse aus der Qualifikationsphase")));
}

TEST_F(FensterTest, AClickRenewsTheTimeStampAndTheAutomaticCounsellingDate) {
    // Has to be written before oeffne, because the window reads the value when it starts.
    einstellungen_.writeInteger("Software\\WeVO", "AbiBeratungsDatumAuto", 1);
    oeffne();
    rechtsklick("CH", SpQ11);
    {
        // The inner block ends the query before fenster_.reset() destroys the window together with
        // the database connection.
        auto& db = fenster_->Platz().Modul().Verbindung;  // every click is committed there
        auto q = db.query("select Zeitstempel, DatumBeratung from ABP_Schueler");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.text("Zeitstempel"), "2027-02-01 10:30:00");
        EXPECT_EQ(q.text("DatumBeratung"), "2027-02-01");
    }
    // The setting is written on closing, so it can be checked only after the window is gone.
    fenster_.reset();  // the window writes the value back as it was read
    EXPECT_TRUE(ReadRegistryBool(einstellungen_, "Software\\WeVO", "AbiBeratungsDatumAuto"));
}

TEST_F(FensterTest, TheFooterFieldsFollowTheColumnsWhenTheFontShrinks) {
    oeffne();
    // Column and field have different parents, so both edges are converted to screen coordinates
    // before they are compared.
    const auto linkeKante = [&](int spalte) {
        const auto* kopf = grid_->horizontalHeader();
        return grid_->viewport()->mapToGlobal(QPoint(kopf->sectionViewportPosition(spalte), 0)).x();
    };
    const auto feldKante = [&](const char* name) {
        auto* e = kind<QLineEdit>(name);
        // A field starts one pixel inside its column, which is subtracted here. Together with one
        // pixel at the right end this gives the width of column less 2 checked at the end of the
        // test.
        return e->mapToGlobal(QPoint(0, 0)).x() - 1;
    };
    EXPECT_EQ(feldKante("Kurse3"), linkeKante(SpQ11));
    // QFontInfo reports the size really used for drawing, while the font itself may hold only a
    // point size.
    const int vorher = QFontInfo(grid_->font()).pixelSize();
    klickeKnopf("SchriftGroesser");  // never larger than at the start
    EXPECT_EQ(QFontInfo(grid_->font()).pixelSize(), vorher);
    // Two clicks shrink the font by one pixel each. The column widths change with it, so the edges
    // are measured again afterwards.
    klickeKnopf("SchriftKleiner");
    klickeKnopf("SchriftKleiner");
    EXPECT_EQ(QFontInfo(grid_->font()).pixelSize(), vorher - 2);
    EXPECT_EQ(feldKante("Kurse3"), linkeKante(SpQ11));
    EXPECT_EQ(feldKante("Stunden6"), linkeKante(SpQ22));
    EXPECT_EQ(kind<QWidget>("Kurse6")->width(), grid_->columnWidth(SpQ22) - 2);
}

TEST_F(FensterTest, ACollegeFileOffersEF2) {
    // Replaces the file that SetUp copied, under the same name, so oeffne and TearDown need no
    // special case.
    fs::copy_file(demoOrdner() / "weiterbildungskolleg.wvo", datei_,
                  fs::copy_options::overwrite_existing);
    // The course rows go before the students they refer to, so no row points to a missing student
    // in between.
    aendereDatei("delete from ABP_SchuelerFaecher where Schueler_ID<>1");
    aendereDatei("delete from ABP_Schueler where ID<>1");  // the student's own file
    oeffne();
    EXPECT_TRUE(kind<QPushButton>("PhaseEF2")->isEnabled());
    klickeKnopf("PhaseEF2");
    EXPECT_EQ(fenster_->AktuellePhase(), QStringLiteral("E2"));
    EXPECT_EQ(kind<QLabel>("PruefungsErgebnis")->text(),
              QStringLiteral("Ergebnisse der Prüfung für die Einführungsphase, 2. Sem."));
    // The chosen phase is shown by bold type, and the one chosen before must lose it.
    EXPECT_TRUE(kind<QPushButton>("PhaseEF2")->font().bold());
    EXPECT_FALSE(kind<QPushButton>("PhaseGesamt")->font().bold());
}

TEST_F(FensterTest, TheStartYearComboStoresTheChosenYear) {
    // With this Schulnr the start year can be edited; under the demo school's own setting the list
    // does not open.
    aendereDatei("update ABP_Schuldaten set Schulnr='WeVO0'");
    oeffne();
    ASSERT_EQ(zelle("F", SpBeginnJg), QStringLiteral("6"));
    // The first click only chooses the cell; the second opens the list.
    linksklick("F", SpBeginnJg);
    EXPECT_EQ(grid_->findChild<QComboBox*>(QStringLiteral("lcbxBeginnJg")), nullptr);
    linksklick("F", SpBeginnJg);
    auto* combo = grid_->findChild<QComboBox*>(QStringLiteral("lcbxBeginnJg"));
    ASSERT_NE(combo, nullptr);
    // Looks for the stored value of the entry and not for its label or position.
    const int sieben = combo->findData(QStringLiteral("7"));
    ASSERT_GE(sieben, 0);
    combo->hidePopup();
    combo->setCurrentIndex(sieben);
    // setCurrentIndex does not emit activated, which Qt sends only for a choice by the user. The
    // test therefore emits it, as a real selection from the list would.
    emit combo->activated(sieben);
    QCoreApplication::processEvents();
    auto& db = fenster_->Platz().Modul().Verbindung;  // every click is committed there
    EXPECT_EQ(std::get<std::string>(db.scalar(
                  "select sf.FS_BeginnJg from ABP_SchuelerFaecher sf join ABP_Faecher f on "
                  "f.ID=sf.Fach_ID where f.FachKrz='F'")),
              "7");
    EXPECT_EQ(zelle("F", SpBeginnJg), QStringLiteral("7"));
    // F4, Alt+Down and typing open the list from the keyboard.
    const auto offeneListe = [&] {
        // An editor closed with deleteLater exists until its deferred deletion is handled, and
        // processEvents alone does not do that here. Without this line findChild would still find
        // the old combo box.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return grid_->findChild<QComboBox*>(QStringLiteral("lcbxBeginnJg")) != nullptr;
    };
    ASSERT_FALSE(offeneListe());
    const std::pair<Qt::Key, Qt::KeyboardModifiers> tasten[] = {
        {Qt::Key_F4, Qt::NoModifier}, {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_8, Qt::NoModifier}};
    for (const auto& [key, modifiers] : tasten) {
        SCOPED_TRACE(key);
        grid_->setCurrentIndex(grid_->model()->index(zeile("F"), SpBeginnJg));
        QTest::keyClick(grid_, key, modifiers);
        EXPECT_TRUE(offeneListe());
        // Closes the list so that the next key starts from a closed cell. If the combo box is
        // still there, Escape ends it as a user would.
        grid_->closePersistentEditor(grid_->currentIndex());
        if (auto* offen = grid_->findChild<QComboBox*>(QStringLiteral("lcbxBeginnJg")))
            QTest::keyClick(offen, Qt::Key_Escape);
        EXPECT_FALSE(offeneListe());
    }
}

TEST_F(FensterTest, AFileWithoutAStudentSaysSoAndOffersTheFileDialogAgain) {
    const auto leer = datei_.parent_path() / "leer.wvo";
    // A second file is emptied, so that datei_ keeps its student and can be the choice in the file
    // dialog.
    fs::copy_file(datei_, leer, fs::copy_options::overwrite_existing);
    {
        sql::Connection db(leer.string());
        db.execute("delete from ABP_SchuelerFaecher");
        db.execute("delete from ABP_Schueler");
    }
    const auto hinweis = QStringLiteral(
                             "Die Datei \"%1\" enthält keine Schülerin und keinen Schüler. Bitte "
                             "wählen Sie eine andere Beratungsdatei aus.")
                             .arg(QString::fromStdString(leer.string()));
    fenster_ = std::make_unique<Hauptfenster>(einstellungen_);
    // Sets what the next file dialog returns. It has to be in place before Starte, which shows the
    // message and then the dialog within one call.
    FileDialog::setzeNaechstenPfad(QString::fromStdString(datei_.string()));
    EXPECT_TRUE(fenster_->Starte(QString::fromStdString(leer.string())));
    EXPECT_EQ(MessageBox::nimmGezeigteTexte(), QStringList(hinweis));
    // The window must work on the file chosen second and keep no trace of the empty one.
    EXPECT_EQ(fenster_->Platz().Dateiname(), datei_.string());
    EXPECT_EQ(fenster_->windowTitle(),
              QStringLiteral("Lena Schneider, Klasse: EF a, Prüfungsordnung: APO-GOSt(B)10/G8"));

    // The new window is constructed before the assignment destroys the old one, so for a moment
    // both exist.
    fenster_ = std::make_unique<Hauptfenster>(einstellungen_);
    FileDialog::setzeNaechstenPfad(QString());  // cancelled: the program ends
    EXPECT_FALSE(fenster_->Starte(QString::fromStdString(leer.string())));
    EXPECT_EQ(MessageBox::nimmGezeigteTexte(), QStringList(hinweis));
    // TearDown removes only datei_, so this file is cleaned up here.
    fs::remove(leer);
}

// A window of 1024 × 768 pixels shows every half-year and the Abitur column without scrolling
// sideways, and every control whole: inside the window, its caption not cut.
TEST_F(FensterTest, AtTenTwentyFourBySevenSixtyEightEveryControlShowsWhole) {
    oeffne();
    // Clears a maximised state, in which the window would not keep the size set next.
    fenster_->setWindowState(Qt::WindowNoState);
    fenster_->resize(1024, 768);
    QApplication::processEvents();
    EXPECT_EQ(grid_->horizontalScrollBar()->maximum(), 0);
    const auto* kopf = grid_->horizontalHeader();
    // The reset column must end inside the viewport too, measured by its right edge.
    EXPECT_LE(kopf->sectionViewportPosition(SpReset) + kopf->sectionSize(SpReset),
              grid_->viewport()->width());
    QWidget* hauptfenster = fenster_.get();
    const QRect fenster = hauptfenster->rect();
    int geprueft = 0;
    for (auto* w : hauptfenster->findChildren<QWidget*>()) {
        // Skips controls that are hidden and those in a separate top-level window, whose position
        // says nothing about this one.
        if (!w->isVisibleTo(hauptfenster) || w->window() != hauptfenster) continue;
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        // A label that wraps its lines may be narrower than its text. Its text stays empty here,
        // so it is passed over below.
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap()) text = l->text();
        // Fields and combo boxes are checked for their position even without a caption; other
        // widgets without one are containers or decoration for this test.
        if (text.isEmpty() && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w))
            continue;
        SCOPED_TRACE(w->objectName().toStdString() + " " + text.toStdString());
        ++geprueft;
        const QRect r(w->mapTo(hauptfenster, QPoint(0, 0)), w->size());
        EXPECT_TRUE(fenster.contains(r))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        if (!text.isEmpty() && qobject_cast<QPushButton*>(w)) {
            // A button also needs room for its frame, so a caption 60 pixels wide asks for a
            // button of at least 68.
            EXPECT_GE(w->width(), QFontMetrics(w->font()).horizontalAdvance(text) + 8);
        } else if (!text.isEmpty()) {
            EXPECT_GE(w->width(), QFontMetrics(w->font()).horizontalAdvance(text));
        }
    }
    // Guards the loop itself: if it skipped nearly everything, the checks above would pass without
    // testing anything.
    EXPECT_GT(geprueft, 30);
}

TEST_F(FensterTest, TheLineUnderTheGridNamesWhatChangedBesideTheClickedCell) {
    oeffne();
    // This local hides the helper of the same name inside the test; rechtsklick still uses the
    // helper.
    auto* zeile = kind<QLabel>("AuchGeaendert");
    // M becomes S in the clicked cell Q1.1, which the line leaves out. It names only what
    // followed, Q1.2 to Q2.1.
    rechtsklick("PH", SpQ11);
    EXPECT_EQ(zeile->text(),
              QStringLiteral("Auch geändert: Physik Q1.2–Q2.1 → S (Strg+Z macht es rückgängig)"));
    rechtsklick("PH", SpQ11);
    EXPECT_EQ(zeile->text(), QStringLiteral("Auch geändert: Physik Q1.2–Q2.2 → LK, Abiturfach 2 "
                                            "(Strg+Z macht es rückgängig)"));
    // This click has no side effect, so the line must be emptied and not keep the text about
    // Physik.
    rechtsklick("KU", SpEF1);  // a click that changes only its cell
    EXPECT_EQ(zeile->text(), QString());
    // The first step takes back the click on KU, the second the advanced course, so Physik is at
    // the S of the first click again.
    klickeKnopf("Rueckgaengig");
    klickeKnopf("Rueckgaengig");
    EXPECT_EQ(gespeichert("PH"), "M|M|S|S|S|M|");
    EXPECT_EQ(zeile->text(), QString());
}

// A begin year that leaves the language without a start would take its courses: the window
// asks first, naming them; No changes nothing.
TEST_F(FensterTest, ALanguageChoiceThatRemovesCoursesAsksFirst) {
    aendereDatei("update ABP_Schuldaten set Schulnr='WeVO0'");
    oeffne();
    // Chooses a start year as a user does: one click to select the cell, one to open the list,
    // then the entry whose stored value is jahr.
    const auto waehle = [&](const char* jahr) {
        linksklick("F", SpBeginnJg);
        linksklick("F", SpBeginnJg);
        auto* combo = grid_->findChild<QComboBox*>(QStringLiteral("lcbxBeginnJg"));
        ASSERT_NE(combo, nullptr);
        const int eintrag = combo->findData(QString::fromLatin1(jahr));
        ASSERT_GE(eintrag, 0);
        combo->hidePopup();
        combo->setCurrentIndex(eintrag);
        emit combo->activated(eintrag);
        QCoreApplication::processEvents();
        // Removes the closed combo box, so that the next call finds its own and not this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const auto frage = QStringLiteral(
        "Mit dieser Wahl werden auch diese Belegungen entfernt:\nFranzösisch EF.1–Q2.2\n\n"
        "Trotzdem ändern?");
    MessageBox::nimmGezeigteTexte();
    MessageBox::setzeNaechsteAntwort(QMessageBox::No);
    // "-" stands for no start year. The answer No must leave both the courses and the year 6 as
    // they were.
    waehle("-");
    EXPECT_EQ(MessageBox::nimmGezeigteTexte(), QStringList(frage));
    EXPECT_EQ(gespeichert("F"), "S|S|S|S|S|M|");
    EXPECT_EQ(zelle("F", SpBeginnJg), QStringLiteral("6"));
    waehle("7");  // keeps the start: no question
    EXPECT_TRUE(MessageBox::nimmGezeigteTexte().isEmpty());
    EXPECT_EQ(zelle("F", SpBeginnJg), QStringLiteral("7"));
    MessageBox::setzeNaechsteAntwort(QMessageBox::Yes);
    waehle("-");
    // The same question comes again, and this time Yes removes the courses of all six half-years.
    EXPECT_EQ(MessageBox::nimmGezeigteTexte(), QStringList(frage));
    EXPECT_EQ(gespeichert("F"), "||||||");
}

TEST(FensterStart, TheScaleFactorEnlargesTheWindowsFonts) {
    struct Fall {
        const char* faktor;
        double verhaeltnis;
    } faelle[] = {{"150", 1.5}, {"", 1.0}, {"abc", 1.0}, {"40", 1.0}};
    MemorySettingsStore normal;
    // The temporary window is gone after this statement; only the size is kept, as a plain number.
    const double basis = Hauptfenster(normal).findChild<PlanGrid*>()->font().pointSizeF();
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.faktor);
        MemorySettingsStore einstellungen;
        einstellungen.writeText("Software\\WeVO", "FormScaleFactor", f.faktor);
        // Starte is not called, so the test also shows that the scaling is finished in the
        // constructor.
        Hauptfenster fenster(einstellungen);
        EXPECT_DOUBLE_EQ(fenster.findChild<PlanGrid*>()->font().pointSizeF(),
                         basis * f.verhaeltnis);
    }
}

TEST(FensterStart, TheRangeDialogIsScaledLikeTheWindow) {
    MemorySettingsStore einstellungen;
    einstellungen.writeText("Software\\WeVO", "FormScaleFactor", "150");
    Hauptfenster fenster(einstellungen);
    double dialogSchrift = 0;
    // Queued before the call below, which blocks until the dialog is closed. The lambda measures
    // the font and then rejects the dialog.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<HochschreibBereichDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        dialogSchrift = d->font().pointSizeF();
        d->reject();
    });
    EXPECT_FALSE(fenster.FrageHochschreibBereich());
    EXPECT_DOUBLE_EQ(dialogSchrift, fenster.font().pointSizeF());
    // Equal sizes alone would also hold if neither were scaled, so the dialog's font must be
    // larger than the application's as well.
    EXPECT_GT(dialogSchrift, QApplication::font().pointSizeF());
}

// Every click is committed to the journal at once; the file follows after a pause of the
// student's work. A file another program put in its place is never written over: the first save
// after it puts the plan beside it and says so in German.
TEST_F(FensterTest, APauseWritesThePlanIntoTheFileAndAReplacedFileIsToldAtOnce) {
    oeffne();
    // A very short pause, so that the test does not have to wait for the ordinary one.
    fenster_->SetzeSpeicherpause(10);
    // Waits up to 500 times 10 ms, about five seconds. qWait keeps the event loop running, without
    // which the window's delayed save could not happen.
    const auto warteAuf = [](const std::function<bool()>& bedingung) {
        for (int i = 0; i < 500 && !bedingung(); ++i) QTest::qWait(10);
        return bedingung();
    };
    const auto vorher = test::fileBytes(datei_);
    rechtsklick("PH", SpQ11);
    EXPECT_EQ(test::fileBytes(datei_), vorher);  // not yet: the click is in the journal
    // The file starts as the SQLite demo file and is a Jet4 file after the save, so the change of
    // kind shows that the plan has been written.
    ASSERT_TRUE(warteAuf([&] { return DateiartDer(datei_.string()) == Dateiart::Jet4; }));
    {
        test::OffenePlanungsdatei plan(datei_.string());
        EXPECT_EQ(test::textOf(plan.db(),
                               "select Kursart_Q1 from ABP_SchuelerFaecher where "
                               "FachKrz='PH'"),
                  "S");
    }

    const auto fremd = datei_.string() + ".fremd";
    test::writeFile(fremd, "eine Datei eines anderen Programms");
    // The rename puts a different file under the same name in one step, as another program does
    // when it replaces a file.
    fs::rename(fremd, datei_);
    MessageBox::nimmGezeigteTexte();
    rechtsklick("PH", SpQ11);
    auto gerettet = datei_;
    // Keeps the folder and the ending and adds to the name, so "plan.wvo" becomes "plan
    // (gerettet).wvo".
    gerettet.replace_filename(datei_.stem().string() + " (gerettet).wvo");
    ASSERT_TRUE(warteAuf([&] { return fs::exists(gerettet); }));
    const auto texte = MessageBox::nimmGezeigteTexte();
    ASSERT_EQ(texte.size(), 1);
    EXPECT_NE(texte[0].toStdString().find("durch eine andere Datei ersetzt"), std::string::npos)
        << texte[0].toStdString();
    // The foreign content must be unchanged to the byte, while the second click, LK, is found in
    // the file beside it.
    EXPECT_EQ(test::fileBytes(datei_), "eine Datei eines anderen Programms");
    {
        test::OffenePlanungsdatei plan(gerettet.string());
        EXPECT_EQ(test::textOf(plan.db(),
                               "select Kursart_Q1 from ABP_SchuelerFaecher where "
                               "FachKrz='PH'"),
                  "LK");
    }
    // The window is closed before the rescued plan is removed; TearDown knows only datei_.
    fenster_.reset();
    fs::remove(gerettet);
}

// A window killed before its last clicks reached the file leaves its journal; the next start
// asks, and "Ja" shows that state and writes it into the file at once.
TEST_F(FensterTest, AtStartTheStateAKilledSessionLeftIsOfferedAndTakenBack) {
    // The journal as a killed window leaves it, under the name of a process that is gone: a
    // working database with more in it than the file, and its note.
    const pid_t tot = ::fork();
    // The child only serves to give a process number. _exit skips destructors and exit handlers,
    // so the copied process does not delete the demo folder or touch Qt. The parent then waits for
    // it, after which the number belongs to no running process.
    if (tot == 0) ::_exit(0);
    ::waitpid(tot, nullptr, 0);
    // Has the real function make a name, so the test follows its pattern and folder. The file
    // itself is removed again, as only the name is needed.
    const auto eigener = NewPrivateFile("fenster", ".sqlite", Leftover::KeepForRecovery);
    RemoveDatabaseFile(eigener);
    auto name = fs::path(eigener).filename().string();
    const auto prozess = "-" + std::to_string(::getpid()) + "-";
    // Swaps the number of this process for that of the ended child, since a journal of a living
    // process would belong to a session still open. The search must succeed; otherwise replace
    // throws.
    name.replace(name.find(prozess), prozess.size(), "-" + std::to_string(tot) + "-");
    const auto journal = (fs::path(eigener).parent_path() / name).string();
    // The note ties the journal to the planning file and records the state the file is in now, so
    // it is written while the file is unchanged.
    SchreibeJournalnotiz(journal, {datei_.string(), DateistandVon(datei_.string()), "vorher"});
    fs::copy_file(datei_, journal);
    // Only the journal gets the S courses. The file still has M, which is how the test can tell
    // which of the two the window shows.
    test::runSql(journal,
                 "update ABP_SchuelerFaecher set Kursart_Q1='S', Kursart_Q2='S', Kursart_Q3='S' "
                 "where FachKrz='PH'");

    MessageBox::nimmGezeigteTexte();
    // The question appears during Starte inside oeffne, so the answer has to be ready before.
    MessageBox::setzeNaechsteAntwort(QMessageBox::Yes);
    oeffne();
    const auto texte = MessageBox::nimmGezeigteTexte();
    ASSERT_FALSE(texte.empty());
    EXPECT_NE(texte[0].toStdString().find("Soll dieser Stand wiederhergestellt werden?"),
              std::string::npos)
        << texte[0].toStdString();
    EXPECT_EQ(zeilenText("PH"), QStringLiteral("M|M|S|S|S|M|"));
    EXPECT_EQ(DateiartDer(datei_.string()), Dateiart::Jet4);  // written at once
    {
        test::OffenePlanungsdatei plan(datei_.string());
        EXPECT_EQ(test::textOf(plan.db(),
                               "select Kursart_Q3 from ABP_SchuelerFaecher where "
                               "FachKrz='PH'"),
                  "S");
    }
    // Once the state is in the file, the journal must be gone and nothing may be found for it, or
    // the next start would ask again.
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_FALSE(FindeWiederherstellung(datei_.string()));
}

TEST(FensterStart, ACancelledDialogOrAFailedOpenEndsTheProgram) {
    MemorySettingsStore einstellungen;
    MessageBox::nimmGezeigteTexte();
    {
        Hauptfenster fenster(einstellungen);
        // An empty path stands for a cancelled dialog. Cancelling is the user's own choice, so the
        // program ends without a message.
        FileDialog::setzeNaechstenPfad(QString());
        EXPECT_FALSE(fenster.Starte(QString()));
        EXPECT_TRUE(MessageBox::nimmGezeigteTexte().isEmpty());
    }
    {
        Hauptfenster fenster(einstellungen);
        // A file that cannot be opened is different: Starte fails as well, but exactly one message
        // has to say so first.
        MessageBox::setzeNaechsteAntwort(QMessageBox::Ok);
        EXPECT_FALSE(fenster.Starte(QStringLiteral("/nonexistent/datei.wvo")));
        EXPECT_EQ(MessageBox::nimmGezeigteTexte().size(), 1);
    }
}
