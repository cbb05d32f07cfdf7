#pragma once
// Kennwortdialog: the dialog asking for a new program password, with the old one first
// when there is one. What it accepts is decided by KennwortAenderung.

#include <QDialog>
#include <optional>
#include <string>

#include "gui/Kennwortregeln.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace wevo::gui {

class Kennwortdialog : public QDialog {
    Q_OBJECT
  public:
    Kennwortdialog(QWidget* parent, const QString& titel, std::string altesKennwort,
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
    QLabel* altesKennwortText_;
    QLineEdit* altesKennwort_;
    QLineEdit* neuesKennwort1_;
    QLineEdit* neuesKennwort2_;
    QPushButton* okKnopf_;
    std::string neu_;
};

// Shows the dialog modally; the new password when it was accepted.
std::optional<std::string> FrageNeuesKennwort(QWidget* parent, const QString& titel,
                                              const std::string& altesKennwort, bool grossKleinEgal,
                                              bool leerErlaubt);

}  // namespace wevo::gui
