/*
 * Keeps an exception thrown in an event handler from travelling on through Qt's event loop, which
 * is not made to pass exceptions. notify, through which Qt delivers the events, wraps the base
 * class's delivery in StelleMitFehlerberichtZu.
 */
#include "gui/Anwendung.h"

#include <QLibraryInfo>
#include <QLocale>
#include <exception>
#include <iostream>

#include "gui/Dialoge.h"

namespace wevo::gui {

bool StelleMitFehlerberichtZu(const std::function<bool()>& zustellen) {
    try {
        return zustellen();
    } catch (const std::exception& e) {
        // stderr gets the text first, because the box blocks until it is answered.
        std::cerr << "wevo: " << e.what() << '\n';
        MessageBox::fehler(nullptr, QString::fromUtf8(e.what()));
    } catch (...) {
        std::cerr << "wevo: unbekannter Fehler\n";
        MessageBox::fehler(nullptr, QStringLiteral("Unbekannter Fehler"));
    }
    return false;
}

WevoAnwendung::WevoAnwendung(int& argc, char** argv) : QApplication(argc, argv) {
    // installTranslator does not take ownership, so the translator is a member and lives as long
    // as the application; when the load fails, Qt keeps its own texts.
    if (qtUebersetzung_.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                             QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&qtUebersetzung_);
}

bool WevoAnwendung::notify(QObject* empfaenger, QEvent* ereignis) {
    return StelleMitFehlerberichtZu([&] { return QApplication::notify(empfaenger, ereignis); });
}

}  // namespace wevo::gui
