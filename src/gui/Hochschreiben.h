#pragma once
// The dialog asking for a free write-up range: "Von" EF.1 … Q2.1, "Bis" EF.2 … Q2.2.

#include <QDialog>

#include "workstation/Kursartwahl.h"

class QCheckBox;
class QComboBox;

namespace wevo::gui {

class HochschreibBereichDialog : public QDialog {
    Q_OBJECT
  public:
    explicit HochschreibBereichDialog(QWidget* parent);
    // Preselects the entries of the range's half-years.
    void SetzeBereich(Halbjahresbereich bereich);
    Halbjahresbereich Bereich() const;
    QCheckBox* Punkte() const { return punkte_; }

    void accept() override;

  private:
    QComboBox* von_;
    QComboBox* bis_;
    QCheckBox* punkte_;
};

}  // namespace wevo::gui
