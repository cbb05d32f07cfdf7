// Undo and redo in the window, driven like a student on a demo planning file, offscreen.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "Bediener.h"
#include "database/Beschreibung.h"
#include "gui/Dialoge.h"
#include "gui/Hauptfenster.h"
#include "gui/PlanGrid.h"
#include "settings/Settings.h"
#include "support/Beschreibungen.h"
#include "support/Files.h"
#include "support/PlanningFiles.h"

namespace fs = std::filesystem;
using namespace wevo;
using namespace wevo::gui;

namespace {

// Checks undo and redo in the real main window by comparing whole states rather than single cells.
// A state pairs the stored plan rows with the rows the grid displays, taken before and after a
// step; undo must bring back the first and redo the second, in file and grid alike. SetUp builds a
// demo file in a temporary folder, opens it in a window with a settable clock and looks up the
// grid and both buttons, which the tests then work by mouse and keyboard.
class RueckgaengigFensterTest : public ::testing::Test {
  protected:
    // The file has to exist before Starte, and the clock is set before it so that opening already
    // uses the test's time. The window is shown because clicks need laid-out cells and shortcuts
    // need a window handle. A failed ASSERT here makes GoogleTest skip the test body.
    void SetUp() override {
        test::SorgeFuerAnwendung();
        datei_ = ordner_.path() / "rueckgaengig-fenster.wvo";
        test::BaueDemodatei("gymnasium", datei_.string());
        MessageBox::nimmGezeigteTexte();
        fenster_ = std::make_unique<Hauptfenster>(einstellungen_);
        fenster_->Jetzt = [this] { return jetzt_; };
        ASSERT_TRUE(fenster_->Starte(QString::fromStdString(datei_.string())));
        fenster_->show();
        grid_ = fenster_->findChild<PlanGrid*>(QStringLiteral("Plan"));
        zurueck_ = fenster_->findChild<QPushButton*>(QStringLiteral("Rueckgaengig"));
        vor_ = fenster_->findChild<QPushButton*>(QStringLiteral("Wiederholen"));
        ASSERT_TRUE(grid_ && zurueck_ && vor_);
    }
    // The window goes first, while the settings store and the folder with its file still exist.
    void TearDown() override { fenster_.reset(); }

    // Every column of every stored plan row.
    std::vector<std::string> gespeichertePlanzeilen() const {
        auto& db = fenster_->Platz().Modul().Verbindung;  // every click is committed there
        return test::rowsOf(db, "ABP_SchuelerFaecher");
    }
    // The value comes back as an SQL literal, so expected texts carry single quotes.
    std::string zeitstempel() const {
        auto& db = fenster_->Platz().Modul().Verbindung;  // every click is committed there
        return test::asSqlText(db.scalar("select Zeitstempel from ABP_Schueler"));
    }
    // What the grid shows, every cell of every row.
    std::vector<std::string> angezeigt() const { return test::AngezeigteZeilen(*grid_->model()); }
    // Finds a row by its displayed subject code, so tests don't depend on the row order. A missing
    // code records a failure and yields row 0, which lets the caller go on with an ordinary index.
    int zeile(const char* fachKrz) const {
        const auto* m = grid_->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, SpFachKrz).data().toString() == QLatin1String(fachKrz)) return r;
        }
        ADD_FAILURE() << "no row " << fachKrz;
        return 0;
    }
    std::string zelle(const char* fachKrz, int spalte) const {
        return grid_->model()->index(zeile(fachKrz), spalte).data().toString().toStdString();
    }
    // Scrolls first, since visualRect is in viewport coordinates and a row out of sight would put
    // the click outside the visible area. The click goes to the viewport, the widget that receives
    // an item view's mouse events.
    void rechtsklick(const char* fachKrz, int spalte) {
        const auto index = grid_->model()->index(zeile(fachKrz), spalte);
        grid_->scrollTo(index);
        QTest::mouseClick(grid_->viewport(), Qt::RightButton, {},
                          grid_->visualRect(index).center());
    }
    void kurzbefehl(QKeyCombination taste) {
        QTest::keyClick(fenster_->windowHandle(), taste.key(), taste.keyboardModifiers());
    }

    // Both sides of one step: what the file and the grid hold before and after it.
    struct Stand {
        std::vector<std::string> datei;
        std::vector<std::string> grid;
    };
    Stand stand() const { return {gespeichertePlanzeilen(), angezeigt()}; }
    void erwarte(const Stand& s) const {
        EXPECT_EQ(gespeichertePlanzeilen(), s.datei);
        EXPECT_EQ(angezeigt(), s.grid);
    }

    MemorySettingsStore einstellungen_;
    test::TempDir ordner_;
    fs::path datei_;
    // The window's clock reads this member through the captured this, so assigning a new value
    // moves the time for the running window.
    QDateTime jetzt_{QDate(2027, 2, 1), QTime(10, 30)};
    std::unique_ptr<Hauptfenster> fenster_;
    PlanGrid* grid_ = nullptr;
    QPushButton* zurueck_ = nullptr;
    QPushButton* vor_ = nullptr;
};

}  // namespace

