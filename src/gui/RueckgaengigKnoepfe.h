#pragma once
// Undo and redo in the student's window: the footer buttons "Rückgängig" and "Wiederholen",
// their shortcuts; the steps themselves are recorded by the commands of the workstation.

#include <QObject>
#include <QString>

class QPushButton;
class QWidget;

namespace wevo::gui {

class PlanModell;
class Hauptfenster;

class RueckgaengigKnoepfe : public QObject {
    Q_OBJECT
  public:
    // Builds the buttons as children of `footer` and the shortcuts Ctrl+Z, Ctrl+Shift+Z and
    // Ctrl+Y of the window.
    RueckgaengigKnoepfe(Hauptfenster& fenster, QWidget* fusszeile);

    QPushButton* RueckgaengigKnopf() const { return rueckgaengig_; }
    QPushButton* WiederholenKnopf() const { return wiederholen_; }

    // The buttons' state and tooltips after a command.
    void ZeigeZustand();

  private:
    Hauptfenster& fenster_;
    QPushButton* rueckgaengig_;
    QPushButton* wiederholen_;
};

}  // namespace wevo::gui
