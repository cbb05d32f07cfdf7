#pragma once
// The application object of wevo: an error that no handler catches does not end the program
// silently — the student reads it in a message box, and it is written to stderr.

#include <QApplication>
#include <QTranslator>
#include <functional>

namespace wevo::gui {

// Runs the delivery of one event; an exception it throws is shown and written to stderr, and
// the event counts as not handled.
bool StelleMitFehlerberichtZu(const std::function<bool()>& zustellen);

class WevoAnwendung : public QApplication {
  public:
    // Qt's own dialogs (print preview, printer, file choice) speak German where Qt's
    // translations are installed.
    WevoAnwendung(int& argc, char** argv);
    bool notify(QObject* empfaenger, QEvent* ereignis) override;

  private:
    QTranslator qtUebersetzung_;
};

}  // namespace wevo::gui
