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

void fuelle(QComboBox* box, int erstes, int letztes) {
    static const char* namen[] = {"EF.1", "EF.2", "Q1.1", "Q1.2", "Q2.1", "Q2.2"};
    static const char* keys[] = {"E1", "E2", "Q1", "Q2", "Q3", "Q4"};
    for (int i = erstes; i <= letztes; ++i) {
        box->addItem(QString::fromLatin1(namen[i]), QString::fromLatin1(keys[i]));
    }
}

}  // namespace

HochschreibBereichDialog::HochschreibBereichDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HochschreibBereichDialog"));
    setWindowTitle(QStringLiteral("Wahlen hochschreiben von...bis"));
    auto* form = new QFormLayout;
    von_ = new QComboBox(this);
    von_->setObjectName(QStringLiteral("VonHalbjahr"));
    fuelle(von_, 0, 4);
    bis_ = new QComboBox(this);
    bis_->setObjectName(QStringLiteral("BisHalbjahr"));
    fuelle(bis_, 1, 5);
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

void HochschreibBereichDialog::SetzeBereich(const QString& von, const QString& bis) {
    von_->setCurrentIndex(std::max(0, von_->findData(von)));
    bis_->setCurrentIndex(std::max(0, bis_->findData(bis)));
}

QString HochschreibBereichDialog::Von() const {
    return von_->currentData().toString();
}

QString HochschreibBereichDialog::Bis() const {
    return bis_->currentData().toString();
}

void HochschreibBereichDialog::accept() {
    // The lists are shifted by one half-year: equal positions mean one half-year is written.
    if (bis_->currentIndex() < von_->currentIndex()) {
        MessageBox::fehler(this, QStringLiteral("Falsche Angaben"));
        return;
    }
    QDialog::accept();
}

}  // namespace wevo::gui
