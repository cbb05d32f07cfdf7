// What a student meets on a walk through the window: German buttons, message lists and the memo
// that show every message whole, a window that fits the screen, an intro that makes way.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "Bediener.h"
#include "database/Beschreibung.h"
#include "gui/Dialoge.h"
#include "gui/Hauptfenster.h"
#include "gui/Intro.h"
#include "gui/Meldungsliste.h"
#include "gui/PlanGrid.h"
#include "gui/SchuelerAuswahl.h"
#include "settings/Settings.h"
#include "support/Beschreibungen.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using namespace wevo;
using namespace wevo::gui;
using wevo::test::bediene;

namespace {

// Walks through the window and its dialogs the way a student would, and checks what is visible:
// button texts, row heights, sizes, positions and file names. Tests that need a plan build a demo
// file in a temporary folder and open it in a main window owned by the fixture. Modal dialogs
// block their caller, so the call that opens them is handed to bediene together with steps that
// act on each dialog in turn. Whether message boxes answer themselves is a global switch; the
// fixture saves it before a test and restores it afterwards.
std::string s(const QString& text) {
    return text.toStdString();
}

class Rundgang : public ::testing::Test {
  protected:
    // Runs once before the first test, because no widget may be created without an application
    // object.
    static void SetUpTestSuite() { test::SorgeFuerAnwendung(); }
    void SetUp() override {
        automatischVorher_ = MessageBox::istAutomatisch();
        MessageBox::nimmGezeigteTexte();
    }
    // Destroys the window before the switch is put back, so a box raised while it closes would
    // still follow the test's own setting.
    void TearDown() override {
        fenster_.reset();
        MessageBox::setzeAutomatisch(automatischVorher_);
    }

    fs::path demo(const char* name) {
        const auto ziel = ordner_ / (std::string(name) + ".wvo");
        test::BaueDemodatei(name, ziel.string());
        return ziel;
    }

    // The window on `datei`, its boxes answered by themselves; false when the file did not open.
    bool oeffneFenster(const fs::path& datei) {
        MessageBox::setzeAutomatisch(true);
        fenster_ = std::make_unique<Hauptfenster>(einstellungen_);
        return fenster_->Starte(QString::fromStdString(datei.string()));
    }

    // Hidden buttons are left out, since they may exist in a dialog without being offered. A set
    // makes the comparison independent of the button order, which differs between platforms.
    static std::set<QString> knopftexte(QWidget* dialog) {
        std::set<QString> texte;
        for (auto* knopf : dialog->findChildren<QAbstractButton*>()) {
            if (knopf->isVisible()) texte.insert(knopf->text());
        }
        return texte;
    }
    // The text must match exactly, including the mnemonic sign as in "&Ja". If no button fits, the
    // dialog is closed after recording the failure; otherwise its modal loop would keep the test
    // waiting.
    static void klicke(QWidget* dialog, const QString& text) {
        for (auto* knopf : dialog->findChildren<QAbstractButton*>()) {
            if (knopf->text() == text) return knopf->click();
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        dialog->close();
    }

    test::TempDir tmp_;
    // Initialised from tmp_, so it must stay declared after it.
    const fs::path ordner_ = tmp_.path();
    bool automatischVorher_ = false;
    MemorySettingsStore einstellungen_;
    std::unique_ptr<Hauptfenster> fenster_;
};

}  // namespace

TEST_F(Rundgang, MessageBoxesAndTheStudentListSpeakGerman) {
    struct Fall {
        MessageBox::Art art;
        std::set<QString> knoepfe;
        QString klick;
        QMessageBox::StandardButton antwort;
    };
    const std::vector<Fall> faelle = {
        {MessageBox::Information, {"OK"}, "OK", QMessageBox::Ok},
        {MessageBox::Fehler, {"OK"}, "OK", QMessageBox::Ok},
        {MessageBox::Frage, {"&Ja", "&Nein"}, "&Ja", QMessageBox::Yes},
        {MessageBox::Frage, {"&Ja", "&Nein"}, "&Nein", QMessageBox::No},
        {MessageBox::FrageMitAbbrechen,
         {"&Ja", "&Nein", "Abbrechen"},
         "Abbrechen",
         QMessageBox::Cancel},
    };
    // The boxes must really open here; answered automatically, they would give the steps nothing
    // to click.
    MessageBox::setzeAutomatisch(false);
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.klick.toStdString());
        // No case expects NoButton, so a result that was never assigned fails the comparison.
        QMessageBox::StandardButton antwort = QMessageBox::NoButton;
        bediene([&] { antwort = MessageBox::zeige(nullptr, f.art, QStringLiteral("Text")); },
                {[&](QWidget* box) {
                    EXPECT_EQ(knopftexte(box), f.knoepfe);
                    klicke(box, f.klick);
                }});
        EXPECT_EQ(antwort, f.antwort);
    }

    SchuelerZeile schueler;
    schueler.ID = 7;
    schueler.Name = "Ahmadi";
    SchuelerAuswahlDialog liste({schueler}, nullptr);
    liste.show();
    EXPECT_EQ(knopftexte(&liste), (std::set<QString>{"OK", "Abbrechen"}));
}