TEST_F(RueckgaengigFensterTest, AdvancedCourseInQ11ComesBackWithItsPropagationAndNumber) {
    EXPECT_FALSE(zurueck_->isEnabled());
    EXPECT_FALSE(vor_->isEnabled());
    EXPECT_EQ(zurueck_->toolTip().toStdString(), "Rückgängig");

    Stand vorher;
    // Each right click moves the cell on to another course type. The state is taken anew before
    // every click, so at the end it is the one just before the click that gave "LK", which is what
    // a single undo must restore. The limit of six ends the loop if "LK" does not turn up.
    for (int klick = 0; klick < 6 && zelle("M", SpQ11) != "LK"; ++klick) {
        vorher = stand();
        rechtsklick("M", SpQ11);
    }
    ASSERT_EQ(zelle("M", SpQ11), "LK");
    // That one click also filled the later half-years and the exam subject column, so the undo
    // below has to take back all of them together.
    for (int s : {SpQ12, SpQ21, SpQ22}) EXPECT_EQ(zelle("M", s), "LK");
    EXPECT_FALSE(zelle("M", SpAbiturFach).empty());
    const auto nachher = stand();
    EXPECT_TRUE(zurueck_->isEnabled());
    EXPECT_EQ(zurueck_->toolTip().toStdString(), "Rückgängig: Q1.1 Mathematik");

    // Moves the clock from 10:30 to 11:00, so the time stamp checked below can only come from the
    // undo, not from the click before it.
    jetzt_ = QDateTime(QDate(2027, 2, 1), QTime(11, 0));
    QTest::mouseClick(zurueck_, Qt::LeftButton);
    erwarte(vorher);
    EXPECT_EQ(zeitstempel(), "'2027-02-01 11:00:00'");
    EXPECT_TRUE(vor_->isEnabled());
    EXPECT_EQ(vor_->toolTip().toStdString(), "Wiederholen: Q1.1 Mathematik");

    QTest::mouseClick(vor_, Qt::LeftButton);
    erwarte(nachher);
    EXPECT_FALSE(vor_->isEnabled());

    // The keys do the same.
    kurzbefehl(Qt::CTRL | Qt::Key_Z);
    erwarte(vorher);
    kurzbefehl(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    erwarte(nachher);
    // The plan stands at the later state here; undoing once more gives Ctrl+Y a step to redo.
    kurzbefehl(Qt::CTRL | Qt::Key_Z);
    kurzbefehl(Qt::CTRL | Qt::Key_Y);
    erwarte(nachher);
    EXPECT_TRUE(MessageBox::nimmGezeigteTexte().isEmpty());
}

TEST_F(RueckgaengigFensterTest, WriteUpAndResetAreUndoneInOneStep) {
    struct Fall {
        const char* knopf;
        const char* liste;
        int eintrag;
        std::string schritt;
        bool fragt;  // the reset asks first
    };
    const Fall faelle[] = {
        {"KurseHochschreiben", "HochschreibBereich", 0, "Hochschreiben EF.1 bis Q2.2", false},
        {"BelegungLoeschen", "LoeschBereich", 1, "Löschen Q1.1 bis Q2.2", true},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.knopf);
        fenster_->findChild<QComboBox*>(QLatin1String(fall.liste))->setCurrentIndex(fall.eintrag);
        // Taken after the range is chosen in the list, so the difference measured is the button's
        // work alone.
        const auto vorher = stand();
        // The answer must be set before the click, because the question is asked while the click
        // is being handled.
        if (fall.fragt) MessageBox::setzeNaechsteAntwort(QMessageBox::Yes);
        QTest::mouseClick(fenster_->findChild<QPushButton*>(QLatin1String(fall.knopf)),
                          Qt::LeftButton);
        const auto nachher = stand();
        // Without a real change in the file, the undo comparison below would pass even if undo did
        // nothing.
        ASSERT_NE(nachher.datei, vorher.datei);
        EXPECT_EQ(zurueck_->toolTip().toStdString(), "Rückgängig: " + fall.schritt);
        QTest::mouseClick(zurueck_, Qt::LeftButton);
        erwarte(vorher);
        // No step is left after one undo, which shows the whole range was recorded as one step and
        // not cell by cell.
        EXPECT_FALSE(zurueck_->isEnabled());
        QTest::mouseClick(vor_, Qt::LeftButton);
        erwarte(nachher);
        // Leaves the plan as it was and no step to undo, which the next case needs for its own
        // check that one undo empties the list.
        QTest::mouseClick(zurueck_, Qt::LeftButton);
    }
}

// Reopens the very file that was just changed: even then the recorded step is dropped, and it does
// not turn up as a redo either.
TEST_F(RueckgaengigFensterTest, OpeningAFileEmptiesTheSteps) {
    rechtsklick("PH", SpQ11);
    ASSERT_TRUE(zurueck_->isEnabled());
    ASSERT_TRUE(fenster_->OeffneBeratungsdatei(QString::fromStdString(datei_.string()), false));
    EXPECT_FALSE(zurueck_->isEnabled());
    EXPECT_FALSE(vor_->isEnabled());
}
