#pragma once
// Undo and redo in the student's window: the footer buttons "Rückgängig" and "Wiederholen",
// their shortcuts, and the recording of each plan-changing handler as one step.

#include <QObject>
#include <QString>
#include <functional>

#include "workstation/Rueckgaengig.h"

class QPushButton;
class QWidget;

namespace wevo::gui {

class TFrm_AbiBeratung;

class RueckgaengigKnoepfe : public QObject {
    Q_OBJECT
  public:
    // Builds the buttons as children of `footer` and the shortcuts Ctrl+Z, Ctrl+Shift+Z and
    // Ctrl+Y of the window.
    RueckgaengigKnoepfe(TFrm_AbiBeratung& fenster, QWidget* footer);

    QPushButton* btnRueckgaengig() const { return rueckgaengig_; }
    QPushButton* btnWiederholen() const { return wiederholen_; }
    const Aenderungsverlauf& Verlauf() const { return verlauf_; }

    // Runs a handler's change of the plan as one step named `name`.
    void Aufzeichnen(const QString& name, const std::function<void()>& aktion);
    // Takes the last step back (forward again); the check runs as after any change.
    void Rueckgaengig();
    void Wiederholen();
    // Another file is opened: no step remains.
    void Leeren();

  private:
    void nachSchritt(const std::function<void()>& schritt);
    void zeigeZustand();

    TFrm_AbiBeratung& fenster_;
    Aenderungsverlauf verlauf_;
    QPushButton* rueckgaengig_;
    QPushButton* wiederholen_;
};

}  // namespace wevo::gui