TEST_F(Rundgang, EveryMessageRowIsAsHighAsItsWrappedTextNeitherCutNorPadded) {
    const auto datei = demo("gymnasium");
    {  // a plan reset to German and mathematics in EF.1: long lists with scroll bars
        // The block ends this connection before the window opens the same file.
        sql::Connection db(datei.string());
        db.execute(
            "update ABP_SchuelerFaecher set Kursart_E1=case when FachKrz in ('D','M') then 'S' "
            "end, Kursart_E2=null, Kursart_Q1=null, Kursart_Q2=null, Kursart_Q3=null, "
            "Kursart_Q4=null, AbiturFach=null");
    }
    ASSERT_TRUE(oeffneFenster(datei));                                          // lists filled
    fenster_->show();                                                           // then shown
    fenster_->findChild<QPushButton*>(QStringLiteral("PhaseGesamt"))->click();  // whole course
    // Handles pending events first, so that outstanding layout work is done before measuring.
    // Requiring at least one row per list keeps the loop over its rows from passing without
    // checking anything.
    const auto pruefe = [&] {
        QApplication::processEvents();
        for (const char* name : {"Belegungsmeldungen", "Klausurmeldungen", "Hinweismeldungen"}) {
            auto* liste = fenster_->findChild<QTableWidget*>(QString::fromLatin1(name));
            ASSERT_NE(liste, nullptr) << name;
            EXPECT_GT(liste->rowCount(), 0) << name;
            const QFontMetrics fm(liste->font());
            // The text wraps inside the column less the delegate's margin on both sides; measuring
            // with the full column width could count too few lines.
            const int innen = liste->columnWidth(0) - 2 * MeldungsDelegate::Rand;
            for (int i = 0; i < liste->rowCount(); ++i) {
                const auto text = liste->item(i, 0)->text();
                // Number of wrapped lines, with 10000 merely as ample height. For a line spacing
                // of 15 and wrapped text 45 high this gives 3, so the row must be at least 45 and
                // less than 60 high.
                const int zeilen =
                    fm.boundingRect(QRect(0, 0, innen, 10000), Qt::TextWordWrap, text).height() /
                    fm.lineSpacing();
                const int hoehe = liste->rowHeight(i);
                EXPECT_GE(hoehe, zeilen * fm.lineSpacing()) << name << ": cut: " << s(text);
                EXPECT_LT(hoehe, (zeilen + 1) * fm.lineSpacing())
                    << name << ": padded: " << s(text);
            }
        }
    };
    pruefe();
    // Leaves a possible maximized state first, as a maximized window would not keep the new size.
    fenster_->showNormal();
    fenster_->resize(fenster_->width() + 200, fenster_->height());  // the lists keep their width
    pruefe();
}

TEST_F(Rundgang, TheWindowFitsAScreenSmallerThanItself) {
    const QRect frei = QGuiApplication::primaryScreen()->availableGeometry();
    // The test proves something only on a screen lower than the window's usual height, so a larger
    // one stops it here instead of letting it pass.
    ASSERT_LT(frei.height(), 860) << "the test screen is as large as the window";
    fenster_ = std::make_unique<Hauptfenster>(einstellungen_);
    EXPECT_LE(fenster_->width(), frei.width());
    EXPECT_LE(fenster_->height(), frei.height());
    EXPECT_TRUE(fenster_->windowState() & Qt::WindowMaximized);
}

