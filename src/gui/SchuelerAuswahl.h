#pragma once
// The list "Schüler-Auswahl": the students of a collective file, from which the student picks
// himself (Name, Vorname, Klasse; OK and Cancel).

#include <QDialog>
#include <cstdint>
#include <optional>
#include <vector>

#include "database/Planzeilen.h"

class QPushButton;
class QTableWidget;

namespace wevo::gui {

class SchuelerAuswahlDialog : public QDialog {
    Q_OBJECT
  public:
    // The students in their order; the first one is current.
    SchuelerAuswahlDialog(const std::vector<SchuelerZeile>& schueler, QWidget* parent);

    // The ID of the student in the current row; none without a current row.
    std::optional<std::int64_t> Gewaehlt() const;

    // Shows the list and returns the chosen student's ID; none when it was closed without a
    // choice, or at once while the message boxes answer themselves (MessageBox::setzeAutomatisch).
    static std::optional<std::int64_t> waehle(QWidget* parent,
                                              const std::vector<SchuelerZeile>& schueler);

  private:
    std::vector<std::int64_t> ids_;
    QTableWidget* liste_;
    QPushButton* ok_;
};

}  // namespace wevo::gui
