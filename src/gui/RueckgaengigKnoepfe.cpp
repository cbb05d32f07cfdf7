/*
 * Offers undo and redo through two footer buttons and three shortcuts, which all end in the same
 * two methods of the window. No state is kept here: ZeigeZustand reads the command history afresh,
 * so it has to run again after each change of that history.
 */
#include "gui/RueckgaengigKnoepfe.h"

#include <QPushButton>
#include <QShortcut>

#include "gui/Hauptfenster.h"

namespace wevo::gui {

RueckgaengigKnoepfe::RueckgaengigKnoepfe(Hauptfenster& fenster, QWidget* fusszeile)
    : QObject(&fenster),
      fenster_(fenster),
      rueckgaengig_(new QPushButton(QStringLiteral("Rückgängig"), fusszeile)),
      wiederholen_(new QPushButton(QStringLiteral("Wiederholen"), fusszeile)) {
    rueckgaengig_->setObjectName(QStringLiteral("Rueckgaengig"));
    wiederholen_->setObjectName(QStringLiteral("Wiederholen"));
    connect(rueckgaengig_, &QPushButton::clicked, &fenster_, &Hauptfenster::Rueckgaengig);
    connect(wiederholen_, &QPushButton::clicked, &fenster_, &Hauptfenster::Wiederholen);
    // The shortcuts hang on the window and not on the buttons, so they still call the window while
    // a button is disabled.
    const auto kurzbefehl = [&](QKeyCombination taste, void (Hauptfenster::*aktion)()) {
        auto* k = new QShortcut(QKeySequence(taste), &fenster);
        connect(k, &QShortcut::activated, &fenster, aktion);
    };
    kurzbefehl(Qt::CTRL | Qt::Key_Z, &Hauptfenster::Rueckgaengig);
    kurzbefehl(Qt::CTRL | Qt::SHIFT | Qt::Key_Z, &Hauptfenster::Wiederholen);
    kurzbefehl(Qt::CTRL | Qt::Key_Y, &Hauptfenster::Wiederholen);
    // Reads the history at once, so the window's commands must exist before this object is built.
    ZeigeZustand();
}

void RueckgaengigKnoepfe::ZeigeZustand() {
    rueckgaengig_->setEnabled(fenster_.Befehle().Verlauf().KannRueckgaengig());
    wiederholen_->setEnabled(fenster_.Befehle().Verlauf().KannWiederholen());
    rueckgaengig_->setToolTip(
        QString::fromStdString(fenster_.Befehle().Verlauf().RueckgaengigText()));
    wiederholen_->setToolTip(
        QString::fromStdString(fenster_.Befehle().Verlauf().WiederholenText()));
}

}  // namespace wevo::gui
