/*
 * Checks that an exception escaping an event handler ends up as a message box and a false result,
 * while a normal result passes through. Box answers are queued before the call, and shown texts
 * are read and cleared afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <stdexcept>

#include "Bediener.h"
#include "gui/Anwendung.h"
#include "gui/Dialoge.h"

using namespace wevo::gui;

TEST(Fehlerbericht, AnErrorNoHandlerCaughtIsShownAndTheEventCountsAsNotHandled) {
    wevo::test::SorgeFuerAnwendung();
    MessageBox::nimmGezeigteTexte();
    MessageBox::setzeNaechsteAntwort(QMessageBox::Ok);
    EXPECT_FALSE(StelleMitFehlerberichtZu(
        []() -> bool { throw std::runtime_error("Die Datei ist gesperrt."); }));
    EXPECT_EQ(MessageBox::nimmGezeigteTexte(),
              QStringList(QStringLiteral("Die Datei ist gesperrt.")));

    EXPECT_TRUE(StelleMitFehlerberichtZu([] { return true; }));
    EXPECT_TRUE(MessageBox::nimmGezeigteTexte().isEmpty());
}

TEST(Fehlerbericht, TheBoxesKeepTheirTextsOnlyWhileATestRecordsThem) {
    wevo::test::SorgeFuerAnwendung();
    MessageBox::setzeAufzeichnung(false);
    MessageBox::setzeNaechsteAntwort(QMessageBox::Ok);
    MessageBox::information(nullptr, QStringLiteral("nicht aufgezeichnet"));
    // Recording is back on before the texts are read, so the empty list comes from the box shown
    // while it was off, and later tests find it on again.
    MessageBox::setzeAufzeichnung(true);
    EXPECT_TRUE(MessageBox::nimmGezeigteTexte().isEmpty());

    MessageBox::setzeNaechsteAntwort(QMessageBox::Ok);
    MessageBox::information(nullptr, QStringLiteral("aufgezeichnet"));
    EXPECT_EQ(MessageBox::nimmGezeigteTexte(), QStringList(QStringLiteral("aufgezeichnet")));
}
