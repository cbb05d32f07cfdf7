// wevo: the student's window program. The first argument names the planning file to open.

#include <iostream>

#include "gui/Anwendung.h"
#include "gui/Dialoge.h"
#include "gui/Einstellungen.h"
#include "gui/Hauptfenster.h"
#include "gui/Intro.h"
#include "util/PrivateFiles.h"

int main(int argc, char** argv) {
    wevo::gui::WevoAnwendung app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("WeVO"));
    QApplication::setApplicationName(QStringLiteral("WeVO"));
    // lets the desktop match the window to the installed entry wevo.desktop (dock icon, grouping)
    QGuiApplication::setDesktopFileName(QStringLiteral("wevo"));
    try {
        // What a killed run left in the private folder goes before this one begins; the
        // window's working database is kept for the question whether to take it back.
        wevo::PrivateFolder();
        auto intro = std::make_unique<wevo::gui::Startbild>();
        intro->ZeigeSofort();
        intro->Warte(3000);

        wevo::gui::QtSettingsStore einstellungen;
        wevo::gui::Hauptfenster fenster(einstellungen);
        const auto argumente = QApplication::arguments();
        const bool geoeffnet = fenster.Starte(argumente.size() > 1 ? argumente[1] : QString());
        intro.reset();
        if (!geoeffnet) return 0;
        fenster.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        std::cerr << "wevo: " << e.what() << '\n';
        wevo::gui::MessageBox::fehler(nullptr, QString::fromUtf8(e.what()));
        return 1;
    }
}