TEST_F(Rundgang, TheIntroMakesWayBeforeTheStudentPicksHimselfFromACollectiveFile) {
    const auto datei = demo("gymnasium-sammeldatei");
    Startbild intro;
    intro.ZeigeSofort();
    fenster_ = std::make_unique<Hauptfenster>(einstellungen_);
    MessageBox::setzeAutomatisch(false);
    // Both flags start with the value that fails, so a step or call that never ran cannot look
    // like success.
    bool introSichtbar = true;
    bool geoeffnet = true;
    bediene([&] { geoeffnet = fenster_->Starte(QString::fromStdString(datei.string())); },
            {[&](QWidget* hinweis) {
                 // Read while the first box is open: a check after Starte returned could not tell
                 // whether the intro had gone in time.
                 introSichtbar = intro.isVisible();
                 klicke(hinweis, QStringLiteral("OK"));
             },
             [&](QWidget* liste) { static_cast<QDialog*>(liste)->reject(); }});
    EXPECT_FALSE(introSichtbar);
    EXPECT_FALSE(geoeffnet);  // the student cancelled the list
    EXPECT_EQ(
        MessageBox::nimmGezeigteTexte(),
        QStringList{"Bitte suchen Sie in der anschließend dargestellten Liste Ihren Namen aus"});
}

TEST_F(Rundgang, TheMemoShowsALongMessageWholeOnSeveralLines) {
    const auto datei = demo("gymnasium");
    {  // geography taken only in the Q phase: a long obligation
        sql::Connection db(datei.string());
        db.execute(
            "update ABP_SchuelerFaecher set Kursart_Q1='M', Kursart_Q2='M' where FachKrz='EK'");
    }
    ASSERT_TRUE(oeffneFenster(datei));
    fenster_->show();
    QApplication::processEvents();
    auto* b = fenster_->findChild<QTableWidget*>(QStringLiteral("Belegungsmeldungen"));
    auto* memo = fenster_->findChild<QLabel*>(QStringLiteral("Hinweiszeile"));
    ASSERT_TRUE(b && memo);
    ASSERT_GT(b->rowCount(), 0);
    const QString erste = b->item(0, 0)->text();
    EXPECT_EQ(memo->text(), erste + QLatin1Char(' '));
    // Guards the case itself: if the message fitted on one line, the height check below would say
    // nothing about wrapping.
    ASSERT_GT(memo->fontMetrics().horizontalAdvance(erste), memo->contentsRect().width())
        << "the message fits one line: no case for wrapping";
    // heightForWidth is the height the wrapped text needs at the label's present width; a lower
    // label would cut lines off.
    EXPECT_GE(memo->height(), memo->heightForWidth(memo->width()));
}

TEST_F(Rundgang, ThePrintDialogOffersAFileNamedAfterTheStudent) {
    const auto datei = demo("gymnasium");
    ASSERT_TRUE(oeffneFenster(datei));
    fenster_->show();
    QString dokument;
    // The document name is copied while the preview is open, since the printer is reached through
    // the dialog. Rejecting it ends the modal call without printing.
    bediene([&] { fenster_->Drucken(); }, {[&](QWidget* dialog) {
                auto* vorschau = qobject_cast<QPrintPreviewDialog*>(dialog);
                ASSERT_NE(vorschau, nullptr) << dialog->metaObject()->className();
                dokument = vorschau->printer()->docName();
                vorschau->reject();
            }});
    EXPECT_EQ(dokument, QStringLiteral("Wahlbogen_Schneider_Lena"));
}

