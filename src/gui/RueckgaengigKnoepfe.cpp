#include "gui/RueckgaengigKnoepfe.h"

#include <QPushButton>
#include <QShortcut>

#include "gui/Dialoge.h"
#include "gui/Hauptfenster.h"
#include "gui/PlanGrid.h"
#include "regulations/Vocabulary.h"

namespace wevo::gui {

QString Zellenschritt(const PlanModell& modell, int row, int spalte) {
    const auto* zeile = modell.Zeile(row);
    const auto fach = zeile ? QString::fromStdString(Getrimmt(zeile->FachBez)) : QString();
    if (IstKursartSpalte(spalte))
        return QString::fromStdString(SchrittName(ZellenNrDerSpalte(spalte), fach.toStdString()));
    switch (spalte) {
        case SpAbiturFach:
            return QStringLiteral("Abiturfach ") + fach;
        case SpReset:
            return QStringLiteral("Kursbelegungen ") + fach;
        case SpSprachenfolge:
            return QStringLiteral("Sprachenfolge ") + fach;
        case SpBeginnJg:
            return QStringLiteral("ab Jg. ") + fach;
        default:
            return fach;
    }
}

QString Bereichsschritt(const QString& was, std::string_view vonKrz, std::string_view bisKrz) {
    const auto name = [](std::string_view krz) {
        const auto n = HalbjahrIndexVonKey(krz);
        return n ? QString::fromUtf8(HalbjahrNr(*n).displayName.data(),
                                     static_cast<qsizetype>(HalbjahrNr(*n).displayName.size()))
                 : QString::fromUtf8(krz.data(), static_cast<qsizetype>(krz.size()));
    };
    return QStringLiteral("%1 %2 bis %3").arg(was, name(vonKrz), name(bisKrz));
}

RueckgaengigKnoepfe::RueckgaengigKnoepfe(Hauptfenster& fenster, QWidget* footer)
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
        zeigeFehler(e);
    }
    zeigeZustand();
}

void RueckgaengigKnoepfe::Leeren() {
    verlauf_.Leeren();
    zeigeZustand();
}

void RueckgaengigKnoepfe::zeigeFehler(const std::exception& e) {
    MessageBox::fehler(&fenster_, QString::fromStdString(e.what()));
}

void RueckgaengigKnoepfe::zeigeZustand() {
    rueckgaengig_->setEnabled(verlauf_.KannRueckgaengig());
    wiederholen_->setEnabled(verlauf_.KannWiederholen());
    rueckgaengig_->setToolTip(QString::fromStdString(verlauf_.RueckgaengigText()));
    wiederholen_->setToolTip(QString::fromStdString(verlauf_.WiederholenText()));
}

Planschritt::Planschritt(RueckgaengigKnoepfe& knoepfe, const QString& name) : knoepfe_(knoepfe) {
    try {
        knoepfe_.verlauf_.Beginne(name.toStdString());
        begonnen_ = true;
    } catch (const std::exception& e) {
        // the handler still runs; only its step is lost
        knoepfe_.zeigeFehler(e);
    }
}

Planschritt::~Planschritt() {
    if (!begonnen_) return;
    try {
        knoepfe_.verlauf_.Beende();
    } catch (const std::exception& e) {
        knoepfe_.zeigeFehler(e);
    }
    knoepfe_.zeigeZustand();
}

}  // namespace wevo::gui
