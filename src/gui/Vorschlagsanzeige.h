#pragma once
// The proposal of the nearest valid plan under the grid: one line for each cell it changes
// ("Physik Q1.2: M → S"), the messages it cannot clear with their reasons, and the buttons that
// take it over or leave the plan as it is.

#include <QFrame>
#include <QString>
#include <QStringList>
#include <vector>

#include "vorschlag/Vorschlag.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace wevo::gui {

// The line of one changed cell: "Physik Q1.2: M → S", "Deutsch Abiturfach: leer → 3".
QString VorschlagsZeile(const Zellaenderung& a);
// A message the proposal leaves, with the reason when one is known.
QString OffeneZeile(const OffeneMeldung& m);

class Vorschlagsanzeige : public QFrame {
    Q_OBJECT
  public:
    explicit Vorschlagsanzeige(QWidget* parent);

    // Shows the proposal, `zellen` the cells in which its plan differs from the shown one.
    void Zeige(const Vorschlag& vorschlag, const std::vector<Zellaenderung>& zellen);

  signals:
    void Uebernehmen();
    void Verwerfen();

  private:
    QLabel* titel_;
    QListWidget* zeilen_;
    QLabel* offen_;
    QPushButton* uebernehmen_;
    QPushButton* verwerfen_;
};

}  // namespace wevo::gui