TEST_F(Rundgang, AWideWindowWidensTheHalfYearColumnsNotOnlyTheSubjectColumn) {
    const auto datei = demo("gymnasium");
    ASSERT_TRUE(oeffneFenster(datei));
    fenster_->showNormal();
    fenster_->resize(1280, 700);  // narrower, the subject names are shortened to make room
    QApplication::processEvents();
    auto* grid = fenster_->findChild<PlanGrid*>(QStringLiteral("Plan"));
    ASSERT_NE(grid, nullptr);
    // Widths at 1280 serve as the base for the comparison at 2000.
    const int fachSchmal = grid->columnWidth(SpFachBez);
    const int kursSchmal = grid->columnWidth(SpQ11);

    fenster_->resize(2000, 700);
    QApplication::processEvents();
    int summe = 0;
    for (int s = 0; s < AnzahlSpalten; ++s) summe += grid->columnWidth(s);
    EXPECT_EQ(summe, grid->viewport()->width());  // the columns fill the grid
    // The subject column may grow by about half: from 200 to at most 301. The remaining width has
    // to go to other columns.
    EXPECT_LE(grid->columnWidth(SpFachBez), fachSchmal * 3 / 2 + 1);
    for (int s = SpEF1; s <= SpQ22; ++s) {
        // The narrow width of the Q1.1 column is the yardstick for every half-year column; at 60
        // each must reach more than 110.
        EXPECT_GT(grid->columnWidth(s), kursSchmal + 50) << s;
    }
}

TEST_F(Rundgang, ABoxOfTheStillHiddenWindowStandsInTheMiddleOfTheScreen) {
    fenster_ = std::make_unique<Hauptfenster>(einstellungen_);  // not shown yet
    // A box centred on this hidden window would have its middle near (629, 429), while the test
    // expects the middle of the screen.
    fenster_->setGeometry(0, 0, 1260, 860);
    MessageBox::setzeAutomatisch(false);
    QPoint mitte;
    bediene([&] { MessageBox::information(fenster_.get(), QStringLiteral("Text")); },
            {[&](QWidget* box) {
                // Taken while the box is open, including its frame, because the box is gone once
                // the call returns.
                mitte = box->frameGeometry().center();
                klicke(box, QStringLiteral("OK"));
            }});
    const QPoint bildschirm = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The horizontal and vertical offsets are added up, so 2 across and 2 down still pass. This
    // leaves room for rounding when halving odd sizes.
    EXPECT_LE((mitte - bildschirm).manhattanLength(), 4)
        << mitte.x() << "," << mitte.y() << " instead of " << bildschirm.x() << ","
        << bildschirm.y();
}

TEST_F(Rundgang, TheOpenDialogShowsItsFileColumnsAndGivesTheChosenFile) {
    const auto datei = demo("gymnasium");
    // A start value the dialog would not return, so a call that never assigned its result differs
    // from a cancelled one.
    QString gewaehlt = QStringLiteral("nicht gezeigt");
    bediene(
        [&] {
            gewaehlt = FileDialog::oeffnen(
                nullptr, QStringLiteral("Bitte wählen Sie eine Beratungsdatei aus"),
                QStringLiteral("WeVO-Dateien (*.wvo)"));
        },
        {[&](QWidget* dialog) {
            auto* d = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(d, nullptr) << dialog->metaObject()->className();
            EXPECT_GE(d->width(), 860);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Bitte wählen Sie eine Beratungsdatei aus"));
            // The dialog may not take the file while its folder is still loading, which can
            // clear the field: type and accept again until it closes, and give up with a
            // failure instead of waiting forever.
            const auto pfad = QString::fromStdString(datei.string());
            // The counter lives inside the lambda, and connect stores its own copy, so the direct
            // call below does not use up the timer's tries. At 20 ms apart, 250 tries give the
            // folder about five seconds to load.
            auto waehle = [d, pfad, versuche = 0]() mutable {
                if (++versuche > 250) {
                    ADD_FAILURE() << "the open dialog did not take the file";
                    d->reject();
                    return;
                }
                // typed as a student would: the whole path in the file name field
                if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(pfad);
                // QFileDialog declares accept as protected, so it is called by name through the
                // meta-object system.
                QMetaObject::invokeMethod(d, "accept");
            };
            // Being a child of the dialog, the timer is destroyed with it, and no try can reach a
            // dialog that no longer exists.
            auto* nochmal = new QTimer(d);
            QObject::connect(nochmal, &QTimer::timeout, d, waehle);
            // The first try is made at once; the timer is needed only if the dialog does not take
            // the file straight away.
            waehle();
            nochmal->start(20);
        }});
    EXPECT_EQ(gewaehlt, QString::fromStdString(datei.string()));
}
