#include <gtest/gtest.h>

#include <QApplication>
#include <stdexcept>

#include "gui/Anwendung.h"
#include "gui/Dialoge.h"

using namespace wevo::gui;

namespace {

void SorgeFuerAnwendung() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the process ends
}

}  // namespace

TEST(Fehlerbericht, AnErrorNoHandlerCaughtIsShownAndTheEventCountsAsNotHandled) {
    SorgeFuerAnwendung();
    MessageBox::nimmGezeigteTexte();
    MessageBox::setNextAnswer(QMessageBox::Ok);
    EXPECT_FALSE(StelleMitFehlerberichtZu(
        []() -> bool { throw std::runtime_error("Die Datei ist gesperrt."); }));
    EXPECT_EQ(MessageBox::nimmGezeigteTexte(),
              QStringList(QStringLiteral("Die Datei ist gesperrt.")));

    EXPECT_TRUE(StelleMitFehlerberichtZu([] { return true; }));
    EXPECT_TRUE(MessageBox::nimmGezeigteTexte().isEmpty());
}
