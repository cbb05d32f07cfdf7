#pragma once
// Undo and redo in the student's window: the footer buttons "Rückgängig" and "Wiederholen",
// their shortcuts, and the recording of each plan-changing handler as one step.

#include <QObject>
#include <QString>
#include <functional>
#include <string_view>

#include "workstation/Rueckgaengig.h"

class QPushButton;
class QWidget;

namespace wevo::gui {

class PlanModell;
class Hauptfenster;

// The name of a step that changed a cell of the grid: "Q1.1 Mathematik", "Abiturfach Physik",
// "Kursbelegungen Chemie", "Sprachenfolge Französisch", "ab Jg. Französisch".
QString Zellenschritt(const PlanModell& modell, int row, int spalte);
// The name of a step over a range of half-years: "Hochschreiben EF.1 bis Q2.2".
QString Bereichsschritt(const QString& was, std::string_view vonKrz, std::string_view bisKrz);

class RueckgaengigKnoepfe : public QObject {
    Q_OBJECT
  public:
    // Builds the buttons as children of `footer` and the shortcuts Ctrl+Z, Ctrl+Shift+Z and
    // Ctrl+Y of the window.
    RueckgaengigKnoepfe(Hauptfenster& fenster, QWidget* footer);

    QPushButton* btnRueckgaengig() const { return rueckgaengig_; }
    QPushButton* btnWiederholen() const { return wiederholen_; }

    // Takes the last step back (forward again); the check runs as after any change.
    void Rueckgaengig();
    void Wiederholen();
    // Another file is opened: no step remains.
    void Leeren();

  private:
    friend class Planschritt;
    void nachSchritt(const std::function<void()>& schritt);
    void zeigeFehler(const std::exception& e);
    void zeigeZustand();

    Hauptfenster& fenster_;
    Aenderungsverlauf verlauf_;
    QPushButton* rueckgaengig_;
    QPushButton* wiederholen_;
};

// What a handler of the window changes in the plan while this lives is one step.
class Planschritt {
  public:
    Planschritt(RueckgaengigKnoepfe& knoepfe, const QString& name);
    ~Planschritt();
    Planschritt(const Planschritt&) = delete;
    Planschritt& operator=(const Planschritt&) = delete;

  private:
    RueckgaengigKnoepfe& knoepfe_;
    bool begonnen_ = false;
};

}  // namespace wevo::gui
