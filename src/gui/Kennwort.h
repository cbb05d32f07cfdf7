#pragma once
// TFrmPasswordChange: the dialog asking for a new program password, with the old one first
// when there is one. What it accepts is decided by KennwortAenderung of the data module.

#include <QDialog>
#include <optional>
#include <string>

#include "database/Passwords.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace wevo::gui {

class TFrmPasswordChange : public QDialog {
    Q_OBJECT
  public:
    TFrmPasswordChange(QWidget* parent, const QString& caption, std::string altesKennwort,
                       bool grossKleinEgal, bool leerErlaubt);
    // The trimmed first new password after OK.
    const std::string& NeuesKennwort() const { return neu_; }
    // OK button or Enter in any field.
    void Ok();

  protected:
    bool eventFilter(QObject* objekt, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void befolge(const KennwortAenderung::Antwort& antwort);
    QLineEdit* feld(KennwortAenderung::Feld f) const;

    KennwortAenderung regeln_;
    QLabel* lblOldPW_;
    QLineEdit* edOldPW_;
    QLineEdit* edNewPW1_;
    QLineEdit* edNewPW2_;
    QPushButton* btnOK_;
    std::string neu_;
};

// Shows the dialog modally; the new password when it was accepted.
std::optional<std::string> AskNewPassword(QWidget* parent, const QString& caption,
                                          const std::string& altesKennwort, bool grossKleinEgal,
                                          bool leerErlaubt);

}  // namespace wevo::gui
