#include "gui/Kennwort.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/Dialoge.h"

namespace wevo::gui {

namespace {

QLineEdit* kennwortFeld(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(20);
    return e;
}

}  // namespace

TFrmPasswordChange::TFrmPasswordChange(QWidget* parent, const QString& caption,
                                       std::string altesKennwort, bool grossKleinEgal,
                                       bool leerErlaubt)
    : QDialog(parent), regeln_(std::move(altesKennwort), grossKleinEgal, leerErlaubt) {
    setObjectName(QStringLiteral("FrmPasswordChange"));
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Kennwort eingeben") : caption);
    auto* raster = new QGridLayout;
    lblOldPW_ = new QLabel(QStringLiteral("Altes Kennwort"), this);
    edOldPW_ = kennwortFeld(this, QStringLiteral("edOldPW"));
    edNewPW1_ = kennwortFeld(this, QStringLiteral("edNewPW1"));
    edNewPW2_ = kennwortFeld(this, QStringLiteral("edNewPW2"));
    raster->addWidget(lblOldPW_, 0, 0);
    raster->addWidget(edOldPW_, 0, 1);
    raster->addWidget(new QLabel(QStringLiteral("Neues Kennwort"), this), 1, 0);
    raster->addWidget(edNewPW1_, 1, 1);
    raster->addWidget(new QLabel(QStringLiteral("Neues Kennwort wiederholen"), this), 2, 0);
    raster->addWidget(edNewPW2_, 2, 1);
    auto* knoepfe = new QDialogButtonBox(this);
    btnOK_ = knoepfe->addButton(QStringLiteral("OK"), QDialogButtonBox::ActionRole);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setAutoDefault(false);
    knoepfe->addButton(QDialogButtonBox::Cancel);
    SetzeDeutscheKnopftexte(*knoepfe);
    connect(btnOK_, &QPushButton::clicked, this, &TFrmPasswordChange::Ok);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (auto* e : {edOldPW_, edNewPW1_, edNewPW2_})
        connect(e, &QLineEdit::returnPressed, this, &TFrmPasswordChange::Ok);
    edOldPW_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(raster);
    layout->addWidget(knoepfe);
    btnOK_->setEnabled(regeln_.OkAktiv());
    const bool mitAltem = regeln_.AltesKennwortAbfragen();
    edOldPW_->setEnabled(mitAltem);
    lblOldPW_->setEnabled(mitAltem);
    setFixedSize(sizeHint().expandedTo(QSize(256, 130)));
}

void TFrmPasswordChange::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    feld(regeln_.StartFokus())->setFocus();
}

QLineEdit* TFrmPasswordChange::feld(KennwortAenderung::Feld f) const {
    switch (f) {
        case KennwortAenderung::Feld::edOldPW:
            return edOldPW_;
        case KennwortAenderung::Feld::edNewPW2:
            return edNewPW2_;
        default:
            return edNewPW1_;
    }
}

bool TFrmPasswordChange::eventFilter(QObject* objekt, QEvent* event) {
    // Leaving the old password's field checks it.
    if (objekt == edOldPW_ && event->type() == QEvent::FocusOut &&
        regeln_.AltesKennwortAbfragen() && isVisible()) {
        befolge(regeln_.VerlasseAltesKennwort(edOldPW_->text().toStdString()));
    }
    return QDialog::eventFilter(objekt, event);
}

void TFrmPasswordChange::befolge(const KennwortAenderung::Antwort& antwort) {
    btnOK_->setEnabled(regeln_.OkAktiv());
    if (antwort.Warnton) QApplication::beep();
    if (!antwort.Fehler.empty()) MessageBox::fehler(this, QString::fromStdString(antwort.Fehler));
    if (antwort.Fokus != KennwortAenderung::Feld::Keins) feld(antwort.Fokus)->setFocus();
}

void TFrmPasswordChange::Ok() {
    const auto antwort = regeln_.Ok(edOldPW_->text().toStdString(), edNewPW1_->text().toStdString(),
                                    edNewPW2_->text().toStdString());
    befolge(antwort);
    if (!antwort.Angenommen) return;
    neu_ = antwort.NeuesKennwort;
    accept();
}

std::optional<std::string> AskNewPassword(QWidget* parent, const QString& caption,
                                          const std::string& altesKennwort, bool grossKleinEgal,
                                          bool leerErlaubt) {
    TFrmPasswordChange dialog(parent, caption, altesKennwort, grossKleinEgal, leerErlaubt);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.NeuesKennwort();
}

}  // namespace wevo::gui
