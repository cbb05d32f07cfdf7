/*
 * Lets the user pick the half-years between which choices are written up, and whether grades go
 * along. Both lists are filled from one sequence of half-years, the second starting one later, and
 * each entry carries its position as data, so preselecting and reading back work on positions and
 * not on the shown text. OK runs through the overridden accept, which closes the dialog only for a
 * range in order; the caller reads the range afterwards.
 */
#include "gui/Hochschreiben.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/Dialoge.h"

namespace wevo::gui {

namespace {

// The entries of the half-years erstes … letztes, each with its position as its data.
void fuelle(QComboBox* box, Halbjahr erstes, Halbjahr letztes) {
    for (auto h : VonBis(erstes, letztes)) {
        const auto name = Anzeigename(h);
        box->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
                     static_cast<int>(Position(h)));
    }
}

void waehle(QComboBox* box, Halbjahr h) {
    // A half-year missing from the list gives -1 from findData, and the first entry is chosen
    // instead: EF.1 in the "Bis" list selects EF.2.
    box->setCurrentIndex(std::max(0, box->findData(static_cast<int>(Position(h)))));
}

// Undoes what fuelle stored; this holds only while Position(h) equals the enumerator's own value.
Halbjahr gewaehlt(const QComboBox* box) {
    return static_cast<Halbjahr>(box->currentData().toInt());
}

}  // namespace

HochschreibBereichDialog::HochschreibBereichDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HochschreibBereichDialog"));
    setWindowTitle(QStringLiteral("Wahlen hochschreiben von...bis"));
    auto* form = new QFormLayout;
    von_ = new QComboBox(this);
    von_->setObjectName(QStringLiteral("VonHalbjahr"));
    fuelle(von_, Halbjahr::EF1, Halbjahr::Q21);
    bis_ = new QComboBox(this);
    bis_->setObjectName(QStringLiteral("BisHalbjahr"));
    fuelle(bis_, Halbjahr::EF2, Halbjahr::Q22);
    form->addRow(QStringLiteral("Von"), von_);
    form->addRow(QStringLiteral("Bis"), bis_);
    punkte_ = new QCheckBox(QStringLiteral("Auch Noten hochschreiben"), this);
    punkte_->setObjectName(QStringLiteral("NotenHochschreiben"));
    auto* knoepfe = new QDialogButtonBox(this);
    auto* ok = knoepfe->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("Abbrechen"));
    connect(knoepfe, &QDialogButtonBox::accepted, this, &HochschreibBereichDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(punkte_);
    layout->addWidget(knoepfe);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void HochschreibBereichDialog::SetzeBereich(Halbjahresbereich bereich) {
    waehle(von_, bereich.von);
    waehle(bis_, bereich.bis);
}

Halbjahresbereich HochschreibBereichDialog::Bereich() const {
    return {gewaehlt(von_), gewaehlt(bis_)};
}

void HochschreibBereichDialog::accept() {
    // The lists are shifted by one half-year: equal positions mean one half-year is written.
    if (bis_->currentIndex() < von_->currentIndex()) {
        // Example: "Von" Q1.1 is index 2 and "Bis" Q1.1 is index 1, so 1 < 2 is refused, while
        // "Bis" Q1.2 (index 2) passes. Returning without the base accept leaves the dialog open
        // with its selection.
        MessageBox::fehler(this, QStringLiteral("Falsche Angaben"));
        return;
    }
    QDialog::accept();
}

}  // namespace wevo::gui
