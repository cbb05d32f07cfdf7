#include "gui/RueckgaengigKnoepfe.h"

#include <QPushButton>
#include <QShortcut>

#include "gui/AbiBeratung.h"
#include "gui/Dialoge.h"

namespace wevo::gui {

RueckgaengigKnoepfe::RueckgaengigKnoepfe(TFrm_AbiBeratung& fenster, QWidget* footer)
    : QObject(&fenster),
      fenster_(fenster),
      verlauf_(fenster.Platz()),
      rueckgaengig_(new QPushButton(QStringLiteral("Rückgängig"), footer)),
      wiederholen_(new QPushButton(QStringLiteral("Wiederholen"), footer)) {
    rueckgaengig_->setObjectName(QStringLiteral("btnRueckgaengig"));
    wiederholen_->setObjectName(QStringLiteral("btnWiederholen"));
    verlauf_.Jetzt = [this] {
        return fenster_.Jetzt().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    };
    connect(rueckgaengig_, &QPushButton::clicked, this, &RueckgaengigKnoepfe::Rueckgaengig);
    connect(wiederholen_, &QPushButton::clicked, this, &RueckgaengigKnoepfe::Wiederholen);
    const auto kurzbefehl = [&](QKeyCombination taste, void (RueckgaengigKnoepfe::*aktion)()) {
        auto* k = new QShortcut(QKeySequence(taste), &fenster);
        connect(k, &QShortcut::activated, this, aktion);
    };
    kurzbefehl(Qt::CTRL | Qt::Key_Z, &RueckgaengigKnoepfe::Rueckgaengig);
    kurzbefehl(Qt::CTRL | Qt::SHIFT | Qt::Key_Z, &RueckgaengigKnoepfe::Wiederholen);
    kurzbefehl(Qt::CTRL | Qt::Key_Y, &RueckgaengigKnoepfe::Wiederholen);
    zeigeZustand();
}

void RueckgaengigKnoepfe::Aufzeichnen(const QString& name, const std::function<void()>& aktion) {
    try {
        verlauf_.Aufzeichnen(name.toStdString(), aktion);
    } catch (const std::exception& e) {
        MessageBox::fehler(&fenster_, QString::fromStdString(e.what()));
    }
    zeigeZustand();
}

void RueckgaengigKnoepfe::Rueckgaengig() {
    if (verlauf_.KannRueckgaengig()) nachSchritt([this] { verlauf_.Rueckgaengig(); });
}

void RueckgaengigKnoepfe::Wiederholen() {
    if (verlauf_.KannWiederholen()) nachSchritt([this] { verlauf_.Wiederholen(); });
}

// Going back or forth is a change of the plan: the check and the counselling date follow.
void RueckgaengigKnoepfe::nachSchritt(const std::function<void()>& schritt) {
    try {
        schritt();
        fenster_.PruefeLaufbahn();
        fenster_.SetzeBeratungsdatum();
    } catch (const std::exception& e) {
        MessageBox::fehler(&fenster_, QString::fromStdString(e.what()));
    }
    zeigeZustand();
}

void RueckgaengigKnoepfe::Leeren() {
    verlauf_.Leeren();
    zeigeZustand();
}

void RueckgaengigKnoepfe::zeigeZustand() {
    rueckgaengig_->setEnabled(verlauf_.KannRueckgaengig());
    wiederholen_->setEnabled(verlauf_.KannWiederholen());
    rueckgaengig_->setToolTip(QString::fromStdString(verlauf_.RueckgaengigText()));
    wiederholen_->setToolTip(QString::fromStdString(verlauf_.WiederholenText()));
}

}  // namespace wevo::gui
