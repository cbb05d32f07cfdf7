// The proposal in the window, driven like a student on the demo Gymnasium file, offscreen: the
// button shows while a B or S message is listed, the proposal marks cells and lists them
// without changing the plan, Übernehmen clears the messages as one step back, Verwerfen and
// any other command leave the plan as it is.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "Bediener.h"
#include "gui/Dialoge.h"
#include "gui/Hauptfenster.h"
#include "gui/Meldungsliste.h"
#include "gui/PlanGrid.h"
#include "settings/Settings.h"
#include "support/Beschreibungen.h"
#include "support/Files.h"
#include "support/PlanningFiles.h"

using namespace wevo;
using namespace wevo::gui;

namespace {

class VorschlagFensterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::SorgeFuerAnwendung();
        test::BaueDemodatei("gymnasium", datei_);
        MessageBox::nimmGezeigteTexte();
        fenster_ = std::make_unique<Hauptfenster>(einstellungen_);
        ASSERT_TRUE(fenster_->Starte(QString::fromStdString(datei_)));
        fenster_->resize(1024, 768);
        fenster_->show();
        grid_ = fenster_->findChild<PlanGrid*>(QStringLiteral("Plan"));
        vorschlagen_ = fenster_->findChild<QPushButton*>(QStringLiteral("Vorschlagen"));
        bereich_ = fenster_->findChild<QWidget*>(QStringLiteral("Vorschlagsbereich"));
        liste_ = fenster_->findChild<QListWidget*>(QStringLiteral("Vorschlagsliste"));
        uebernehmen_ = fenster_->findChild<QPushButton*>(QStringLiteral("VorschlagUebernehmen"));
        verwerfen_ = fenster_->findChild<QPushButton*>(QStringLiteral("VorschlagVerwerfen"));
        zurueck_ = fenster_->findChild<QPushButton*>(QStringLiteral("Rueckgaengig"));
        ASSERT_TRUE(grid_ && vorschlagen_ && bereich_ && liste_ && uebernehmen_ && verwerfen_ &&
                    zurueck_);
    }
    void TearDown() override {
        fenster_.reset();
        EXPECT_TRUE(MessageBox::nimmGezeigteTexte().isEmpty());
    }

    int zeile(const char* fachKrz) const {
        const auto* m = grid_->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, SpFachKrz).data().toString() == QLatin1String(fachKrz)) return r;
        }
        ADD_FAILURE() << "no row " << fachKrz;
        return 0;
    }
    // The student breaks the valid demo plan: written informatics in Q2.2 (which no course
    // before carries) and written sport in EF.2 leave B and S messages.
    void zerbrich() {
        fenster_->TippeKursart(zeile("IF"), SpQ22, 'S');
        fenster_->TippeKursart(zeile("SP"), SpEF2, 'S');
        ASSERT_GT(fehler(), 0);
    }
    // The B and S messages listed.
    int fehler() const {
        int n = 0;
        for (const char* liste : {"Belegungsmeldungen", "Klausurmeldungen"})
            n += fenster_->findChild<Meldungsliste*>(QLatin1String(liste))->rowCount();
        return n;
    }
    std::vector<std::string> gespeichert() const {
        return test::rowsOf(fenster_->Platz().Modul().Verbindung, "ABP_SchuelerFaecher");
    }
    // What the grid shows, every cell of every row.
    std::vector<std::string> angezeigt() const { return test::AngezeigteZeilen(*grid_->model()); }
    // The cells the grid marks as the proposal's, "PH Q1.2" or "D Abitur".
    std::vector<std::string> markiert() const {
        std::vector<std::string> zellen;
        const auto* m = grid_->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            for (int s = 0; s < m->columnCount(); ++s) {
                if (m->index(r, s).data(RolleVorgeschlagen).toBool())
                    zellen.push_back(m->index(r, SpFachKrz).data().toString().toStdString() + " " +
                                     std::to_string(s));
            }
        }
        return zellen;
    }
    void klicke(QPushButton* knopf) {
        ASSERT_TRUE(knopf->isVisible() && knopf->isEnabled()) << knopf->objectName().toStdString();
        QTest::mouseClick(knopf, Qt::LeftButton);
    }
    // Pressing Vorschlag shows a proposal that changes cells, and changes no plan row.
    void schlageVor() {
        const auto vorher = gespeichert();
        klicke(vorschlagen_);
        ASSERT_TRUE(bereich_->isVisible());
        ASSERT_FALSE(markiert().empty());
        // one line for every marked cell: "Informatik Q2.2: S → leer"
        EXPECT_EQ(liste_->count(), static_cast<int>(markiert().size()));
        for (int i = 0; i < liste_->count(); ++i)
            EXPECT_TRUE(liste_->item(i)->text().contains(QStringLiteral(" → ")))
                << liste_->item(i)->text().toStdString();
        EXPECT_EQ(gespeichert(), vorher);
    }
    void erwarteKeinenVorschlag() const {
        EXPECT_FALSE(bereich_->isVisible());
        EXPECT_TRUE(markiert().empty());
    }

    test::TempDir tmp_;
    std::string datei_ = tmp_.file("gymnasium.wvo");
    MemorySettingsStore einstellungen_;
    std::unique_ptr<Hauptfenster> fenster_;
    PlanGrid* grid_ = nullptr;
    QPushButton *vorschlagen_ = nullptr, *uebernehmen_ = nullptr, *verwerfen_ = nullptr,
                *zurueck_ = nullptr;
    QWidget* bereich_ = nullptr;
    QListWidget* liste_ = nullptr;
};

}  // namespace

