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

TFrm_HochschreibenAbschnitt::TFrm_HochschreibenAbschnitt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frm_HochschreibenAbschnitt"));
    setWindowTitle(QStringLiteral("Wahlen hochschreiben von...bis"));
    auto* form = new QFormLayout;
    cbxVon_ = new QComboBox(this);
    cbxVon_->setObjectName(QStringLiteral("cbxVon"));
    fuelle(cbxVon_, 0, 4);
    cbxBis_ = new QComboBox(this);
    cbxBis_->setObjectName(QStringLiteral("cbxBis"));
    fuelle(cbxBis_, 1, 5);
    form->addRow(QStringLiteral("Von"), cbxVon_);
    form->addRow(QStringLiteral("Bis"), cbxBis_);
    chbxPunkte_ = new QCheckBox(QStringLiteral("Auch Noten hochschreiben"), this);
    chbxPunkte_->setObjectName(QStringLiteral("chbxPunkte"));
    auto* knoepfe = new QDialogButtonBox(this);
    auto* ok = knoepfe->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnAbbrechen"));
    connect(knoepfe, &QDialogButtonBox::accepted, this, &TFrm_HochschreibenAbschnitt::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(chbxPunkte_);
    layout->addWidget(knoepfe);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFrm_HochschreibenAbschnitt::SetzeBereich(const QString& von, const QString& bis) {
    cbxVon_->setCurrentIndex(std::max(0, cbxVon_->findData(von)));
    cbxBis_->setCurrentIndex(std::max(0, cbxBis_->findData(bis)));
}

QString TFrm_HochschreibenAbschnitt::Von() const {
    return cbxVon_->currentData().toString();
}

QString TFrm_HochschreibenAbschnitt::Bis() const {
    return cbxBis_->currentData().toString();
}

void TFrm_HochschreibenAbschnitt::accept() {
    // The lists are shifted by one half-year: equal positions mean one half-year is written.
    if (cbxBis_->currentIndex() < cbxVon_->currentIndex()) {
        MessageBox::fehler(this, QStringLiteral("Falsche Angaben"));
        return;
    }
    QDialog::accept();
}

}  // namespace wevo::gui