TEST_F(VorschlagFensterTest, TheButtonShowsOnlyWhileABOrSMessageIsListed) {
    ASSERT_EQ(fehler(), 0);  // the demo plan is valid
    EXPECT_FALSE(vorschlagen_->isVisible());
    zerbrich();
    EXPECT_TRUE(vorschlagen_->isVisible());
    QTest::mouseClick(zurueck_, Qt::LeftButton);
    QTest::mouseClick(zurueck_, Qt::LeftButton);
    EXPECT_EQ(fehler(), 0);
    EXPECT_FALSE(vorschlagen_->isVisible());
}

TEST_F(VorschlagFensterTest, UebernehmenClearsTheMessagesAndOneStepBackRestoresThePlan) {
    zerbrich();
    const auto kaputt = gespeichert();
    const auto kaputtAngezeigt = angezeigt();
    schlageVor();
    // the marked cells show the proposed values
    EXPECT_NE(angezeigt(), kaputtAngezeigt);
    const auto vorgeschlagen = angezeigt();

    klicke(uebernehmen_);
    EXPECT_EQ(fehler(), 0);
    EXPECT_FALSE(vorschlagen_->isVisible());
    erwarteKeinenVorschlag();
    EXPECT_EQ(angezeigt(), vorgeschlagen);
    EXPECT_EQ(zurueck_->toolTip().toStdString(), "Rückgängig: Vorschlag übernommen");

    QTest::mouseClick(zurueck_, Qt::LeftButton);
    EXPECT_EQ(gespeichert(), kaputt);
    EXPECT_EQ(angezeigt(), kaputtAngezeigt);
    EXPECT_GT(fehler(), 0);
    EXPECT_TRUE(vorschlagen_->isVisible());
}

TEST_F(VorschlagFensterTest, VerwerfenAndAnyOtherCommandLeaveThePlanAsItIs) {
    zerbrich();
    const auto kaputt = gespeichert();
    const auto kaputtAngezeigt = angezeigt();
    const auto schritt = zurueck_->toolTip();

    schlageVor();
    klicke(verwerfen_);
    erwarteKeinenVorschlag();
    EXPECT_EQ(gespeichert(), kaputt);
    EXPECT_EQ(angezeigt(), kaputtAngezeigt);
    EXPECT_EQ(zurueck_->toolTip(), schritt);

    // a click into the grid takes the proposal away and is the only change
    schlageVor();
    fenster_->TippeKursart(zeile("KU"), SpQ21, 'M');
    erwarteKeinenVorschlag();
    EXPECT_EQ(zurueck_->toolTip().toStdString(), "Rückgängig: Q2.1 Kunst");
    QTest::mouseClick(zurueck_, Qt::LeftButton);
    EXPECT_EQ(gespeichert(), kaputt);
    EXPECT_EQ(angezeigt(), kaputtAngezeigt);
}
